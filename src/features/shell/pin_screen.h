#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

namespace mirovel::app {
class PinLock;
}

namespace mirovel::shared {
class MLabel;
class MLink;
} // namespace mirovel::shared

namespace mirovel::features::shell {

class PinDots;

/** The lock screen of a signed-in user with a PIN on this device: four digits from the keypad or
 *  the keyboard unlock the run; wrong PINs are counted by the lock (across restarts), and the
 *  fifth one, like the "forgot" link, asks to sign out with e-mail instead.
 *
 *  Object names: pinHeading, pinEmail, pinDots, pinWrong, pinKey0 … pinKey9, pinBackspace,
 *  pinSignOut. */
class PinScreen : public QWidget
{
    Q_OBJECT
public:
    PinScreen(app::PinLock &lock, QString userId, const QString &email, QWidget *parent = nullptr);

    /** The digits entered so far. */
    QString entered() const { return m_entered; }
    bool isWrong() const { return m_wrong; }

signals:
    /** The user leaves for the e-mail sign-in (the link, or too many wrong PINs). */
    void signOutRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /** The digits in a phone's order, with backspace beside the 0. */
    QWidget *buildKeypad(QWidget *column);
    /** Tints the lock and the ground in the theme's colours, now and on every change. */
    void followTheme(QLabel *icon);
    void press(int digit);
    void back();
    QCoro::Task<> check(QString pin);
    void showState();
    void setTexts();

    app::PinLock &m_lock;
    QString m_userId;
    QString m_entered;
    bool m_wrong = false;

    shared::MLabel *m_heading;
    shared::MLabel *m_email;
    PinDots *m_dots;
    shared::MLabel *m_wrongLabel;
    shared::MLink *m_signOut;
};

} // namespace mirovel::features::shell
