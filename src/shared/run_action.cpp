/*
 * Runs a page's action as a coroutine and sorts out how it ended: success, failure, a silent stop
 * or a vanished page. The work and the after-step leave their outcome in local flags and a failure
 * text, and the page is checked once more before buttons, callbacks or toasts are touched.
 */
#include "shared/run_action.h"

#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/m_button.h"
#include "shared/standing.h"
#include "shared/toast.h"

namespace mirovel::shared {

namespace {

QString failureTextOf(const ActionOptions &options, const std::exception &error)
{
    const l10n::S &s = l10n::currentS();
    if (!options.failureText)
        return errorText(s, error);
    // Called from inside a catch handler of runAction, where an exception from the callback would
    // escape the action; the general text stands in for it.
    try {
        return options.failureText(error);
    } catch (...) {
        return s.somethingWrong();
    }
}

} // namespace

QString genericFailure(const std::exception &error)
{
    const l10n::S &s = l10n::currentS();
    return inputRefusalText(s, error).value_or(s.somethingWrong());
}

QCoro::Task<bool> runAction(QWidget *page, ActionWork work, ActionOptions options)
{
    const QPointer<QWidget> guard(page);
    const QPointer<MButton> button(options.button);
    if (!guard || (button && button->isBusy()))
        co_return false;
    if (button)
        button->setBusy(true);
    if (options.busy)
        options.busy(true);

    ActionScope scope(page);
    bool done = false;
    bool gone = false;
    bool stopped = false;
    QString failure;
    std::exception_ptr refusal;
    try {
        // The inner try turns a vanished page into a flag, so the after-step still runs; a stop or
        // any other failure leaves both blocks and skips it.
        try {
            co_await work(scope);
        } catch (const PageGone &) {
            gone = true;
        }
        // The work's writes may have landed before the page went: what they change is refreshed.
        if (options.after)
            co_await options.after();
        done = !gone;
    } catch (const ActionStopped &) {
        stopped = true;
    } catch (const std::exception &error) {
        failure = failureTextOf(options, error);
        refusal = std::current_exception();
    } catch (...) {
        failure = l10n::currentS().somethingWrong();
    }
    // A refusal that came of the member's standing (access switched off meanwhile) is the app's to
    // tell, over the screen it shows next.
    const bool told = refusal && co_await toldAsStanding(refusal);

    // A page that went during the after-step leaves done true, so the caller still gets true
    // although nothing is shown.
    if (gone || !guard)
        co_return done;
    if (button)
        button->setBusy(false);
    if (options.busy)
        options.busy(false);
    if (stopped || told)
        co_return false;
    if (!done) {
        if (options.showFailure)
            options.showFailure(failure);
        else
            showMToast(guard, failure, true);
        co_return false;
    }
    if (options.done)
        options.done();
    // The guard is tested again because the done callback may have closed and deleted the page.
    if (guard && !options.success.isEmpty())
        showMToast(guard, options.success);
    co_return done;
}

QCoro::Task<bool> succeeded(QCoro::Task<> step)
{
    try {
        co_await std::move(step);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace mirovel::shared
