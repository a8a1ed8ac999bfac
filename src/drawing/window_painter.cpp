/*
 * Paints a window, door or shutter drawing with QPainter, at one moment of its build-up animation.
 * `paint` makes a short-lived `Frame`, whose constructor turns the canvas size into a fit and the
 * animation progress into four overlapping phases; `draw` then lays down layers from back to
 * front, so the order of the steps decides what covers what. Design boxes are in millimetres and
 * go through the fit first; the helpers at the top then turn upright and level edges into fills of
 * whole pixels, while slanted lines, rounded shapes and text use the antialiased painter. `Frame`
 * only borrows the painter, colours, construction and options, so those must stay alive and
 * unchanged during the call.
 */
#include "drawing/window_painter.h"

#include "drawing/door_panels.h"
#include "drawing/drawing_colors.h"
#include "theme/motion.h"
#include "theme/text_styles.h"

#include <QCache>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace mirovel::drawing {

namespace {

using engine::Box;
using engine::Design;
using engine::LeafLayout;
using engine::Opening;

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Replaces the colour's alpha instead of multiplying it: a colour that is already translucent ends
// at exactly `opacity`.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(clamp01(opacity)));
    return color;
}

// The flat cap ends a line exactly at its end points. A width of 0 gives Qt's cosmetic pen, one
// pixel wide under any transform, which the field labels use.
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

// Sizes up to 10 share the first face, 11 has its own, and every other size gets the 12 face. The
// function-local statics are initialised once even when several threads draw, and the returned
// reference stays valid after the call.
const DimensionFont &dimensionFont(int size)
{
    static const DimensionFont ten{theme::MText::dimension().withSize(10).font(),
                                   QFontMetricsF(theme::MText::dimension().withSize(10).font())};
    static const DimensionFont eleven{theme::MText::dimension().withSize(11).font(),
                                      QFontMetricsF(theme::MText::dimension().withSize(11).font())};
    static const DimensionFont twelve{theme::MText::dimension().withSize(12).font(),
                                      QFontMetricsF(theme::MText::dimension().withSize(12).font())};
    return size <= 10 ? ten : size == 11 ? eleven : twelve;
}

/** Fills a box of whole pixels. Qt's raster engine fills an opaque box in one pass but blends a
 *  translucent one line by line, and hands every batch of 96 lines or more to its thread pool and
 *  waits for it: that wait costs more than the blending itself, most of all on a busy machine.
 *  Bands of fewer lines stay on the painting thread; each pixel is still blended once, so the
 *  picture is the same. */
constexpr int kBand = 90; // lines blended in one call, below the raster engine's hand-over

void fillPixels(QPainter &painter, const QRect &rect, const QColor &color)
{
    // An opaque box needs no bands, whatever its height. Boxes of no height also leave here, which
    // `fillRing` relies on when a side of the ring has rounded away.
    if (color.alpha() == 255 || rect.height() <= kBand) {
        painter.fillRect(rect, color);
        return;
    }
    // `QRect::bottom()` is the last row inside the box, hence the + 1. A box of 200 rows from 0
    // has bottom 199 and is filled in bands of 90, 90 and 20 rows, with no row missed or blended
    // twice.
    for (int top = rect.top(); top <= rect.bottom(); top += kBand)
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(kBand, rect.bottom() + 1 - top)),
                         color);
}

/** A door-panel picture stretched to `size`, smoothly scaled once and kept for the next paints: a
 *  drawing repaints on every pointer move, and a scaled draw costs far more than a copy. Guarded, as
 *  documents may draw off the UI thread. */
QImage scaledPicture(const QImage &picture, const QSize &size)
{
    // One lock covers the lookup, the scaling and the insertion, so two threads that want the same
    // picture do not both scale it; the second waits and finds it in the cache.
    static QMutex mutex;
    static QCache<QString, QImage> cache(4 * 1024 * 1024); // pixels, about 16 MB
    // `cacheKey` identifies the contents of a QImage and changes when they are altered, so a
    // changed picture gets a new entry and stale ones simply age out.
    const QString key =
        QStringLiteral("%1:%2x%3").arg(picture.cacheKey()).arg(size.width()).arg(size.height());
    const QMutexLocker lock(&mutex);
    // The copy is made while the lock is held. QImage shares its pixels by reference count, so the
    // caller's copy stays valid even if the entry is evicted right after.
    if (const QImage *hit = cache.object(key))
        return *hit;
    QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The cost is the number of pixels, widened before multiplying so it cannot overflow an int. A
    // 400 x 900 picture costs 360,000, so about 11 of them fit into the limit.
    const qsizetype cost = std::max<qsizetype>(1, qsizetype(size.width()) * size.height());
    // The cache owns the new object and deletes it at once if its cost is above the whole limit.
    // That is why the function returns its own `scaled` and does not read the entry back.
    cache.insert(key, new QImage(scaled), cost);
    return scaled;
}

/** A horizontal or vertical line as a filled band of whole pixels, `width` rounded to at least one.
 *  Cheaper than an antialiased stroke by far (one span per row), and as crisp; the colour carries its
 *  opacity. */
