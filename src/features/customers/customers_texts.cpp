/*
 * Passes the Albanian, English and Serbian wording of each phrase to S::t in that fixed order, so
 * the strings object handed in decides the result.
 */
#include "features/customers/customers_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::customers::texts {

QString searchHint(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Kërko emër, telefon, qytet"), QStringLiteral("Search name, phone, city"),
               QString::fromUtf8("Traži ime, telefon, grad"));
}

QString newQuote(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ofertë e re"), QStringLiteral("New quote"), QStringLiteral("Nova ponuda"));
}

} // namespace mirovel::features::customers::texts
