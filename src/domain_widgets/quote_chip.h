#pragma once

#include "engine/quote_status.h"
#include "theme/colors.h"

#include <QString>
#include <optional>

class QWidget;

namespace mirovel::shared {
class MChip;
}

namespace mirovel::domain_widgets {

/** The two colours of a quote's status chip. */
struct ChipColors
{
    theme::ColorRole color;
    theme::ColorRole background;
};

/** Colours of a quote status: sent and viewed in the information colours, accepted in the success
 *  colours, converted in the accent ink on the soft accent, rejected and expired in the danger
 *  colours, a draft and a stored text that is no status (nullopt) muted on the sunken ground. */
ChipColors quoteChipColors(std::optional<engine::QuoteStatus> status);
/** The colours of a status as stored ("sent", …). */
ChipColors quoteChipColors(const QString &status);

/** The status chip of a quote as stored: the status's label in the current language in its colours. */
shared::MChip *quoteChip(const QString &status, QWidget *parent = nullptr);

} // namespace mirovel::domain_widgets
