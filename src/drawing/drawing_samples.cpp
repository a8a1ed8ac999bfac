/*
 * Builds a fresh list of named example designs on each call. The door and the shutter window are
 * assembled by hand as a division holding leaves, while the other two come from Design's own
 * factory functions.
 */
#include "drawing/drawing_samples.h"

#include <memory>

namespace mirovel::drawing {

using namespace engine;

std::vector<DrawingSample> drawingSamples()
{
    // Shortens the leaf definitions below: glass without a model unless told otherwise, so only
    // the door's panel leaf passes a fill and a model code.
    const auto leaf = [](const char *id, Opening opening, Fill fill = Fill::glass,
                         std::optional<std::string> model = std::nullopt) {
        return std::make_shared<const Leaf>(id, opening, fill, std::move(model));
    };
    // A door: a glass light over a panel with a picture, the bottom bar a threshold.
    const Design door(
        1000, 2200,
        std::make_shared<const Division>(
            "S1", SplitAxis::horizontal,
            std::vector<Part>{Part(500, leaf("A1", Opening::fixed)),
                              Part(1700, leaf("A2", Opening::doorInLeft, Fill::panel, "KL-3"))}),
        true);
    // Part sizes add up to the design's size along the split: here 700 + 700 make the width of
    // 1400, and in the door above 500 + 1700 make the height of 2200. Keep the sums equal when
    // changing either.
    const Design shutter(
        1400, 1500,
        std::make_shared<const Division>("S1", SplitAxis::vertical,
                                         std::vector<Part>{Part(700, leaf("A1", Opening::tiltTurnLeft)),
                                                           Part(700, leaf("A2", Opening::turnRight))}),
        false, Shutter(false, "right", ShutterMount::top, 220, ShutterDrive::strap), false, false, 0, 40, 0,
        30, 30);
    return {
        {QStringLiteral("two-columns"),
         Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400)},
        {QStringLiteral("door-panel"), door},
        {QStringLiteral("shutter-extensions"), shutter},
        {QStringLiteral("raff-alone"),
         Design::shutterAlone(Shutter(true, "left", ShutterMount::facade, 200, ShutterDrive::crank), 1200,
                              1400)},
    };
}

} // namespace mirovel::drawing
