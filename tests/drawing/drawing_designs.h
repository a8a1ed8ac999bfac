#pragma once

// Designs the drawing tests share, built from the engine's own constructors.

#include "engine/construction.h"
#include "engine/design.h"

#include <memory>

namespace drawing_test {

using namespace mirovel::engine;

inline LeafPtr leaf(const std::string &id, Opening opening = Opening::fixed, Fill fill = Fill::glass,
                    std::optional<std::string> panelModel = std::nullopt)
{
    return std::make_shared<const Leaf>(id, opening, fill, std::move(panelModel));
}

inline std::shared_ptr<const Construction> build(const Design &design)
{
    return std::make_shared<const Construction>(Construction::of(design, SystemGeometry{}));
}

/** A design with the same tree and size as `design` and the given shutter and extension profiles. */
inline Design withExtras(const Design &design, std::optional<Shutter> shutter, double extBottom = 0,
                         double extTop = 0, double extLeft = 0, double extRight = 0)
{
    return Design(design.width(), design.height(), design.root(), design.threshold(), std::move(shutter),
                  false, false, 0, extBottom, extTop, extLeft, extRight);
}

/** Three columns of 400, 500 and 400 mm in a 1300 × 1400 frame: the middle one split into two rows of
 *  700, or, with `sideRows`, the left one. */
inline Design threeColumns(bool sideRows)
{
    const auto rows = std::make_shared<const Division>(
        "S2", SplitAxis::horizontal, std::vector<Part>{Part(700, leaf("A2")), Part(700, leaf("A3"))});
    std::vector<Part> columns =
        sideRows ? std::vector<Part>{Part(400, rows), Part(500, leaf("A1")), Part(400, leaf("A4"))}
                 : std::vector<Part>{Part(400, leaf("A1")), Part(500, rows), Part(400, leaf("A4"))};
    return Design(1300, 1400,
                  std::make_shared<const Division>("S1", SplitAxis::vertical, std::move(columns)));
}

/** Two sashes meeting on an adapter profile, hinged at the middle so their handles stand at the outer
 *  sides, clear of the adapter; the right one (index 1) is passive. */
inline Design adapterPair()
{
    return Design(
        1300, 1400,
        std::make_shared<const Division>("S1", SplitAxis::vertical,
                                         std::vector<Part>{Part(650, leaf("A1", Opening::turnRight)),
                                                           Part(650, leaf("A2", Opening::turnLeft))},
                                         true, 1));
}

} // namespace drawing_test
