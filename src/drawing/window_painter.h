#pragma once

#include "drawing/window_geometry.h"
#include "engine/construction.h"
#include "theme/colors.h"

#include <QColor>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace mirovel::drawing {

/** The named arguments of a WindowPainter, with their defaults. */
struct WindowPainterOptions
{
    /** Thumbnail mode: 3 px margins, no labels, no dimension chains, no drive symbol. */
    bool compact = false;
    /** Fill of frame, dividers, sashes, adapters and extension profiles; none: the surface colour. */
    std::optional<QColor> frameColor{};
    std::optional<std::string> hoverId{};
    /** Leaf id → glass tint as 0xAARRGGBB. */
    std::map<std::string, std::uint32_t> paneLooks{};
    /** 0 … 1. */
    double progress = 1.0;
    std::optional<std::string> selectedId{};
    /** Never in compact mode. */
    bool showDimensions = true;
    /** Box, rails and curtain; none: the frame colour, failing that the surface colour. */
    std::optional<QColor> shutterColor{};
};

/** Draws the elevation of one window or door, seen from inside, from its construction: frame, dividers,
 *  sashes, infills, adapters, shutter, extension profiles, opening symbols, handles, labels, selection and
 *  hover, and the dimension chains. While `progress` runs from 0 to 1 the drawing builds up in
 *  overlapping phases. It paints no background, and holds its arguments unchanged and nothing else. */
class WindowPainter
{
public:
    using Options = WindowPainterOptions;

    /** `colors` must outlive the painter (it is one of the theme's two sets). */
    WindowPainter(const theme::MColors &colors, std::shared_ptr<const engine::Construction> construction,
                  Options options = {});

    /** Draws the unit into a canvas of `size` logical pixels. */
    void paint(QPainter &painter, const QSizeF &size) const;

    /** Whether a canvas that showed `old` has to be painted again for this one. Construction and colour
     *  set count by identity; `compact` and `showDimensions` are not compared. */
    bool shouldRepaint(const WindowPainter &old) const;

    const theme::MColors &colors() const { return *m_colors; }
    const std::shared_ptr<const engine::Construction> &construction() const { return m_construction; }
    const Options &options() const { return m_options; }

    // Geometry shared by the drawing and the canvas's hit tests; pure.

    /** The unit fitted into `size` inside `margins`, shutter box and extension profiles included and
     *  centred in the room left. */
    static DrawingFit fit(const QSizeF &size, const engine::Design &design,
                          const DrawingMargins &margins = {});
    /** The positions that get dimensions: the frame's ends, the part boundaries of divisions that reach
     *  the frame's side across their axis, the shutter box and the extension profiles. */
    static DimensionStops stops(const engine::Design &design);
    /** (14, 0) or (0, 14) for a strap or crank drive on the left or the right; (0, 0) otherwise. */
    static HandGap handGap(const engine::Design &design);
    /** The id of the first leaf, in the construction's order, whose field box holds `point` (edges
     *  count), for a drawing with the default margins in a canvas of `size`. */
    static std::optional<std::string> hit(const engine::Construction &construction, const QSizeF &size,
                                          const QPointF &point);
    /** The dimension segment under `point`. A segment of an extension profile or of the shutter box on a
     *  parts chain is drawn but never hit. */
    static std::optional<DimHit> dimHit(const engine::Construction &construction, const QSizeF &size,
                                        const QPointF &point);
    /** The divider or adapter profile within 6 px of `point`; dividers first, each list in the
     *  construction's order. */
    static std::optional<DividerHit> dividerHit(const engine::Construction &construction, const QSizeF &size,
                                                const QPointF &point);

    /** Where the handle of a sash (or of a light without one) stands: 5 px wide, as tall as 9 % of the
     *  sash up to 46 px, 18 px from the edge opposite the hinge, nearer at small scales and further at
     *  large ones (18 · clamp(scale, 0.5, 1.2)). */
    static QRectF handleRect(const QRectF &sash, engine::Opening opening, double scale);

    /** The edges the chains are laid out from. */
    static ChainEdges chainEdges(const engine::Design &design, const DrawingFit &fit);
    /** The chains in the order they are drawn and hit-tested: widths (parts, overall), then heights. */
    static std::vector<DimensionChain> chains(const engine::Design &design, const DrawingFit &fit);

private:
    const theme::MColors *m_colors;
    std::shared_ptr<const engine::Construction> m_construction;
    Options m_options;
};

} // namespace mirovel::drawing
