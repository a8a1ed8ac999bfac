#include "drawing/window_geometry.h"

#include "drawing/window_painter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace mirovel::drawing {

namespace {

using engine::Box;
using engine::Construction;
using engine::Design;
using engine::Division;
using engine::FieldPtr;
using engine::SplitAxis;

/** Positions closer than this count as one edge, in mm. */
constexpr double kEdgeTolerance = 0.01;
/** Pick tolerance around dividers, in pixels. */
constexpr double kDividerReach = 6;
/** Chains stand this far out from the drawing, the second width chain twice as far plus its figures. */
constexpr double kChainGap = 22;
constexpr double kSecondChainGap = 48;
/** How far the hit band of a chain reaches to the side of its figures and to the other side, in px. */
constexpr double kBandFigureSide = 18;
constexpr double kBandOtherSide = 6;
/** The pixel room a strap or crank symbol takes beside the shutter box. */
constexpr double kDriveSymbolRoom = 14;

void collect(const FieldPtr &field, double x, double y, double w, double h, const Design &design,
             std::set<double> &xs, std::set<double> &ys)
{
    const auto division = std::dynamic_pointer_cast<const Division>(field);
    if (!division)
        return;
    const bool stacked = division->axis() == SplitAxis::horizontal;
    // Only a division that reaches the frame's side across its axis gets its boundaries on the outer
    // chain; an enclosed one would put stops there that belong to no visible edge.
    const bool reachesSide =
        stacked ? (std::abs(x) < kEdgeTolerance || std::abs(x + w - design.width()) < kEdgeTolerance)
                : (std::abs(y) < kEdgeTolerance || std::abs(y + h - design.height()) < kEdgeTolerance);
    double pos = stacked ? y : x;
    for (const engine::Part &part : division->parts()) {
        if (stacked) {
            if (reachesSide)
                ys.insert(pos);
            collect(part.field(), x, pos, w, part.size(), design, xs, ys);
        } else {
            if (reachesSide)
                xs.insert(pos);
            collect(part.field(), pos, y, part.size(), h, design, xs, ys);
        }
        pos += part.size();
    }
    (stacked ? ys : xs).insert(pos);
}

bool containsMm(const Box &box, const QPointF &p, double grow = 0)
{
    return p.x() >= box.x - grow && p.x() <= box.right() + grow && p.y() >= box.y - grow &&
           p.y() <= box.bottom() + grow;
}

/** The hit of one chain: the first segment whose span holds the pointer along the chain while the
 *  pointer is inside the chain's band across it. */
std::optional<DimHit> along(const DimensionChain &chain, const Design &design, const DrawingFit &fit,
                            const QPointF &point)
{
    const double alongPx = chain.horizontal ? point.x() : point.y();
    const double acrossPx = chain.horizontal ? point.y() : point.x();
    const double start = chain.horizontal ? fit.origin.x() : fit.origin.y();
    // Figures stand above a width chain and left of a height chain: the band reaches further there.
    if (acrossPx < chain.position - kBandFigureSide || acrossPx > chain.position + kBandOtherSide)
        return std::nullopt;
    const double frameEnd = chain.horizontal ? design.width() : design.height();
    for (std::size_t i = 0; i + 1 < chain.stops.size(); ++i) {
        const double a = chain.stops[i];
        const double b = chain.stops[i + 1];
        if (alongPx < start + a * fit.scale || alongPx > start + b * fit.scale)
            continue;
        // Extension profiles and the shutter box are dimensioned on the parts chain for reading, but
        // their sizes are edited elsewhere.
        if (!chain.overall && (a < -kEdgeTolerance || b > frameEnd + kEdgeTolerance))
            return std::nullopt;
        return DimHit{chain.horizontal, a, b, chain.overall};
    }
    return std::nullopt;
}

} // namespace

QString dimensionFigure(double millimetres)
{
    // std::round rounds halves away from zero; a figure is never written with a unit or separators.
    return QString::number(static_cast<qlonglong>(std::round(millimetres)));
}

DrawingFit WindowPainter::fit(const QSizeF &size, const Design &design, const DrawingMargins &margins)
{
    const double totalWidth = design.width() + design.extLeft() + design.extRight();
    const double totalHeight = design.above() + design.height() + design.extBottom();
    const double roomWidth = size.width() - margins.left - margins.right;
    const double roomHeight = size.height() - margins.top - margins.bottom;
    DrawingFit result;
    if (!(totalWidth > 0) || !(totalHeight > 0) || !(roomWidth > 0) || !(roomHeight > 0))
        return result;
    result.scale = std::min(roomWidth / totalWidth, roomHeight / totalHeight);
    if (!std::isfinite(result.scale))
        return DrawingFit{};
    result.origin =
        QPointF(margins.left + (roomWidth - totalWidth * result.scale) / 2 + design.extLeft() * result.scale,
                margins.top + (roomHeight - totalHeight * result.scale) / 2 + design.above() * result.scale);
    return result;
}

