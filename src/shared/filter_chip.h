#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace mirovel::shared {

/** A selectable filter chip: filled and bordered in ink with its label on ink when selected, on
 *  the surface with a line border otherwise; the look changes over 140 ms. */
class FilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    FilterChip(const QString &label, bool selected, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    /** Changes the look over 140 ms. */
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    qreal m_mix; // 0 unselected look, 1 selected look
    QVariantAnimation *m_animation;
};

} // namespace mirovel::shared
