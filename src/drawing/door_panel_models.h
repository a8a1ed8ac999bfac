#pragma once

#include <QString>
#include <QStringList>

namespace mirovel::drawing {

/** The door-panel models, in their fixed order: the anthracite family "AN-1" … "AN-64" without "AN-6"
 *  (63), the white family "BA-01" … "BA-64" with two digits (64) and the classic family "KL-1" …
 *  "KL-18" (18). Codes compare exactly: case and leading zeros count. */
const QStringList &doorPanelModels();

/** Whether `code` is one of the models. */
bool isDoorPanelModel(const QString &code);

} // namespace mirovel::drawing