void axisLine(QPainter &painter, const QPointF &a, const QPointF &b, const QColor &color, double width)
{
    // A width of 1.5 gives 2 pixels, and 0.7 or 1.4 gives 1, so thin lines do not vanish at small
    // sizes.
    const int thickness = std::max(1, static_cast<int>(std::lround(width)));
    // Moves the band back by half its thickness to centre it on the line: at y = 20 a band of 2
    // covers rows 19 and 20, and a band of 1 covers row 20.
    const double lead = thickness / 2.0;
    // The longer extent decides the direction, and the other coordinate is then read from `a`
    // alone. A slanted line would come out flattened, so mitres, arrows and opening symbols take
    // other routes. Two equal points count as horizontal and leave one pixel of length.
    if (std::abs(a.y() - b.y()) <= std::abs(a.x() - b.x())) {
        const int left = static_cast<int>(std::lround(std::min(a.x(), b.x())));
        const int right = static_cast<int>(std::lround(std::max(a.x(), b.x())));
        const int top = static_cast<int>(std::lround(a.y() - lead));
        fillPixels(painter, QRect(left, top, std::max(right - left, 1), thickness), color);
    } else {
        const int top = static_cast<int>(std::lround(std::min(a.y(), b.y())));
        const int bottom = static_cast<int>(std::lround(std::max(a.y(), b.y())));
        const int left = static_cast<int>(std::lround(a.x() - lead));
        fillPixels(painter, QRect(left, top, thickness, std::max(bottom - top, 1)), color);
    }
}

/** Traces the first fraction `t` of the rectangle's outline, clockwise from its top-left corner (top,
 *  right, bottom, left edge), in bands of whole pixels centred on the edges: the edges of a drawing
 *  are all horizontal or vertical, and a band is far cheaper than an antialiased stroke. */
void strokeRect(QPainter &painter, const QRectF &rect, const QColor &color, double width, double t)
{
    // Nothing is traced before the phase has begun; without this, the drawing would be no
    // different for t = 0 only because each edge takes nothing.
    if (t <= 0)
        return;
    const double w = std::abs(rect.width());
    const double h = std::abs(rect.height());
    const double perimeter = 2 * (w + h);
    // The length still to be traced, used up edge by edge. For a 100 x 50 rectangle at t = 0.6 it
    // starts at 180: the top takes 100, the right 50, the bottom the last 30, and the left edge
    // gets nothing.
    double left = std::min(t, 1.0) * perimeter;
    const QRectF r = rect.normalized();
    // The horizontal bands span the corners; the vertical ones stop short of them, so a translucent
    // colour is not laid twice at a corner.
    const int thickness = std::max(1, static_cast<int>(std::lround(width)));
    // Half the rounded thickness, worked out just as `axisLine` does it. If the two roundings
    // differed, the bands would overlap or leave gaps at the corners.
    const double inset = thickness / 2.0;
    // Each call takes its edge's share out of `left`, so the calls below must stay in the order
    // top, right, bottom, left.
    const auto take = [&left](double edge) {
        const double drawn = std::min(edge, left);
        left -= drawn;
        return drawn;
    };
    if (const double top = take(w); top > 0)
        axisLine(painter, r.topLeft() + QPointF(-inset, 0),
                 QPointF(r.left() + top + (top >= w ? inset : 0), r.top()), color, width);
    // The vertical band is cut off where the bottom band will begin, even when the edge is
    // complete, because the bottom band fills that corner itself.
    if (const double right = take(h); right > 0)
        axisLine(painter, QPointF(r.right(), r.top() + inset),
                 QPointF(r.right(), std::min(r.top() + right, r.bottom() - inset)), color, width);
    if (const double bottom = take(w); bottom > 0)
        axisLine(painter, QPointF(r.right() + inset, r.bottom()),
                 QPointF(r.right() - bottom - (bottom >= w ? inset : 0), r.bottom()), color, width);
    if (const double leftEdge = take(h); leftEdge > 0)
        axisLine(painter, QPointF(r.left(), r.bottom() - inset),
                 QPointF(r.left(), std::max(r.bottom() - leftEdge, r.top() + inset)), color, width);
}

// Uses only the pen's colour and width; joins, caps and dash patterns have no effect, since the
// edges are filled bands.
void strokeRect(QPainter &painter, const QRectF &rect, const QPen &pen, double t)
{
    strokeRect(painter, rect, pen.color(), pen.widthF(), t);
}

/** A dashed line with dashes 5 px long starting every 9 px from `a`, the last one cut off at `b`. */
void dashedLine(const QPointF &a, const QPointF &b, std::vector<QLineF> &dashes)
{
    // Appends to `dashes` without clearing it, so several symbols can be gathered and drawn with
    // one pen. A line of 20 px gives the dashes 0 to 5, 9 to 14 and 18 to 20.
    const QPointF delta = b - a;
    const double length = std::hypot(delta.x(), delta.y());
    // Two equal points have no direction, and the division below would be by zero.
    if (length <= 0)
        return;
    const QPointF unit = delta / length;
    for (double start = 0; start < length; start += 9)
        dashes.emplace_back(a + unit * start, a + unit * std::min(start + 5, length));
}

/** One drawing at one moment: the painter's arguments with the fit and phases worked out. */
class Frame
{
public:
    // Dereferences the construction, so the owner must hold one; `paint` checks this first. The
    // references are initialised in the order of their declaration below, and `m_design` needs
    // `m_construction` to be set before it.
    Frame(QPainter &painter, const WindowPainter &owner, const QSizeF &size)
        : m_p(painter), m_c(owner.colors()), m_construction(*owner.construction()),
          m_design(m_construction.design()), m_options(owner.options())
    {
        m_fit = WindowPainter::fit(size, m_design,
                                   m_options.compact ? DrawingMargins::uniform(3) : DrawingMargins{});
        // Without a chosen frame colour the theme's surface colour stands in, and profiles,
        // dividers and sashes all take this one fill.
        m_frameFill = m_options.frameColor.value_or(m_c.surface);
        m_linePen = strokePen(m_c.stroke, 1.5);
        m_thinPen = strokePen(faded(m_c.stroke, 0.55), 0.7);
        // The four phases overlap, so the steps flow into one another: the frame outline first,
        // then panes and sashes, then dimensions, then opening symbols. At progress 0.5 the first
        // is complete, the second is at 0.4 and the other two are still at 0.
        m_tf = phase(0, 0.45);
        m_tp = phase(0.3, 0.8);
        m_ts = phase(0.65, 1);
        m_td = phase(0.5, 1);
    }

