#pragma once

#include "theme/colors.h"

#include <QSize>

class QPainter;

namespace mirovel::features::configurator {

/** The dot grid behind the drawing: a 1 × 1 px dot every 24 px from the top-left corner, in the line
 *  colour at half strength (35 % in the dark set, where the line colour stands out more). */
void paintGrid(QPainter &painter, const QSize &size, const theme::MColors &colors);

} // namespace mirovel::features::configurator
