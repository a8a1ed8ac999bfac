#pragma once

// Designs the document tests draw and describe.

#include "engine/design.h"

#include <memory>
#include <vector>

namespace mirovel::test {

/** 1200 × 1400 mm: two sashes meeting without a mullion, turning left and right, the left one
 *  passive. */
inline engine::Design adapterPair()
{
    using engine::Leaf;
    using engine::Opening;
    const auto pair = std::make_shared<const engine::Division>(
        "S1", engine::SplitAxis::vertical,
        std::vector<engine::Part>{engine::Part(600, std::make_shared<const Leaf>("A1", Opening::turnLeft)),
                                  engine::Part(600, std::make_shared<const Leaf>("A2", Opening::turnRight))},
        true, 0);
    return engine::Design(1200, 1400, pair);
}

/** 1000 × 2150 mm: a door whose one leaf is a plain panel (no panel model), opening inwards on the
 *  right, on a threshold, as a new door starts out in the configurator. */
inline engine::Design plainPanelDoor()
{
    return engine::Design(
        1000, 2150,
        std::make_shared<const engine::Leaf>("A1", engine::Opening::doorInRight, engine::Fill::panel), true);
}

/** 1500 × 1600 mm: a mullion in the middle and a transom in each column, at 550 mm on the left and
 *  800 mm on the right: a top-hung sash over a tilt-turn one, a fixed light over another tilt-turn. */
inline engine::Design manyFieldWindow()
{
    using engine::Leaf;
    using engine::Opening;
    using engine::Part;
    const auto column = [](const char *id, Part top, Part bottom) {
        return std::make_shared<const engine::Division>(id, engine::SplitAxis::horizontal,
                                                        std::vector<Part>{std::move(top), std::move(bottom)});
    };
    const auto left = column("S2", Part(550, std::make_shared<const Leaf>("A1", Opening::topHung)),
                             Part(1050, std::make_shared<const Leaf>("A2", Opening::tiltTurnLeft)));
    const auto right = column("S3", Part(800, std::make_shared<const Leaf>("A3", Opening::fixed)),
                              Part(800, std::make_shared<const Leaf>("A4", Opening::tiltTurnRight)));
    return engine::Design(
        1500, 1600,
        std::make_shared<const engine::Division>("S1", engine::SplitAxis::vertical,
                                                 std::vector<Part>{Part(750, left), Part(750, right)}));
}

/** 1000 × 2150 mm: a fixed glass light of 850 mm over a panel door of 1300 mm, on a threshold. */
inline engine::Design doorUnderALight()
{
    using engine::Leaf;
    using engine::Part;
    const auto parts = std::make_shared<const engine::Division>(
        "S1", engine::SplitAxis::horizontal,
        std::vector<Part>{Part(850, std::make_shared<const Leaf>("A1", engine::Opening::fixed)),
                          Part(1300, std::make_shared<const Leaf>("A2", engine::Opening::doorInLeft,
                                                                  engine::Fill::panel))});
    return engine::Design(1000, 2150, parts, true);
}

} // namespace mirovel::test