    void draw()
    {
        // A scale of 0 means the design does not fit this canvas, and every box would collapse
        // onto the origin.
        if (m_fit.scale <= 0)
            return;
        // Pens, brushes, fonts and the render hint are changed freely below; the matching
        // `restore` gives the caller's painter back as it came.
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing);
        // A shutter-only design has no frame, panes or sashes to draw, so `body` is skipped and
        // the shutter draws its own guide rails instead.
        if (m_design.shutterOnly()) {
            if (m_design.shutter())
                shutter(true);
        } else {
            body();
        }
        // Dimensions come last because each figure lays an opaque backing over what is behind it.
        if (m_options.showDimensions && !m_options.compact)
            dimensions();
        m_p.restore();
    }

private:
    // Maps progress from a..b to 0..1 and holds it at the ends, so `a` must be less than `b`. The
    // phase from 0.3 to 0.8 stands at 0.5 when progress is 0.55.
    double phase(double a, double b) const { return clamp01((m_options.progress - a) / (b - a)); }
    QRectF px(const Box &box) const { return m_fit.toPixels(box); }

    // Boxes are filled on whole pixels: every edge of a drawing is horizontal or vertical and its
    // outline covers it, while a fill of whole pixels costs a fraction of an antialiased one.

    static QRect snapped(const QRectF &rect)
    {
        // Both edges are rounded, not the position and the size, so boxes that share an edge still
        // meet without gap or overlap. A box from 10.4 to 20.6 covers 10 up to 21, and its
        // neighbour from 20.6 starts at 21. A box thinner than a pixel can round to nothing.
        const QRectF r = rect.normalized();
        const QPoint topLeft(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top())));
        const QPoint bottomRight(static_cast<int>(std::lround(r.right())),
                                 static_cast<int>(std::lround(r.bottom())));
        // `bottomRight` is the first pixel outside the box, so the rectangle is built from a size.
        // The QRect constructor for two corners counts the second one as inside and would add a
        // row and a column.
        return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    }

    void fillRect(const QRectF &rect, const QColor &color)
    {
        if (color.alpha() > 0)
            fillPixels(m_p, snapped(rect), color);
    }

    void fillRects(const std::vector<QRectF> &rects, const QColor &color)
    {
        for (const QRectF &rect : rects)
            fillRect(rect, color);
    }

    /** The band between `outer` and `inner`, which lies inside it. */
    void fillRing(const QRectF &outer, const QRectF &inner, const QColor &color)
    {
        if (color.alpha() == 0)
            return;
        const QRect o = snapped(outer);
        // Rounding can push the inner box past the outer one; the intersection keeps the four
        // strips below from getting negative sizes.
        const QRect i = snapped(inner).intersected(o);
        // In a very small drawing the opening may round away, and then the band is the whole outer
        // box.
        if (i.isEmpty()) {
            fillPixels(m_p, o, color);
            return;
        }
        // Top and bottom strips take the full width and the side strips only the rows between
        // them, so a translucent colour is not blended twice at the corners. With outer rows 0 to
        // 99 and inner rows 10 to 89 the strips are 10, 10 and twice 80 rows high.
        fillPixels(m_p, QRect(o.left(), o.top(), o.width(), i.top() - o.top()), color);
        fillPixels(m_p, QRect(o.left(), i.bottom() + 1, o.width(), o.bottom() - i.bottom()), color);
        fillPixels(m_p, QRect(o.left(), i.top(), i.left() - o.left(), i.height()), color);
        fillPixels(m_p, QRect(i.right() + 1, i.top(), o.right() - i.right(), i.height()), color);
    }

    /** Traces every rectangle at `t` with one pen (see strokeRect). */
    void strokeRects(const std::vector<QRectF> &rects, const QPen &pen, double t)
    {
        for (const QRectF &rect : rects)
            strokeRect(m_p, rect, pen, t);
    }

    // Takes the lines that `axisLine` cannot draw because they slant. All of them go in one call
    // with one pen, and that pen stays set on the painter, so each later step must set its own.
    void drawLines(const std::vector<QLineF> &lines, const QPen &pen)
    {
        if (lines.empty())
            return;
        m_p.setPen(pen);
        m_p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }

    void body()
    {
        const double f = m_construction.geometry().frameFace;
        // With a threshold the bottom member has its own face height. For faces of 70 at the top
        // and 20 at the threshold, a design 2100 mm high leaves an opening of 2010 mm.
        const double b = m_design.threshold() ? m_construction.geometry().thresholdFace : f;
        const QRectF outer = px(Box{0, 0, m_design.width(), m_design.height()});
        const QRectF inner = px(Box{f, f, m_design.width() - 2 * f, m_design.height() - f - b});
        const auto &leaves = m_construction.leaves();

        // 1. The frame band at full strength from the start.
        fillRing(outer, inner, m_frameFill);

        // 2. Infills.
        if (m_tp > 0)
            infills();

        // 3. Divider fills.
        std::vector<QRectF> dividers;
        dividers.reserve(m_construction.dividers().size());
        for (const engine::DividerLayout &divider : m_construction.dividers())
            dividers.push_back(px(divider.box));
        // Dividers are filled at full strength from the start, like the frame, and after the panes
        // so that they cover any pane edge reaching under them. Only their outlines follow the
        // pane phase.
        fillRects(dividers, m_frameFill);

        // 4. Frame outlines and, once the frame stands, its mitres.
        strokeRect(m_p, outer, m_linePen, m_tf);
        strokeRect(m_p, inner, m_linePen, m_tf);
        // The mitres appear at once rather than growing, when the outline is nine tenths traced,
        // which is at a progress of about 0.4.
        if (m_tf > 0.9) {
            std::vector<QLineF> mitres{{outer.topLeft(), inner.topLeft()},
                                       {outer.topRight(), inner.topRight()}};
            // A threshold is not mitred into the side members, so the two bottom diagonals are
            // left out.
            if (!m_design.threshold()) {
                mitres.emplace_back(outer.bottomLeft(), inner.bottomLeft());
                mitres.emplace_back(outer.bottomRight(), inner.bottomRight());
            }
            drawLines(mitres, m_thinPen);
        }

        // 5. Divider outlines.
        strokeRects(dividers, m_linePen, m_tp);

        // 6. Beads of fixed leaves, sashes of the others.
        sashes();

        // 7. Adapter profiles.
        std::vector<QRectF> adapters;
        for (const Box &box : m_construction.adapterBoxes())
            adapters.push_back(px(box));
        if (m_tp > 0)
            fillRects(adapters, faded(m_frameFill, m_tp));
        strokeRects(adapters, m_linePen, m_tp);

        // 8. The shutter over the top of the window.
        if (m_design.shutter())
            shutter(false);

        // 9. Extension profiles.
        extensions();

        // 10. Overlays.
        overlays(leaves);
    }

    void infills()
    {
        // One fill per colour, then what lies on each pane.
        std::map<QRgb, std::vector<QRectF>> byColour;
        // A first pass over the leaves only gathers base colours. The second pass below must come
        // after these fills, or they would cover the reflections, grooves and pictures.
        for (const LeafLayout &layout : m_construction.leaves()) {
            QColor color = m_c.sunken;
            // A look chosen for this leaf's id wins over the theme's glass colour. Fills other
            // than glass keep the sunken colour, which also lies beneath a panel picture while
            // that fades in.
            if (layout.leaf->fill() == engine::Fill::glass) {
                const auto look = m_options.paneLooks.find(layout.leaf->id());
                color = look != m_options.paneLooks.end() ? QColor::fromRgba(look->second) : m_c.glass;
            }
            // The alpha is part of the map key and comes from the phase alone, replacing any alpha
            // that the pane's look carries.
            byColour[faded(color, m_tp).rgba()].push_back(px(layout.glassBox));
        }
        // `fromRgba` keeps the alpha; building a QColor straight from a QRgb would make every pane
        // opaque.
        for (const auto &[rgba, rects] : byColour)
            fillRects(rects, QColor::fromRgba(rgba));

        std::vector<QLineF> reflections;
        std::vector<QLineF> grooves;
        for (const LeafLayout &layout : m_construction.leaves()) {
            const QRectF r = px(layout.glassBox);
            if (layout.leaf->fill() == engine::Fill::glass) {
                reflectionLines(r, reflections);
                continue;
            }
            QImage picture;
            if (const auto &model = layout.leaf->panelModel())
                picture = DoorPanels::image(QString::fromStdString(*model));
            // A panel without a model and a model whose picture comes back null end up the same
            // way, with plain grooves.
            if (picture.isNull()) {
                grooveLines(r, grooves);
                continue;
            }
            // Stretched over the whole pane (panels come in every proportion), on whole pixels, and
            // copied in bands for the reason fillPixels gives.
            const QRect target = snapped(r);
            // A pane that rounds to no pixels has nothing to scale or copy.
            if (target.isEmpty())
                continue;
            const QImage scaled = scaledPicture(picture, target.size());
            m_p.save();
            // The picture fades in through the painter's opacity, so the cached copy is
            // independent of the animation phase and serves every moment of it.
            m_p.setOpacity(m_tp);
            // Source and target bands have the same size, so each is a plain copy and the seams do
            // not show. A picture 200 px high is copied as 90, 90 and 20 rows.
            for (int y = 0; y < target.height(); y += kBand) {
                const int rows = std::min(kBand, target.height() - y);
                m_p.drawImage(QRect(target.left(), target.top() + y, target.width(), rows), scaled,
                              QRect(0, y, target.width(), rows));
            }
            m_p.restore();
        }
        drawLines(reflections, strokePen(faded(m_c.stroke, 0.3 * m_tp), 0.8));
        for (const QLineF &groove : grooves)
            axisLine(m_p, groove.p1(), groove.p2(), faded(m_c.strokeSoft, 0.5 * m_tp), 0.6);
    }

    /** Two short parallel strokes slanting down to the left near the top-right corner of the glass. */
    static void reflectionLines(const QRectF &r, std::vector<QLineF> &lines)
    {
        // The slant (-0.6, 0.8) has length 1, so `m` is the stroke's length in pixels. In a pane
        // of 200 x 300 px the first stroke starts 32 px from the right and 18 px down and is 28 px
        // long; the second starts 9 px further right and is 16.8 px long.
        const double m = 0.14 * std::min(r.width(), r.height());
        const QPointF slant(-0.6, 0.8);
        const QPointF p(r.right() - 0.16 * r.width(), r.top() + 0.06 * r.height());
        const QPointF q = p + QPointF(9, 0);
        lines.emplace_back(p, p + slant * m);
        lines.emplace_back(q, q + slant * (0.6 * m));
    }

    /** The grooves of a panel without a picture: every 10 px from its top. */
    static void grooveLines(const QRectF &r, std::vector<QLineF> &lines)
    {
        // The strict comparison keeps a groove off the bottom edge: a panel 35 px high gets
        // grooves at 10, 20 and 30.
        for (double y = r.top() + 10; y < r.bottom(); y += 10)
            lines.emplace_back(QPointF(r.left(), y), QPointF(r.right(), y));
    }

    void sashes()
    {
        // The bead is 3 px in from the glass at a scale of 1 or more and shrinks with the drawing
        // down to 1.2 px, so it stays apart from the frame line in small drawings.
        const double bead = 3 * std::clamp(m_fit.scale, 0.4, 1.0);
        std::vector<QRectF> beads;
        std::vector<QRectF> sashBoxes;
        std::vector<QRectF> glassLines;
        for (const LeafLayout &layout : m_construction.leaves()) {
            const QRectF glass = px(layout.glassBox);
            // A leaf without a sash only gets a bead line. The others add one entry to each of
            // `sashBoxes` and `glassLines`, which must stay in step, as the loops below pair them
            // by index.
            if (!layout.sash) {
                beads.push_back(glass.adjusted(bead, bead, -bead, -bead));
                continue;
            }
            const QRectF sash = px(*layout.sash);
            sashBoxes.push_back(sash);
            glassLines.push_back(glass);
        }
        strokeRects(beads, m_thinPen, m_tp);
        if (m_tp > 0) {
            // The sash band fades in with the panes, and it is filled before the outlines so that
            // it does not cover their inner halves.
            const QColor band = faded(m_frameFill, m_tp);
            for (std::size_t i = 0; i < sashBoxes.size(); ++i)
                fillRing(sashBoxes[i], glassLines[i], band);
        }
        strokeRects(sashBoxes, m_linePen, m_tp);
        strokeRects(glassLines, strokePen(m_c.stroke, 1.0), m_tp);
        // Sash mitres wait for their outlines as the frame's do; this point is reached at a
        // progress of about 0.75.
        if (m_tp > 0.9) {
            std::vector<QLineF> mitres;
            mitres.reserve(sashBoxes.size() * 4);
            for (std::size_t i = 0; i < sashBoxes.size(); ++i) {
                const QRectF &sash = sashBoxes[i];
                const QRectF &glass = glassLines[i];
                mitres.emplace_back(sash.topLeft(), glass.topLeft());
                mitres.emplace_back(sash.topRight(), glass.topRight());
                mitres.emplace_back(sash.bottomLeft(), glass.bottomLeft());
                mitres.emplace_back(sash.bottomRight(), glass.bottomRight());
            }
            drawLines(mitres, m_thinPen);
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
        std::vector<QRectF> profiles;
        if (bottom > 0)
            profiles.push_back(px(Box{0, h, w, bottom}));
        if (top > 0)
            profiles.push_back(px(Box{0, -top, w, top}));
        // The side profiles run past the top and bottom ones and own the corners, while those span
        // just the frame's width. With a height of 1200, 30 on top and 50 below, a side profile
        // starts at -30 and is 1280 mm long.
        if (left > 0)
            profiles.push_back(px(Box{-left, -top, left, top + h + bottom}));
        if (right > 0)
            profiles.push_back(px(Box{w, -top, right, top + h + bottom}));
        fillRects(profiles, m_frameFill);
        // Extensions are traced with the frame's phase, so both outlines are complete at the same
        // moment.
        strokeRects(profiles, m_linePen, m_tf);
    }

    void overlays(const std::vector<LeafLayout> &leaves)
    {
        // Remembered here and outlined only after the symbols, so the accent ring lies on top of
        // them. The pointer refers into the construction's own list, which does not change during
        // painting.
        const LeafLayout *selected = nullptr;
        for (const LeafLayout &layout : leaves) {
            const std::string &id = layout.leaf->id();
            // Selection is tested first, so a leaf that is both selected and under the pointer
            // gets the outline but no hover tint.
            if (m_options.selectedId && *m_options.selectedId == id)
                selected = &layout;
            else if (m_options.hoverId && *m_options.hoverId == id)
                fillRect(px(layout.fieldBox), faded(m_c.accent, 0.05));
        }
        if (m_ts > 0) {
            std::vector<QLineF> dashes;
            QPainterPath handles;
            for (const LeafLayout &layout : leaves) {
                const Opening opening = layout.leaf->opening();
                openingSymbol(px(layout.glassBox), opening, dashes);
                // A passive leaf still shows its opening symbol but has no handle. The handle is
                // placed on the sash, or on the light where the leaf has none.
                if (!layout.passive && engine::hasHandle(opening))
                    handles.addRoundedRect(WindowPainter::handleRect(px(layout.sash.value_or(layout.light)),
                                                                     opening, m_fit.scale),
                                           2, 2);
            }
            drawLines(dashes, strokePen(faded(m_c.stroke, 0.75 * m_ts), 0.9));
            m_p.fillPath(handles, m_c.stroke);
        }
        if (selected) {
            // The box is drawn in by 1 px and the band is 2 px wide, so the ring lies wholly
            // inside the field and does not spill onto its neighbours.
            strokeRect(m_p, px(selected->fieldBox).adjusted(1, 1, -1, -1), m_c.accent, 2, 1);
        }
        if (!m_options.compact)
            fieldLabels(leaves);
    }

    /** Dashed lines go to `dashes`; the letter of a fixed field and the arrows of sliding sashes are
     *  drawn at once. */
    void openingSymbol(const QRectF &r, Opening opening, std::vector<QLineF> &dashes)
    {
        // Fixed and sliding leaves are finished in this and the next branch, so the switch further
        // down deals only with openings shown by dashes.
        if (opening == Opening::fixed) {
            const DimensionFont &face = dimensionFont(12);
            m_p.setFont(face.font);
            m_p.setPen(faded(m_c.ink3, m_ts));
            m_p.drawText(r, Qt::AlignCenter, QStringLiteral("F"));
            return;
        }
        if (opening == Opening::slideLeft || opening == Opening::slideRight) {
            // The arrow spans the middle 60 percent of the pane at half its height.
            const double y = r.center().y();
            const QPointF start(r.left() + 0.2 * r.width(), y);
            const QPointF end(r.right() - 0.2 * r.width(), y);
            const bool toLeft = opening == Opening::slideLeft;
            const QPointF tip = toLeft ? start : end;
            // The barbs run from the tip back along the shaft, so their direction is opposite to
            // the way the sash slides: +10 px for an arrow to the left, -10 px for one to the
            // right.
            const double back = toLeft ? 10 : -10;
            drawLines({{start, end}, {tip, tip + QPointF(back, -6)}, {tip, tip + QPointF(back, 6)}},
                      strokePen(faded(m_c.stroke, 0.8 * m_ts), 1.2));
            return;
        }
        // The dashes start at the two corners on the hinge side and meet halfway up the opposite
        // edge, the side where `handleRect` puts the handle.
        const auto hingeLeft = [&] {
            const QPointF tip(r.right(), r.center().y());
            dashedLine(r.topLeft(), tip, dashes);
            dashedLine(r.bottomLeft(), tip, dashes);
        };
        const auto hingeRight = [&] {
            const QPointF tip(r.left(), r.center().y());
            dashedLine(r.topRight(), tip, dashes);
            dashedLine(r.bottomRight(), tip, dashes);
        };
        // Hinged at the bottom: the dashes rise from the bottom corners and meet at the middle of
        // the top edge. Tilt-and-turn leaves combine this with one of the hinge shapes above.
        const auto tilt = [&] {
            const QPointF tip(r.center().x(), r.top());
            dashedLine(r.bottomLeft(), tip, dashes);
            dashedLine(r.bottomRight(), tip, dashes);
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
        // The tilt symbol turned upside down, as the hinges are at the top.
        case Opening::topHung: {
            const QPointF tip(r.center().x(), r.bottom());
            dashedLine(r.topLeft(), tip, dashes);
            dashedLine(r.topRight(), tip, dashes);
            break;
        }
        default:
            break;
        }
    }

    /** The id of each leaf in a small box at the top-left of its light. */
    void fieldLabels(const std::vector<LeafLayout> &leaves)
    {
        const DimensionFont &face = dimensionFont(10);
        QPainterPath plain;
        // The selected label has its own colours, so its box is kept out of the shared path and
        // drawn after it.
        std::optional<QRectF> selectedBox;
        std::vector<std::pair<QPointF, bool>> origins;
        origins.reserve(leaves.size());
        for (const LeafLayout &layout : leaves) {
            const QString id = QString::fromStdString(layout.leaf->id());
            const QRectF r = px(layout.light);
            // The box stands 6 px in from the light's corner and adds 4 px beside the text and 2
            // px above and below it.
            const QRectF box(r.left() + 6, r.top() + 6, face.metrics.horizontalAdvance(id) + 8,
                             face.metrics.height() + 4);
            const bool selected = m_options.selectedId && *m_options.selectedId == layout.leaf->id();
            if (selected)
                selectedBox = box;
            else
                plain.addRoundedRect(box, 2, 2);
            // `drawText` places text by its baseline, so the ascent is added to the top padding.
            // One entry is added per leaf in the order of `leaves`, and the text loop below relies
            // on that.
            origins.emplace_back(QPointF(box.left() + 4, box.top() + 2 + face.metrics.ascent()), selected);
        }
        m_p.setPen(strokePen(m_c.line, 0));
        m_p.setBrush(m_c.surface);
        m_p.drawPath(plain);
        if (selectedBox) {
            m_p.setPen(strokePen(m_c.accentSolid, 0));
            m_p.setBrush(m_c.accentSolid);
            m_p.drawRoundedRect(*selectedBox, 2, 2);
        }
        // Text comes after all the boxes, so no box can cover a label drawn earlier.
        m_p.setFont(face.font);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            m_p.setPen(origins[i].second ? m_c.onAccent : m_c.ink2);
            m_p.drawText(origins[i].first, QString::fromStdString(leaves[i].leaf->id()));
        }
    }

    void shutter(bool alone)
    {
        // The design must have a shutter; both callers check that first.
        const engine::Shutter &shutter = *m_design.shutter();
        // The shutter's own colour comes first, then the frame's, then the theme's surface.
        const QColor s = m_options.shutterColor.value_or(m_options.frameColor.value_or(m_c.surface));
        const double w = m_design.width();
        const double h = m_design.height();
        // The box also covers the side extension profiles, so it starts left of 0 when there is
        // one there, and above the frame by whatever `above()` gives.
        const QRectF box = px(Box{-m_design.extLeft(), -m_design.above(),
                                  m_design.extLeft() + w + m_design.extRight(), shutter.box()});
        fillRect(box, s);
        strokeRect(m_p, box, m_linePen, m_tf);
        if (m_tf > 0.9) {
            // The lip line sits 16 percent of the box height above its lower edge, but at most 6
            // px: 4.8 px for a box of 30 px, and 6 px from 37.5 px upwards.
            const double lip = box.bottom() - std::min(0.16 * box.height(), 6.0);
            axisLine(m_p, QPointF(box.left(), lip), QPointF(box.right(), lip), m_thinPen.color(), 0.7);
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
            // The curtain fills the space between the two 45 mm rails, hence the 90, and its
            // height follows the phase, so it appears to roll down.
            curtain = px(Box{45, 0, w - 90, h * m_tp});
        } else {
            const double f = m_construction.geometry().frameFace;
            // Over a window the curtain covers just the top of the opening: 14 percent of the
            // height, up to 260 mm. A window 1500 mm high shows 210 mm; the limit applies from
            // about 1860 mm.
            curtain = px(Box{f, f, w - 2 * f, std::min(0.14 * h, 260.0) * m_tp});
        }
        // Slats have to stand out from any colour: a dark curtain is mixed with a little white and
        // gets pale lines, a light one is mixed with a little black and gets lines in the stroke
        // colour.
        const bool dark = relativeLuminance(s) < 0.4;
        const QColor curtainFill =
            faded(dark ? blendColors(s, Qt::white, 0.06) : blendColors(s, Qt::black, 0.07), 0.94);
        fillRect(curtain, curtainFill);
        const QColor slat = dark ? faded(Qt::white, 0.28) : faded(m_c.stroke, 0.45);
        const double scale = m_fit.scale;
        // The pixel minimums keep slats apart in small drawings and keep the step of the loops
        // below above zero. At 0.1 px per mm a raff slat would need 8 px and gets 9. Over a window
        // the pitch is a seventh of the visible curtain, so the slats spread out as it comes down.
        const double pitch = shutter.raff() ? std::max(80 * scale, 9.0)
                             : alone        ? std::max(55 * scale, 5.0)
                                            : std::max(curtain.height() / 7, 4.0);
        if (shutter.raff()) {
            const QColor bar = blendColors(s, Qt::black, 0.18);
            const double thickness = std::max(0.32 * pitch, 2.0);
            // A bar takes about a third of the pitch and the last one is cut at the curtain's end.
            // None starts in the last 2 px, where it would merge with the closing line.
            for (double top = curtain.top() + 0.3 * pitch; top < curtain.bottom() - 2; top += pitch)
                fillRect(
                    QRectF(curtain.left(), top, curtain.width(), std::min(thickness, curtain.bottom() - top)),
                    bar);
            for (double at : {0.2, 0.8}) {
                const double x = curtain.left() + at * curtain.width();
                axisLine(m_p, QPointF(x, curtain.top()), QPointF(x, curtain.bottom()), slat, 0.7);
            }
        } else {
            // The first line lies one pitch below the top, and the loop stops short of the bottom
            // edge, which gets its own stronger line.
            for (double y = curtain.top() + pitch; y < curtain.bottom() - 1; y += pitch)
                axisLine(m_p, QPointF(curtain.left(), y), QPointF(curtain.right(), y), slat, 0.7);
        }
        axisLine(m_p, curtain.bottomLeft(), curtain.bottomRight(), m_c.stroke, 1.4);
    }

    /** The strap or crank beside the box, going outwards on the drive's side; motors draw nothing. */
    void driveSymbol(const engine::Shutter &shutter, const QRectF &box, const QRectF &frame)
    {
        const bool strap = shutter.drive() == engine::ShutterDrive::strap;
        if (!strap && shutter.drive() != engine::ShutterDrive::crank)
            return;
        // Every side other than "left" is drawn on the right. The sign turns all the offsets below
        // outwards, so one set of numbers serves both sides.
        const double s = shutter.side() == "left" ? -1 : 1;
        const double x0 = s > 0 ? box.right() : box.left();
        const double cy = box.center().y();
        const double b = x0 + 9 * s;
        const QPen pen = strokePen(m_c.stroke, 1.1, Qt::RoundJoin, Qt::RoundCap);
        // The surface fill hides the line ends behind the shape before its outline goes on top.
        const auto rounded = [&](const QRectF &rect, double radius) {
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(m_c.surface);
            m_p.drawRoundedRect(rect, radius, radius);
            m_p.setPen(pen);
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRoundedRect(rect, radius, radius);
        };
        // The points live in the caller's braces until the call returns, long enough for the
        // painter to read them.
        const auto polyline = [&](std::initializer_list<QPointF> points) {
            m_p.setPen(pen);
            m_p.setBrush(Qt::NoBrush);
            m_p.drawPolyline(std::data(points), static_cast<int>(points.size()));
        };
        if (strap) {
            // The strap drops to half the frame's height, whatever the height of the box, and ends
            // in a holder of 7 x 16 px.
            const double m = frame.top() + 0.5 * frame.height();
            polyline({{x0, cy}, {b, cy}, {b, m}});
            rounded(QRectF(b - 3.5, m, 7, 16), 3);
            return;
        }
        const double m = frame.top() + 0.42 * frame.height();
        // The crank's rod leaves the box at a slant and ends higher than a strap, at 42 percent of
        // the frame's height.
        polyline({{x0, cy}, {b, cy + 9}, {b, m}});
        rounded(QRectF(b - 2, m, 4, 8), 1);
        // The crank's arm steps 5 px further outwards, and its grip hangs below that point.
        const double b2 = b + 5 * s;
        polyline({{b, m + 8}, {b, m + 12}, {b2, m + 12}, {b2, m + 15}});
        rounded(QRectF(b2 - 2, m + 15, 4, 13), 1.5);
    }

    void dimensions()
    {
        const double t = m_td;
        if (t <= 0)
            return;
        static const QEasingCurve grow = theme::cubicCurve(0.215, 0.61, 0.355, 1);
        // The eased value drives only the length of the chain lines; colours follow the plain
        // phase `t`.
        const double e = grow.valueForProgress(t);
        const QColor chainColor = faded(m_c.accent, t);
        const QColor extensionColor = faded(m_c.accent, 0.55 * t);
        const auto chainLine = [&](const QPointF &a, const QPointF &b) {
            axisLine(m_p, a, b, chainColor, 0.9);
        };
        const auto extensionLine = [&](const QPointF &a, const QPointF &b) {
            axisLine(m_p, a, b, extensionColor, 0.6);
        };
        // Extension lines start from these edges, while the chain positions come with the chains
        // themselves; both must be worked out from the same fit to line up.
        const ChainEdges edges = WindowPainter::chainEdges(m_design, m_fit);
        for (const DimensionChain &chain : WindowPainter::chains(m_design, m_fit)) {
            const double start = chain.horizontal ? m_fit.origin.x() : m_fit.origin.y();
            const double line = chain.position;
            // Written as i + 1 < size because size() - 1 would wrap round for an empty chain. A
            // chain with fewer than two stops draws nothing.
            for (std::size_t i = 0; i + 1 < chain.stops.size(); ++i) {
                const double a = chain.stops[i];
                const double b = chain.stops[i + 1];
                const double p1 = start + a * m_fit.scale;
                const double p2 = start + b * m_fit.scale;
                const double mid = (p1 + p2) / 2;
                // Each segment grows from its middle towards both stops: between 100 and 300 px it
                // reaches from 150 to 250 when `e` is 0.5.
                const double half = (p2 - p1) / 2 * e;
                if (chain.horizontal) {
                    chainLine(QPointF(mid - half, line), QPointF(mid + half, line));
                    for (double x : {p1, p2}) {
                        chainLine(QPointF(x, line - 5), QPointF(x, line + 5));
                        extensionLine(QPointF(x, edges.bottom + 6), QPointF(x, line + 6));
                    }
                    // The figure is the distance in millimetres between the stops, so pixel
                    // rounding and the growing line do not affect it.
                    figure(dimensionFigure(b - a), QPointF(mid, line - 2), chain.big, t, false);
                } else {
                    chainLine(QPointF(line, mid - half), QPointF(line, mid + half));
                    for (double y : {p1, p2}) {
                        chainLine(QPointF(line - 5, y), QPointF(line + 5, y));
                        // Extension lines run from 6 px off the drawing to 6 px past the chain
                        // line, so their direction depends on the side the chain stands on.
                        if (chain.left)
                            extensionLine(QPointF(edges.left - 6, y), QPointF(line - 6, y));
                        else
                            extensionLine(QPointF(edges.right + 6, y), QPointF(line + 6, y));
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
        // The origin moves to the anchor before the turn, so the same local layout serves both
        // directions. After turning by -90 degrees, local "up" points left on the page, and a
        // vertical figure stands to the left of its chain.
        m_p.translate(anchor);
        if (vertical)
            m_p.rotate(-90);
        // The backing is not faded with the text; it masks the chain line from the first moment
        // the figure appears.
        m_p.fillRect(QRectF(-width / 2 - 3, -height, width + 6, height), m_c.panel);
        m_p.setFont(face.font);
        m_p.setPen(faded(m_c.accentInk, t));
        m_p.drawText(QPointF(-width / 2, -height + face.metrics.ascent()), text);
        m_p.restore();
    }

    QPainter &m_p;
    const theme::MColors &m_c;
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

// Keeps the address of `colors`, not a copy, so the palette must outlive this painter. The
// construction is shared and stays alive with it.
WindowPainter::WindowPainter(const theme::MColors &colors,
                             std::shared_ptr<const engine::Construction> construction, Options options)
    : m_colors(&colors), m_construction(std::move(construction)), m_options(std::move(options))
{}

void WindowPainter::paint(QPainter &painter, const QSizeF &size) const
{
    // Without a construction the canvas is left untouched; `Frame` depends on this check.
    if (!m_construction)
        return;
    Frame(painter, *this, size).draw();
}

QRectF WindowPainter::handleRect(const QRectF &sash, Opening opening, double scale)
{
    // The handle's distance from the sash edge follows the scale within limits: 18 px at scale 1,
    // never less than 9 or more than 21.6.
    const double k = std::clamp(scale, 0.5, 1.2);
    // Leaves hinged on the left have the handle on the right. Every other opening gets it on the
    // left, so a new left-hinged kind has to be added here as well as in `openingSymbol`.
    const bool hingeLeft = opening == Opening::turnLeft || opening == Opening::tiltTurnLeft ||
                           opening == Opening::doorInLeft || opening == Opening::doorOutLeft;
    const double x = hingeLeft ? sash.right() - 18 * k : sash.left() + 18 * k;
    // Nine percent of the sash height, at most 46 px: a sash 400 px high gets a handle of 36 px.
    const double height = std::min(0.09 * sash.height(), 46.0);
    return QRectF(x - 2.5, sash.center().y() - height / 2, 5, height);
}

bool WindowPainter::shouldRepaint(const WindowPainter &old) const
{
    const Options &a = m_options;
    const Options &b = old.m_options;
    // Colours are compared by their 8-bit RGBA value, as QColor's own equality also tells apart
    // the same colour given in different colour models. An unset colour stays different from any
    // set one.
    const auto rgba = [](const std::optional<QColor> &color) {
        return color ? std::optional<QRgb>(color->rgba()) : std::nullopt;
    };
    // Construction and palette are compared by address, so a change has to arrive as a new object
    // to cause a repaint.
    return m_construction != old.m_construction || m_colors != old.m_colors || a.selectedId != b.selectedId ||
           a.hoverId != b.hoverId || a.progress != b.progress || rgba(a.frameColor) != rgba(b.frameColor) ||
           rgba(a.shutterColor) != rgba(b.shutterColor) || a.paneLooks != b.paneLooks;
}

} // namespace mirovel::drawing
