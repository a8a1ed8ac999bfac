#include "shared/error_text.h"

#include "client/network_failure.h"
#include "l10n/strings.h"

namespace mirovel::shared {

QString errorText(const l10n::S &s, const std::exception &error)
{
    if (client::isNetworkError(error)) {
        return s.t("Kjo kërkon internet. Provoni kur të keni lidhje.",
                   "This needs the internet. Try again when you are online.",
                   "Ovo traži internet. Pokušajte kad budete na mreži.");
    }
    return s.somethingWrong();
}

} // namespace mirovel::shared
