#include "shared/error_text.h"

#include "client/errors.h"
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
    return inputRefusalText(s, error).value_or(s.somethingWrong());
}

std::optional<QString> inputRefusalText(const l10n::S &s, const std::exception &error)
{
    const auto *refused = dynamic_cast<const client::BackendError *>(&error);
    if (!refused)
        return std::nullopt;
    if (refused->code() == QLatin1String("22001"))
        return s.tooLong();
    if (refused->code() == QLatin1String("email_address_bad"))
        return s.emailInvalid();
    return std::nullopt;
}

} // namespace mirovel::shared
