/*
 * Draws equal segments on a rounded track and fades the raised look from one to another.
 * setValue() notes the segment that was selected and starts an animation that runs m_progress from
 * 0 to 1; paintEvent() raises the new segment by that amount and the old one by the rest. A tap
 * changes nothing here: it emits changed(), and the selection moves once the owner answers with
 * setValue(). segmentRect() is the shared geometry for painting, hit testing and finding cut
 * labels.
 */
#include "shared/m_segmented.h"

#include "shared/kit_paint.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace mirovel::shared {

using theme::MText;

namespace {

constexpr int kHeight = 32;
constexpr int kInset = 2;
constexpr int kLabelPadding = 10;

} // namespace

MSegmented::MSegmented(QWidget *parent)
    : QWidget(parent),
      m_animation(theme::progressAnimation(this, theme::kHoverMs, theme::standardCurve(), [this](qreal t) {
          m_progress = t;
          update();
      }))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

MSegmented::MSegmented(const QList<Item> &items, const QVariant &value, QWidget *parent) : MSegmented(parent)
{
    m_items = items;
    m_value = value;
}

void MSegmented::setItems(const QList<Item> &items)
{
    m_items = items;
    // The old index belongs to the list just replaced; kept, it could fade out an unrelated
    // segment.
    m_previous = -1;
    updateGeometry();
    update();
}

void MSegmented::setValue(const QVariant &value)
{
    if (value == m_value)
        return;
    // Has to be read before m_value changes, since selectedIndex() looks the value up anew. A
    // hidden widget, or a value that leads to the same index, skips the animation.
    const int before = selectedIndex();
    m_value = value;
    if (isVisible() && before != selectedIndex()) {
        m_previous = before;
        m_progress = 0;
        m_animation->stop();
        m_animation->start();
    }
    update();
}

int MSegmented::selectedIndex() const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first == m_value)
            return i;
    }
    return -1;
}

QRectF MSegmented::segmentRect(int index) const
{
    if (m_items.isEmpty())
        return {};
    const qreal w = (width() - 2.0 * kInset) / m_items.size();
    // In a widget 304 wide with three items each segment is (304 - 4) / 3 = 100 wide, and the
    // second starts at 102.
    return QRectF(kInset + index * w, (height() - kHeight) / 2.0 + kInset, w, kHeight - 2 * kInset);
}

QStringList MSegmented::cutLabels() const
{
    QStringList cut;
    for (int i = 0; i < m_items.size(); ++i)
        if (textAdvance(MText::label(), m_items[i].second) > segmentRect(i).width() - 2 * kLabelPadding)
            cut << m_items[i].second;
    return cut;
}

QSize MSegmented::sizeHint() const
{
    qreal widest = 0;
    for (const Item &item : m_items)
        widest = std::max(widest, textAdvance(MText::label(), item.second));
    return QSize(qCeil(2 * kInset + m_items.size() * (widest + 2 * kLabelPadding)), kHeight);
}

QSize MSegmented::minimumSizeHint() const
{
    // Leaves room for the padding alone, as labels are elided when painted: three items ask for at
    // least 4 + 3 * 20 = 64.
    return QSize(2 * kInset + static_cast<int>(m_items.size()) * 2 * kLabelPadding, kHeight);
}

void MSegmented::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.sunken);
    p.drawRoundedRect(QRectF(0, (height() - kHeight) / 2.0, width(), kHeight), 6, 6);

    const int selected = selectedIndex();
    const QFontMetricsF metrics(MText::label().font());
    for (int i = 0; i < m_items.size(); ++i) {
        // How raised this segment is: the selected one grows in while the
        // previous one fades out.
        qreal raised = 0;
        if (i == selected)
            raised = m_progress;
        else if (i == m_previous)
            raised = 1 - m_progress;
        const QRectF r = segmentRect(i);
        if (raised > 0) {
            p.setOpacity(raised);
            // A soft shadow 1 below with a blur of 3, built from widening layers.
            const qreal shadowAlpha = c.dark ? 0.40 : 0.08;
            // Each layer carries a third of the alpha, so the shadow is strongest where the three
            // overlap and thins out towards the widest, 1.5 px beyond the sides.
            for (int layer = 3; layer >= 1; --layer) {
                p.setBrush(theme::withOpacity(Qt::black, shadowAlpha / 3.0));
                p.drawRoundedRect(
                    r.translated(0, 1).adjusted(-layer / 2.0, -layer / 2.0 + 0.5, layer / 2.0, layer / 2.0),
                    4 + layer / 2.0, 4 + layer / 2.0);
            }
            p.setBrush(c.surface);
            p.drawRoundedRect(r, 4, 4);
            p.setOpacity(1);
        }
        const QColor text = theme::mixColors(c.ink2, c.ink, raised);
        const QRectF labelRect = r.adjusted(kLabelPadding, 0, -kLabelPadding, 0);
        drawStyledText(p, labelRect, Qt::AlignCenter,
                       metrics.elidedText(m_items[i].second, Qt::ElideRight, labelRect.width()),
                       MText::label(), text);
    }
}

void MSegmented::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        // Widened by the inset so that the track's rim counts as well. Neighbours then overlap
        // slightly, and the one further left wins because the loop stops at the first hit.
        if (segmentRect(i).adjusted(-kInset, -kInset, kInset, kInset).contains(event->position())) {
            // Desktops have no selection-click haptic; the report is all.
            emit changed(m_items[i].first);
            return;
        }
    }
}

} // namespace mirovel::shared
