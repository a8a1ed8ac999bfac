#pragma once

#include <QRect>

class QWidget;

namespace mirovel::shared {

/** Keeps the minimum size of `window` (a top-level widget with a layout, which asks its content for
 *  that size) within the free part of the screen it stands on, so the window can always be placed
 *  whole on the screen whatever its content asks. Content wider than that is clipped at the
 *  window's edge rather than pushing the window's other half off the screen. Re-applied whenever
 *  the content's layout changes and when the window moves to another screen. */
void keepMinimumOnScreen(QWidget *window);

/** The part of `widget` that its screen shows, in the widget's own coordinates: its rectangle cut to
 *  the free part of the screen it stands on. A window may reach past the screen's edges (it opens at
 *  a fixed size whatever the screen, or the user dragged it there); what must be read on it, a
 *  message or a dialog's card, goes in this part. The whole rectangle when none of it is on the
 *  screen, and on the offscreen platform, whose windows stand on no screen and are pictured whole. */
QRect shownPart(const QWidget *widget);

} // namespace mirovel::shared
