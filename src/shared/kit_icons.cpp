/*
 * Turns drawing functions into icons that are redrawn at the size asked for instead of being
 * scaled from a bitmap. kitIcon wraps the shape of one enumerator in a function, strokeIcon puts
 * that function into an icon engine, and Qt calls the engine whenever it needs the icon. The
 * engine prepares the painter with grid, pen and empty brush, and then runs the function. The
 * drawing code therefore works in grid units and relies on that pen being set.
 */
#include "shared/kit_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace mirovel::shared {

namespace {

/** Paints one drawing on a 24 × 24 grid with round 1.75-unit strokes, scaled to the requested
 *  size. */
class StrokeIconEngine : public QIconEngine
{
public:
    explicit StrokeIconEngine(std::function<void(QPainter &)> draw) : m_draw(std::move(draw)) {}

    // The copy gets its own copy of the drawing function, and the caller owns the returned engine.
    QIconEngine *clone() const override { return new StrokeIconEngine(m_draw); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Takes size in logical pixels: size 16 at scale 2 makes a bitmap of 32 × 32, while the
    // rectangle given to paint stays 16 × 16. The ratio must be set before the painter is opened,
    // because the painter takes its logical units from it.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        // A new pixmap has undefined content, and the tinting relies on the alpha around the
        // strokes being zero.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // Mode and state are ignored, so a disabled or selected icon gets the same strokes as a normal
    // one. A rectangle that is not square stretches the drawing, as each axis has its own scale.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Moving comes before scaling so that the offset counts in the caller's units, not in grid
        // units.
        painter->translate(rect.topLeft());
        // The pen scales along with the shape: at 16 pixels the factor is 16 / 24, which makes the
        // stroke about 1.17 pixels wide.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        painter->setPen(QPen(Qt::black, 1.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        m_draw(*painter);
        painter->restore();
    }

private:
    std::function<void(QPainter &)> m_draw;
};

// Draws one icon in grid units with the pen and brush already set on p. The switch has no default,
// so an enumerator without a case draws nothing.
void drawKitIcon(KitIcon icon, QPainter &p)
{
    QPainterPath path;
    switch (icon) {
    case KitIcon::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case KitIcon::check:
        path.moveTo(5, 12.5);
        path.lineTo(10, 17);
        path.lineTo(19, 7);
        p.drawPath(path);
        break;
    case KitIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case KitIcon::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        path.moveTo(11, 6);
        path.lineTo(5, 12);
        path.lineTo(11, 18);
        p.drawPath(path);
        break;
    case KitIcon::search:
        // With a centre point, drawEllipse takes radii: this circle is 12 units across. The handle
        // starts about 6.4 units from the centre, close enough for the strokes to merge.
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case KitIcon::refresh:
        // Angles run counter-clockwise from three o'clock, so the arc goes from 60° round to 360°
        // and leaves its gap at the upper right, where the arrowhead sits. Without arcMoveTo,
        // arcTo would first draw a line from the path's origin.
        path.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        path.arcTo(QRectF(5, 5, 14, 14), 60, 300);
        p.drawPath(path);
        // The arc is already painted; starting afresh keeps it from being stroked twice, which
        // would darken its soft edges.
        path = QPainterPath();
        path.moveTo(15.5, 3.5);
        path.lineTo(15.5, 7.5);
        path.lineTo(19.5, 7.5);
        p.drawPath(path);
        break;
    case KitIcon::wifiOff:
        // Both arcs are centred on (12, 15), with radii 10 and 6, and cover the top quarter from
        // 45° to 135°.
        path.arcMoveTo(QRectF(2, 5, 20, 20), 45);
        path.arcTo(QRectF(2, 5, 20, 20), 45, 90);
        path.arcMoveTo(QRectF(6, 9, 12, 12), 45);
        path.arcTo(QRectF(6, 9, 12, 12), 45, 90);
        p.drawPath(path);
        // The round cap turns a single point into a dot as wide as the stroke.
        p.drawPoint(QPointF(12, 19));
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case KitIcon::inbox:
        path.moveTo(4, 13);
        path.lineTo(7, 5);
        path.lineTo(17, 5);
        path.lineTo(20, 13);
        path.lineTo(20, 19);
        path.lineTo(4, 19);
        path.closeSubpath();
        // Starts a second figure in the same path, the tray's inner edge, so outline and edge are
        // stroked together.
        path.moveTo(4, 13);
        path.lineTo(9, 13);
        path.lineTo(10, 15);
        path.lineTo(14, 15);
        path.lineTo(15, 13);
        path.lineTo(20, 13);
        p.drawPath(path);
        break;
    case KitIcon::alert:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
        break;
    case KitIcon::document:
        path.moveTo(6, 3.5);
        path.lineTo(14, 3.5);
        path.lineTo(18.5, 8);
        path.lineTo(18.5, 20.5);
        path.lineTo(6, 20.5);
        path.closeSubpath();
        path.moveTo(14, 3.5);
        path.lineTo(14, 8);
        path.lineTo(18.5, 8);
        p.drawPath(path);
        p.drawLine(QPointF(9, 13), QPointF(15.5, 13));
        p.drawLine(QPointF(9, 16.5), QPointF(15.5, 16.5));
        break;
    case KitIcon::person:
        p.drawEllipse(QPointF(12, 8.5), 3.5, 3.5);
        path.moveTo(5, 20);
        // The two curves meet at (12, 14) with level control points on both sides, which makes the
        // shoulders join without a kink.
        path.cubicTo(5, 15.5, 8.5, 14, 12, 14);
        path.cubicTo(15.5, 14, 19, 15.5, 19, 20);
        p.drawPath(path);
        break;
    case KitIcon::window:
        p.drawRect(QRectF(4.5, 3.5, 15, 17));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
        p.drawLine(QPointF(4.5, 11), QPointF(19.5, 11));
        break;
    case KitIcon::undo:
    case KitIcon::redo: {
        // A hook back to the left (undo) or on to the right (redo).
        const bool back = icon == KitIcon::undo;
        // Redo is undo mirrored about the middle of the grid: the arrow tip at 4.5 moves to 19.5,
        // and heights stay as they are.
        const auto x = [back](double at) { return back ? at : 24 - at; };
        path.moveTo(x(9), 5);
        path.lineTo(x(4.5), 9.5);
        path.lineTo(x(9), 14);
        p.drawPath(path);
        QPainterPath hook;
        hook.moveTo(x(4.5), 9.5);
        hook.lineTo(x(14.5), 9.5);
        hook.cubicTo(x(17.5), 9.5, x(19.5), 11.5, x(19.5), 14.5);
        hook.cubicTo(x(19.5), 17.5, x(17.5), 19.5, x(14.5), 19.5);
        hook.lineTo(x(9), 19.5);
        p.drawPath(hook);
        break;
    }
    case KitIcon::pencil:
        path.moveTo(15.5, 5.5);
        path.lineTo(18.5, 8.5);
        path.lineTo(8.5, 18.5);
        path.lineTo(4.5, 19.5);
        path.lineTo(5.5, 15.5);
        path.closeSubpath();
        p.drawPath(path);
        // Runs parallel to the pencil's upper end, and both its ends lie on the long edges of the
        // outline; moving the outline means moving this line too.
        p.drawLine(QPointF(13.5, 7.5), QPointF(16.5, 10.5));
        break;
    case KitIcon::mail:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
        break;
    case KitIcon::printer:
        // The paper going in above, the body, and the printed sheet coming out in front.
        p.drawPolyline(QPolygonF({QPointF(7, 8.5), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 8.5)}));
        // The body stays open at the bottom between x = 7 and x = 17, where the sheet drawn last
        // comes through.
        path.moveTo(7, 17);
        path.lineTo(4.5, 17);
        path.quadTo(3.5, 17, 3.5, 16);
        path.lineTo(3.5, 9.5);
        path.quadTo(3.5, 8.5, 4.5, 8.5);
        path.lineTo(19.5, 8.5);
        path.quadTo(20.5, 8.5, 20.5, 9.5);
        path.lineTo(20.5, 16);
        path.quadTo(20.5, 17, 19.5, 17);
        path.lineTo(17, 17);
        p.drawPath(path);
        p.drawRect(QRectF(7, 13.5, 10, 7));
        break;
    case KitIcon::external:
        // The box is left open at its upper right corner, from (11, 5) to (19, 13), to make room
        // for the arrow.
        path.moveTo(11, 5);
        path.lineTo(5, 5);
        path.lineTo(5, 19);
        path.lineTo(19, 19);
        path.lineTo(19, 13);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(14, 4.5), QPointF(19.5, 4.5), QPointF(19.5, 10)}));
        p.drawLine(QPointF(19.5, 4.5), QPointF(11.5, 12.5));
        break;
    }
}

} // namespace

QIcon strokeIcon(std::function<void(QPainter &)> draw)
{
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new StrokeIconEngine(std::move(draw)));
}

QIcon kitIcon(KitIcon icon)
{
    // The enumerator is captured by value because the icon outlives this call.
    return strokeIcon([icon](QPainter &p) { drawKitIcon(icon, p); });
}

} // namespace mirovel::shared
