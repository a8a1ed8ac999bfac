/*
 * Draws a window, door or shutter design for a document in two stages: planDrawing() works out a
 * DrawingPlan in points, and paint() puts that plan on paper. The design is measured in
 * millimetres until Mapping applies the plan's fit, while pen widths, text sizes and the distances
 * of the dimension lines are points and do not shrink with the design. The fit and the stops must
 * be set before chainLayout() runs, and its one result goes to both dimensions() and
 * segmentTexts(), so that lines and figures agree. designDrawing() lays the panel pictures under a
 * canvas that paints the rest.
 */
#include "documents/design_drawing.h"

#include "engine/construction.h"
#include "engine/design.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace mirovel::documents {

namespace {

const QColor kClearGlass(0xE6, 0xEC, 0xEC);
const QColor kShutterBox(0xE0, 0xE0, 0xE0);
const QColor kDriveMark(0xF4, 0x43, 0x36);
const QColor kCurtainAlone(0xBD, 0xBD, 0xBD);
const QColor kCurtain(0x75, 0x75, 0x75);
const QColor kLamellae(0x61, 0x61, 0x61);
const QColor kPanel(0xEC, 0xE9, 0xE2);
const QColor kGroove(0x8B, 0x8D, 0x91);

/** The grooves of a panel without a picture lie this far apart in the design, but never closer on
 *  paper than kMinGroovePitch. */
constexpr double kGroovePitchMm = 100;
constexpr double kMinGroovePitch = 3;

/** Pane texts print smaller than the dimensions. */
constexpr double kPaneTextSize = 5.5;

/** A whole number of millimetres, halves away from zero. */
QString millimetres(double mm)
{
    // Going through an integer also removes a negative zero: -0.4 rounds to -0 and prints as "0".
    return QString::number(static_cast<long long>(std::round(mm)));
}

/** The sorted values, each once; -0 counts as 0. */
std::vector<double> distinctSorted(std::vector<double> values)
{
    // Negating an extension of 0 gives -0; adding 0.0 turns it into a plain 0.
    for (double &v : values)
        v += 0.0;
    // std::unique drops only equal neighbours, so the values must be sorted first.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// Rounds to a tenth of a millimetre, so that dividers in line with each other share one stop even
// when their computed centres differ by a tiny rounding error; 812.54 becomes 812.5.
double tenth(double mm)
{
    return std::round(mm * 10) / 10;
}

/** Openings hinged on the left, whose handle sits on the right stile. */
bool hingedLeft(engine::Opening opening)
{
    using engine::Opening;
    return opening == Opening::turnLeft || opening == Opening::tiltTurnLeft ||
           opening == Opening::doorInLeft || opening == Opening::doorOutLeft;
}

// The openings that planDrawing() marks with two lines meeting at mid-height of one side. A new
// side-hung opening has to be added here, and in hingedLeft() too when its hinges are on the left.
bool sideHung(engine::Opening opening)
{
    using engine::Opening;
    switch (opening) {
    case Opening::turnLeft:
    case Opening::turnRight:
    case Opening::tiltTurnLeft:
    case Opening::tiltTurnRight:
    case Opening::doorInLeft:
    case Opening::doorInRight:
    case Opening::doorOutLeft:
    case Opening::doorOutRight:
        return true;
    default:
        return false;
    }
}

// The tilt-and-turn openings are also in sideHung(), so they get both symbols.
bool tilts(engine::Opening opening)
{
    using engine::Opening;
    return opening == Opening::tilt || opening == Opening::tiltTurnLeft || opening == Opening::tiltTurnRight;
}

/** Maps design millimetres to drawing points. */
struct Mapping
{
    DrawingFit fit;

    // With ox 40 and a scale of 0.1, 500 mm lies at 90 pt. Negative millimetres are valid: they
    // reach the extensions left of the design or above it.
    double x(double mm) const { return fit.ox + mm * fit.scale; }
    double y(double mm) const { return fit.oy + mm * fit.scale; }
    QPointF at(double xmm, double ymm) const { return QPointF(x(xmm), y(ymm)); }
    QRectF rect(double xmm, double ymm, double wmm, double hmm) const
    {
        // The offset belongs to the position only; width and height are just scaled.
        return QRectF(x(xmm), y(ymm), wmm * fit.scale, hmm * fit.scale);
    }
    QRectF rect(const engine::Box &b) const { return rect(b.x, b.y, b.w, b.h); }
    QLineF line(double x1, double y1, double x2, double y2) const { return QLineF(at(x1, y1), at(x2, y2)); }
};

/** A panel without a picture: its fill and horizontal grooves from its top down. */
void plainPanel(DrawingPlan &plan, const QRectF &rect, double scale)
{
    plan.fills.push_back({rect, kPanel});
    // At a scale of 0.1 the grooves lie 10 pt apart; at 0.02 they would be 2 pt apart and are held
    // at 3. The minimum also keeps the step of the loop above zero.
    const double pitch = std::max(kGroovePitchMm * scale, kMinGroovePitch);
    // Stops 1.5 pt short of the bottom, so that no groove runs into the panel's lower edge.
    for (double y = rect.top() + pitch; y < rect.bottom() - kMinGroovePitch / 2; y += pitch)
        plan.grooves.emplace_back(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

/** The text, centred on `centreX`, at `top`, in a box at least `minWidth` wide. */
DrawingText levelText(const QString &content, double centreX, double top, double minWidth, double size,
                      const QFontMetricsF &metrics)
{
    // The painter centres the text in its rectangle, so a box wider than the text leaves it
    // centred on `centreX`.
    const double width = std::max(minWidth, metrics.horizontalAdvance(content));
    return DrawingText{content, QRectF(centreX - width / 2, top, width, metrics.height()), false, size,
                       false};
}

/** The text reading upwards with its left edge at `left`, centred on `centreY`. */
DrawingText turnedText(const QString &content, double left, double centreY, double size,
                       const QFontMetricsF &metrics)
{
    // The text is measured lying down, so its length becomes the rectangle's height and the line
    // height its width.
    const double length = metrics.horizontalAdvance(content);
    return DrawingText{content, QRectF(left, centreY - length / 2, metrics.height(), length), true, size,
                       false};
}

/** The least blank between two figures of a chain, so that each reads as a number of its own. */
constexpr double kFigureGap = 3;
/** A chain's line lies this far from the design's edge, its figures just beyond it. */
constexpr double kChainOffset = 20;
constexpr double kChainTextOffset = 22;

/** How the figures of one chain stand: on one row, every other one on a second row, or not at all. */
enum class ChainRows { none, one, two };

/** Whether figures of `lengths` centred at `centres` (ascending) keep kFigureGap apart, each with
 *  the one `step` further on, and stay within `low` … `high`. */
bool figuresFit(const std::vector<double> &centres, const std::vector<double> &lengths, std::size_t step,
                double low, double high)
{
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // The limits hold for each figure whatever `step` is; only the comparison between
        // neighbours depends on it.
        if (centres[i] - lengths[i] / 2 < low || centres[i] + lengths[i] / 2 > high)
            return false;
        // With a step of 2, figure 0 is compared with 2 and 1 with 3, so each row is tested by
        // itself. Example for a step of 1: a figure 16 long at 10 ends at 18, and one 20 long at
        // 30 begins at 20; 18 + 3 is more than 20, so they do not fit.
        if (i + step < centres.size() &&
            centres[i] + lengths[i] / 2 + kFigureGap > centres[i + step] - lengths[i + step] / 2)
            return false;
    }
    return true;
}

/** The rows a chain's figures take: one where they fit side by side, two where every other one then
 *  fits and a second row (`secondRowEnd`, the far edge it reaches) stays within `rowLimit`, else
 *  none. */
ChainRows chainRows(const std::vector<double> &centres, const std::vector<double> &lengths, double low,
                    double high, double secondRowEnd, double rowLimit)
{
    // One row is tried first, so a second row is used only when the figures need it.
    if (figuresFit(centres, lengths, 1, low, high))
        return ChainRows::one;
    if (secondRowEnd <= rowLimit && figuresFit(centres, lengths, 2, low, high))
        return ChainRows::two;
    return ChainRows::none;
}

/** The figures of the chain between `stops` (mm), their centres in points by `at`. */
struct ChainFigures
{
    // The three lists run in step: entry i belongs to the stretch between stops i and i + 1.
    QStringList texts;
    std::vector<double> centres;
    std::vector<double> lengths;
};

// `at` maps millimetres to points along one axis, which lets the same code serve the width and the
// height. Fewer than two stops give no figures.
template <typename At>
ChainFigures chainFigures(const std::vector<double> &stops, At at, const QFontMetricsF &metrics)
{
    ChainFigures figures;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // Stops at 0, 600 and 1400 give "600" and "800", centred at 300 and 1000 mm. Each stretch
        // is rounded by itself, so the figures need not add up to the overall one: two stretches
        // of 600.5 print 601 each beside an overall 1201.
        const QString figure = millimetres(stops[i] - stops[i - 1]);
        figures.texts << figure;
        figures.centres.push_back(at((stops[i - 1] + stops[i]) / 2));
        figures.lengths.push_back(metrics.horizontalAdvance(figure));
    }
    return figures;
}

/** Where both chains of a drawing stand. */
struct ChainLayout
{
    ChainRows across = ChainRows::none;
    ChainRows upright = ChainRows::none;
};

// Adds the filled parts of the shutter and its slat lines; the outlines come from planDrawing().
// The design must have a shutter, as it is dereferenced without a test. A shutter on its own shows
// its curtain over the whole height, while one on a window shows it partly lowered, starting below
// the frame's top face.
void shutterLayer(DrawingPlan &plan, const Mapping &m, const engine::Construction &construction)
{
    const engine::Design &design = construction.design();
    const engine::Shutter &shutter = *design.shutter();
    const double width = design.width();
    const double height = design.height();
    const double overall = overallWidth(design);
    const double boxHeight = shutter.box();
    const double fw = construction.geometry().frameFace;
    const bool alone = design.shutterOnly();
    // On a window 1400 mm high the curtain hangs 196 mm down; at 2000 mm it would be 280 and is
    // held at 260.
    const double curtain = alone ? height : std::min(0.14 * height, 260.0);
    // The 45 mm must match the side rails that planDrawing() outlines for a shutter alone, or the
    // curtain would not meet them.
    const double rail = alone ? 45 : fw;
    const double top = alone ? 0 : fw;

    plan.fills.push_back({m.rect(-design.extLeft(), -design.above(), overall, boxHeight), kShutterBox});
    // An overall width of 1000 mm would give 12 and is raised to 14; 2000 mm gives 24.
    const double mark = std::max(0.012 * overall, 14.0);
    // The mark stands one mark's width in from the box's end on either side. On the right that
    // takes two widths, because the rectangle is placed by its left edge. Any side other than
    // "left" counts as right.
    const double markLeft =
        shutter.side() == "left" ? -design.extLeft() + mark : width + design.extRight() - 2 * mark;
    plan.fills.push_back(
        {m.rect(markLeft, -design.above() + 0.2 * boxHeight, mark, 0.6 * boxHeight), kDriveMark});
    plan.fills.push_back({m.rect(rail, top, width - 2 * rail, curtain), alone ? kCurtainAlone : kCurtain});

    if (shutter.raff()) {
        // Lamellae begin 24 mm below the curtain's top and repeat every 80 mm, each 25.6 mm high.
        // The last one is cut at the curtain's end, and none is begun in the final 2 mm, where
        // only a sliver would show.
        const double pitch = 80;
        for (double y = top + 0.3 * pitch; y < top + curtain - 2; y += pitch)
            plan.fills.push_back(
                {m.rect(rail, y, width - 2 * rail, std::min(0.32 * pitch, top + curtain - y)), kLamellae});
    } else {
        const double pitch = alone ? std::max(curtain / 40, 55.0) : curtain / 6;
        if (pitch > 0) {
            for (double y = top + pitch; y < top + curtain - 1; y += pitch)
                plan.slats.push_back(m.line(rail, y, width - rail, y));
        }
    }
}

// Draws the strap or the crank beside the design; other drives have no symbol. Its start and end
// follow the design's size, but the other measures are points, so the symbol stays readable at a
// small scale. As in shutterLayer(), the design must have a shutter.
void driveSymbol(DrawingPlan &plan, const Mapping &m, const engine::Design &design)
{
    const engine::Shutter &shutter = *design.shutter();
    if (shutter.drive() != engine::ShutterDrive::strap && shutter.drive() != engine::ShutterDrive::crank)
        return;
    const bool left = shutter.side() == "left";
    // Turns the sideways offsets outwards, so that the same steps draw the symbol on the left and
    // on the right.
    const double d = left ? -1 : 1;
    const double edge = m.x(left ? -design.extLeft() : design.width() + design.extRight());
    const double startY = m.y(-design.above() + shutter.box() / 2);
    const double o = edge + 4.5 * d;
    if (shutter.drive() == engine::ShutterDrive::strap) {
        const double end = m.y(design.height() / 2);
        plan.driveLines.push_back(QLineF(edge, startY, o, startY));
        plan.driveLines.push_back(QLineF(o, startY, o, end));
        plan.driveBoxes.push_back(QRectF(o - 1.8, end, 3.6, 8));
        // paint() reads the boxes and the radii with one index, so each box needs its radius, even
        // a radius of 0.
        plan.driveRadii.push_back(1.5);
        return;
    }
    const double end = m.y(0.42 * design.height());
    plan.driveLines.push_back(QLineF(edge, startY, o, startY + 4.5));
    plan.driveLines.push_back(QLineF(o, startY + 4.5, o, end));
    plan.driveBoxes.push_back(QRectF(o - 1, end, 2, 4));
    plan.driveRadii.push_back(0);
    // The crank goes on below its 4 pt box: 2 pt straight down, then 2.5 pt outwards and 1.5 pt
    // down to the knee, from which the grip hangs.
    const double below = end + 4;
    plan.driveLines.push_back(QLineF(o, below, o, below + 2));
    const QPointF knee(o + 2.5 * d, below + 3.5);
    plan.driveLines.push_back(QLineF(QPointF(o, below + 2), knee));
    plan.driveBoxes.push_back(QRectF(knee.x() - 1, knee.y(), 2, 6.5));
    plan.driveRadii.push_back(0.8);
}

/** Where the chains' figures go in the box of `options`, or that a chain is left out. */
ChainLayout chainLayout(const DrawingPlan &plan, const Mapping &m, const engine::Design &design,
                        const DrawingOptions &options)
{
    const TextStyle &labels = options.labels;
    // Must be the font and device that segmentTexts() uses; otherwise figures found to fit here
    // could overlap when they are drawn.
    const QFontMetricsF metrics(documentFont(labels.face, labels.size, labels.spacing), pointDevice());
    const double right = m.x(design.width() + design.extRight());
    const double bottom = m.y(design.height() + design.extBottom());
    const double h = metrics.height();
    ChainLayout layout;
    // Two stops are just the two ends, and the overall figure already gives that distance. A chain
    // is worth drawing from three stops on.
    if (plan.stops.x.size() > 2) {
        const ChainFigures across = chainFigures(
            plan.stops.x, [&](double mm) { return m.x(mm); }, metrics);
        // The figures begin 22 pt below the design, so with a line height of 8 pt a second row
        // ends 38 pt below it and has to lie within the box's height.
        layout.across = chainRows(across.centres, across.lengths, 0, options.box.width(),
                                  bottom + kChainTextOffset + 2 * h, options.box.height());
    }
    if (plan.stops.y.size() > 2) {
        const ChainFigures upright = chainFigures(
            plan.stops.y, [&](double mm) { return m.y(mm); }, metrics);
        // On the right the figures begin 8 pt out, so here the second row is measured against the
        // box's width.
        layout.upright = chainRows(upright.centres, upright.lengths, 0, options.box.height(),
                                   right + 8 + 2 * h, options.box.width());
    }
    return layout;
}

// Adds the overall dimensions in every case and a chain's lines only where chainLayout() found
// room for its figures, so that no chain stands without numbers.
void dimensions(DrawingPlan &plan, const Mapping &m, const engine::Design &design, const TextStyle &labels,
                const ChainLayout &chains)
{
    const QFontMetricsF metrics(documentFont(labels.face, labels.size, labels.spacing), pointDevice());
    const double left = m.x(-design.extLeft());
    const double right = m.x(design.width() + design.extRight());
    const double top = m.y(-design.above());
    const double bottom = m.y(design.height() + design.extBottom());
    const std::vector<double> &xs = plan.stops.x;
    const std::vector<double> &ys = plan.stops.y;
    auto &lines = plan.dimensionLines;

    // The line runs 6 pt below the design and its end ticks from 4 to 8 pt; the height's line on
    // the right is built the same way.
    lines.push_back(QLineF(left, bottom + 6, right, bottom + 6));
    lines.push_back(QLineF(left, bottom + 4, left, bottom + 8));
    lines.push_back(QLineF(right, bottom + 4, right, bottom + 8));
    lines.push_back(QLineF(right + 6, top, right + 6, bottom));
    lines.push_back(QLineF(right + 4, top, right + 8, top));
    lines.push_back(QLineF(right + 4, bottom, right + 8, bottom));
    if (chains.across != ChainRows::none) {
        // A chain that is shown has at least three stops, so front() and back() exist.
        lines.push_back(
            QLineF(m.x(xs.front()), bottom + kChainOffset, m.x(xs.back()), bottom + kChainOffset));
        for (double x : xs)
            lines.push_back(QLineF(m.x(x), bottom + kChainOffset - 2, m.x(x), bottom + kChainOffset + 2));
    }
    // With the height's chain on the right, the overall height moves to the left.
    const bool upright = chains.upright != ChainRows::none;
    if (upright) {
        // The height's chain needs ticks only, because they cross the line already drawn 6 pt to
        // the right.
        for (double y : ys)
            lines.push_back(QLineF(right + 4, m.y(y), right + 8, m.y(y)));
        lines.push_back(QLineF(left - 6, top, left - 6, bottom));
        lines.push_back(QLineF(left - 8, top, left - 4, top));
        lines.push_back(QLineF(left - 8, bottom, left - 4, bottom));
    }

    plan.texts.push_back(levelText(millimetres(overallWidth(design)), (left + right) / 2, bottom + 8,
                                   right - left, labels.size, metrics));
    plan.texts.push_back(turnedText(millimetres(overallHeight(design)), upright ? left - 15 : right + 8,
                                    (top + bottom) / 2, labels.size, metrics));
}

// Works out the figures again from the same stops, mapping and font as chainLayout(), so the rows
// chosen there still hold. Any change to one of the three has to be made in both places.
void segmentTexts(DrawingPlan &plan, const Mapping &m, const engine::Design &design, const TextStyle &labels,
                  const ChainLayout &chains)
{
    const QFontMetricsF metrics(documentFont(labels.face, labels.size, labels.spacing), pointDevice());
    const double right = m.x(design.width() + design.extRight());
    const double bottom = m.y(design.height() + design.extBottom());
    const double h = metrics.height();
    const std::vector<double> &xs = plan.stops.x;
    const std::vector<double> &ys = plan.stops.y;
    if (chains.across != ChainRows::none) {
        const ChainFigures across = chainFigures(
            xs, [&](double mm) { return m.x(mm); }, metrics);
        for (qsizetype i = 0; i < across.texts.size(); ++i) {
            // Figures 0, 2, 4 stay on the first row and 1, 3, 5 move one line height on, which is
            // the split figuresFit() tested with a step of 2.
            const bool second = chains.across == ChainRows::two && i % 2 == 1;
            plan.texts.push_back(levelText(across.texts[i], across.centres[std::size_t(i)],
                                           bottom + kChainTextOffset + (second ? h : 0),
                                           across.lengths[std::size_t(i)], labels.size, metrics));
        }
    }
    if (chains.upright != ChainRows::none) {
        const ChainFigures upright = chainFigures(
            ys, [&](double mm) { return m.y(mm); }, metrics);
        for (qsizetype i = 0; i < upright.texts.size(); ++i) {
            const bool second = chains.upright == ChainRows::two && i % 2 == 1;
            plan.texts.push_back(turnedText(upright.texts[i], right + 8 + (second ? h : 0),
                                            upright.centres[std::size_t(i)], labels.size, metrics));
        }
    }
}

void paneTexts(DrawingPlan &plan, const Mapping &m, const engine::Construction &construction,
               const DrawingOptions &options)
{
    if (options.paneTexts.empty())
        return;
    const QFontMetricsF metrics(documentFont(options.labels.face, kPaneTextSize, options.labels.spacing),
                                pointDevice());
    for (const engine::LeafLayout &layout : construction.leaves()) {
        // Texts are looked up by the leaf's id; a pane without an entry stays blank.
        const auto found = options.paneTexts.find(layout.leaf->id());
        if (found == options.paneTexts.end())
            continue;
        const engine::Box &glass = layout.glassBox;
        const double centreX = m.x(glass.x + glass.w / 2);
        const double centreY = m.y(glass.y + glass.h / 2);
        // The white ground reaches 1.5 pt beyond the text on either side, whatever the box's width.
        const double length = metrics.horizontalAdvance(found->second) + 3;
        const double drawnWidth = glass.w * m.fit.scale;
        DrawingText text;
        // A pane 20 pt wide and 90 pt high with a 40 pt label is turned. One of 20 by 15 pt keeps
        // its label level although it reaches past the sides, since turning would gain nothing
        // there.
        if (length > drawnWidth && glass.h * m.fit.scale > drawnWidth) {
            // A narrow, tall pane reads its size upwards, so that neighbouring labels do not overlap.
            text = turnedText(found->second, centreX - metrics.height() / 2, centreY, kPaneTextSize, metrics);
            plan.textGrounds.push_back(
                QRectF(text.rect.left(), centreY - length / 2, metrics.height(), length));
        } else {
            const double top = centreY - 4;
            text = levelText(found->second, centreX, top, std::max(drawnWidth, 60.0), kPaneTextSize, metrics);
            plan.textGrounds.push_back(QRectF(centreX - length / 2, top, length, metrics.height()));
        }
        text.background = true;
        plan.texts.push_back(std::move(text));
    }
}

// The order here decides what covers what: fills lie at the bottom, lines over them, then the
// white grounds, and the texts on top. Within a list, later entries cover earlier ones.
void paint(QPainter &painter, const DrawingPlan &plan, const DrawingOptions &options)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = inkColor(Ink::text);
    for (const DrawingPlan::Fill &fill : plan.fills)
        painter.fillRect(fill.rect, fill.color);
    painter.setPen(QPen(kGroove, 0.25));
    for (const QLineF &line : plan.grooves)
        painter.drawLine(line);
    // Without a brush the outlines and the drive's boxes are drawn hollow and leave the fills
    // visible.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0.25));
    for (const QLineF &line : plan.slats)
        painter.drawLine(line);
    painter.setPen(QPen(ink, 0.7));
    for (const QRectF &rect : plan.outlines)
        painter.drawRect(rect);
    painter.setPen(QPen(ink, 0.5));
    for (const QLineF &line : plan.driveLines)
        painter.drawLine(line);
    for (std::size_t i = 0; i < plan.driveBoxes.size(); ++i)
        painter.drawRoundedRect(plan.driveBoxes[i], plan.driveRadii[i], plan.driveRadii[i]);
    for (const QRectF &handle : plan.handles)
        painter.fillRect(handle, ink);
    painter.setPen(QPen(ink, 0.3));
    for (const QLineF &line : plan.cornerLines)
        painter.drawLine(line);
    for (const QLineF &line : plan.symbolLines)
        painter.drawLine(line);
    painter.setPen(QPen(options.lineColor, 0.4));
    for (const QLineF &line : plan.dimensionLines)
        painter.drawLine(line);
    // Comes after the lines, so that an opening symbol crossing a pane is blanked behind its
    // label, and before the texts, which would otherwise be covered.
    for (const QRectF &ground : plan.textGrounds)
        painter.fillRect(ground, Qt::white);

    painter.setPen(options.labels.color);
    for (const DrawingText &text : plan.texts) {
        // Pane texts carry a size of their own; face, spacing and colour stay those of the labels.
        TextStyle style = options.labels;
        style.size = text.size;
        const QFont font = documentFont(style.face, style.size, style.spacing);
        if (text.turned) {
            const QFontMetricsF metrics(font, pointDevice());
            // Turned text is placed by the start of its baseline: reading upwards, that is the
            // bottom of the rectangle, one ascent in from its left edge.
            drawTurnedText(painter, text.text, style,
                           QPointF(text.rect.left() + metrics.ascent(), text.rect.bottom()));
            continue;
        }
        painter.setFont(font);
        // TextDontClip prints a text in full even where it is wider than its rectangle.
        painter.drawText(text.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text.text);
    }
}

} // namespace

