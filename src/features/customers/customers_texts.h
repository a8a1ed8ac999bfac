#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the customer register that the shared text table does not hold. */
namespace mirovel::features::customers::texts {

QString searchHint(const l10n::S &s);
QString newQuote(const l10n::S &s);

} // namespace mirovel::features::customers::texts
