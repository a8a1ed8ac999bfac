/*
 * Draws the shell's icons from code: a table maps each name to a function that strokes lines,
 * curves and boxes with the painter it is given. The drawings share a grid of 24 by 24 units with
 * y growing downwards, and they set no pen, so line width and colour are left to whoever prepares
 * the painter. shellIcon() looks a name up and hands the drawing to the shared stroke icon maker.
 * A new icon needs only another table entry that keeps to the grid.
 */
#include "features/shell/shell_icons.h"

#include "shared/kit_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace mirovel::features::shell {

namespace {

using Draw = std::function<void(QPainter &)>;

// The corner radius is the same in both directions and given in grid units, not in percent of the
// box.
void roundedBox(QPainter &p, qreal x, qreal y, qreal w, qreal h, qreal r = 1.5)
{
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

// The table is built at the first call and then kept for the rest of the run, so the returned
// reference and the iterators into it stay valid. The functions capture nothing and can be run any
// number of times.
const QHash<QString, Draw> &drawings()
{
    static const QHash<QString, Draw> table = {
        {QStringLiteral("dashboard"),
         [](QPainter &p) {
             // Four tiles of 7 units at 4 and 13 leave a gap of 2 between them and span 4 to 20,
             // centred on 12.
             roundedBox(p, 4, 4, 7, 7);
             roundedBox(p, 13, 4, 7, 7);
             roundedBox(p, 4, 13, 7, 7);
             roundedBox(p, 13, 13, 7, 7);
         }},
        {QStringLiteral("quote"),
         [](QPainter &p) {
             // A sheet with three lines of text 3.5 units apart; the last stops at 12.5 instead of
             // 15.5, like the end of a paragraph.
             roundedBox(p, 5, 3.5, 14, 17);
             p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 8.5));
             p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
             p.drawLine(QPointF(8.5, 15.5), QPointF(12.5, 15.5));
         }},
        {QStringLiteral("people"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(9, 8.5), 3, 3);
             QPainterPath path;
             path.moveTo(3.5, 19);
             path.cubicTo(3.5, 15, 6, 13.5, 9, 13.5);
             path.cubicTo(12, 13.5, 14.5, 15, 14.5, 19);
             p.drawPath(path);
             p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
             // The second figure gets only the right half of its shoulders, starting below the
             // middle of its head at x = 16.5, so it seems to stand behind the first.
             QPainterPath right;
             right.moveTo(16.5, 13.5);
             right.cubicTo(19, 13.5, 20.5, 15, 20.5, 18);
             p.drawPath(right);
         }},
        {QStringLiteral("machine"),
         [](QPainter &p) {
             roundedBox(p, 3.5, 10, 17, 9.5);
             // Three lines raise a part above the body. They begin and end at y = 10, the body's
             // top edge, which closes the shape from below.
             p.drawLine(QPointF(7, 10), QPointF(7, 5));
             p.drawLine(QPointF(7, 5), QPointF(13, 5));
             p.drawLine(QPointF(13, 5), QPointF(13, 10));
             p.drawEllipse(QPointF(8, 15), 1.6, 1.6);
             p.drawEllipse(QPointF(16, 15), 1.6, 1.6);
         }},
        {QStringLiteral("box"),
         [](QPainter &p) {
             QPainterPath path;
             path.moveTo(12, 3.5);
             path.lineTo(20, 7.5);
             path.lineTo(20, 16.5);
             path.lineTo(12, 20.5);
             path.lineTo(4, 16.5);
             path.lineTo(4, 7.5);
             path.closeSubpath();
             // After the outline is closed, moveTo starts a new subpath for the inner edges. The
             // three edges meet at (12, 11.5), the near corner of the box.
             path.moveTo(4, 7.5);
             path.lineTo(12, 11.5);
             path.lineTo(20, 7.5);
             path.moveTo(12, 11.5);
             path.lineTo(12, 20.5);
             p.drawPath(path);
         }},
        {QStringLiteral("route"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(6, 18), 2, 2);
             p.drawEllipse(QPointF(18, 6), 2, 2);
             QPainterPath path;
             // The line touches the two stops without entering them: it starts at 6 + 2 = 8 and
             // ends at 18 - 2 = 16, each a radius away from the centre.
             path.moveTo(8, 18);
             path.lineTo(15, 18);
             path.cubicTo(18.5, 18, 18.5, 12, 15, 12);
             path.lineTo(9, 12);
             path.cubicTo(5.5, 12, 5.5, 6, 9, 6);
             path.lineTo(16, 6);
             p.drawPath(path);
         }},
        {QStringLiteral("wallet"),
         [](QPainter &p) {
             roundedBox(p, 3.5, 6, 17, 13, 2);
             p.drawLine(QPointF(5, 6), QPointF(15, 3.5));
             // The clasp ends at 14 + 6.5 = 20.5, exactly on the wallet's right edge at 3.5 + 17.
             roundedBox(p, 14, 10.5, 6.5, 4, 1);
         }},
        {QStringLiteral("sliders"),
         [](QPainter &p) {
             p.drawLine(QPointF(4, 7), QPointF(20, 7));
             p.drawLine(QPointF(4, 12), QPointF(20, 12));
             p.drawLine(QPointF(4, 17), QPointF(20, 17));
             // The brush fills the knobs so that the rails do not run through them; for that the
             // knobs must be drawn after the rails.
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(9, 7), 2, 2);
             p.drawEllipse(QPointF(15, 12), 2, 2);
             p.drawEllipse(QPointF(7, 17), 2, 2);
         }},
        {QStringLiteral("team"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(12, 7.5), 2.8, 2.8);
             QPainterPath path;
             path.moveTo(6.5, 19);
             path.cubicTo(6.5, 15, 9, 13, 12, 13);
             path.cubicTo(15, 13, 17.5, 15, 17.5, 19);
             p.drawPath(path);
             // The outer two have heads only, each 6.5 units from the middle at 12; shoulders
             // would run into those of the central figure.
             p.drawEllipse(QPointF(5.5, 10), 2, 2);
             p.drawEllipse(QPointF(18.5, 10), 2, 2);
         }},
        {QStringLiteral("bell"),
         [](QPainter &p) {
             QPainterPath path;
             path.moveTo(6, 16.5);
             path.lineTo(6, 11);
             path.cubicTo(6, 7, 8.5, 4.5, 12, 4.5);
             path.cubicTo(15.5, 4.5, 18, 7, 18, 11);
             path.lineTo(18, 16.5);
             path.lineTo(19.5, 18);
             path.lineTo(4.5, 18);
             // Closing draws the last slanted edge from (4.5, 18) to (6, 16.5), the mirror of the
             // one on the right.
             path.closeSubpath();
             p.drawPath(path);
             p.drawLine(QPointF(10, 20.5), QPointF(14, 20.5));
         }},
        {QStringLiteral("menu"),
         [](QPainter &p) {
             // Same heights as the rails of "sliders", 5 units apart around the middle.
             p.drawLine(QPointF(4, 7), QPointF(20, 7));
             p.drawLine(QPointF(4, 12), QPointF(20, 12));
             p.drawLine(QPointF(4, 17), QPointF(20, 17));
         }},
        {QStringLiteral("lock"),
         [](QPainter &p) {
             roundedBox(p, 5, 10.5, 14, 10, 2);
             QPainterPath path;
             // The shackle is left open: both ends stand on y = 10.5, the top of the body.
             path.moveTo(8, 10.5);
             path.lineTo(8, 7.5);
             path.cubicTo(8, 5, 9.8, 3.5, 12, 3.5);
             path.cubicTo(14.2, 3.5, 16, 5, 16, 7.5);
             path.lineTo(16, 10.5);
             p.drawPath(path);
             // The keyhole runs from 14.5 to 16.5, around the body's middle at 15.5.
             p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
         }},
        {QStringLiteral("sun"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(12, 12), 4, 4);
             // Eight rays, 45 degrees apart. Each is drawn straight up from the moved origin and
             // turned into place; for i = 2 the ray from (0, -7) to (0, -9) lands between (19, 12)
             // and (21, 12). Save and restore keep the turns from adding up.
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(12, 12);
                 p.rotate(45.0 * i);
                 p.drawLine(QPointF(0, -7), QPointF(0, -9));
                 p.restore();
             }
         }},
        {QStringLiteral("moon"),
         [](QPainter &p) {
             QPainterPath path;
             // The first two curves form the hollow side up to the upper tip, the last two the
             // round side back to the starting point, so the outline meets without closeSubpath.
             path.moveTo(19, 14.5);
             path.cubicTo(15, 17, 8.5, 15, 8.5, 9);
             path.cubicTo(8.5, 7, 9.5, 5, 11, 4);
             path.cubicTo(6.5, 4.5, 3.5, 8, 3.5, 12.5);
             path.cubicTo(3.5, 17, 7, 20.5, 11.5, 20.5);
             path.cubicTo(15, 20.5, 18, 18, 19, 14.5);
             p.drawPath(path);
         }},
        {QStringLiteral("chevron"),
         [](QPainter &p) {
             QPainterPath path;
             // Points to the right, with its tip at the middle height of 12.
             path.moveTo(9.5, 6);
             path.lineTo(15.5, 12);
             path.lineTo(9.5, 18);
             p.drawPath(path);
         }},
        {QStringLiteral("backspace"),
         [](QPainter &p) {
             QPainterPath path;
             path.moveTo(8.5, 5.5);
             path.lineTo(20, 5.5);
             path.lineTo(20, 18.5);
             path.lineTo(8.5, 18.5);
             path.lineTo(3, 12);
             // Closes the pointed left side, from the tip at (3, 12) back to the upper edge.
             path.closeSubpath();
             p.drawPath(path);
             // The cross is centred on (14, 12), the middle of the key's straight part rather than
             // of the whole grid.
             p.drawLine(QPointF(11.5, 9.5), QPointF(16.5, 14.5));
             p.drawLine(QPointF(16.5, 9.5), QPointF(11.5, 14.5));
         }},
        {QStringLiteral("ruler"),
         [](QPainter &p) {
             p.save();
             // The ruler is laid out flat around the origin and turned by -45 degrees, which
             // raises its right end. Restoring afterwards keeps the turn from affecting later
             // drawing.
             p.translate(12, 12);
             p.rotate(-45);
             roundedBox(p, -9, -3.5, 18, 7, 1);
             // Five marks, at -6, -3, 0, 3 and 6, reach 3 units inwards from the long edge at
             // -3.5.
             for (int i = -6; i <= 6; i += 3)
                 p.drawLine(QPointF(i, -3.5), QPointF(i, -0.5));
             p.restore();
         }},
        {QStringLiteral("seal"),
         [](QPainter &p) {
             // The ring spans 3.5 to 20.5 and has the same size as the one in "blocked", so the
             // two match when shown side by side.
             p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
             QPainterPath path;
             path.moveTo(8, 12.5);
             path.lineTo(11, 15.5);
             path.lineTo(16, 9);
             p.drawPath(path);
         }},
        {QStringLiteral("blocked"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
             // Both ends lie 6 units across and 6 down or up from the centre, a distance of about
             // 8.49, so the bar just meets the ring of radius 8.5.
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
         }},
        {QStringLiteral("personPlus"),
         [](QPainter &p) {
             // The figure stands 2 units left of the middle to make room for the plus, which is
             // centred on (19, 10).
             p.drawEllipse(QPointF(10, 8.5), 3.5, 3.5);
             QPainterPath path;
             path.moveTo(3.5, 20);
             path.cubicTo(3.5, 15.5, 6.5, 14, 10, 14);
             path.cubicTo(13.5, 14, 16.5, 15.5, 16.5, 20);
             p.drawPath(path);
             p.drawLine(QPointF(19, 7), QPointF(19, 13));
             p.drawLine(QPointF(16, 10), QPointF(22, 10));
         }},
        {QStringLiteral("search"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
             // The handle starts about 6.4 units from the lens's centre, just outside its radius
             // of 6, so it does not cut into the glass.
             p.drawLine(QPointF(15, 15), QPointF(20, 20));
         }},
        {QStringLiteral("plus"),
         [](QPainter &p) {
             // Both strokes are 14 units long and cross in the middle of the grid.
             p.drawLine(QPointF(12, 5), QPointF(12, 19));
             p.drawLine(QPointF(5, 12), QPointF(19, 12));
         }},
        {QStringLiteral("person"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(12, 8.5), 3.5, 3.5);
             QPainterPath path;
             // The shoulders are left open at the bottom, between (5, 20) and (19, 20).
             path.moveTo(5, 20);
             path.cubicTo(5, 15.5, 8.5, 14, 12, 14);
             path.cubicTo(15.5, 14, 19, 15.5, 19, 20);
             p.drawPath(path);
         }},
        {QStringLiteral("signOut"),
         [](QPainter &p) {
             // The frame is open on the right, and the arrow's shaft passes through that side from
             // x = 10 to 20. The arrowhead is a path of its own with its tip on the shaft's end.
             QPainterPath path;
             path.moveTo(13, 4.5);
             path.lineTo(5, 4.5);
             path.lineTo(5, 19.5);
             path.lineTo(13, 19.5);
             p.drawPath(path);
             p.drawLine(QPointF(10, 12), QPointF(20, 12));
             QPainterPath arrow;
             arrow.moveTo(16.5, 8.5);
             arrow.lineTo(20, 12);
             arrow.lineTo(16.5, 15.5);
             p.drawPath(arrow);
         }},
        {QStringLiteral("trash"),
         [](QPainter &p) {
             p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
             p.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
             p.drawLine(QPointF(10, 4), QPointF(14, 4));
             p.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
             // The bin has no top line of its own, as the lid at y = 6.5 serves for it. The sides
             // lean in by 1 unit towards the bottom.
             QPainterPath path;
             path.moveTo(6.5, 6.5);
             path.lineTo(7.5, 20);
             path.lineTo(16.5, 20);
             path.lineTo(17.5, 6.5);
             p.drawPath(path);
         }},
        {QStringLiteral("cart"),
         [](QPainter &p) {
             QPainterPath path;
             path.moveTo(3, 4.5);
             path.lineTo(5.5, 4.5);
             path.lineTo(8, 15.5);
             path.lineTo(18, 15.5);
             path.lineTo(20, 8);
             // The basket's rim ends at x = 6.3 because the slanted side from (5.5, 4.5) to (8,
             // 15.5) passes there at y = 8: 5.5 + 2.5 * 3.5 / 11 is about 6.3.
             path.lineTo(6.3, 8);
             p.drawPath(path);
             p.drawEllipse(QPointF(9, 19), 1.5, 1.5);
             p.drawEllipse(QPointF(17, 19), 1.5, 1.5);
         }},
        {QStringLiteral("sparkle"),
         [](QPainter &p) {
             QPainterPath path;
             // A star of four points, each 6.5 units from (10, 10). The control points lie close
             // to that centre and pull the edges inwards; the last curve returns to the start.
             path.moveTo(10, 3.5);
             path.cubicTo(10.8, 8.5, 11.5, 9.2, 16.5, 10);
             path.cubicTo(11.5, 10.8, 10.8, 11.5, 10, 16.5);
             path.cubicTo(9.2, 11.5, 8.5, 10.8, 3.5, 10);
             path.cubicTo(8.5, 9.2, 9.2, 8.5, 10, 3.5);
             p.drawPath(path);
             p.drawLine(QPointF(18, 15), QPointF(18, 20));
             p.drawLine(QPointF(15.5, 17.5), QPointF(20.5, 17.5));
         }},
        {QStringLiteral("send"),
         [](QPainter &p) {
             QPainterPath path;
             path.moveTo(20.5, 3.5);
             path.lineTo(3.5, 10.5);
             path.lineTo(10.5, 13.5);
             path.lineTo(13.5, 20.5);
             path.closeSubpath();
             // A second subpath draws the fold from the inner corner to the tip, after the outline
             // has been closed.
             path.moveTo(10.5, 13.5);
             path.lineTo(20.5, 3.5);
             p.drawPath(path);
         }},
        {QStringLiteral("listAdd"),
         [](QPainter &p) {
             p.drawLine(QPointF(4, 6), QPointF(16, 6));
             p.drawLine(QPointF(4, 11), QPointF(16, 11));
             // The third line stops at 11, so it stays clear of the plus, which begins at x =
             // 13.5.
             p.drawLine(QPointF(4, 16), QPointF(11, 16));
             p.drawLine(QPointF(17, 13.5), QPointF(17, 20.5));
             p.drawLine(QPointF(13.5, 17), QPointF(20.5, 17));
         }},
        {QStringLiteral("key"),
         [](QPainter &p) {
             p.drawEllipse(QPointF(8, 14), 4, 4);
             // The shaft starts about 4.2 units from the ring's centre, just outside its radius of
             // 4, so the ring stays empty.
             p.drawLine(QPointF(11, 11), QPointF(19, 3.5));
             p.drawLine(QPointF(16.5, 6), QPointF(19, 8.5));
         }},
    };
    return table;
}

} // namespace

// Names are matched exactly, upper and lower case included. An unknown name gives a null QIcon
// instead of an error, so a misspelt one shows up only as an empty place.
QIcon shellIcon(const QString &name)
{
    const auto it = drawings().constFind(name);
    if (it == drawings().constEnd())
        return QIcon();
    return shared::strokeIcon(*it);
}

} // namespace mirovel::features::shell
