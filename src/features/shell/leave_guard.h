#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace mirovel::features::shell {

/** A page that holds what leaving it would lose (input not stored anywhere) answers before the app
 *  takes it away: going to another module, opening a record elsewhere, signing out. The page asks the
 *  user itself, so every way out asks the same question as its own back arrow. */
class LeaveGuard
{
public:
    virtual ~LeaveGuard() = default;

    /** Whether the page may go now: true at once when nothing would be lost, else the user's answer.
     *  The page may be gone when the wait ends. */
    virtual QCoro::Task<bool> mayLeave() = 0;

protected:
    LeaveGuard() = default;
    LeaveGuard(const LeaveGuard &) = default;
    LeaveGuard &operator=(const LeaveGuard &) = default;
};

/** Asks every shown page of `window` that guards its leaving, one after another: true when all of
 *  them may go (at once, without waiting, when none would lose anything), false as soon as one stays. */
QCoro::Task<bool> mayLeave(QWidget *window);

} // namespace mirovel::features::shell
