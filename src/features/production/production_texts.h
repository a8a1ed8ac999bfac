#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the order list and the order page that the shared text table does not hold. */
namespace mirovel::features::production::texts {

QString orderSheet(const l10n::S &s);
QString takeMaterial(const l10n::S &s);
/** The action that moves the open order on to the stage after its own. */
QString nextStage(const l10n::S &s);
QString unknownGlass(const l10n::S &s);
/** The panels' share of the glass list's total. */
QString panels(const l10n::S &s);
QString cannotPlan(const l10n::S &s);
QString nothingToPrint(const l10n::S &s);
/** The shortage banner: the count and the first three names, "…" after them when there are more. */
QString shortBanner(const l10n::S &s, int count, const QString &names);
QString view(const l10n::S &s);
QString missingTitle(const l10n::S &s);
QString notEnough(const l10n::S &s, int count);
QString need(const l10n::S &s);
QString have(const l10n::S &s);
QString continueAnyway(const l10n::S &s);
QString alreadyTaken(const l10n::S &s);
QString materialTaken(const l10n::S &s, int count);
/** The first words of the file names of the order's prints, in the screen's language, each with its
 *  hyphen: the cutting list, the labels, the order sheet. */
QString cutListFile(const l10n::S &s);
QString labelsFile(const l10n::S &s);
QString orderSheetFile(const l10n::S &s);

} // namespace mirovel::features::production::texts
