#pragma once

#include <QIcon>
#include <QString>

namespace mirovel::features::shell {

/** The frame's line icons by name: the modules' ("dashboard", "quote", "people", "machine", "box",
 *  "route", "wallet", "sliders", "team") and the frame's own ("bell", "menu", "lock", "sun",
 *  "moon", "chevron", "backspace", "ruler", "seal", "blocked", "personPlus", "search", "plus",
 *  "person", "signOut", "trash", "key", "cart", "sparkle", "send", "listAdd"). Drawn like the kit's icons;
 * widgets tint them. An unknown name gives an empty icon. */
QIcon shellIcon(const QString &name);

} // namespace mirovel::features::shell
