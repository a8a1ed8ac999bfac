/*
 * Draws the small parts of the catalogue page with QPainter: a star button, a colour square, a
 * hint box and a set of line icons. The widgets read the theme's colours whenever they paint, so a
 * repaint brings in a new theme. The mark of the hint box is the exception: it is rendered into a
 * pixmap and has to be made again when the theme changes. The icon functions only describe shapes
 * and leave the making of the QIcon to shared::strokeIcon.
 */
#include "features/catalog/catalog_widgets.h"

#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace mirovel::features::catalog {

// The state is set once and has no setter, and it is separate from QAbstractButton's checked
// state. A click therefore does not change the star; showing another state takes a new button.
StarButton::StarButton(bool on, QWidget *parent) : QAbstractButton(parent), m_on(on)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    // A five-pointed star 20 px across, centred.
    const QPointF centre = QRectF(rect()).center();
    QPainterPath star;
    // Ten points, 36 degrees apart, alternate between the outer radius 10 and the inner 4.2. The
    // start at -90 degrees puts a tip on top, since y grows downwards: in a 28 px button point 0
    // is (14, 4) and point 1 about (16.5, 10.6).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 10.0 : 4.2;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        // The first point must be a moveTo, otherwise the path would begin with a line from (0,
        // 0).
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    if (m_on) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
    } else {
        p.setPen(QPen(c.ink3, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    if (!isEnabled())
        p.setOpacity(0.6);
    p.drawPath(star);
}

Swatch::Swatch(QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color))
{
    setFixedSize(22, 22);
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::Theme::colors().lineStrong, 1));
    p.setBrush(m_color);
    // The inset of half a pixel centres the 1 px border on whole pixels, from 0.5 to 21.5. Without
    // it half of the line would fall outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// Like the other icons here, it is drawn around (12, 12) with coordinates between 3.5 and 20.5,
// and sets no pen or brush, relying on strokeIcon for them.
QIcon downloadIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        QPainterPath head;
        head.moveTo(7, 10.5);
        head.lineTo(12, 15.5);
        head.lineTo(17, 10.5);
        p.drawPath(head);
        p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
    });
}

QIcon uploadFileIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        QPainterPath sheet;
        sheet.moveTo(14, 3.5);
        sheet.lineTo(7, 3.5);
        sheet.quadTo(5.5, 3.5, 5.5, 5);
        sheet.lineTo(5.5, 19);
        sheet.quadTo(5.5, 20.5, 7, 20.5);
        sheet.lineTo(17, 20.5);
        sheet.quadTo(18.5, 20.5, 18.5, 19);
        sheet.lineTo(18.5, 8);
        // The outline began at (14, 3.5) and stops at (18.5, 8), so closing it draws the slanted
        // corner of the sheet.
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawLine(QPointF(12, 17), QPointF(12, 11));
        QPainterPath head;
        head.moveTo(9.5, 13.5);
        head.lineTo(12, 11);
        head.lineTo(14.5, 13.5);
        p.drawPath(head);
    });
}

QIcon uploadIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        p.drawLine(QPointF(12, 15), QPointF(12, 4));
        QPainterPath head;
        head.moveTo(7, 9);
        head.lineTo(12, 4);
        head.lineTo(17, 9);
        p.drawPath(head);
        QPainterPath tray;
        tray.moveTo(4.5, 14.5);
        tray.lineTo(4.5, 19.5);
        tray.lineTo(19.5, 19.5);
        tray.lineTo(19.5, 14.5);
        p.drawPath(tray);
    });
}

QIcon penIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        QPainterPath pen;
        pen.moveTo(15.5, 4.5);
        pen.lineTo(19.5, 8.5);
        pen.lineTo(8.5, 19.5);
        pen.lineTo(4, 20);
        pen.lineTo(4.5, 15.5);
        pen.closeSubpath();
        p.drawPath(pen);
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
    });
}

QIcon pictureIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        p.drawEllipse(QPointF(9, 9.5), 1.6, 1.6);
        QPainterPath hill;
        hill.moveTo(3.5, 17);
        hill.lineTo(9.5, 12.5);
        hill.lineTo(13, 15.5);
        hill.lineTo(16, 13);
        hill.lineTo(20.5, 16.5);
        p.drawPath(hill);
    });
}

QIcon stampIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        QPainterPath handle;
        handle.moveTo(10, 12);
        handle.lineTo(10, 9.5);
        handle.cubicTo(8, 8.5, 8, 3.5, 12, 3.5);
        handle.cubicTo(16, 3.5, 16, 8.5, 14, 9.5);
        handle.lineTo(14, 12);
        p.drawPath(handle);
        p.drawRoundedRect(QRectF(4.5, 12, 15, 4.5), 1.5, 1.5);
        p.drawLine(QPointF(6, 20), QPointF(18, 20));
    });
}

QIcon infoIcon()
{
    return shared::strokeIcon([](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // A point has no size of its own; the dot is as large as the pen is wide.
        p.drawPoint(QPointF(12, 7.75));
    });
}

HintBox::HintBox(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("hintIcon"));
    icon->setFixedSize(18, 18);
    m_text = new shared::MLabel(text, theme::MText::bodyS(), theme::ColorRole::ink2, this);
    m_text->setObjectName(QStringLiteral("hintText"));
    m_text->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    // Renders the mark at the screen's resolution: 18 × 18 at a ratio of 2 gives 36 × 36 pixels,
    // while the painting below still counts in 18 units.
    const auto paintIcon = [icon] {
        QPixmap pixmap(icon->size() * icon->devicePixelRatioF());
        pixmap.setDevicePixelRatio(icon->devicePixelRatioF());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        infoIcon().paint(&painter, QRect(QPoint(0, 0), icon->size()));
        // SourceIn keeps the fill only where the icon has already left opaque pixels, which tints
        // it. This needs the transparent start and the icon drawn first.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), icon->size()), theme::Theme::colors().ink3);
        painter.end();
        icon->setPixmap(pixmap);
    };
    paintIcon();
    // The box is the context object, so the connection ends with it and the captured label is not
    // used afterwards.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, [this, paintIcon] {
        paintIcon();
        update();
    });
}

QString HintBox::text() const
{
    return m_text->text();
}

void HintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::Theme::colors().sunken);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace mirovel::features::catalog
