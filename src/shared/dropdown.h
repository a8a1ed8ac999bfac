#pragma once

class QComboBox;

namespace mirovel::shared {

/** Makes a dropdown hold entries of any length, such as the names a company typed (customers,
 *  orders, systems): the closed box asks its layout for the room of a few words rather than its
 *  longest entry's, so a long name never widens a dialog or a page; the open list is as wide as the
 *  box, cuts long entries with an ellipsis and never scrolls sideways, so no scroll bar takes the
 *  height of an entry. The list is as tall as its entries, up to the screen. */
void fitDropdown(QComboBox *combo);

} // namespace mirovel::shared
