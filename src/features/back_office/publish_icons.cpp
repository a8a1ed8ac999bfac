/*
 * Turns a PublishIcon into a QIcon by handing strokeIcon a callback that draws the chosen shape
 * with plain QPainter calls. The coordinates run from 3 to 21 both ways, with y growing downwards.
 * The drawing code sets no pen or brush, so those have to come with the painter it is given.
 */
#include "features/back_office/publish_icons.h"

#include "shared/kit_icons.h"

#include <QPainter>

namespace mirovel::features::back_office {

namespace {

void draw(PublishIcon icon, QPainter &p)
{
    switch (icon) {
    case PublishIcon::film:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawLine(QPointF(7, 4), QPointF(7, 20));
        p.drawLine(QPointF(17, 4), QPointF(17, 20));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case PublishIcon::carousel:
        p.drawRoundedRect(QRectF(6, 4, 12, 16), 2, 2);
        p.drawLine(QPointF(3, 7), QPointF(3, 17));
        p.drawLine(QPointF(21, 7), QPointF(21, 17));
        break;
    case PublishIcon::stories:
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // ring runs from 100 to 350 degrees, and the dot below sits in the gap this leaves at the
        // upper right.
        p.drawArc(QRectF(3, 3, 18, 18), 100 * 16, 250 * 16);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        p.drawPoint(QPointF(14, 3.3));
        break;
    case PublishIcon::image:
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.drawEllipse(QPointF(9, 9), 1.6, 1.6);
        p.drawPolyline(QPolygonF({QPointF(21, 15), QPointF(16, 10), QPointF(5, 21)}));
        break;
    case PublishIcon::play:
        p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(19, 12), QPointF(7, 20)}));
        break;
    case PublishIcon::openNew:
        p.drawPolyline(
            QPolygonF({QPointF(18, 13), QPointF(18, 19), QPointF(5, 19), QPointF(5, 6), QPointF(11, 6)}));
        p.drawPolyline(QPolygonF({QPointF(15, 3), QPointF(21, 3), QPointF(21, 9)}));
        p.drawLine(QPointF(10, 14), QPointF(21, 3));
        break;
    case PublishIcon::copy:
        p.drawRoundedRect(QRectF(9, 9, 12, 12), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(4, 15), QPointF(3, 14), QPointF(3, 4),
                                  QPointF(4, 3), QPointF(14, 3), QPointF(15, 4), QPointF(15, 5)}));
        break;
    case PublishIcon::sync:
        // The arcs start at 30 and 210 degrees, where the corners of the two arrowheads, (19, 8)
        // and (5, 16), meet them.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(19, 3.5), QPointF(19, 8), QPointF(14.5, 8)}));
        p.drawPolyline(QPolygonF({QPointF(5, 20.5), QPointF(5, 16), QPointF(9.5, 16)}));
        break;
    }
}

} // namespace

QIcon publishIcon(PublishIcon icon)
{
    // The icon is captured by value, so the callback does not depend on this call's parameter
    // still existing.
    return shared::strokeIcon([icon](QPainter &p) { draw(icon, p); });
}

} // namespace mirovel::features::back_office