double overallWidth(const engine::Design &design)
{
    return design.extLeft() + design.width() + design.extRight();
}

double overallHeight(const engine::Design &design)
{
    return design.above() + design.height() + design.extBottom();
}

// Takes the largest scale at which the design with its extensions fits between the margins, then
// centres it in that space. `ox` and `oy` are where the design's own corner (0, 0) lands, not the
// outer corner of the extensions.
DrawingFit fitDesign(const engine::Design &design, QSizeF box, const QMarginsF &room,
                     std::optional<double> commonScale, double floor)
{
    const double ow = overallWidth(design);
    const double oh = overallHeight(design);
    const double width = box.width() - room.left() - room.right();
    const double height = box.height() - room.top() - room.bottom();
    // A size of zero gives a scale of 0 instead of a division by zero.
    const double sx = ow > 0 ? width / ow : 0;
    const double sy = oh > 0 ? height / oh : 0;
    // Margins wider than the box make the space negative; the scale then stops at 0 rather than
    // mirroring the drawing.
    double s = std::max(std::min(sx, sy), 0.0);
    // The common scale can only make a drawing smaller, and `floor` limits by how much, as a share
    // of its own best scale. With an own scale of 0.2, a common one of 0.05 and a floor of 0.5,
    // the result is 0.1.
    if (commonScale)
        s = std::min(s, std::max(*commonScale, floor * s));
    DrawingFit fit;
    fit.scale = s;
    // In a box 200 pt wide with 20 pt of room on either side, 1200 mm at 0.1 takes 120 of the 160
    // pt left. With a left extension of 100 mm, ox is 20 + 20 + 10 = 50.
    fit.ox = room.left() + (width - ow * s) / 2 + design.extLeft() * s;
    fit.oy = room.top() + (height - oh * s) / 2 + design.above() * s;
    return fit;
}

