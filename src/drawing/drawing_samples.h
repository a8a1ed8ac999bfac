#pragma once

#include "engine/design.h"

#include <QString>
#include <vector>

namespace mirovel::drawing {

/** A design that shows a part of what the window drawing draws, with a name for pictures of it. */
struct DrawingSample
{
    QString name;
    engine::Design design;
};

/** Designs for the gallery and the screen shots: two columns; a door with a panel model and a glass
 *  light; a window with a strap-driven roller shutter and extension profiles; a raff store alone. */
std::vector<DrawingSample> drawingSamples();

} // namespace mirovel::drawing
