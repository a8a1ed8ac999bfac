#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace mirovel::features::configurator {

/** A typed millimetre value: a comma read as a decimal point, rounded to a whole millimetre; none for an
 *  empty or unreadable text. */
std::optional<double> readMm(const QString &text);

/** Asks for a new size in millimetres, starting from `value` with the whole text selected. Ends with the
 *  last readable value typed when saved (the Save button or Enter), nothing when cancelled. Widgets:
 *  "mmInput", "mmCancel", "mmSave". */
QCoro::Task<std::optional<double>> showDimensionDialog(QWidget *context, QString title, double value);

} // namespace mirovel::features::configurator
