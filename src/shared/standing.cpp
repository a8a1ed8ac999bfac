/*
 * Holds one check for the whole process and awaits it only for failures that may come of the
 * member's standing, answering false at once for others.
 */
#include "shared/standing.h"

#include "client/errors.h"

#include <utility>

namespace mirovel::shared {

namespace {

StandingCheck &currentCheck()
{
    static StandingCheck check;
    return check;
}

bool mayComeOfStanding(const std::exception_ptr &failure)
{
    // The type behind an exception_ptr shows only when it is rethrown and caught.
    try {
        std::rethrow_exception(failure);
    } catch (const client::BackendError &refusal) {
        return refusal.mayComeOfStanding();
    } catch (...) {
        return false;
    }
}

} // namespace

void setStandingCheck(StandingCheck check)
{
    currentCheck() = std::move(check);
}

QCoro::Task<bool> toldAsStanding(std::exception_ptr failure)
{
    if (!failure || !currentCheck() || !mayComeOfStanding(failure))
        co_return false;
    // A copy: the check may be replaced while this one runs.
    const StandingCheck check = currentCheck();
    co_return co_await check();
}

} // namespace mirovel::shared
