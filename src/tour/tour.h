#pragma once

#include "l10n/lang.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace mirovel {

/** What one run of the shots command takes: every screen in some of the screen languages and
 *  themes, and the sample documents or not. */
struct ShotsPart
{
    QList<l10n::Lang> languages;
    bool light = true;
    bool dark = true;
    bool documents = true;
};

/** The whole tour: every screen in the three screen languages (sq, en, sr), and the documents. */
ShotsPart wholeTour();

/** The part of the tour `name` stands for, for runs side by side that together take what the whole
 *  tour takes: "documents" (the sample documents alone), "light" or "dark" (every screen in that
 *  theme, no documents) or a screen language's code (every screen in that language, no documents);
 *  nothing for another name. */
std::optional<ShotsPart> shotsPart(const QString &name);

/** The shots command: runs the app in `window` on a throw-away embedded database with a demo
 *  user and company, visits every screen that exists (the sign-in, the shell and then each module's
 *  own shots, as the modules register them) and writes one PNG per screen, theme and language of
 *  `part` into `folder`, then ends the application: exit code 0 when every picture was written, 1
 *  when a screen could not be reached or saved. A part's screens are visited as the whole tour
 *  visits them, with the same data, so its pictures are the whole tour's. Starts at once and runs
 *  inside the application's event loop. */
void startShots(QWidget *window, const QString &folder, const ShotsPart &part = wholeTour());

} // namespace mirovel
