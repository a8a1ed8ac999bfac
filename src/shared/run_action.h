#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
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
};

using ActionWork = std::function<QCoro::Task<>(ActionScope &scope)>;

/** The one way a page runs an action: busy state on, the steps of `work`, busy state off, and a
 *  toast with `success` or with the failure's text. Any exception of the steps ends up in that
 *  toast, none escapes; when the page is deleted during a step nothing more touches it and
 *  nothing is shown. Gives whether the steps all ran. Call it from a slot without awaiting it:
 *  the action runs on by itself, and `work` is kept alive until it ends. */
QCoro::Task<bool> runAction(QWidget *page, ActionWork work, ActionOptions options = {});

} // namespace mirovel::shared
