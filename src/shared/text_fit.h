#pragma once

#include <QStringList>

class QWidget;

namespace mirovel::shared {

/** The fixed texts shown under `root` that do not fit where they stand: a table header or a button
 *  label cut with an ellipsis, a segment label cut (only with `segments`), a one-line label wider
 *  than its box, a wrapped label taller than its box, a dropdown's entry clipped without an
 *  ellipsis. Each entry names the kind and the text.
 *  Hidden widgets do not count; texts that are meant to be cut (names, numbers in table cells,
 *  entries of a list) are drawn by other means and are not looked at. */
QStringList cutTexts(const QWidget *root, bool segments = true);

} // namespace mirovel::shared
