#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace mirovel::shared {

class MButton;

/** Thrown by ActionScope::wait when the page went away during the wait: the action's remaining
 *  steps are skipped and runAction ends without a word, there being nobody left to tell. */
class PageGone : public std::exception
{
public:
    const char *what() const noexcept override { return "the page is gone"; }
};

/** Thrown by ActionScope::stop to end an action without a word: the user cancelled, or a step
 *  already told the user what happened. The busy state clears; no toast, no after-step. */
class ActionStopped : public std::exception
{
public:
    const char *what() const noexcept override { return "the action stopped"; }
};

/** The page an action runs for, as the action's steps see it. Every wait goes through wait(),
 *  which checks afterwards that the page still exists, so no step touches a deleted page. */
class ActionScope
{
public:
    explicit ActionScope(QWidget *page) : m_page(page) {}

    /** The page; null once it is gone. */
    QWidget *page() const { return m_page; }
    bool alive() const { return !m_page.isNull(); }
    /** Throws PageGone when the page no longer exists. */
    void ensureAlive() const
    {
        if (!alive())
            throw PageGone();
    }

    /** Ends the action here without a word (see ActionStopped). */
    [[noreturn]] static void stop() { throw ActionStopped(); }

    /** Awaits one step of the action and then makes sure the page is still there. */
    template <typename T> QCoro::Task<T> wait(QCoro::Task<T> step)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(step);
            ensureAlive();
        } else {
            T value = co_await std::move(step);
            ensureAlive();
            co_return value;
        }
    }

private:
    QPointer<QWidget> m_page;
};

/** How an action shows itself on its page. */
struct ActionOptions
{
    /** The button that started the action: it shows its spinner and ignores taps meanwhile, and an
     *  action whose button is already busy does not start again. */
    MButton *button = nullptr;
    /** Called with true before the first step and with false after the last, the second time only
     *  while the page exists. */
    std::function<void(bool busy)> busy{};
    /** The toast after success; none when empty. */
    QString success{};
    /** The toast text of a failure; by default the kit's errorText in the current language. */
    std::function<QString(const std::exception &error)> failureText{};
    /** Shows the failure text in the page's own place (an error line of a form) instead of a
     *  toast; called only while the page exists. */
    std::function<void(const QString &failure)> showFailure{};
    /** A step after the work succeeded, such as reloading the catalogue the action changed. It
     *  runs also when the page went away during the work, since what it refreshes outlives the
     *  page (it must not touch the page); a failure of it is the action's failure. */
    std::function<QCoro::Task<>()> after{};
    /** Called on the page once the work and the after-step succeeded, before the success toast. */
    std::function<void()> done{};
};

/** A failure text for actions whose every failure reads the same, network failures included: the
 *  generic one, but for a value the service refused as typed (inputRefusalText), which says what
 *  to mend. */
QString genericFailure(const std::exception &error);

using ActionWork = std::function<QCoro::Task<>(ActionScope &scope)>;

/** The one way a page runs an action: busy state on, the steps of `work`, the after-step, busy
 *  state off, and a toast with `success` or with the failure's text (none when the app told a
 *  changed standing behind the refusal itself: see toldAsStanding). Any exception of the steps ends up in
 * that toast, none escapes; when the page is deleted during a step nothing more touches it and nothing is
 * shown. Gives whether the steps all ran. Call it from a slot without awaiting it: the action runs on by
 * itself, and `work` is kept alive until it ends. */
QCoro::Task<bool> runAction(QWidget *page, ActionWork work, ActionOptions options = {});

/** Awaits a step whose failure changes nothing for the user (a count that can stay hidden, a
 *  list of suggestions, images already shown, a report nobody waits for): its value, or nothing
 *  when it failed. Where a failed read is the user's business a page uses Loader, whose failure
 *  view offers a retry; where a failed write is, runAction. */
template <typename T> QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> step)
{
    try {
        co_return co_await std::move(step);
    } catch (...) {
        co_return std::nullopt;
    }
}

/** The same for a step without a value: whether it succeeded. */
QCoro::Task<bool> succeeded(QCoro::Task<> step);

} // namespace mirovel::shared
