#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <chrono>

class QTimer;

namespace mirovel::shared {

class MLabel;

/** The floating messages of one window: shown near the bottom edge of what the screen shows of it,
 *  one at a time, each for its display time, the others waiting in order. */
class ToastOverlay : public QWidget
{
    Q_OBJECT

public:
    /** The overlay of a window, made on first use. */
    static ToastOverlay *of(QWidget *window);

    /** How long each message stays; 4 seconds unless a test shortens it. */
    static std::chrono::milliseconds displayTime();
    static void setDisplayTime(std::chrono::milliseconds time);

    void enqueue(const QString &message, bool error);

    /** The message on screen now (empty when none) and whether it is an error. */
    QString currentMessage() const;
    bool currentIsError() const { return m_current.error; }
    /** Messages waiting behind the one on screen. */
    int waiting() const { return int(m_queue.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Toast
    {
        QString message;
        bool error = false;
    };

    explicit ToastOverlay(QWidget *window);
    void showNext();
    void place();

    MLabel *m_text;
    QTimer *m_timer;
    Toast m_current;
    QList<Toast> m_queue;
};

/** Shows a floating message with a check mark, or an error mark when error is set, on the context's
 *  window; nothing when there is no window. */
void showMToast(QWidget *context, const QString &message, bool error = false);

} // namespace mirovel::shared
