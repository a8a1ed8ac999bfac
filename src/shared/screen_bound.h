#pragma once

class QWidget;

namespace mirovel::shared {

/** Keeps the minimum size of `window` (a top-level widget with a layout, which asks its content for
 *  that size) within the free part of the screen it stands on, so the window can always be placed
 *  whole on the screen whatever its content asks. Content wider than that is clipped at the
 *  window's edge rather than pushing the window's other half off the screen. Re-applied whenever
 *  the content's layout changes and when the window moves to another screen. */
void keepMinimumOnScreen(QWidget *window);

} // namespace mirovel::shared
