#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>
#include <any>
#include <coroutine>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QFrame;
class QScrollArea;

namespace mirovel::shared {

class MButton;
class MLabel;
enum class MButtonKind;

/** The window a dialog or floating message of a screen belongs to: the context's window, else the
 *  application's active window; null when there is neither, and then nothing is shown. */
QWidget *hostWindow(QWidget *context);

/** The standard dialog: a card with the title, the scrolling body and an optional right-aligned row of
 *  actions (or one action row of the caller's that expands sideways, spanning the card), over a scrim
 *  that covers the host window: an opaque window showing the host's picture darkened, so it paints
 *  alike with or without a compositor. The card stands in the part of it the screen shows. It closes
 *  with a value when one of its controls calls closeWith(), and with nothing on Escape or a click on
 *  the scrim. */
class MDialog : public QDialog
{
    Q_OBJECT

public:
    /** Where the result goes; outlives the dialog so a waiting caller reads it safely. */
    struct Outcome
    {
        bool finished = false;
        std::optional<std::any> value;
        std::coroutine_handle<> waiter;
    };

    MDialog(QWidget *host, QWidget *body, const QString &title, const QList<QWidget *> &actions = {});
    ~MDialog() override;

    /** The dialog that holds a widget (for the controls of a body that close it), or null. */
    static MDialog *of(QWidget *widget);

    void closeWith(std::any value);
    void done(int result) override;

    std::shared_ptr<Outcome> outcome() const { return m_outcome; }
    /** A card wider than the standard 520 (still within the window's margins), for a body with
     *  tables. */
    void setCardWidth(int width);
    /** A card of a fixed share of the window's height (0.85: 85 %), however much or little its body
     *  holds; the body scrolls inside it. 0, the default: as high as the body, at most the window less
     *  its margins. */
    void setCardHeightShare(double share);
    QWidget *body() const { return m_body; }
    /** Shows the host anew under the scrim. The host is taken as it stands when the dialog opens;
     *  a dialog whose work changes the host too (a list shown behind it as well) calls this after. */
    void showHostAnew();
    /** Whether a click on the scrim dismisses the dialog (it does unless a body says otherwise: a
     *  dialog holding much typed work closes through its own buttons and Escape alone). */
    void setScrimDismisses(bool dismisses) { m_scrimDismisses = dismisses; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void finish(std::optional<std::any> value);
    /** The host window's place in global coordinates: the dialog's own. */
    QRect hostPlace() const;
    void coverHost();
    /** Takes the picture of the host that the scrim darkens. */
    void takeBackdrop();
    void placeCard();

    QWidget *m_host;
    QPixmap m_backdrop;
    bool m_grabbing = false;
    QFrame *m_card;
    MLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_actions = nullptr;
    int m_actionsGap = 0; // between the body and the actions
    int m_cardWidth;
    double m_cardHeightShare = 0;
    bool m_scrimDismisses = true;
    std::optional<std::any> m_pending;
    std::shared_ptr<Outcome> m_outcome = std::make_shared<Outcome>();
};

/** A button of a dialog's action row that closes the dialog it stands in with `value` (a
 *  confirmation's yes or no), 36 high. */
MButton *answerButton(const QString &label, MButtonKind kind, const QString &objectName, std::any value);

/** Waits until a dialog finishes: its result code, or QDialog::Rejected when it is destroyed first. */
QCoro::Task<int> dialogFinished(QDialog *dialog);

namespace detail {

/** Shows the frame (or takes the test seam's answer) and waits for it to close. Takes ownership of
 *  body and actions; with no host window they are deleted and the result is nothing. */
QCoro::Task<std::optional<std::any>> runDialog(QWidget *context, QWidget *body, QString title,
                                               QList<QWidget *> actions);

} // namespace detail

/** Shows the standard dialog and ends with the value it was closed with, or nothing when dismissed. */
template <typename T>
QCoro::Task<std::optional<T>> showMDialog(QWidget *context, QWidget *body, QString title,
                                          QList<QWidget *> actions = {})
{
    const std::optional<std::any> value =
        co_await detail::runDialog(context, body, std::move(title), std::move(actions));
    if (!value)
        co_return std::nullopt;
    co_return std::any_cast<T>(*value);
}

} // namespace mirovel::shared
