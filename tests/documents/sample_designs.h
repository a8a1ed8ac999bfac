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

} // namespace mirovel::test
