#pragma once

#include <QByteArray>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace mirovel::features::catalog {

/** Asks for a signature drawn on the kit's pad: the whole 480 × 200 area as a 960 × 400 PNG on a
 *  transparent ground, or nothing when cancelled or dismissed. "Save" is enabled only while a
 *  stroke exists.
 *
 *  Object names: signaturePad, signatureClear, signatureCancel, signatureSave. */
QCoro::Task<std::optional<QByteArray>> drawSignature(QWidget *context);

} // namespace mirovel::features::catalog
