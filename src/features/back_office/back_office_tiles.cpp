/*
 * Draws figure tiles and titled cards. The widgets build their labels once, in the constructor,
 * and paint their own ground with colours read from the theme at each paint, so a repaint is
 * enough for the ground to follow a change of theme. AdminKpi measures its caption and figure
 * while it is built, so its width and type size are settled there. Its tap is set afterwards and
 * drives the arrow, the cursor and the click together.
 */
#include "features/back_office/back_office_tiles.h"

#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

// A pen 1 wide is centred on its path, so the outline runs half a pixel inside the edge: on a
// widget 100 wide it goes from 0.5 to 99.5 and no part of the line is cut off.
void paintCard(QWidget *widget)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.line, 1));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

/** The icon in the tile's colour on a box of it at 12 %. */
class IconBox : public QWidget
{
public:
    IconBox(const QIcon &icon, ColorRole tone, QWidget *parent) : QWidget(parent), m_icon(icon), m_tone(tone)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor accent = theme::Theme::colors().role(m_tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = accent;
        ground.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        // SourceIn keeps the glyph's transparency and replaces its colour, so an icon of any
        // colour comes out in the tile's tone. The second painter must end before the glyph is
        // drawn. The offset of 7 centres it: (32 - 18) / 2.
        QPixmap glyph = m_icon.pixmap(18, 18);
        QPainter tint(&glyph);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), accent);
        tint.end();
        painter.drawPixmap(7, 7, glyph);
    }

private:
    QIcon m_icon;
    ColorRole m_tone;
};

/** The muted forward arrow of a tappable tile. */
class TapArrow : public QWidget
{
public:
    explicit TapArrow(QWidget *parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme::Theme::colors().ink3, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(5, 3), QPointF(10, 7), QPointF(5, 11)}));
    }
};

} // namespace

// The 34 added to the caption's width is the two side margins of 16 and 2 to spare. With a width
// of 180 and a caption 160.2 wide, the tile becomes 161 + 34 = 195. A width of 0 skips this, since
// such a tile takes what its row gives.
AdminKpi::AdminKpi(int width, const QIcon &icon, const QString &label, const QString &value,
                   const QString &caption, QWidget *parent, std::optional<theme::ColorRole> tone)
    : QWidget(parent), m_value(value), m_tone(tone)
{
    // A caption longer than the tile widens it: the caption keeps to one line and is never cut.
    if (width > 0)
        width = std::max(
            width, int(std::ceil(QFontMetricsF(MText::bodyS().font()).horizontalAdvance(caption))) + 34);
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new IconBox(icon, tone.value_or(ColorRole::accent), this));
    head->addWidget(new shared::MLabel(label, MText::bodyS(), ColorRole::ink2, this), 1);
    m_arrow = new TapArrow(this);
    m_arrow->hide();
    head->addWidget(m_arrow);
    column->addLayout(head);
    // A figure wider than the tile is scaled down to fit it.
    theme::MTextStyle style = MText::numL().withSize(28);
    // 32 is the two side margins. In a tile 180 wide a figure that measures 200 at size 28 has 148
    // to fit in and is set at 28 * 148 / 200 = 20.72; the size never goes below 10. Without a
    // fixed width there is nothing to measure against, so the figure stays at 28.
    if (width > 32) {
        const qreal wide = QFontMetricsF(style.font()).horizontalAdvance(value);
        if (wide > width - 32)
            style = style.withSize(qMax(10.0, 28.0 * (width - 32) / wide));
    }
    auto *figure = new shared::MLabel(value, style, tone.value_or(ColorRole::ink), this);
    figure->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(figure);
    auto *under = new shared::MLabel(caption, MText::bodyS(), ColorRole::ink3, this);
    under->setObjectName(QStringLiteral("kpiCaption"));
    column->addWidget(under);
}

// An empty function takes the tap away again: the arrow hides and the plain cursor returns.
void AdminKpi::setTap(std::function<void()> tap)
{
    m_tap = std::move(tap);
    m_arrow->setVisible(bool(m_tap));
    setCursor(m_tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AdminKpi::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

// The release must be of the left button and inside the tile, so dragging off it before letting go
// cancels the tap. The queued call is dropped if the tile is destroyed before it runs.
void AdminKpi::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The tap may rebuild the section that holds the tile: it runs once this event is over.
        QMetaObject::invokeMethod(this, m_tap, Qt::QueuedConnection);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// `content` must not be null, while `action` may be. Both become children of the panel, which then
// deletes them with itself.
AdminPanel::AdminPanel(const QString &title, QWidget *content, QWidget *parent, QWidget *action)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *heading = new shared::MLabel(title, MText::headingS(), ColorRole::ink, this);
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    if (action) {
        action->setParent(this);
        head->addWidget(action, 0, Qt::AlignVCenter);
    }
    column->addLayout(head);
    content->setParent(this);
    column->addWidget(content);
}

void AdminPanel::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

AdminMini::AdminMini(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    setMinimumWidth(128);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    column->addWidget(new shared::MLabel(label, MText::bodyS(), ColorRole::ink3, this));
    auto *figure = new shared::MLabel(value, MText::numM(), ColorRole::ink, this);
    figure->setObjectName(QStringLiteral("miniValue"));
    column->addWidget(figure);
}

// There is no outline here, so the box fills the whole rectangle without the half pixel inset of
// paintCard.
void AdminMini::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::Theme::colors().sunken);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace mirovel::features::back_office
