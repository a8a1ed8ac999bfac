/*
 * Draws the line icons of the measurement screens as vector strokes. Each of the two functions
 * switches over its enumeration and hands shared::strokeIcon a small drawing routine, which gets a
 * painter and sets down shapes in grid units. The routines set neither pen nor brush, so line
 * width and colour are not decided here. They capture nothing, so a picture depends on the
 * enumerator alone.
 */
#include "features/field/measure_icons.h"

#include "shared/kit_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace mirovel::features::field {

// There is no default label, so a compiler can warn when a new enumerator has no picture.
// MeasureLine::kindIcon picks the value; two-sash windows and unknown codes both arrive as
// columns.
QIcon measureKindIcon(MeasureKindIcon icon)
{
    switch (icon) {
    case MeasureKindIcon::upright:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(7, 3.5, 10, 17), 1, 1);
            p.drawLine(QPointF(14.5, 11), QPointF(14.5, 13.5));
        });
    case MeasureKindIcon::columns:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 1, 1);
            p.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
        });
    case MeasureKindIcon::square:
        return shared::strokeIcon([](QPainter &p) { p.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 1, 1); });
    case MeasureKindIcon::balcony:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(7, 3, 10, 13), 1, 1);
            // The handrail starts at the door's lower edge, 3 + 13 = 16, so the railing sits
            // directly below the box.
            p.drawLine(QPointF(3.5, 16), QPointF(20.5, 16));
            for (qreal x : {5.0, 9.0, 13.0, 17.0, 20.5})
                p.drawLine(QPointF(x, 16), QPointF(x, 21));
            p.drawLine(QPointF(3.5, 21), QPointF(20.5, 21));
        });
    case MeasureKindIcon::frontDoor:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(6.5, 3, 11, 18), 1, 1);
            p.drawEllipse(QPointF(14.5, 12.5), 0.8, 0.8);
            p.drawLine(QPointF(4, 21), QPointF(20, 21));
        });
    case MeasureKindIcon::slidingArrows:
        return shared::strokeIcon([](QPainter &p) {
            p.drawLine(QPointF(4, 9), QPointF(17, 9));
            p.drawPolyline(QPolygonF({QPointF(14, 6), QPointF(17, 9), QPointF(14, 12)}));
            p.drawLine(QPointF(20, 15), QPointF(7, 15));
            p.drawPolyline(QPolygonF({QPointF(10, 12), QPointF(7, 15), QPointF(10, 18)}));
        });
    case MeasureKindIcon::blinds:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(3.5, 3.5, 17, 4), 1, 1);
            for (qreal y : {10.5, 13.5, 16.5, 19.5})
                p.drawLine(QPointF(5, y), QPointF(19, y));
        });
    }
    // Reached only for a value outside the enumeration, which gets a null icon.
    return {};
}

QIcon measureIcon(MeasureIcon icon)
{
    switch (icon) {
    case MeasureIcon::send:
        return shared::strokeIcon([](QPainter &p) {
            p.drawPolygon(
                QPolygonF({QPointF(3.5, 11), QPointF(20.5, 3.5), QPointF(13, 20.5), QPointF(11, 13)}));
            p.drawLine(QPointF(11, 13), QPointF(20.5, 3.5));
        });
    case MeasureIcon::phone:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
            p.drawLine(QPointF(10.5, 18), QPointF(13.5, 18));
        });
    case MeasureIcon::place:
        return shared::strokeIcon([](QPainter &p) {
            QPainterPath pin;
            pin.moveTo(12, 21);
            pin.cubicTo(7, 15.5, 5, 12.5, 5, 9.5);
            // The arc has its centre at (12, 9.5) and radius 7. It starts at 180 degrees, where
            // the first curve ended at (5, 9.5), and the negative sweep runs clockwise over the
            // top to (19, 9.5), from which the last curve returns to the tip.
            pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
            pin.cubicTo(19, 12.5, 17, 15.5, 12, 21);
            p.drawPath(pin);
            p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        });
    case MeasureIcon::note:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 1.5, 1.5);
            p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 8.5));
            p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
            p.drawLine(QPointF(8.5, 15.5), QPointF(12.5, 15.5));
        });
    case MeasureIcon::copy:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12), 1.5, 1.5);
            // The rear sheet is left open towards the front one: its two outer sides end in short
            // stubs of 1.5 units.
            p.drawPolyline(QPolygonF({QPointF(15.5, 5), QPointF(15.5, 3.5), QPointF(3.5, 3.5),
                                      QPointF(3.5, 15.5), QPointF(5, 15.5)}));
        });
    case MeasureIcon::dots:
        return shared::strokeIcon([](QPainter &p) {
            for (qreal y : {6.0, 12.0, 18.0})
                p.drawEllipse(QPointF(12, y), 0.9, 0.9);
        });
    }
    return {};
}

} // namespace mirovel::features::field
