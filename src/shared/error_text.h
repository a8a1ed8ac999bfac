#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {

/** The one sentence a page shows in its error toast for a failed action: the internet
 *  sentence for a network failure; for a text the service refused as too long, or an e-mail
 *  address it would not take, what is wrong; the general failure text otherwise. The
 *  failure's own text never reaches the user. */
QString errorText(const l10n::S &s, const std::exception &error);

/** What to mend when the service refused a value as typed: a text longer than its column holds, or an
 *  e-mail address it would not take; nothing for any other failure. */
std::optional<QString> inputRefusalText(const l10n::S &s, const std::exception &error);

} // namespace mirovel::shared