DrawingFit fitDesign(const engine::Design &design, QSizeF box, double margin,
                     std::optional<double> commonScale, double floor)
{
    // Centred in the box, then moved a little up and left.
    DrawingFit fit = fitDesign(design, box, QMarginsF(margin, margin, margin, margin), commonScale, floor);
    // Moved after the fit is made, so the scale is not affected.
    fit.ox -= 4;
    fit.oy -= 4;
    return fit;
}

// Gives the smallest of the designs' own scales, at which they all fit the same box; none when the
// list is empty. The pointers are dereferenced untested and must not be null.
std::optional<double> commonScale(const std::vector<const engine::Design *> &designs, QSizeF box,
                                  const QMarginsF &room)
{
    std::optional<double> smallest;
    for (const engine::Design *design : designs) {
        // Called without a common scale, so this is the design's own best fit.
        const double s = fitDesign(*design, box, room).scale;
        if (!smallest || s < *smallest)
            smallest = s;
    }
    return smallest;
}

std::optional<double> commonScale(const std::vector<const engine::Design *> &designs, QSizeF box,
                                  double margin)
{
    // The margin form of fitDesign() only shifts the drawing, so equal margins on all sides give
    // the same scale here.
    return commonScale(designs, box, QMarginsF(margin, margin, margin, margin));
}

