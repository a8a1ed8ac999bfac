#pragma once

#include "core/colors.h"
#include "engine/quote_status.h"

#include <QString>
#include <optional>

class QWidget;

namespace mirovel::shared {

class MChip;

/** The two colours of a quote's status chip. */
struct ChipColors
{
    core::ColorRole color;
    core::ColorRole background;
};

/** Colours of a quote status: sent and viewed in the information colours, accepted in the success
 *  colours, converted in the accent ink on the soft accent, rejected and expired in the danger
 *  colours, a draft and a stored text that is no status (nullopt) muted on the sunken ground. */
ChipColors quoteChipColors(std::optional<engine::QuoteStatus> status);
/** The colours of a status as stored ("sent", …). */
ChipColors quoteChipColors(const QString &status);

/** The status chip of a quote as stored: the status's label in the current language in its colours. */
MChip *quoteChip(const QString &status, QWidget *parent = nullptr);

} // namespace mirovel::shared
