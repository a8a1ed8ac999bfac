#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the sign-in and set-up screens that the shared text table does not hold. */
namespace mirovel::features::auth::auth_texts {

/** The question before a member whose access was switched off sets up a company of their own. */
QString ownCompanyTitle(const l10n::S &s);
/** `company`: the name typed for the new company; `lost`: the company whose access was switched off. */
QString ownCompanyText(const l10n::S &s, const QString &company, const QString &lost);

} // namespace mirovel::features::auth::auth_texts