DimensionStops WindowPainter::stops(const Design &design)
{
    std::set<double> xs{0, design.width()};
    std::set<double> ys{0, design.height()};
    if (!design.shutterOnly())
        collect(design.root(), 0, 0, design.width(), design.height(), design, xs, ys);
    if (design.shutter())
        ys.insert(-design.above());
    if (design.extTop() > 0)
        ys.insert(-design.extTop());
    if (design.extLeft() > 0)
        xs.insert(-design.extLeft());
    if (design.extRight() > 0)
        xs.insert(design.width() + design.extRight());
    if (design.extBottom() > 0)
        ys.insert(design.height() + design.extBottom());
    return {std::vector<double>(xs.begin(), xs.end()), std::vector<double>(ys.begin(), ys.end())};
}

HandGap WindowPainter::handGap(const Design &design)
{
    const auto &shutter = design.shutter();
    if (!shutter ||
        (shutter->drive() != engine::ShutterDrive::strap && shutter->drive() != engine::ShutterDrive::crank))
        return {};
    return shutter->side() == "left" ? HandGap{kDriveSymbolRoom, 0} : HandGap{0, kDriveSymbolRoom};
}

ChainEdges WindowPainter::chainEdges(const Design &design, const DrawingFit &fit)
{
    ChainEdges edges;
    edges.left = fit.origin.x() - design.extLeft() * fit.scale;
    if (design.shutterOnly()) {
        edges.right = fit.origin.x() + design.width() * fit.scale;
        edges.bottom = fit.origin.y() + design.height() * fit.scale;
    } else {
        edges.right = fit.origin.x() + (design.width() + design.extRight()) * fit.scale;
        edges.bottom = fit.origin.y() + (design.height() + design.extBottom()) * fit.scale;
    }
    return edges;
}

std::vector<DimensionChain> WindowPainter::chains(const Design &design, const DrawingFit &fit)
{
    const ChainEdges edges = chainEdges(design, fit);
    const DimensionStops stopList = stops(design);
    const HandGap gap = handGap(design);
    std::vector<DimensionChain> result;
    const bool widthParts = stopList.xs.size() > 2;
    if (widthParts)
        result.push_back({true, false, false, false, stopList.xs, edges.bottom + kChainGap});
    result.push_back({true,
                      true,
                      true,
                      false,
                      {-design.extLeft(), design.width() + design.extRight()},
                      edges.bottom + (widthParts ? kSecondChainGap : kChainGap)});
    const bool heightParts = stopList.ys.size() > 2;
    const double rightChain = edges.right + kChainGap + gap.right;
    if (heightParts)
        result.push_back({false, false, false, false, stopList.ys, rightChain});
    // With a parts chain on the right the overall height moves to the left, clear of the drive symbol
    // when the drive is on that side.
    const double position = heightParts ? edges.left - kChainGap - gap.left : rightChain;
    result.push_back(
        {false, true, true, heightParts, {-design.above(), design.height() + design.extBottom()}, position});
    return result;
}

std::optional<std::string> WindowPainter::hit(const Construction &construction, const QSizeF &size,
                                              const QPointF &point)
{
    const DrawingFit drawing = fit(size, construction.design());
    if (drawing.scale <= 0)
        return std::nullopt;
    const QPointF p = drawing.toMillimetres(point);
    for (const engine::LeafLayout &layout : construction.leaves()) {
        if (containsMm(layout.fieldBox, p))
            return layout.leaf->id();
    }
    return std::nullopt;
}

std::optional<DimHit> WindowPainter::dimHit(const Construction &construction, const QSizeF &size,
                                            const QPointF &point)
{
    const Design &design = construction.design();
    const DrawingFit drawing = fit(size, design);
    if (drawing.scale <= 0)
        return std::nullopt;
    for (const DimensionChain &chain : chains(design, drawing)) {
        if (auto found = along(chain, design, drawing, point))
            return found;
    }
    return std::nullopt;
}

std::optional<DividerHit> WindowPainter::dividerHit(const Construction &construction, const QSizeF &size,
                                                    const QPointF &point)
{
    const DrawingFit drawing = fit(size, construction.design());
    if (drawing.scale <= 0)
        return std::nullopt;
    const QPointF p = drawing.toMillimetres(point);
    const double reach = kDividerReach / drawing.scale;
    for (const engine::DividerLayout &divider : construction.dividers()) {
        if (!containsMm(divider.box, p, reach))
            continue;
        // "S1.2" is the second divider of division "S1": the part before it has index 1.
        const auto dot = divider.id.rfind('.');
        if (dot == std::string::npos)
            continue;
        int number = 0;
        const char *first = divider.id.data() + dot + 1;
        const char *last = divider.id.data() + divider.id.size();
        const auto [end, error] = std::from_chars(first, last, number);
        if (error != std::errc() || end != last || number < 1)
            continue;
        return DividerHit{divider.id.substr(0, dot), number - 1};
    }
    const auto &boxes = construction.adapterBoxes();
    const auto &ids = construction.adapterIds();
    for (std::size_t i = 0; i < boxes.size() && i < ids.size(); ++i) {
        if (containsMm(boxes[i], p, reach))
            return DividerHit{ids[i], 0};
    }
    return std::nullopt;
}

} // namespace mirovel::drawing
