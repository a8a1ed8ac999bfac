#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the dashboard and its set-up checklist that no other screen uses. */
namespace mirovel::features::dashboard::texts {

QString addStaff(const l10n::S &s);
QString newQuote(const l10n::S &s);
/** The measurement strip: the singular sentence for 1, otherwise the count in digits before the
 *  plural sentence. */
QString newMeasurements(const l10n::S &s, int count);

QString checklistTitle(const l10n::S &s);
/** The subtitle with its counts: "… 3 of 8 steps." */
QString checklistSubtitle(const l10n::S &s, int done, int steps);
QString hide(const l10n::S &s);
QString markDone(const l10n::S &s);

/** Title, explanation and button label of one step by its key. */
QString stepTitle(const l10n::S &s, const QString &key);
QString stepBody(const l10n::S &s, const QString &key, bool glassTrade);
QString stepAction(const l10n::S &s, const QString &key);

} // namespace mirovel::features::dashboard::texts
