#pragma once

#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

namespace mirovel::shared {

/** How the app reads the member's standing in the company again after a refusal that may come of
 *  it rather than of the write: when it changed (access to the company switched off meanwhile), the
 *  app tells the user so itself, over whatever screen it shows next, and the check gives true;
 *  false when the standing holds. */
using StandingCheck = std::function<QCoro::Task<bool>()>;

/** The app's root sets its check for the run and clears it (an empty check) when it goes; without
 *  one, failures keep the words their pages give them. */
void setStandingCheck(StandingCheck check);

/** Whether the app told a changed standing behind `failure` (then the page says nothing more of
 *  it): asked only of a refusal the service gives a member who no longer has the right (403
 *  42501) or no longer sees the row (404 not_found, as for a row that is not there). False for any
 *  other failure, without a check, or when the standing holds. */
QCoro::Task<bool> toldAsStanding(std::exception_ptr failure);

} // namespace mirovel::shared