QMarginsF dimensionRoom(const TextStyle &labels)
{
    const double h =
        QFontMetricsF(documentFont(labels.face, labels.size, labels.spacing), pointDevice()).height();
    // Left: the overall height's figure 15 pt out; right: the height's chain 8 pt out; under: the
    // width's chain 22 pt down. A point more beyond each, none above.
    return QMarginsF(std::max(16.0, 6 + h + 1), 4, 8 + h + 1, kChainTextOffset + h + 1);
}

// Collects the places where the dimension chains are divided: the edges of the design and its
// extensions, and the centre lines of the dividers. A missing extension repeats an edge, and
// distinctSorted() merges the two. A width of 1200 without extensions and with a divider centred
// at 600 gives 0, 600 and 1200.
ChainStops chainStops(const engine::Construction &construction)
{
    const engine::Design &design = construction.design();
    std::vector<double> xs{-design.extLeft(), 0, design.width(), design.width() + design.extRight()};
    std::vector<double> ys{-design.above(), -design.extTop(), 0, design.height(),
                           design.height() + design.extBottom()};
    for (const engine::DividerLayout &divider : construction.dividers()) {
        const engine::Box &b = divider.box;
        // A divider taller than it is wide splits the width; any other, a square one included,
        // splits the height.
        if (b.h > b.w)
            xs.push_back(tenth(b.x + b.w / 2));
        else
            ys.push_back(tenth(b.y + b.h / 2));
    }
    return ChainStops{distinctSorted(std::move(xs)), distinctSorted(std::move(ys))};
}

