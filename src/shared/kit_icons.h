#pragma once

#include <QIcon>

namespace mirovel::shared {

/** The kit's own line icons, drawn as shapes at any size; widgets tint them
 *  with the colour of their text. */
enum class KitIcon {
    plus,
    check,
    close,
    back,
    search,
    refresh,
    wifiOff,
    inbox,
    alert,
    document,
    person,
    window,
    undo,
    redo,
    pencil,
};

QIcon kitIcon(KitIcon icon);

} // namespace mirovel::shared
