/*
 * Builds the status chip of a quote from the status text as stored. The text is turned into a
 * QuoteStatus for the colours, while the label is looked up from the text itself.
 */
#include "domain_widgets/quote_chip.h"

#include "l10n/strings_scope.h"
#include "shared/m_chip.h"

namespace mirovel::domain_widgets {

ChipColors quoteChipColors(std::optional<engine::QuoteStatus> status)
{
    using engine::QuoteStatus;
    using theme::ColorRole;
    // No default case, so compilers that check enum switches can point out a status added later;
    // until it is handled, it gets the muted colours after the switch.
    switch (status.value_or(QuoteStatus::draft)) {
    case QuoteStatus::sent:
    case QuoteStatus::viewed:
        return {ColorRole::info, ColorRole::infoSoft};
    case QuoteStatus::accepted:
        return {ColorRole::success, ColorRole::successSoft};
    case QuoteStatus::converted:
        return {ColorRole::accentInk, ColorRole::accentSoft};
    case QuoteStatus::rejected:
    case QuoteStatus::expired:
        return {ColorRole::danger, ColorRole::dangerSoft};
    case QuoteStatus::draft:
        break;
    }
    return {ColorRole::ink2, ColorRole::sunken};
}

ChipColors quoteChipColors(const QString &status)
{
    return quoteChipColors(engine::quoteStatusFromName(status.toStdString()));
}

shared::MChip *quoteChip(const QString &status, QWidget *parent)
{
    const ChipColors colors = quoteChipColors(status);
    return new shared::MChip(l10n::currentS().quoteStatus(status), colors.color, colors.background, parent);
}

} // namespace mirovel::domain_widgets
