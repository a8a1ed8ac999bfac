/*
 * Draws a window or door design, or a shutter on its own, at a given point of its drawing-in.
 * WindowPainter keeps the palette, construction and options; each paint() builds a short-lived
 * Frame that fits the design to the size, turns the progress into four overlapping phases and
 * draws in a fixed order. Later steps cover earlier ones, so the main fills come before the
 * outlines, and selection marks and labels come after the shutter. The drawing steps often leave
 * their pen and brush set on the painter, so a new step must set its own before it draws.
 */
#include "shared/drawing/window_painter.h"

#include "core/motion.h"
#include "core/text_styles.h"
#include "shared/door_panels.h"
#include "shared/drawing/drawing_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace mirovel::shared {

namespace {

using engine::Box;
using engine::Design;
using engine::LeafLayout;
using engine::Opening;

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Sets the alpha outright instead of scaling it: a half-transparent colour passed with 1 comes out
// opaque. Values outside 0 to 1 are clamped.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(clamp01(opacity)));
    return color;
}

// Flat caps end a line exactly at its end point and mitre joins keep corners sharp, where a plain
// QPen has square caps and bevelled joins.
QPen strokePen(const QColor &color, double width, Qt::PenJoinStyle join = Qt::MiterJoin,
               Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(color, width);
    pen.setJoinStyle(join);
    pen.setCapStyle(cap);
    return pen;
}

/** The dimension face at a size; fonts and their metrics are made once per size. */
struct DimensionFont
{
    QFont font;
    QFontMetricsF metrics;
};

// Each face is built on first use and kept, so the returned reference stays valid. Sizes other
// than 10, 11 and 12 get the nearest of the three: 14 yields the 12 face.
const DimensionFont &dimensionFont(int size)
{
    static const DimensionFont ten{core::MText::dimension().withSize(10).font(),
                                   QFontMetricsF(core::MText::dimension().withSize(10).font())};
    static const DimensionFont eleven{core::MText::dimension().withSize(11).font(),
                                      QFontMetricsF(core::MText::dimension().withSize(11).font())};
    static const DimensionFont twelve{core::MText::dimension().withSize(12).font(),
                                      QFontMetricsF(core::MText::dimension().withSize(12).font())};
    return size <= 10 ? ten : size == 11 ? eleven : twelve;
}

/** Strokes the first fraction `t` of the rectangle's perimeter, clockwise from its top-left corner. */
void strokeRect(QPainter &painter, const QRectF &rect, const QPen &pen, double t)
{
    if (t <= 0)
        return;
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A finished outline is drawn as a closed rectangle, so the top-left corner gets a proper join
    // instead of two loose line ends.
    if (t >= 1) {
        painter.drawRect(rect);
        return;
    }
    const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(),
                               rect.topLeft()};
    const double perimeter = 2 * (std::abs(rect.width()) + std::abs(rect.height()));
    // The length still to draw. For a 100 by 50 rectangle at t = 0.4 it starts at 120 of 300: the
    // top edge takes 100 and the remaining 20 go down the right edge.
    double left = t * perimeter;
    QPainterPath path(corners[0]);
    for (int i = 0; i < 4 && left > 0; ++i) {
        const QPointF from = corners[i];
        const QPointF to = corners[i + 1];
        const double edge = std::hypot(to.x() - from.x(), to.y() - from.y());
        // An edge of no length is used up here, so the division below is reached only with an edge
        // longer than what is left.
        if (edge <= left) {
            path.lineTo(to);
            left -= edge;
        } else {
            path.lineTo(from + (to - from) * (left / edge));
            left = 0;
        }
    }
    painter.drawPath(path);
}

/** A dashed line with dashes 5 px long starting every 9 px from `a`, the last one cut off at `b`. */
void dashedLine(QPainter &painter, const QPointF &a, const QPointF &b)
{
    const QPointF delta = b - a;
    const double length = std::hypot(delta.x(), delta.y());
    // Coinciding points have no direction, and the division below would be by zero.
    if (length <= 0)
        return;
    const QPointF unit = delta / length;
    for (double start = 0; start < length; start += 9)
        painter.drawLine(a + unit * start, a + unit * std::min(start + 5, length));
}

