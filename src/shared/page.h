#pragma once

// The blocks a list page is made of: PageHeader on top, Loader running the
// page's read, and EmptyState when a list has nothing to show (MTable lives in
// shared/m_table.h).

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QHBoxLayout;
class QVBoxLayout;

namespace mirovel::client {
class Client;
}

namespace mirovel::shared {

class FlowLayout;
class MButton;
class MLabel;
class Spinner;

/** The band on top of a page: optional back button, title with an optional
 *  second line, and the page's actions pushed to the right; it wraps onto a
 *  second line when narrow. */
class PageHeader : public QWidget
{
    Q_OBJECT
public:
    explicit PageHeader(const QString &title = QString(), QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    /** A second line under the title; empty hides it. */
    void setSubtitle(const QString &subtitle);
    /** The back button of detail pages, shown before the title (owned from now on). */
    void setLeading(QWidget *leading);
    /** Appends an action (usually an MButton) to the right-hand group. */
    void addAction(QWidget *action);

    /** Inner space on the left and right for a window of `windowWidth`. */
    static QMargins paddingFor(int windowWidth);
    /** Lines the content takes at the current width (1, or 2 when wrapped). */
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updatePadding();

    QWidget *m_titleGroup;
    QHBoxLayout *m_titleRow;
    MLabel *m_title;
    MLabel *m_subtitle;
    QWidget *m_leading = nullptr;
    QWidget *m_actions;
    FlowLayout *m_actionFlow;
    FlowLayout *m_flow;
};

/** What a list shows when it has nothing: a framed icon, a title, an optional
 *  line of explanation and an optional action. */
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    EmptyState(const QIcon &icon, const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    /** Explanation under the title; empty hides it. */
    void setBody(const QString &body);
    /** The action button under the text (owned from now on). */
    void setAction(MButton *action);
    /** The usual action of an empty list: a primary button with the add icon, named `name`, that runs
     *  `onTap`; it becomes the action. */
    MButton *setAddAction(const QString &label, const QString &name, std::function<void()> onTap);
    void setIcon(const QIcon &icon);

    /** Narrow enough for any page: the texts take their width from the block's own at each resize,
     *  so the width they had once must not hold the block wide. */
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class IconBox;
    IconBox *m_iconBox;
    MLabel *m_title;
    MLabel *m_body;
    QVBoxLayout *m_column;
    MButton *m_action = nullptr;
};

/** The visible part of a Loader: spinner, failure with retry, or the built content. */
class LoaderView : public QWidget
{
    Q_OBJECT
public:
    enum class State { idle, loading, loaded, failed };

    explicit LoaderView(QWidget *parent = nullptr);

    State state() const { return m_state; }
    /** The content built from the last loaded value, null before. */
    QWidget *content() const { return m_content; }
    /** The words the failure view shows for the last failure, in the screen's language. */
    QString failureText() const;
    /** True when the last failure was the network's (its view shows the no-network mark). */
    bool failedOffline() const { return m_offline; }

    /** Starts the load again; the last outcome stays shown until it ends. */
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

    /** Runs the page's load; calls finish…() with `generation` when it ends. */
    virtual void startLoad(quint64 generation) = 0;
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void finishWithContent(quint64 generation, QWidget *content);
    /** Shows the failure view for `failure` (null: a failure without an exception of its own). */
    void finishWithFailure(quint64 generation, std::exception_ptr failure);
    /** A load that ended without a value: whatever was shown stays. */
    void finishEmpty(quint64 generation);

private:
    void showOnly(QWidget *widget);
    /** Words the last failure in the screen's language (again after a language change). */
    void setFailureTexts();

    State m_state = State::idle;
    quint64 m_generation = 0;
    bool m_started = false;
    QVBoxLayout *m_layout;
    Spinner *m_spinner;
    QWidget *m_failure;
    QWidget *m_failureIcon;
    MLabel *m_failureText;
    std::exception_ptr m_lastFailure;
    bool m_offline = false;
    QWidget *m_content = nullptr;
};

/** Runs a page's read at its first display and shows a spinner, a failure with
 *  a retry button, or what `builder` makes of the value. A new load (reload)
 *  replaces the pending one: only the newest load decides what is shown. A
 *  value of an empty std::optional counts as no value yet. */
template <typename T> class Loader : public LoaderView
{
public:
    using Load = std::function<QCoro::Task<T>()>;
    using Reload = std::function<void()>;
    using Builder = std::function<QWidget *(const T &value, Reload reload)>;

    Loader(Load load, Builder builder, QWidget *parent = nullptr)
        : LoaderView(parent), m_load(std::move(load)), m_builder(std::move(builder))
    {}

protected:
    void startLoad(quint64 generation) override { run(QPointer<Loader>(this), m_load, generation); }

private:
    template <typename U> struct IsOptional : std::false_type
    {
    };
    template <typename U> struct IsOptional<std::optional<U>> : std::true_type
    {
    };

    // Detached: the task runs to its end on its own; the loader may be gone by then.
    static QCoro::Task<> run(QPointer<Loader> self, Load load, quint64 generation)
    {
        std::exception_ptr failure;
        bool failed = false;
        std::optional<T> value;
        try {
            value.emplace(co_await load());
        } catch (...) {
            failed = true;
            failure = std::current_exception();
        }
        if (!self || !self->isCurrent(generation))
            co_return;
        if (failed) {
            self->finishWithFailure(generation, failure);
            co_return;
        }
        if constexpr (IsOptional<T>::value) {
            if (!value->has_value()) {
                self->finishEmpty(generation);
                co_return;
            }
        }
        QPointer<Loader> guard = self;
        QWidget *content = self->m_builder(*value, [guard] {
            if (guard)
                guard->reload();
        });
        self->finishWithContent(generation, content);
    }

    Load m_load;
    Builder m_builder;
};

/** Nothing under way that changes what the shown windows show: no call of `client` to the service
 *  (none is asked of a null one), no work off the UI thread, no animation that ends (a spinner's
 *  goes on for ever) and no shown page loading, whose read may be answered from the app's own cache
 *  without a call. What waits for a screen to settle before looking at it asks this. */
bool screenQuiet(const client::Client *client);

} // namespace mirovel::shared
