/*
 * Breaks items into lines that fit a width and stacks the lines. arrange() does this both for
 * measuring and for placing: heightForWidth() runs it without touching the items, setGeometry()
 * runs it with `apply` set, so the height promised is the height used. Items that report
 * themselves empty, such as hidden widgets, take neither room nor spacing. The layout owns its
 * items until takeAt() hands one out.
 */
#include "shared/flow_layout.h"

#include <QWidget>

namespace mirovel::shared {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, bool spaceBetween, QWidget *parent)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing),
      m_spaceBetween(spaceBetween)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves its items to the subclass. Each is taken out of the list before it is
    // deleted; deleting a widget's item does not delete the widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's own loops over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    // The range is tested first because QList::takeAt() must not get a bad index. The caller owns
    // the item from here on.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest and the tallest single item decide, as each item can stand on a line of its own.
    // The height of several lines comes from heightForWidth().
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // The wished width is that of one unbroken line. The gap is added from the second shown
        // item on: widths 50 and 30 with a spacing of 8 make 88.
        width += item->sizeHint().width() + (shown++ ? m_hSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Break the items into lines first, then place each line.
    QList<QList<QLayoutItem *>> lines;
    int lineWidth = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is narrowed to it. The inner max keeps the width from going
        // negative when the margins eat the whole area.
        const int w = std::min(item->sizeHint().width(), std::max(area.width(), 0));
        // With an area of 100, a spacing of 8 and three items of 40, the second ends at 88 and
        // fits; the third would end at 136 and opens a new line. An item at the start of a line is
        // placed without this test.
        if (lines.isEmpty() || (lineWidth > 0 && lineWidth + m_hSpacing + w > area.width())) {
            lines.append(QList<QLayoutItem *>());
            lineWidth = 0;
        }
        lineWidth += (lines.last().isEmpty() ? 0 : m_hSpacing) + w;
        lines.last().append(item);
    }
    // Written on measuring runs too; the field is mutable because arrange() is const.
    m_lines = static_cast<int>(lines.size());

    // An item whose height follows its width (a card with wrapping text or buttons) is as tall as
    // it will be placed, so the line, and the layout's own height, leave room for all of it.
    const auto heightAt = [](QLayoutItem *item, int w) {
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : -1;
        return h >= 0 ? h : item->sizeHint().height();
    };
    int y = area.top();
    for (const QList<QLayoutItem *> &line : lines) {
        int lineHeight = 0;
        int used = 0;
        for (QLayoutItem *item : line) {
            const int w = std::min(item->sizeHint().width(), std::max(area.width(), 0));
            lineHeight = std::max(lineHeight, heightAt(item, w));
            used += w;
        }
        used += m_hSpacing * static_cast<int>(line.size() - 1);
        // Spare room is shared among the gaps: in an area of 300, items of 100 and 80 with a
        // spacing of 8 use 188, so the gap is 8 + 112 = 120 and the second item ends at the right
        // edge. A line of one item keeps the plain spacing and stays at the left.
        const int gap = m_spaceBetween && line.size() > 1
                            ? m_hSpacing + (area.width() - used) / static_cast<int>(line.size() - 1)
                            : m_hSpacing;
        if (apply) {
            int x = area.left();
            // A gap wider than the spacing means the line is already spread over the width, so
            // only unspread lines are shifted.
            if (m_rightAligned && gap == m_hSpacing)
                x += std::max(0, area.width() - used);
            for (QLayoutItem *item : line) {
                const int w = std::min(item->sizeHint().width(), std::max(area.width(), 0));
                const int h = heightAt(item, w);
                item->setGeometry(QRect(x, y + (lineHeight - h) / 2, w, h));
                x += w + gap;
            }
        }
        y += lineHeight + m_vSpacing;
    }
    const QMargins m = contentsMargins();
    // The loop adds a spacing after the last line as well, and it is taken off here: two lines of
    // 32 with 8 between end at 80 and count as 72. Without lines only the margins remain.
    return (lines.isEmpty() ? 0 : y - m_vSpacing - area.top()) + m.top() + m.bottom();
}

} // namespace mirovel::shared
