#pragma once

class QWidget;

namespace mirovel::shared {

/** Shows `page` over the whole window of `context` and keeps it covering the window as the window
 *  resizes, so a page opened from a list hides the list and the shell around it until it goes. The
 *  page becomes the window's child and is deleted with it (or by its owner when it closes). With no
 *  window (see hostWindow) the page is deleted and false comes back. */
bool coverWindow(QWidget *context, QWidget *page);

} // namespace mirovel::shared