/** One drawing at one moment: the painter's arguments with the fit and phases worked out. */
class Frame
{
public:
    // Keeps references into the owner and dereferences its construction, so the construction must
    // not be null and the owner must outlive the frame. m_design is read from m_construction,
    // which therefore has to stay declared before it.
    Frame(QPainter &painter, const WindowPainter &owner, const QSizeF &size)
        : m_p(painter), m_c(owner.colors()), m_construction(*owner.construction()),
          m_design(m_construction.design()), m_options(owner.options())
    {
        m_fit = WindowPainter::fit(size, m_design,
                                   m_options.compact ? DrawingMargins::uniform(3) : DrawingMargins{});
        m_frameFill = m_options.frameColor.value_or(m_c.surface);
        m_linePen = strokePen(m_c.stroke, 1.5);
        m_thinPen = strokePen(faded(m_c.stroke, 0.55), 0.7);
        // The four phases are the frame, the panes with their sashes and dividers, the opening
        // symbols, and the dimensions. They overlap: at progress 0.5 the frame is complete (1),
        // the panes stand at 0.4 and the other two are still at 0. At progress 1 all four are 1.
        m_tf = phase(0, 0.45);
        m_tp = phase(0.3, 0.8);
        m_ts = phase(0.65, 1);
        m_td = phase(0.5, 1);
    }

    void draw()
    {
        // Without a positive scale there is no room to draw in. Leaving before save() keeps the
        // painter's save and restore calls paired.
        if (m_fit.scale <= 0)
            return;
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing);
        if (m_design.shutterOnly()) {
            if (m_design.shutter())
                shutter(true);
        } else {
            body();
        }
        if (m_options.showDimensions && !m_options.compact)
            dimensions();
        m_p.restore();
    }

