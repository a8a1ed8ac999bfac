#pragma once

#include "features/field/measure_line.h"

#include <QIcon>

namespace mirovel::features::field {

/** The picture of a kind of opening, a line icon on the kit's 24 × 24 grid. */
QIcon measureKindIcon(MeasureKindIcon icon);

/** The line icons of the measurement screens that the kit and the shell do not draw. */
enum class MeasureIcon { send, phone, place, note, copy, dots };
QIcon measureIcon(MeasureIcon icon);

} // namespace mirovel::features::field
