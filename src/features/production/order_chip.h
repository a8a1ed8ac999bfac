#pragma once

#include "domain_widgets/quote_chip.h"

#include <QString>

class QWidget;

namespace mirovel::shared {
class MChip;
}

namespace mirovel::features::production {

/** The colours of an order's, a position's or a unit's status as stored: new and materials neutral,
 *  ready in the warning colours, installing in the information colours, done in the success colours,
 *  cancelled in the danger colours, and every other stage (or a status this version does not know) in
 *  the accent colours. */
domain_widgets::ChipColors orderChipColors(const QString &status);

/** The status chip of an order, a position or a unit: its status label in the current language. */
shared::MChip *orderChip(const QString &status, QWidget *parent = nullptr);

} // namespace mirovel::features::production