private:
    // Maps the progress from the span a to b onto 0 to 1, held at the ends; b must be greater than
    // a.
    double phase(double a, double b) const { return clamp01((m_options.progress - a) / (b - a)); }
    QRectF px(const Box &box) const { return m_fit.toPixels(box); }

    void fillRect(const QRectF &rect, const QColor &color) { m_p.fillRect(rect, color); }

    void body()
    {
        const double f = m_construction.geometry().frameFace;
        // A threshold replaces the bottom member, so the opening's lower edge uses its own face.
        // With a 70 frame face and a 20 threshold, a 1000 by 2000 design has an inner opening of
        // 860 by 1910.
        const double b = m_design.threshold() ? m_construction.geometry().thresholdFace : f;
        const QRectF outer = px(Box{0, 0, m_design.width(), m_design.height()});
        const QRectF inner = px(Box{f, f, m_design.width() - 2 * f, m_design.height() - f - b});

        // 1. The frame band at full strength from the start.
        QPainterPath band;
        // Under the odd-even rule the area inside both rectangles stays empty, so only the ring
        // between them is filled.
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(outer);
        band.addRect(inner);
        m_p.fillPath(band, m_frameFill);

        // 2. Infills.
        for (const LeafLayout &layout : m_construction.leaves())
            infill(layout);

        // 3. Divider fills.
        for (const engine::DividerLayout &divider : m_construction.dividers())
            fillRect(px(divider.box), m_frameFill);

        // 4. Frame outlines and, once the frame stands, its mitres.
        strokeRect(m_p, outer, m_linePen, m_tf);
        strokeRect(m_p, inner, m_linePen, m_tf);
        // The corner lines wait until the outlines are nearly closed, at a progress of about 0.4.
        // With a threshold the two lower corners get none.
        if (m_tf > 0.9) {
            m_p.setPen(m_thinPen);
            m_p.drawLine(outer.topLeft(), inner.topLeft());
            m_p.drawLine(outer.topRight(), inner.topRight());
            if (!m_design.threshold()) {
                m_p.drawLine(outer.bottomLeft(), inner.bottomLeft());
                m_p.drawLine(outer.bottomRight(), inner.bottomRight());
            }
        }

        // 5. Divider outlines.
        for (const engine::DividerLayout &divider : m_construction.dividers())
            strokeRect(m_p, px(divider.box), m_linePen, m_tp);

        // 6. Beads and sashes.
        for (const LeafLayout &layout : m_construction.leaves())
            leaf(layout);

        // 7. Adapter profiles.
        for (const Box &box : m_construction.adapterBoxes()) {
            fillRect(px(box), faded(m_frameFill, m_tp));
            strokeRect(m_p, px(box), m_linePen, m_tp);
        }

        // 8. The shutter over the top of the window.
        if (m_design.shutter())
            shutter(false);

        // 9. Extension profiles.
        extensions();

        // 10. Overlays.
        for (const LeafLayout &layout : m_construction.leaves())
            overlay(layout);
    }

    void infill(const LeafLayout &layout)
    {
        const QRectF r = px(layout.glassBox);
        const bool panel = layout.leaf->fill() == engine::Fill::panel;
        QColor color = m_c.sunken;
        if (!panel) {
            // A look chosen for this leaf's id wins; a leaf without an entry gets the palette's
            // glass colour.
            const auto look = m_options.paneLooks.find(layout.leaf->id());
            color = look != m_options.paneLooks.end() ? QColor::fromRgba(look->second) : m_c.glass;
        }
        if (m_tp > 0)
            fillRect(r, faded(color, m_tp));
        if (m_tp <= 0)
            return;
        if (!panel) {
            reflections(r);
            return;
        }
        // Stays null when the leaf names no panel model or no picture comes back for it, and the
        // ruled lines are drawn instead.
        QImage picture;
        if (const auto &model = layout.leaf->panelModel())
            picture = DoorPanels::image(QString::fromStdString(*model));
        if (!picture.isNull()) {
            // Confines the opacity and the smoothing hint to the picture; without the restore
            // everything drawn later would fade too.
            m_p.save();
            m_p.setRenderHint(QPainter::SmoothPixmapTransform);
            m_p.setOpacity(m_tp);
            m_p.drawImage(r, picture);
            m_p.restore();
        } else {
            panelLines(r);
        }
    }

    void reflections(const QRectF &r)
    {
        m_p.setPen(strokePen(faded(m_c.stroke, 0.3 * m_tp), 0.8));
        // The slant vector has length 1, so m is the first stroke's length in pixels. A 200 by 300
        // pane gets strokes of 28 px and 16.8 px.
        const double m = 0.14 * std::min(r.width(), r.height());
        const QPointF slant(-0.6, 0.8);
        const QPointF p(r.right() - 0.16 * r.width(), r.top() + 0.06 * r.height());
        const QPointF q = p + QPointF(9, 0);
        m_p.drawLine(p, p + slant * m);
        m_p.drawLine(q, q + slant * (0.6 * m));
    }

    void panelLines(const QRectF &r)
    {
        m_p.setPen(strokePen(faded(m_c.strokeSoft, 0.5 * m_tp), 0.6));
        // The spacing is in screen pixels, so the lines stay 10 px apart at any scale and a pane
        // 10 px high or less has none.
        for (double y = r.top() + 10; y < r.bottom(); y += 10)
            m_p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }

    void leaf(const LeafLayout &layout)
    {
        const QRectF glass = px(layout.glassBox);
        // A leaf without a sash gets just one thin line inside the glass edge, set in by 1.2 to 3
        // px depending on the scale.
        if (!layout.sash) {
            const double bead = 3 * std::clamp(m_fit.scale, 0.4, 1.0);
            strokeRect(m_p, glass.adjusted(bead, bead, -bead, -bead), m_thinPen, m_tp);
            return;
        }
        const QRectF sash = px(*layout.sash);
        if (m_tp > 0) {
            QPainterPath band;
            band.setFillRule(Qt::OddEvenFill);
            band.addRect(sash);
            band.addRect(glass);
            m_p.fillPath(band, faded(m_frameFill, m_tp));
        }
        strokeRect(m_p, sash, m_linePen, m_tp);
        strokeRect(m_p, glass, strokePen(m_c.stroke, 1.0), m_tp);
        if (m_tp > 0.9) {
            m_p.setPen(m_thinPen);
            m_p.drawLine(sash.topLeft(), glass.topLeft());
            m_p.drawLine(sash.topRight(), glass.topRight());
            m_p.drawLine(sash.bottomLeft(), glass.bottomLeft());
            m_p.drawLine(sash.bottomRight(), glass.bottomRight());
        }
    }

    void extensions()
    {
        const double w = m_design.width();
        const double h = m_design.height();
        const double top = m_design.extTop();
        const double bottom = m_design.extBottom();
        const double left = m_design.extLeft();
        const double right = m_design.extRight();
        const auto profile = [&](double width, const Box &box) {
            // A side without an extension has width 0 and draws nothing.
            if (width <= 0)
                return;
            fillRect(px(box), m_frameFill);
            strokeRect(m_p, px(box), m_linePen, m_tf);
        };
        profile(bottom, Box{0, h, w, bottom});
        profile(top, Box{0, -top, w, top});
        // The side profiles also cover the heights of the top and bottom ones, which span only the
        // window's width, so the corners do not overlap. With a height of 1400, 50 on top and 30
        // below, a side runs from -50 over 1480.
        profile(left, Box{-left, -top, left, top + h + bottom});
        profile(right, Box{w, -top, right, top + h + bottom});
    }

    void overlay(const LeafLayout &layout)
    {
        const std::string &id = layout.leaf->id();
        const bool selected = m_options.selectedId && *m_options.selectedId == id;
        // Selection takes precedence: a leaf that is both selected and hovered gets the outline
        // without the tint.
        if (!selected && m_options.hoverId && *m_options.hoverId == id)
            fillRect(px(layout.fieldBox), faded(m_c.accent, 0.05));
        const Opening opening = layout.leaf->opening();
        if (m_ts > 0) {
            openingSymbol(px(layout.glassBox), opening);
            // The handle sits on the sash where there is one and on the leaf's light otherwise; a
            // passive leaf shows none.
            if (!layout.passive && engine::hasHandle(opening))
                handle(px(layout.sash.value_or(layout.light)), opening);
        }
        if (selected) {
            m_p.setPen(strokePen(m_c.accent, 2));
            // Needed because handle() leaves a solid brush on the painter, which would fill the
            // whole field here.
            m_p.setBrush(Qt::NoBrush);
            // Set in by 1 px so that the 2 px stroke lies wholly inside the field and does not run
            // into the neighbouring one.
            m_p.drawRect(px(layout.fieldBox).adjusted(1, 1, -1, -1));
        }
        if (!m_options.compact)
            fieldLabel(px(layout.light), QString::fromStdString(id), selected);
    }

    void openingSymbol(const QRectF &r, Opening opening)
    {
        if (opening == Opening::fixed) {
            const DimensionFont &face = dimensionFont(12);
            m_p.setFont(face.font);
            m_p.setPen(faded(m_c.ink3, m_ts));
            m_p.drawText(r, Qt::AlignCenter, QStringLiteral("F"));
            return;
        }
        if (opening == Opening::slideLeft || opening == Opening::slideRight) {
            m_p.setPen(strokePen(faded(m_c.stroke, 0.8 * m_ts), 1.2));
            const double y = r.center().y();
            const QPointF start(r.left() + 0.2 * r.width(), y);
            const QPointF end(r.right() - 0.2 * r.width(), y);
            m_p.drawLine(start, end);
            const bool toLeft = opening == Opening::slideLeft;
            const QPointF tip = toLeft ? start : end;
            // Both barbs run back from the tip towards the middle: rightwards for an arrow to the
            // left, leftwards for one to the right.
            const double back = toLeft ? 10 : -10;
            m_p.drawLine(tip, tip + QPointF(back, -6));
            m_p.drawLine(tip, tip + QPointF(back, 6));
            return;
        }
        m_p.setPen(strokePen(faded(m_c.stroke, 0.75 * m_ts), 0.9));
        // The dashes start at the two corners on the hinge side and meet at the middle of the
        // opposite edge. Inward and outward doors share the same symbol.
        const auto hingeLeft = [&] {
            const QPointF tip(r.right(), r.center().y());
            dashedLine(m_p, r.topLeft(), tip);
            dashedLine(m_p, r.bottomLeft(), tip);
        };
        const auto hingeRight = [&] {
            const QPointF tip(r.left(), r.center().y());
            dashedLine(m_p, r.topRight(), tip);
            dashedLine(m_p, r.bottomRight(), tip);
        };
        // Hinged at the bottom, so the dashes meet at the top edge; the tilt-and-turn openings
        // draw this over their turn symbol.
        const auto tilt = [&] {
            const QPointF tip(r.center().x(), r.top());
            dashedLine(m_p, r.bottomLeft(), tip);
            dashedLine(m_p, r.bottomRight(), tip);
        };
        switch (opening) {
        case Opening::turnLeft:
        case Opening::doorInLeft:
        case Opening::doorOutLeft:
            hingeLeft();
            break;
        case Opening::turnRight:
        case Opening::doorInRight:
        case Opening::doorOutRight:
            hingeRight();
            break;
        case Opening::tiltTurnLeft:
            hingeLeft();
            tilt();
            break;
        case Opening::tiltTurnRight:
            hingeRight();
            tilt();
            break;
        case Opening::tilt:
            tilt();
            break;
        case Opening::topHung: {
            const QPointF tip(r.center().x(), r.bottom());
            dashedLine(m_p, r.topLeft(), tip);
            dashedLine(m_p, r.topRight(), tip);
            break;
        }
        default:
            break;
        }
    }

    void handle(const QRectF &r, Opening opening)
    {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(m_c.stroke);
        m_p.drawRoundedRect(WindowPainter::handleRect(r, opening, m_fit.scale), 2, 2);
    }

    void fieldLabel(const QRectF &r, const QString &id, bool selected)
    {
        const DimensionFont &face = dimensionFont(10);
        // The added 8 and 4 are margins of 4 px at the sides and 2 px above and below, matching
        // the text's offsets below. drawText takes the baseline, hence the ascent there.
        const QRectF box(r.left() + 6, r.top() + 6, face.metrics.horizontalAdvance(id) + 8,
                         face.metrics.height() + 4);
        // A pen of width 0 is cosmetic in Qt: one pixel wide whatever the transform.
        m_p.setPen(strokePen(selected ? m_c.accentSolid : m_c.line, 0));
        m_p.setBrush(selected ? m_c.accentSolid : m_c.surface);
        m_p.drawRoundedRect(box, 2, 2);
        m_p.setFont(face.font);
        m_p.setPen(selected ? m_c.onAccent : m_c.ink2);
        m_p.drawText(QPointF(box.left() + 4, box.top() + 2 + face.metrics.ascent()), id);
    }

    // `alone` tells a shutter drawn without a window, with rails and a full-height curtain, from
    // one lowered a little over a window. The design must have a shutter, which both callers test
    // first.
    void shutter(bool alone)
    {
        const engine::Shutter &shutter = *m_design.shutter();
        // Falls back to the frame's colour and then to the palette's surface.
        const QColor s = m_options.shutterColor.value_or(m_options.frameColor.value_or(m_c.surface));
        const double w = m_design.width();
        const double h = m_design.height();
        // The box starts at the design's `above` height over the window and spans the side
        // extensions as well as the window.
        const QRectF box = px(Box{-m_design.extLeft(), -m_design.above(),
                                  m_design.extLeft() + w + m_design.extRight(), shutter.box()});
        fillRect(box, s);
        strokeRect(m_p, box, m_linePen, m_tf);
        if (m_tf > 0.9) {
            // The lip line lies 16% of the box height above its lower edge, at most 6 px: 3.2 px
            // for a box 20 px high, 6 px for one of 60.
            const double lip = box.bottom() - std::min(0.16 * box.height(), 6.0);
            m_p.setPen(m_thinPen);
            m_p.drawLine(QPointF(box.left(), lip), QPointF(box.right(), lip));
            if (!m_options.compact)
                driveSymbol(shutter, box, px(Box{0, 0, w, h}));
        }
        if (m_tp <= 0)
            return;
        QRectF curtain;
        if (alone) {
            for (const Box &rail : {Box{0, 0, 45, h}, Box{w - 45, 0, 45, h}}) {
                fillRect(px(rail), s);
                strokeRect(m_p, px(rail), m_linePen, m_tf);
            }
            // Fits between the two 45 wide rails and comes down with the phase until it reaches
            // the full height.
            curtain = px(Box{45, 0, w - 90, h * m_tp});
        } else {
            const double f = m_construction.geometry().frameFace;
            // Over a window the curtain covers only the top part: 196 for a height of 1400, and no
            // more than 260 for tall designs, where 2000 would give 280.
            curtain = px(Box{f, f, w - 2 * f, std::min(0.14 * h, 260.0) * m_tp});
        }
        // A dark colour is mixed with white and a light one with black, so the curtain stands out
        // from its box and the slat lines stay visible on either.
        const bool dark = relativeLuminance(s) < 0.4;
        const QColor curtainFill =
            faded(dark ? blendColors(s, Qt::white, 0.06) : blendColors(s, Qt::black, 0.07), 0.94);
        fillRect(curtain, curtainFill);
        const QPen slat = strokePen(dark ? faded(Qt::white, 0.28) : faded(m_c.stroke, 0.45), 0.7);
        const double scale = m_fit.scale;
        // The lower limits keep the lines apart when the drawing is small and make sure the loops
        // below advance. At scale 0.1 a raff pitch of 80 gives 8 px and is raised to 9, while 55
        // gives 5.5 px and stays.
        const double pitch = shutter.raff() ? std::max(80 * scale, 9.0)
                             : alone        ? std::max(55 * scale, 5.0)
                                            : std::max(curtain.height() / 7, 4.0);
        if (shutter.raff()) {
            const QColor bar = blendColors(s, Qt::black, 0.18);
            const double thickness = std::max(0.32 * pitch, 2.0);
            // The last blade is cut off at the curtain's lower edge, and one that would start
            // within its last 2 px is left out.
            for (double top = curtain.top() + 0.3 * pitch; top < curtain.bottom() - 2; top += pitch)
                fillRect(
                    QRectF(curtain.left(), top, curtain.width(), std::min(thickness, curtain.bottom() - top)),
                    bar);
            m_p.setPen(slat);
            for (double at : {0.2, 0.8}) {
                const double x = curtain.left() + at * curtain.width();
                m_p.drawLine(QPointF(x, curtain.top()), QPointF(x, curtain.bottom()));
            }
        } else {
            m_p.setPen(slat);
            for (double y = curtain.top() + pitch; y < curtain.bottom() - 1; y += pitch)
                m_p.drawLine(QPointF(curtain.left(), y), QPointF(curtain.right(), y));
        }
        m_p.setPen(strokePen(m_c.stroke, 1.4));
        m_p.drawLine(curtain.bottomLeft(), curtain.bottomRight());
    }

    /** The strap or crank beside the box, going outwards on the drive's side; motors draw nothing. */
    void driveSymbol(const engine::Shutter &shutter, const QRectF &box, const QRectF &frame)
    {
        const bool strap = shutter.drive() == engine::ShutterDrive::strap;
        if (!strap && shutter.drive() != engine::ShutterDrive::crank)
            return;
        // Mirrors the offsets below. Only the exact side "left" goes left; any other value is
        // drawn on the right.
        const double s = shutter.side() == "left" ? -1 : 1;
        const double x0 = s > 0 ? box.right() : box.left();
        const double cy = box.center().y();
        const double b = x0 + 9 * s;
        const QPen pen = strokePen(m_c.stroke, 1.1, Qt::RoundJoin, Qt::RoundCap);
        // Fills first so the cord running behind the part is hidden, then strokes the same shape
        // with the drive's pen.
        const auto rounded = [&](const QRectF &rect, double radius) {
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(m_c.surface);
            m_p.drawRoundedRect(rect, radius, radius);
            m_p.setPen(pen);
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRoundedRect(rect, radius, radius);
        };
        const auto polyline = [&](std::initializer_list<QPointF> points) {
            m_p.setPen(pen);
            m_p.setBrush(Qt::NoBrush);
            m_p.drawPolyline(std::data(points), static_cast<int>(points.size()));
        };
        if (strap) {
            // The strap's cord ends halfway down the frame, where its winder sits; the crank's rod
            // ends at 42% and steps another 5 px outwards to the grip.
            const double m = frame.top() + 0.5 * frame.height();
            polyline({{x0, cy}, {b, cy}, {b, m}});
            rounded(QRectF(b - 3.5, m, 7, 16), 3);
            return;
        }
        const double m = frame.top() + 0.42 * frame.height();
        polyline({{x0, cy}, {b, cy + 9}, {b, m}});
        rounded(QRectF(b - 2, m, 4, 8), 1);
        const double b2 = b + 5 * s;
        polyline({{b, m + 8}, {b, m + 12}, {b2, m + 12}, {b2, m + 15}});
        rounded(QRectF(b2 - 2, m + 15, 4, 13), 1.5);
    }

    void dimensions()
    {
        const double t = m_td;
        if (t <= 0)
            return;
        static const QEasingCurve grow = core::cubicCurve(0.215, 0.61, 0.355, 1);
        // The easing applies only to the length of the chain lines; the opacities follow the plain
        // phase.
        const double e = grow.valueForProgress(t);
        const QPen chainPen = strokePen(faded(m_c.accent, t), 0.9);
        const QPen extensionPen = strokePen(faded(m_c.accent, 0.55 * t), 0.6);
        const ChainEdges edges = WindowPainter::chainEdges(m_design, m_fit);
        for (const DimensionChain &chain : WindowPainter::chains(m_design, m_fit)) {
            const double start = chain.horizontal ? m_fit.origin.x() : m_fit.origin.y();
            const double line = chain.position;
            // Written as i + 1 < size so that a chain with no stops does not wrap the unsigned
            // count; fewer than two stops draw nothing.
            for (std::size_t i = 0; i + 1 < chain.stops.size(); ++i) {
                const double a = chain.stops[i];
                const double b = chain.stops[i + 1];
                // Stops are distances in the design's units and need the scale and origin, while
                // the chain's position is already in pixels.
                const double p1 = start + a * m_fit.scale;
                const double p2 = start + b * m_fit.scale;
                const double mid = (p1 + p2) / 2;
                // Each line grows from its middle to both ends: between 100 and 300 with e at 0.5
                // it runs from 150 to 250.
                const double half = (p2 - p1) / 2 * e;
                m_p.setPen(chainPen);
                if (chain.horizontal) {
                    m_p.drawLine(QPointF(mid - half, line), QPointF(mid + half, line));
                    for (double x : {p1, p2}) {
                        m_p.setPen(chainPen);
                        m_p.drawLine(QPointF(x, line - 5), QPointF(x, line + 5));
                        m_p.setPen(extensionPen);
                        // The extension line starts 6 px clear of the drawing's edge and passes 6
                        // px beyond the chain line; the vertical chains below do the same, with
                        // the signs reversed on the left.
                        m_p.drawLine(QPointF(x, edges.bottom + 6), QPointF(x, line + 6));
                    }
                    figure(dimensionFigure(b - a), QPointF(mid, line - 2), chain.big, t, false);
                } else {
                    m_p.drawLine(QPointF(line, mid - half), QPointF(line, mid + half));
                    for (double y : {p1, p2}) {
                        m_p.setPen(chainPen);
                        m_p.drawLine(QPointF(line - 5, y), QPointF(line + 5, y));
                        m_p.setPen(extensionPen);
                        if (chain.left)
                            m_p.drawLine(QPointF(edges.left - 6, y), QPointF(line - 6, y));
                        else
                            m_p.drawLine(QPointF(edges.right + 6, y), QPointF(line + 6, y));
                    }
                    figure(dimensionFigure(b - a), QPointF(line - 2, mid), chain.big, t, true);
                }
            }
        }
    }

    /** A figure centred on `anchor` with its bottom on it, on a backing that masks the lines behind;
     *  a vertical one reads from bottom to top. */
    void figure(const QString &text, const QPointF &anchor, bool big, double t, bool vertical)
    {
        const DimensionFont &face = dimensionFont(big ? 12 : 11);
        const double width = face.metrics.horizontalAdvance(text);
        const double height = face.metrics.height();
        m_p.save();
        // Moves the origin to the anchor, so one set of coordinates serves both directions. After
        // the quarter turn the text's upward side points left, which puts a vertical figure to the
        // left of its line.
        m_p.translate(anchor);
        if (vertical)
            m_p.rotate(-90);
        m_p.fillRect(QRectF(-width / 2 - 3, -height, width + 6, height), m_c.panel);
        m_p.setFont(face.font);
        m_p.setPen(faded(m_c.accentInk, t));
        m_p.drawText(QPointF(-width / 2, -height + face.metrics.ascent()), text);
        m_p.restore();
    }

    QPainter &m_p;
    const core::MColors &m_c;
    const engine::Construction &m_construction;
    const Design &m_design;
    const WindowPainter::Options &m_options;
    DrawingFit m_fit;
    QColor m_frameFill;
    QPen m_linePen;
    QPen m_thinPen;
    double m_tf = 0;
    double m_tp = 0;
    double m_ts = 0;
    double m_td = 0;
};

} // namespace

