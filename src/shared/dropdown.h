#pragma once

class QComboBox;
class QString;

namespace mirovel::shared {

/** Makes a dropdown hold entries of any length, such as the names a company typed (customers,
 *  orders, systems): the closed box asks its layout for the room of a few words rather than its
 *  longest entry's, so a long name never widens a dialog or a page, and cuts its entry with an
 *  ellipsis, showing it whole under the pointer; the open list is as wide as the box, cuts long
 *  entries with an ellipsis (each whole under the pointer) and never scrolls sideways, so no scroll
 *  bar takes the height of an entry. The list is as tall as its entries, up to the screen. */
void fitDropdown(QComboBox *combo);

/** The text a dropdown shows while no entry is chosen (QComboBox's placeholder): a fitted box cuts a
 *  long one with an ellipsis and shows it whole under the pointer, where Qt's own placeholder would
 *  widen the box to all of it. */
void setDropdownPlaceholder(QComboBox *combo, const QString &text);

/** The entry as the closed box shows it: cut with an ellipsis when a fitted box is narrower than
 *  it, whole otherwise (and then clipped where a box is too narrow). */
QString dropdownShownText(const QComboBox *combo);

/** Whether the closed box clips its entry without an ellipsis: a box not fitted, narrower than its
 *  entry. */
bool dropdownClipsEntry(const QComboBox *combo);

} // namespace mirovel::shared
