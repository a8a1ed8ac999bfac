#pragma once

#include "documents/pdf_layout.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QMap>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::engine {
class Construction;
class Design;
} // namespace mirovel::engine

namespace mirovel::documents {

// The drawing of one window or door on a printed document, seen from inside: frame, extensions,
// shutter with its drive, dividers, sashes, glass in its tint, door-panel pictures, handles,
// opening symbols, dimension lines with their chains and texts. Design sizes are millimetres with
// the origin at the frame's outer top-left corner (a shutter box and a top extension lie above it,
// a left extension left of it); drawing sizes are points from the box's top left. A chain's figures
// never pile up: those that do not fit side by side go every other one to a second row where the
// box has room for it, and the chain is left out where it has none.

/** The width with the side extensions, in mm. */
double overallWidth(const engine::Design &design);
/** The frame height with the shutter box and the top and bottom extensions, in mm. */
double overallHeight(const engine::Design &design);

/** Where a design lands in a box: points per millimetre, and the offset in points of the design's
 *  origin, so that a design point (x, y) stands at (ox + x·scale, oy + y·scale). */
struct DrawingFit
{
    double scale = 0;
    double ox = 0;
    double oy = 0;
};

/** The least share of its own fit a drawing keeps under a document's common scale. */
inline constexpr double kCommonScaleFloor = 0.4;

/** The fit of `design` in a box of `box` points keeping `margin` on each side, centred and moved
 *  4 pt up and left. With a document's common scale the drawing takes that scale, unless it would
 *  shrink the design below `floor` of its own fit, which then holds. */
DrawingFit fitDesign(const engine::Design &design, QSizeF box, double margin,
                     std::optional<double> commonScale = std::nullopt, double floor = kCommonScaleFloor);
/** The same keeping `room` free on each side (the dimensions' room, dimensionRoom()), centred in
 *  what is left. */
DrawingFit fitDesign(const engine::Design &design, QSizeF box, const QMarginsF &room,
                     std::optional<double> commonScale = std::nullopt, double floor = kCommonScaleFloor);

/** The smallest own fit of `designs` in the box: the scale every drawing of one document shares,
 *  so that sizes compare by eye. None for no designs. */
std::optional<double> commonScale(const std::vector<const engine::Design *> &designs, QSizeF box,
                                  double margin);
std::optional<double> commonScale(const std::vector<const engine::Design *> &designs, QSizeF box,
                                  const QMarginsF &room);

/** The room the dimension lines, the chains and their texts in `labels` take beside a design: the
 *  overall height left of it, the height's chain right of it, the width and its chain under it. A
 *  small box that keeps only this room gives the design the rest. */
QMarginsF dimensionRoom(const TextStyle &labels);

/** The stops of the dimension chains in mm, ascending, each once: x at the extensions' edges, the
 *  frame's sides and every mullion's centre; y at the shutter box's top, the top extension, the
 *  frame's top and bottom, the bottom extension and every transom's centre. Divider centres are
 *  rounded to 0.1 mm. */
struct ChainStops
{
    std::vector<double> x;
    std::vector<double> y;
};
ChainStops chainStops(const engine::Construction &construction);

/** What a drawing is asked to show. */
struct DrawingOptions
{
    /** Font, size and colour of the dimension texts; pane texts take it at 5.5 pt. */
    TextStyle labels;
    /** Colour of the dimension lines. */
    QColor lineColor;
    /** Door-panel model code → encoded picture; a panel leaf without one is drawn as a plain panel. */
    QMap<QString, QByteArray> panelImages;
    /** The document's common scale; none fits the design to the box. */
    std::optional<double> commonScale;
    /** Leaf id → tint of its glass as 0xAARRGGBB (alpha ignored); a leaf without one is clear. */
    std::map<std::string, std::uint32_t> paneLooks;
    QSizeF box;
    double margin = 28;
    /** When set, the room kept on each side instead of `margin` (dimensionRoom()). */
    std::optional<QMarginsF> room;
    /** The least share of its own fit the drawing keeps under the common scale. */
    double commonFloor = kCommonScaleFloor;
    /** Leaf id → a text printed in the middle of that leaf's glass. */
    std::map<std::string, QString> paneTexts;
};

/** A text of the drawing: in `rect` centred on its line, or, when `turned`, reading upwards with
 *  `rect` the box it takes on the page. `background` paints white behind it. */
struct DrawingText
{
    QString text;
    QRectF rect;
    bool turned = false;
    double size = 0;
    bool background = false;
};

/** A drawing worked out to its primitives in points, painted in this order: panel pictures,
 *  fills, panel grooves, slats, outlines, drive symbol, handles, thin ink lines, dimension lines, texts. */
struct DrawingPlan
{
    DrawingFit fit;
    ChainStops stops;
    struct Fill
    {
        QRectF rect;
        QColor color;
    };
    /** Panel pictures stretched over their leaves' glass, by model code. */
    std::vector<std::pair<QRectF, QString>> panels;
    std::vector<Fill> fills;
    /** The grooves of plain panels, grey, 0.25 wide. */
    std::vector<QLineF> grooves;
    /** White slat lines of a roller shutter, 0.25 wide. */
    std::vector<QLineF> slats;
    /** Ink outlines, 0.7 wide. */
    std::vector<QRectF> outlines;
    /** The strap or crank of a shutter's drive, ink, 0.5 wide: its lines and rounded boxes. */
    std::vector<QLineF> driveLines;
    std::vector<QRectF> driveBoxes;
    std::vector<double> driveRadii;
    /** Filled ink handles. */
    std::vector<QRectF> handles;
    /** Frame corner lines and opening symbols, ink, 0.3 wide. */
    std::vector<QLineF> cornerLines;
    std::vector<QLineF> symbolLines;
    /** Overall lines, chains and their ticks, in the line colour, 0.4 wide. */
    std::vector<QLineF> dimensionLines;
    std::vector<DrawingText> texts;
    /** White grounds of the pane texts, over every line. */
    std::vector<QRectF> textGrounds;
};

/** The primitives of the drawing of `construction` (one unit) in the options' box. */
DrawingPlan planDrawing(const engine::Construction &construction, const DrawingOptions &options);

/** The drawing as a block of exactly the options' box, clipped to it: labels that fall outside are
 *  cut off. */
BlockPtr designDrawing(const engine::Construction &construction, const DrawingOptions &options);

} // namespace mirovel::documents
