#pragma once

#include "engine/visit.h"

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the field agenda and its visit form that the shared text table does not hold. */
namespace mirovel::features::field::texts {

QString subtitle(const l10n::S &s);
QString newVisit(const l10n::S &s);
QString upcoming(const l10n::S &s);
QString doneTab(const l10n::S &s);
QString all(const l10n::S &s);
QString kindLabel(const l10n::S &s, engine::VisitKind kind);
QString statusLabel(const l10n::S &s, engine::VisitStatus status);
QString nothingPlanned(const l10n::S &s);
QString nothingPlannedBody(const l10n::S &s);
QString tomorrow(const l10n::S &s);
/** Monday is 1, Sunday 7. */
QString weekday(const l10n::S &s, int day);
QString start(const l10n::S &s);
QString finish(const l10n::S &s);
QString type(const l10n::S &s);
QString time(const l10n::S &s);
QString duration(const l10n::S &s);
QString whoGoes(const l10n::S &s);
QString unassigned(const l10n::S &s);
QString addressHint(const l10n::S &s);
QString timeFormat(const l10n::S &s);
QString durationNegative(const l10n::S &s);
/** "Duration must be at most <hours> h." */
QString durationTooLong(const l10n::S &s, int hours);

} // namespace mirovel::features::field::texts
