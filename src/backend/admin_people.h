#pragma once

#include "engine/json.h"

#include <QDateTime>
#include <QString>

namespace mirovel::backend {

class Store;

/** The operator's clock as the people's filters read it, in the stored form of times: the bounds of
 *  the operator's calendar day and the moments 7 and 14 days before the operator's now. */
struct PeopleClock
{
    QString today;
    QString tomorrow;
    QString weekAgo;
    QString fortnightAgo;
};

/** The clock of a call: `p_now`, `p_today` and `p_tomorrow` (ISO 8601 with an offset) where given,
 *  else the service's now and its day in `timeZone`. */
PeopleClock peopleClock(const Json &params, const QDateTime &now, const QString &timeZone);

/** How many accounts each filter of the users section passes ("all", "activeToday", "active7",
 *  "quiet", "newToday", "new7", "noCompany", "unconfirmed"), counted in one statement. */
Json peopleCounts(Store &store, const PeopleClock &clock);

/** The accounts that had sketches read, the costliest first: id, name, email, company (the first
 *  active one's name), ai_calls and ai_cost. */
Json aiPeople(Store &store);

} // namespace mirovel::backend
