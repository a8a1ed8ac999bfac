#pragma once

#include <QIcon>
#include <functional>

class QPainter;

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
    mail,
    printer,
    external, // a box with an arrow out of it: opens elsewhere
};

QIcon kitIcon(KitIcon icon);

/** An icon drawn by `draw` on a 24 × 24 grid with round 1.75-unit strokes in black (tinted by
 *  the widget that shows it), at any size: the one way the app's line icons are made. */
QIcon strokeIcon(std::function<void(QPainter &)> draw);

} // namespace mirovel::shared
