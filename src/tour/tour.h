#pragma once

#include <QString>

class QWidget;

namespace mirovel {

/** The shots command: runs the app in `window` on a throw-away embedded database with a demo
 *  user and company, visits every screen that exists (the sign-in, the shell and then each module's
 *  own shots, as the modules register them) and writes one PNG per screen, theme and language
 *  (sq, en, sr) into `folder`, then ends the application: exit code 0 when every picture was
 *  written, 1 when a screen could not be reached or saved. Starts at once and runs inside the
 *  application's event loop. */
void startShots(QWidget *window, const QString &folder);

} // namespace mirovel
