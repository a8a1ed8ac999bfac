#pragma once

#include <QString>
#include <exception>

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {

/** The one sentence a page shows in its error toast for a failed action: the internet
 *  sentence for a network failure, the general failure text otherwise. The failure's own
 *  text never reaches the user. */
QString errorText(const l10n::S &s, const std::exception &error);

} // namespace mirovel::shared
