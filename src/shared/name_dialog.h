#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace mirovel::shared {

/** Asks for a position's own name. Ends with the trimmed name, with the empty text for "back to the
 *  automatic name" (also when the saved name equals autoName or the input was cleared), or with nothing
 *  when cancelled. Widgets: "nameInput", "nameHelp", "nameAuto", "nameCancel", "nameSave". */
QCoro::Task<std::optional<QString>> showNameDialog(QWidget *context, QString autoName, QString currentName);

} // namespace mirovel::shared
