#pragma once

#include "theme/colors.h"
#include "theme/text_styles.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

namespace mirovel::shared {
class ElidedTexts;
}

namespace mirovel::features::configurator {

/** The square icon button of the top bar: 34 × 34 with a hairline border and a 17 px icon. Without an
 *  action it is dimmed and a tap does nothing, while its tooltip still shows. */
class IconBtn : public QAbstractButton
{
    Q_OBJECT
public:
    IconBtn(const QIcon &icon, std::function<void()> onTap, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool isActive() const { return static_cast<bool>(m_onTap); }

    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onTap;
};

/** One line of text in a theme style that is cut with an ellipsis when it does not fit. */
class ElidedText : public QWidget
{
    Q_OBJECT
public:
    ElidedText(const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    /** The text as it is shown at the current width. */
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    theme::MTextStyle m_style;
    theme::ColorRole m_role;
    QString m_text;
    shared::ElidedTexts *m_elided;
};

/** What the top bar shows and offers; the configurator page gives all of it. */
struct TopBarState
{
    /** Closes the page; without it there is no close button. */
    std::function<void()> onClose;
    /** Opens the rename dialog; without it the title is not tappable and shows no pencil. */
    std::function<void()> onRename;
    QString title;
    /** Outer size, system, thermal value and weight, as the page composes them. */
    QString subtitle;
    bool canUndo = false;
    bool canRedo = false;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
};

/** The bar across the top of the configurator: close, the position's name (tap to rename) over a
 *  one-line summary, undo and redo. Object names: `closeButton`, `titleButton`, `positionTitle`,
 *  `positionSubtitle`, `undoButton`, `redoButton`. */
class TopBar : public QWidget
{
    Q_OBJECT
public:
    explicit TopBar(QWidget *parent = nullptr);

    void setState(TopBarState state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setTexts();

    TopBarState m_state;
    IconBtn *m_close;
    QWidget *m_closeGap;
    QAbstractButton *m_titleButton;
    ElidedText *m_title;
    QWidget *m_pencil;
    ElidedText *m_subtitle;
    IconBtn *m_undo;
    IconBtn *m_redo;
};

} // namespace mirovel::features::configurator
