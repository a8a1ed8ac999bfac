#pragma once

class QWidget;

namespace mirovel::shared {

/** Fills `widget` with the theme's page background, now and after every theme change: screens
 *  that stand on their own (splash, sign-in, notices, the shell) start from it. */
void usePageBackground(QWidget *widget);

} // namespace mirovel::shared