DrawingPlan planDrawing(const engine::Construction &construction, const DrawingOptions &options)
{
    const engine::Design &design = construction.design();
    const engine::SystemGeometry &geometry = construction.geometry();
    DrawingPlan plan;
    // When `room` is given it replaces `margin`, and the small shift up and left does not take
    // place.
    plan.fit = options.room
                   ? fitDesign(design, options.box, *options.room, options.commonScale, options.commonFloor)
                   : fitDesign(design, options.box, options.margin, options.commonScale, options.commonFloor);
    plan.stops = chainStops(construction);
    const Mapping m{plan.fit};
    const double width = design.width();
    const double height = design.height();

    // Panel pictures, glass fills and tints.
    for (const engine::LeafLayout &layout : construction.leaves()) {
        const engine::Leaf &leaf = *layout.leaf;
        const QRectF glass = m.rect(layout.glassBox);
        if (leaf.fill() == engine::Fill::panel) {
            const QString model = leaf.panelModel() ? QString::fromStdString(*leaf.panelModel()) : QString();
            // A model whose picture is not in the options is drawn as a plain panel, as is a panel
            // without a model.
            if (!model.isEmpty() && options.panelImages.contains(model))
                plan.panels.emplace_back(glass, model);
            else
                plainPanel(plan, glass, m.fit.scale);
            continue;
        }
        const auto look = options.paneLooks.find(leaf.id());
        if (look == options.paneLooks.end())
            plan.fills.push_back({glass, kClearGlass});
        else
            plan.fills.push_back({glass, QColor(QRgb(look->second | 0xFF000000u))}); // alpha ignored
    }

    // Follows the panes because fills are painted in list order, so the curtain covers the glass
    // behind it.
    if (design.shutter()) {
        shutterLayer(plan, m, construction);
        // A shutter on its own has no frame, sashes, handles or pane texts, so its plan is
        // finished here with the dimensions.
        if (design.shutterOnly()) {
            plan.outlines.push_back(
                m.rect(-design.extLeft(), -design.above(), overallWidth(design), design.shutter()->box()));
            plan.outlines.push_back(m.rect(0, 0, 45, height));
            plan.outlines.push_back(m.rect(width - 45, 0, 45, height));
            plan.outlines.push_back(m.rect(45, 0, width - 90, height));
            const ChainLayout chains = chainLayout(plan, m, design, options);
            dimensions(plan, m, design, options.labels, chains);
            segmentTexts(plan, m, design, options.labels, chains);
            return plan;
        }
    }

    const double fw = geometry.frameFace;
    plan.outlines.push_back(m.rect(0, 0, width, height));
    if (design.shutter()) {
        plan.outlines.push_back(
            m.rect(-design.extLeft(), -design.above(), overallWidth(design), design.shutter()->box()));
        driveSymbol(plan, m, design);
    }
    if (design.extBottom() > 0)
        plan.outlines.push_back(m.rect(0, height, width, design.extBottom()));
    if (design.extTop() > 0)
        plan.outlines.push_back(m.rect(0, -design.extTop(), width, design.extTop()));
    // The side extensions run past the top and bottom ones and take the corners, which is why
    // those two are only as wide as the frame.
    const double sideHeight = design.extTop() + height + design.extBottom();
    if (design.extLeft() > 0)
        plan.outlines.push_back(m.rect(-design.extLeft(), -design.extTop(), design.extLeft(), sideHeight));
    if (design.extRight() > 0)
        plan.outlines.push_back(m.rect(width, -design.extTop(), design.extRight(), sideHeight));
    // A threshold takes the place of the frame's lower member and has its own face. With a height
    // of 2100, a frame face of 70 and a threshold of 20, the inner outline is 2010 high.
    const double bottomFace = design.threshold() ? geometry.thresholdFace : fw;
    plan.outlines.push_back(m.rect(fw, fw, width - 2 * fw, height - fw - bottomFace));
    for (const engine::DividerLayout &divider : construction.dividers())
        plan.outlines.push_back(m.rect(divider.box));
    for (const engine::LeafLayout &layout : construction.leaves()) {
        // A leaf without a sash gets the outline of its glass alone.
        if (layout.sash)
            plan.outlines.push_back(m.rect(*layout.sash));
        plan.outlines.push_back(m.rect(layout.glassBox));
    }
    for (const engine::Box &adapter : construction.adapterBoxes())
        plan.outlines.push_back(m.rect(adapter));

    const double sashFace = geometry.sashFace;
    for (const engine::LeafLayout &layout : construction.leaves()) {
        const engine::Opening opening = layout.leaf->opening();
        // No handle is drawn on a leaf without a sash, on a passive one or for an opening that has
        // none.
        if (!layout.sash || layout.passive || !engine::hasHandle(opening))
            continue;
        const engine::Box &sash = *layout.sash;
        // A sash face of 80 mm gives a handle 24 mm wide; one of 50 would give 15 and is held at
        // 18.
        const double handleWidth = std::max(0.3 * sashFace, 18.0);
        // The handle is centred on the stile away from the hinges. For a sash at 100 that is 800
        // wide with a face of 80, this is 860 when hinged on the left, else 140. Openings not
        // listed in hingedLeft() use the left stile.
        const double centreX = hingedLeft(opening) ? sash.x + sash.w - sashFace / 2 : sash.x + sashFace / 2;
        const double middle = sash.y + sash.h / 2;
        plan.handles.push_back(m.rect(centreX - handleWidth / 2, middle - 70, handleWidth, 140));
    }

    plan.cornerLines.push_back(m.line(0, 0, fw, fw));
    plan.cornerLines.push_back(m.line(width, 0, width - fw, fw));
    // The diagonal joints at the lower corners belong to a frame that runs all round, so a
    // threshold leaves them out.
    if (!design.threshold()) {
        plan.cornerLines.push_back(m.line(0, height, fw, height - fw));
        plan.cornerLines.push_back(m.line(width, height, width - fw, height - fw));
    }
    for (const engine::LeafLayout &layout : construction.leaves()) {
        const engine::Opening opening = layout.leaf->opening();
        const engine::Box &g = layout.glassBox;
        if (sideHung(opening)) {
            // The two lines start at the corners on the hinge side and meet at mid-height on the
            // handle side.
            if (hingedLeft(opening)) {
                plan.symbolLines.push_back(m.line(g.x, g.y, g.x + g.w, g.y + g.h / 2));
                plan.symbolLines.push_back(m.line(g.x, g.y + g.h, g.x + g.w, g.y + g.h / 2));
            } else {
                plan.symbolLines.push_back(m.line(g.x + g.w, g.y, g.x, g.y + g.h / 2));
                plan.symbolLines.push_back(m.line(g.x + g.w, g.y + g.h, g.x, g.y + g.h / 2));
            }
        }
        // A separate test, not an else, so a tilt-and-turn opening gets this upward triangle as
        // well as the sideways one.
        if (tilts(opening)) {
            plan.symbolLines.push_back(m.line(g.x, g.y + g.h, g.x + g.w / 2, g.y));
            plan.symbolLines.push_back(m.line(g.x + g.w, g.y + g.h, g.x + g.w / 2, g.y));
        }
        // Hinged at the top: the sash opens outwards from its foot, as the screen marks it.
        if (opening == engine::Opening::topHung) {
            plan.symbolLines.push_back(m.line(g.x, g.y, g.x + g.w / 2, g.y + g.h));
            plan.symbolLines.push_back(m.line(g.x + g.w, g.y, g.x + g.w / 2, g.y + g.h));
        }
        if (opening == engine::Opening::slideLeft || opening == engine::Opening::slideRight) {
            // The arrow lies at mid-height and spans 20 to 80 % of the glass width.
            const QLineF shaft = m.line(g.x + 0.2 * g.w, g.y + g.h / 2, g.x + 0.8 * g.w, g.y + g.h / 2);
            plan.symbolLines.push_back(shaft);
            // The arrow's head points the way the sash slides.
            const bool toLeft = opening == engine::Opening::slideLeft;
            const QPointF tip = toLeft ? shaft.p1() : shaft.p2();
            // The head points back from the tip, so its sign is opposite to the sliding direction.
            // It is a tenth of the shaft long but at most 4 pt: a 30 pt shaft gives 3, a 60 pt one
            // gives 4.
            const double back = (toLeft ? 1 : -1) * std::min(0.1 * shaft.length(), 4.0);
            plan.symbolLines.push_back(QLineF(tip, tip + QPointF(back, -0.6 * std::abs(back))));
            plan.symbolLines.push_back(QLineF(tip, tip + QPointF(back, 0.6 * std::abs(back))));
        }
    }

    // Worked out once and passed to both calls below, which must agree on which chains are shown.
    const ChainLayout chains = chainLayout(plan, m, design, options);
    dimensions(plan, m, design, options.labels, chains);
    paneTexts(plan, m, construction, options);
    segmentTexts(plan, m, design, options.labels, chains);
    return plan;
}

BlockPtr designDrawing(const engine::Construction &construction, const DrawingOptions &options)
{
    // Shared because the canvas's function holds on to the plan after this call has returned; it
    // keeps its own copy of `options` for the same reason.
    auto plan = std::make_shared<const DrawingPlan>(planDrawing(construction, options));
    std::vector<Layer> layers;
    // The pictures become layers before the canvas, so that outlines, symbols and texts are drawn
    // over them. They are stretched to fill the pane's rectangle exactly.
    for (const auto &[rect, model] : plan->panels)
        layers.push_back(
            Layer{image(options.panelImages.value(model), rect.size(), ImageFit::stretch), rect});
    layers.push_back(Layer{
        canvas(options.box, [plan, options](QPainter &painter, QSizeF) { paint(painter, *plan, options); }),
        QRectF(QPointF(0, 0), options.box)});
    return stack(options.box, std::move(layers));
}

} // namespace mirovel::documents
