#pragma once

#include "features/shell/app_shell.h"

#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace mirovel::features::shell {

/** The "More" drawer of narrow windows: a panel sliding in from the right over a dimmed window,
 *  78 % of the width between 240 and 320 px, with the language, the theme, every offered module,
 *  the profile, the PIN, sign-out and account deletion. Each entry closes the drawer first and
 *  then acts; a tap on the dimmed part or Escape only closes it. It deletes itself once closed.
 *
 *  Object names: shellDrawer, drawerPanel, drawerCompany, drawerLang_<code>, drawerTheme,
 *  drawer_<module id>, drawerProfile, drawerPin, drawerSignOut, drawerDelete. */
class ShellDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QList<ShellItem> items;
        int module = 0;
        l10n::Lang lang = l10n::Lang::sq;
        bool dark = false;
        QString userName;
        QString companyName;
    };

    ShellDrawer(AppShell *shell, const Content &content);

    static int panelWidthFor(int windowWidth);
    QWidget *panel() const { return m_panel; }
    bool isClosing() const { return m_closing; }
    /** Slides the panel out, then runs `then` (may be empty) and deletes the drawer. */
    void closeThen(std::function<void()> then);

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The panel's parts, top to bottom.
    void addTopRow(AppShell *shell, const Content &content, QWidget *inner, QVBoxLayout *column);
    void addModuleEntries(AppShell *shell, const Content &content, QWidget *inner, QVBoxLayout *column);
    void addAccountEntries(AppShell *shell, const Content &content, QWidget *inner, QVBoxLayout *column);
    /** What an entry does: closes the drawer first, then acts on the shell. */
    std::function<void()> act(std::function<void()> then);
    void place();

    QWidget *m_panel;
    QVariantAnimation *m_slide;
    qreal m_shown = 0; // 0 outside the window, 1 at rest
    bool m_closing = false;
};

} // namespace mirovel::features::shell
