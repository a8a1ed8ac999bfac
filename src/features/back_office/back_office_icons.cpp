/*
 * Draws each icon as a small painter callback and hands it to shared::strokeIcon, which makes the
 * QIcon. The callbacks set coordinates and shapes only, with points between 3 and 21 on both axes;
 * the pen comes with the painter they are given.
 */
#include "features/back_office/back_office_icons.h"

#include "shared/kit_icons.h"

#include <QPainter>

namespace mirovel::features::back_office {

QIcon adminIcon(AdminIcon icon)
{
    switch (icon) {
    case AdminIcon::bolt:
        return shared::strokeIcon([](QPainter &p) {
            p.drawPolygon(QPolygonF({QPointF(13, 3), QPointF(5, 13.5), QPointF(11.5, 13.5), QPointF(10.5, 21),
                                     QPointF(19, 10), QPointF(12.5, 10)}));
        });
    case AdminIcon::calendar:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2.5, 2.5);
            p.drawLine(QPointF(4, 10), QPointF(20, 10));
            p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
            p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
            p.drawRect(QRectF(8, 13, 3, 3));
        });
    case AdminIcon::receipt:
        return shared::strokeIcon([](QPainter &p) {
            p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(18, 3), QPointF(18, 21), QPointF(15, 19),
                                     QPointF(12, 21), QPointF(9, 19), QPointF(6, 21)}));
            p.drawLine(QPointF(9, 8), QPointF(15, 8));
            p.drawLine(QPointF(9, 12), QPointF(15, 12));
        });
    case AdminIcon::menu:
        return shared::strokeIcon([](QPainter &p) {
            // Filling with the pen's own colour turns the three small circles into solid dots that
            // follow whatever colour the pen has.
            p.setBrush(p.pen().color());
            for (qreal y : {6.0, 12.0, 18.0})
                p.drawEllipse(QPointF(12, y), 1.2, 1.2);
        });
    }
    // Reached only by a value outside the enumerators, which gets a null icon.
    return {};
}

} // namespace mirovel::features::back_office
