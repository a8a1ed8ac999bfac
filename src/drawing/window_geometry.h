#pragma once

#include "engine/construction.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::drawing {

// The geometry every window drawing and its hit tests share. Designs are in millimetres with y downwards
// and 0 at the frame's outer top-left corner; a drawing maps them to pixels with one uniform scale and an
// origin, and every hit test maps the pointer back through the same fit, so what is drawn under the
// pointer is what is hit.

/** Room left free around a drawing, in logical pixels: the dimension chains stand in it. */
struct DrawingMargins
{
    double left = 56;
    double top = 28;
    double right = 52;
    double bottom = 72;

    /** The same room on every side, as thumbnails use. */
    static DrawingMargins uniform(double margin) { return {margin, margin, margin, margin}; }
};

/** How a design sits in a canvas: pixels per millimetre, equal on both axes, and the pixel position of
 *  the frame's outer top-left corner. A scale of 0 means the design cannot be drawn in that canvas. */
struct DrawingFit
{
    double scale = 0;
    QPointF origin;

    QPointF toPixels(double x, double y) const { return {origin.x() + x * scale, origin.y() + y * scale}; }
    QRectF toPixels(const engine::Box &box) const
    {
        return {origin.x() + box.x * scale, origin.y() + box.y * scale, box.w * scale, box.h * scale};
    }
    /** The millimetre point under a pixel; only meaningful while the scale is above 0. */
    QPointF toMillimetres(const QPointF &pixel) const { return (pixel - origin) / scale; }
};

/** Millimetre positions that get a dimension, ascending and distinct: `xs` along the width, `ys` along
 *  the height. Each pair of neighbours is one segment of a chain. */
struct DimensionStops
{
    std::vector<double> xs;
    std::vector<double> ys;
};

/** How far, in pixels, the height chains move out on each side to clear a shutter's drive symbol. */
struct HandGap
{
    double left = 0;
    double right = 0;

    bool operator==(const HandGap &) const = default;
};

/** A dimension segment under the pointer. */
struct DimHit
{
    /** A width on a chain below the drawing; false for a height on a vertical chain. */
    bool horizontal = true;
    /** Stops of the segment in mm, `from` < `to`. */
    double from = 0;
    double to = 0;
    /** The overall chain (outer width or height with shutter box and extension profiles). */
    bool overall = false;

    bool operator==(const DimHit &) const = default;
};

/** A mullion, transom or adapter profile under the pointer: the division and the 0-based index of the
 *  part before it. */
struct DividerHit
{
    std::string divisionId;
    int index = 0;

    bool operator==(const DividerHit &) const = default;
};

/** One dimension chain as drawn around a design; the painter draws these and `dimHit` tests them. */
struct DimensionChain
{
    bool horizontal = true;
    bool overall = false;
    /** Big figures: the overall chains. */
    bool big = false;
    /** A height chain on the left of the drawing; its extension lines run leftwards. */
    bool left = false;
    std::vector<double> stops;
    /** The chain line: a y for a width chain, an x for a height chain, in pixels. */
    double position = 0;
};

/** The pixel edges the chains are laid out from: left and right of the drawing with extension
 *  profiles, and its bottom (a shutter-only design: the frame's own right and bottom). */
struct ChainEdges
{
    double left = 0;
    double right = 0;
    double bottom = 0;
};

/** A dimension figure: whole millimetres rounded half away from zero, plain digits. */
QString dimensionFigure(double millimetres);

} // namespace mirovel::drawing
