#include "shared/run_action.h"

#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/m_button.h"
#include "shared/toast.h"

namespace mirovel::shared {

namespace {

QString failureTextOf(const ActionOptions &options, const std::exception &error)
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    if (!options.failureText)
        return errorText(s, error);
    try {
        return options.failureText(error);
    } catch (...) {
        return s.somethingWrong();
    }
}

} // namespace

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
    QString failure;
    try {
        co_await work(scope);
        done = true;
    } catch (const PageGone &) {
        gone = true;
    } catch (const std::exception &error) {
        failure = failureTextOf(options, error);
    } catch (...) {
        failure = l10n::StringsScope::instance().s().somethingWrong();
    }

    if (gone || !guard)
        co_return done;
    if (button)
        button->setBusy(false);
    if (options.busy)
        options.busy(false);
    if (!done)
        showMToast(guard, failure, true);
    else if (!options.success.isEmpty())
        showMToast(guard, options.success);
    co_return done;
}

} // namespace mirovel::shared
