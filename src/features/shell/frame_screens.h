#pragma once

#include <QWidget>

namespace mirovel::shared {
class MLabel;
class MLink;
} // namespace mirovel::shared

namespace mirovel::features::shell {

/** What the window shows while the session or the catalogue loads: a small ring, no text. */
class Splash : public QWidget
{
    Q_OBJECT
public:
    explicit Splash(QWidget *parent = nullptr);
};

/** The notice of a suspended company: a lock, the title, where to write, and "Sign out".
 *  Object names: suspendedNotice, suspendedTitle, suspendedBody, suspendedSignOut. */
class SuspendedNotice : public QWidget
{
    Q_OBJECT
public:
    SuspendedNotice(const QString &supportEmail, QWidget *parent = nullptr);

signals:
    void signOutRequested();

private:
    void setTexts();

    QString m_supportEmail;
    shared::MLabel *m_title;
    shared::MLabel *m_body;
    shared::MLink *m_signOut;
};

} // namespace mirovel::features::shell
