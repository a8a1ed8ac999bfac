#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

class QVariantAnimation;

namespace mirovel::shared {

/** A segmented selector over any value type: equal-width segments on a sunken
 *  track, the one whose value equals the selected value raised. It shows the
 *  value it is given; a tap reports a value and the owner sets it. */
class MSegmented : public QWidget
{
    Q_OBJECT
public:
    using Item = QPair<QVariant, QString>; // value, label

    explicit MSegmented(QWidget *parent = nullptr);
    MSegmented(const QList<Item> &items, const QVariant &value, QWidget *parent = nullptr);

    const QList<Item> &items() const { return m_items; }
    void setItems(const QList<Item> &items);
    QVariant value() const { return m_value; }
    /** Selects the segment whose value equals `value` (none when no item equals it). */
    void setValue(const QVariant &value);
    /** Position of the selected segment, -1 when none. */
    int selectedIndex() const;
    /** Rectangle of segment `index` in widget coordinates. */
    QRectF segmentRect(int index) const;
    /** The labels that do not fit their segments and show cut with an ellipsis. */
    QStringList cutLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /** A segment was tapped, the selected one included. */
    void changed(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<Item> m_items;
    QVariant m_value;
    int m_previous = -1;    // segment fading out during a change
    qreal m_progress = 1.0; // 0 → 1 while the selection moves
    QVariantAnimation *m_animation;
};

} // namespace mirovel::shared
