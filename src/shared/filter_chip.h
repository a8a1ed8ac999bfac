#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace mirovel::shared {

class ElidedTexts;

/** A selectable filter chip: filled and bordered in ink with its label on ink when selected, on
 *  the surface with a line border otherwise; the look changes over 140 ms. Its label may be a name
 *  someone typed (a system's): given less room than the label needs, the chip cuts it with an
 *  ellipsis and shows it whole under the pointer rather than widening the page. */
class FilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    FilterChip(const QString &label, bool selected, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    /** Changes the look over 140 ms. */
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    qreal m_mix; // 0 unselected look, 1 selected look
    QVariantAnimation *m_animation;
    ElidedTexts *m_elided;
};

} // namespace mirovel::shared
