#pragma once

#include <QRect>
#include <functional>

class QWidget;

namespace mirovel::shared {

/** Keeps the minimum size of `window` (a top-level widget with a layout, which asks its content for
 *  that size) within the free part of the screen it stands on, so the window can always be placed
 *  whole on the screen whatever its content asks. Content wider than that is clipped at the
 *  window's edge rather than pushing the window's other half off the screen. The minimum size the
 *  window has when this is called (the host's least width) stays its floor: content that asks for
 *  less never lets the window become narrower. Re-applied whenever the content's layout changes and
 *  when the window moves to another screen. */
void keepMinimumOnScreen(QWidget *window);

/** The part of `widget` that its screen shows, in the widget's own coordinates: its rectangle cut to
 *  the free part of the screen it stands on. A window may reach past the screen's edges (it opens at
 *  a fixed size whatever the screen, or the user dragged it there); what must be read on it, a
 *  message or a dialog's card, goes in this part. The whole rectangle when none of it is on the
 *  screen, and on the offscreen platform, whose windows stand on no screen and are pictured whole. */
QRect shownPart(const QWidget *widget);

/** Keeps `window` (a top-level the app places itself over its main window: a dialog's scrim) at
 *  `place()` (global coordinates) under a window manager that frames windows, and what Qt knows of
 *  its place true. Qt reads a new window's place back from the X server and may do so while the
 *  window manager is still framing it: it then keeps the frame's first place (the screen's top left
 *  corner) though the window stands where it was asked to, and everything placed by the window's
 *  global coordinates (its dropdown lists and menus, the part of it the screen shows, a picture drawn
 *  to line up with the window under it) is off by the window's distance from that corner until the
 *  window moves. A window manager may also move a new window that reaches past the screen's edges
 *  onto the screen. At the window's first exposure after each show, before it paints, when Qt's
 *  place differs from `place()`, that place is asked for again: Qt takes it at once, the window
 *  manager answers with the window's true place, and the window gets a move event. */
void keepInPlace(QWidget *window, std::function<QRect()> place);

} // namespace mirovel::shared
