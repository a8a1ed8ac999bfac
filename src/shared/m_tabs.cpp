/*
 * Draws a row of text tabs and reports taps on them. The strip paints the panel and bottom line
 * and holds the labels and index; the row inside its scroll area reads both through a back
 * pointer, so a change needs only a repaint and a new size. Painting and hit testing share the
 * row's tabRect, which keeps the tapped areas under the drawn labels. A tap just emits `changed`;
 * the underline moves when setIndex is called.
 */
#include "shared/m_tabs.h"

#include "shared/kit_paint.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace mirovel::shared {

using theme::MText;

namespace {

constexpr int kEnds = 16;
constexpr int kTabPadX = 12;
constexpr int kTabPadY = 11;
constexpr int kUnderline = 2;

theme::MTextStyle tabStyle(bool selected)
{
    return selected ? MText::weight(MText::body(), 500) : MText::body();
}

int tabWidth(const QString &label)
{
    // Sized for the selected (heavier) weight so the row does not shift on a change.
    return qCeil(textAdvance(tabStyle(true), label)) + 2 * kTabPadX;
}

int tabHeight()
{
    return qCeil(MText::body().lineHeight()) + 2 * kTabPadY;
}

} // namespace

/** The painted row of tabs inside the strip's scroll area. */
class TabRow : public QWidget
{
public:
    explicit TabRow(MTabs *tabs) : QWidget(tabs), m_tabs(tabs)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Sums the widths before tab `i`, which must be a valid index: after tabs 50 and 60 wide, tab
    // 2 starts at 16 + 50 + 60 = 126.
    QRect tabRect(int i) const
    {
        int x = kEnds;
        for (int k = 0; k < i; ++k)
            x += tabWidth(m_tabs->m_labels[k]);
        return QRect(x, 0, tabWidth(m_tabs->m_labels[i]), tabHeight());
    }

    QSize sizeHint() const override
    {
        int w = 2 * kEnds;
        for (const QString &label : m_tabs->m_labels)
            w += tabWidth(label);
        return QSize(w, tabHeight());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        for (int i = 0; i < m_tabs->m_labels.size(); ++i) {
            const bool selected = i == m_tabs->m_index;
            const QRect r = tabRect(i);
            drawStyledText(p, r, Qt::AlignCenter, m_tabs->m_labels[i], tabStyle(selected),
                           selected ? c.ink : c.ink2);
            // bottom() is the last row inside the rectangle, hence the + 1: in a tab 40 high the
            // line starts at 39 - 2 + 1 = 38 and fills rows 38 and 39.
            if (selected)
                p.fillRect(QRect(r.left(), r.bottom() - kUnderline + 1, r.width(), kUnderline), c.accent);
        }
    }

    void wheelEvent(QWheelEvent *event) override
    {
        // The strip has no visible scrollbar; either wheel direction moves it sideways.
        QScrollBar *bar = m_tabs->m_scroll->horizontalScrollBar();
        const QPoint delta = event->angleDelta();
        // The larger axis counts, the vertical one on a tie. A delta of -120 asks for 60 pixels
        // more.
        const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        const int before = bar->value();
        bar->setValue(before - step / 2);
        // A bar that did not move leaves the event ignored, so the wheel can still scroll a
        // parent.
        event->setAccepted(bar->value() != before);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        for (int i = 0; i < m_tabs->m_labels.size(); ++i) {
            if (tabRect(i).contains(event->position().toPoint())) {
                emit m_tabs->changed(i);
                // Leaves at once, since a receiver may have replaced the labels this loop runs
                // over.
                return;
            }
        }
    }

private:
    MTabs *m_tabs;
};

MTabs::MTabs(const QStringList &labels, int index, QWidget *parent)
    : QWidget(parent), m_labels(labels), m_index(index), m_scroll(new QScrollArea(this))
{
    m_row = new TabRow(this);
    m_scroll->setObjectName(QStringLiteral("tabsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both fills are off so the strip's panel colour shows through. The row's is cleared after
    // setWidget, which turns it on.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1); // the bottom edge line
    layout->addWidget(m_scroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(tabHeight() + 1);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, [this] {
        update();
        m_row->update();
    });
}

// Keeps the index: one beyond the new labels underlines nothing.
void MTabs::setLabels(const QStringList &labels)
{
    m_labels = labels;
    m_row->updateGeometry();
    m_row->adjustSize();
    m_row->update();
}

// Emits nothing, so a receiver of `changed` can call it without a loop.
void MTabs::setIndex(int index)
{
    m_index = index;
    m_row->update();
    if (index >= 0 && index < m_labels.size())
        m_scroll->ensureVisible(tabRect(index).center().x(), 0, tabRect(index).width() / 2 + kEnds, 0);
}

// The row's position turns negative with scrolling: at -40, a tab at 126 is reported at 86.
QRect MTabs::tabRect(int i) const
{
    return static_cast<TabRow *>(m_row)->tabRect(i).translated(m_row->pos());
}

QSize MTabs::sizeHint() const
{
    return QSize(m_row->sizeHint().width(), tabHeight() + 1);
}

void MTabs::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.fillRect(rect(), c.panel);
    p.fillRect(QRect(0, height() - 1, width(), 1), c.line);
}

} // namespace mirovel::shared
