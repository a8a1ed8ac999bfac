#pragma once

#include <QWidget>
#include <functional>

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

/** The page of a module that is not built yet: its title and a plain line saying it comes later.
 *  Object names: the module's id as the page's name, modulePlaceholderTitle, modulePlaceholderBody. */
class ComingLaterPage : public QWidget
{
    Q_OBJECT
public:
    /** `title` is re-read on every language change. */
    ComingLaterPage(const QString &objectName, std::function<QString()> title, QWidget *parent = nullptr);

private:
    void setTexts();

    std::function<QString()> m_titleText;
    shared::MLabel *m_title;
    shared::MLabel *m_body;
};

} // namespace mirovel::features::shell
