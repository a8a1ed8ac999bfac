#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace mirovel::shared {

/** The four looks of a button: `primary` for the main action of a page or form,
 *  `accent` for the main action of small dialogs and forward steps, `secondary`
 *  for cancel and ordinary actions, `ghost` for quiet or destructive side actions. */
enum class MButtonKind { primary, accent, secondary, ghost };

/** The system's button: a rounded box in one of four looks, with an optional
 *  icon, key hint and busy spinner. It takes no keyboard focus; a button with
 *  nothing to do is disabled with setEnabled(false). */
class MButton : public QAbstractButton
{
    Q_OBJECT
public:
    MButton(const QString &label, MButtonKind kind, QWidget *parent = nullptr);

    MButtonKind kind() const { return m_kind; }
    void setKind(MButtonKind kind);

    /** A busy button shows a spinner in place of its icon and ignores taps. */
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    /** Key hint shown after the label; it binds no key. */
    QString shortcutHint() const { return m_shortcutHint; }
    void setShortcutHint(const QString &hint);

    /** Stretch over the width the parent offers instead of the content's width. */
    bool expands() const { return m_expand; }
    void setExpand(bool expand);

    int buttonHeight() const { return m_height; }
    void setButtonHeight(int height);

    /** Whether a tap runs the button: enabled and not busy. */
    bool isActive() const { return isEnabled() && !m_busy; }
    /** Colours the button shows when settled (no animation running). */
    QColor targetBackground() const;
    QColor targetBorder() const;
    QColor foreground() const;
    bool isHovered() const { return m_hovered; }
    /** The label does not fit the button's width and shows cut with an ellipsis. */
    bool isTextCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void restyle(bool animate);
    void updateCursor();
    void updateSpinner();
    void onDownChanged(bool down);
    /** Where the row of icon, label and key hint starts, centred in the button. */
    qreal rowStart() const;
    /** Width left for the label between the icon and the key hint. */
    qreal labelRoom() const;

    MButtonKind m_kind;
    QString m_shortcutHint;
    bool m_busy = false;
    bool m_expand = false;
    int m_height = 36;
    bool m_hovered = false;
    bool m_shownDown = false;

    QColor m_fromBackground, m_toBackground;
    QColor m_fromBorder, m_toBorder;
    qreal m_colorProgress = 1.0;
    qreal m_scale = 1.0;
    qreal m_spinAngle = 0;
    QVariantAnimation *m_colorAnimation = nullptr;
    QVariantAnimation *m_scaleAnimation = nullptr;
    QVariantAnimation *m_spinAnimation = nullptr;
};

} // namespace mirovel::shared
