#pragma once

#include <QLayout>
#include <QList>

namespace mirovel::shared {

/** Lays items out in a row that wraps onto further lines when too wide; each
 *  line is centred vertically. With `spaceBetween` the items of a full line
 *  are pushed to the two ends, as a page header's title and actions are. */
class FlowLayout : public QLayout
{
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, bool spaceBetween = false,
               QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    /** Lines end at the right edge instead of starting at the left one (dialog buttons). */
    void setRightAligned(bool right) { m_rightAligned = right; }

    /** Number of lines the items took at the last layout. */
    int lineCount() const { return m_lines; }

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    bool m_spaceBetween;
    bool m_rightAligned = false;
    mutable int m_lines = 0;
};

} // namespace mirovel::shared
