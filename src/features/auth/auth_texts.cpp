/*
 * Supplies the title and body of the question asked before a new company is set up, with l10n::S
 * choosing among three language variants.
 */
#include "features/auth/auth_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::auth::auth_texts {

QString ownCompanyTitle(const l10n::S &s)
{
    return s.t("Të krijoni kompaninë tuaj?", "Set up a company of your own?", "Podesiti svoju firmu?");
}

QString ownCompanyText(const l10n::S &s, const QString &company, const QString &lost)
{
    // Both names go into one arg call, so a typed name that itself contains "%2" stays as typed;
    // in two chained calls the second would replace it.
    return s
        .t("Pastaj do të punoni në %1, kompaninë që krijoni. Qasja juaj në %2 mbetet e ndalur derisa "
           "pronari i saj t'jua kthejë.",
           "You will then work in %1, the company you set up. Your access to %2 stays switched off "
           "until its owner lets you in again.",
           "Tada ćete raditi u firmi %1, koju podešavate. Vaš pristup firmi %2 ostaje isključen dok vam "
           "ga njen vlasnik ne vrati.")
        .arg(company, lost);
}

} // namespace mirovel::features::auth::auth_texts
