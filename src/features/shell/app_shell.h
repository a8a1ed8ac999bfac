#pragma once

#include "l10n/lang.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::shell {

class BottomBar;
class ShellDrawer;
class ShellRail;

/** One module entry of the shell: its number, id (object names), label and icon. */
struct ShellItem
{
    int module = 0;
    QString id;
    QString label;
    QIcon icon;
};

/** The frame around the page of the current module: a side rail from 760 px of window width
 *  (icons only, 56 px, below 1100 px; 232 px with labels, search, language and profile from 1100),
 *  a bottom bar with a "More" drawer below 760 px. It holds no business state: the root hands it
 *  the offered modules, the current one, the page and the names to show, and hears the user's
 *  choices through the signals.
 *
 *  Object names: shellRail, shellBody, shellBottomBar, railSearch, railLanguage, railTheme,
 *  railProfile, nav_<module id>, tab_<module id>, tabMore, shellNotice, shellDrawer (see ShellDrawer). */
class AppShell : public QWidget
{
    Q_OBJECT
public:
    enum class Layout { compactRail, fullRail, bottomBar };

    static constexpr int kBottomBarBelow = 760;
    static constexpr int kFullRailFrom = 1100;
    static constexpr int kCompactRailWidth = 56;
    static constexpr int kFullRailWidth = 232;

    explicit AppShell(QWidget *parent = nullptr);

    /** The modules offered, in number order; the others are not shown anywhere in the shell. */
    void setItems(const QList<ShellItem> &items);
    const QList<ShellItem> &items() const { return m_items; }
    /** The current module; one that is not offered highlights nothing. */
    void setModule(int module);
    int module() const { return m_module; }
    /** The page of the current module (owned from now on); the previous one is deleted. */
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    /** The notification bell, placed in the rail (in the full header, under the compact one) or over
     *  the page's corner with the bottom bar. */
    void setBell(QWidget *bell);
    void setLanguage(l10n::Lang lang);
    void setDark(bool dark);
    void setUserName(const QString &name);
    void setCompanyName(const QString &name);
    /** A line over the page (the demonstration catalogue's notice); empty hides it. */
    void setNotice(const QString &text);

    Layout layoutMode() const { return m_layout; }
    static Layout layoutFor(int width);
    /** The rail's width once its animation has ended; 0 with the bottom bar. */
    int railTargetWidth() const;

    /** Opens the "More" drawer (the bottom bar's last cell does the same). */
    void openDrawer();
    /** The open drawer, null when none. */
    ShellDrawer *drawer() const;

signals:
    void goRequested(int module);
    void languagePicked(mirovel::l10n::Lang lang);
    void themeRequested(bool dark);
    void paletteRequested();
    void profileRequested();
    void pinRequested();
    void signOutRequested();
    void deleteAccountRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout(bool animate);
    void applyLayoutOnce(bool animate);
    void placeBell();
    void setTexts();

    QList<ShellItem> m_items;
    int m_module = 0;
    l10n::Lang m_lang = l10n::Lang::sq;
    bool m_dark = false;
    QString m_userName;
    QString m_companyName;
    Layout m_layout = Layout::fullRail;
    bool m_applyingLayout = false;
    bool m_layoutAgain = false;

    ShellRail *m_rail;
    QWidget *m_bodyHost;
    shared::MLabel *m_notice;
    QVBoxLayout *m_bodyLayout;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_bell;
    BottomBar *m_bottomBar;
    QPointer<QWidget> m_drawer; // a ShellDrawer
    QVariantAnimation *m_railAnimation;
};

} // namespace mirovel::features::shell
