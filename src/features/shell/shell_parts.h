#pragma once

// The pieces the navigation shell is laid out from: rail entries, the rail, the bottom bar and
// the tinted icons they share.

#include "features/shell/app_shell.h"
#include "shared/hover_button.h"
#include "theme/colors.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace mirovel::shared {
class MLabel;
class MSegmented;
} // namespace mirovel::shared

namespace mirovel::features::shell {

/** `icon` painted in one colour at `size` logical pixels. */
QPixmap tintedIcon(const QIcon &icon, int size, const QColor &color);

/** The product mark: a window of four panes, 24 px high, in the theme's ink and accent. */
class ProductMark : public QWidget
{
public:
    explicit ProductMark(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/** One entry of the side rail: icon and (in the full rail) label, raised when selected, sunken
 *  under the pointer. */
class NavItem : public shared::HoverButton
{
    Q_OBJECT
public:
    NavItem(const ShellItem &item, bool selected, bool compact, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    bool m_selected;
    bool m_compact;
};

/** A square button showing one tinted icon (theme, bell). */
class IconButton : public shared::HoverButton
{
    Q_OBJECT
public:
    IconButton(const QIcon &icon, int iconSize, theme::ColorRole role, QWidget *parent = nullptr);
    void setIconRole(theme::ColorRole role);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iconSize;
    theme::ColorRole m_role;
};

/** The side rail, built again whenever what it shows changes. */
class ShellRail : public QWidget
{
    Q_OBJECT
public:
    explicit ShellRail(AppShell *shell);

    /** Builds the content for the compact or the full rail; `bell` moves into the full header, or
     *  under the compact one. */
    void rebuild(bool compact, const QList<ShellItem> &items, int module, l10n::Lang lang, bool dark,
                 const QString &userName, const QString &companyName, QWidget *bell);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /** The product mark, with the name, the company and the bell in the full rail. */
    QWidget *railHeader(bool compact, const QString &companyName, QWidget *bell);
    /** The theme switch in the compact rail; the language and the profile in the full one. */
    QWidget *railFooter(bool compact, l10n::Lang lang, bool dark, const QString &userName);

    AppShell *m_shell;
    QWidget *m_content = nullptr;
};

/** The bottom bar of narrow windows: dashboard, quotes, production and finance when offered, then
 *  "More". */
class BottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit BottomBar(AppShell *shell);
    void rebuild(const QList<ShellItem> &items, int module, const QString &moreLabel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppShell *m_shell;
    QWidget *m_content = nullptr;
};

/** One cell of the bottom bar: icon over a small label. */
class BarCell : public QAbstractButton
{
    Q_OBJECT
public:
    BarCell(const QIcon &icon, const QString &label, theme::ColorRole iconRole, theme::ColorRole labelRole,
            QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    theme::ColorRole m_iconRole;
    theme::ColorRole m_labelRole;
};

} // namespace mirovel::features::shell
