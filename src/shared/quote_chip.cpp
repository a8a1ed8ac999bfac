/*
 * Turns the stored text of a quote status into a pair of colour roles, and builds the chip from
 * that pair and the status's label.
 */
#include "shared/quote_chip.h"

#include "l10n/strings_scope.h"
#include "shared/m_chip.h"

namespace mirovel::shared {

ChipColors quoteChipColors(const QString &status)
{
    using core::ColorRole;
    if (status == u"sent" || status == u"viewed")
        return {ColorRole::info, ColorRole::infoSoft};
    if (status == u"accepted")
        return {ColorRole::success, ColorRole::successSoft};
    if (status == u"converted")
        return {ColorRole::accentInk, ColorRole::accentSoft};
    if (status == u"rejected" || status == u"expired")
        return {ColorRole::danger, ColorRole::dangerSoft};
    // Reached by "draft", an empty text and any text not matched above; the match is exact, so
    // "Sent" with a capital lands here too.
    return {ColorRole::ink2, ColorRole::sunken};
}

MChip *quoteChip(const QString &status, QWidget *parent)
{
    const ChipColors colors = quoteChipColors(status);
    return new MChip(l10n::StringsScope::instance().s().quoteStatus(status), colors.color, colors.background,
                     parent);
}

} // namespace mirovel::shared