// Keeps only the address of the palette, so the caller's colours must outlive this painter; the
// construction is shared.
WindowPainter::WindowPainter(const core::MColors &colors,
                             std::shared_ptr<const engine::Construction> construction, Options options)
    : m_colors(&colors), m_construction(std::move(construction)), m_options(std::move(options))
{}

void WindowPainter::paint(QPainter &painter, const QSizeF &size) const
{
    // Frame dereferences the construction, so a painter without one draws nothing.
    if (!m_construction)
        return;
    Frame(painter, *this, size).draw();
}

QRectF WindowPainter::handleRect(const QRectF &sash, Opening opening, double scale)
{
    // The distance from the sash edge follows the scale only between 9 and 21.6 px, so the handle
    // neither sticks to the edge nor drifts far inwards.
    const double k = std::clamp(scale, 0.5, 1.2);
    const bool hingeLeft = opening == Opening::turnLeft || opening == Opening::tiltTurnLeft ||
                           opening == Opening::doorInLeft || opening == Opening::doorOutLeft;
    // The handle goes opposite the hinges: near the right edge for the left-hinged openings, near
    // the left edge for any other.
    const double x = hingeLeft ? sash.right() - 18 * k : sash.left() + 18 * k;
    // A sash 400 px high gets a 36 px handle; from about 511 px on it stays at 46.
    const double height = std::min(0.09 * sash.height(), 46.0);
    return QRectF(x - 2.5, sash.center().y() - height / 2, 5, height);
}

bool WindowPainter::shouldRepaint(const WindowPainter &old) const
{
    const Options &a = m_options;
    const Options &b = old.m_options;
    // Compares the colours as RGBA values, because QColor's own comparison treats the same colour
    // held in two colour models as different.
    const auto rgba = [](const std::optional<QColor> &color) {
        return color ? std::optional<QRgb>(color->rgba()) : std::nullopt;
    };
    // The construction and the palette are compared by address, not by content, so a changed
    // design has to arrive as a new Construction object to be noticed.
    return m_construction != old.m_construction || m_colors != old.m_colors || a.selectedId != b.selectedId ||
           a.hoverId != b.hoverId || a.progress != b.progress || rgba(a.frameColor) != rgba(b.frameColor) ||
           rgba(a.shutterColor) != rgba(b.shutterColor) || a.paneLooks != b.paneLooks;
}

} // namespace mirovel::shared
