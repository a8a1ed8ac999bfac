/*
 * Writes numbers and units for the screens by handing each value to l10n with the language of the
 * current string table. That language is read anew on each call, so a text made earlier stays in
 * its old language until it is asked for again.
 */
#include "shared/formats.h"

#include "l10n/formats.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"

namespace mirovel::shared {

namespace {

l10n::Lang screenLang()
{
    return l10n::StringsScope::instance().s().lang();
}

} // namespace

QString euro(double value, int decimals)
{
    // Amounts take the true minus, while the other number texts below pass the hyphen.
    return l10n::moneyText(value, screenLang(), l10n::Minus::trueMinus, decimals);
}

QString qtyText(double x)
{
    return l10n::quantityText(x, screenLang(), l10n::Minus::hyphen);
}

QString pct(double x)
{
    return l10n::percentText(x, screenLang(), l10n::Minus::hyphen);
}

QString unitText(const std::string &unit)
{
    return l10n::unitName(QString::fromStdString(unit), l10n::StringsScope::instance().s());
}

QString fixedText(double x, int decimals)
{
    return l10n::decimalText(x, decimals, screenLang(), l10n::Minus::hyphen);
}

} // namespace mirovel::shared
