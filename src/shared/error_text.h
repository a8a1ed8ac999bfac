#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {

/** The one sentence a page shows for a failed action or read: the internet sentence for a
 *  network failure; for a text the service refused as too long, or an e-mail address it would
 *  not take, what is wrong; for a refusal whose code has words of its own (a suspended company,
 *  a role without the right, a quote gone to production…), those words; the general failure
 *  text otherwise. The failure's own text never reaches the user. */
QString errorText(const l10n::S &s, const std::exception &error);

/** What to mend when the service refused a value as typed: a text longer than its column holds, or an
 *  e-mail address it would not take; nothing for any other failure. */
std::optional<QString> inputRefusalText(const l10n::S &s, const std::exception &error);

/** Words of their own for a refusal code, nothing for a code without them. */
std::optional<QString> refusalWords(const l10n::S &s, const QString &code);

/** The words of a refusal by the code the service gave it (a request's code, or the "error" of a
 *  function's {ok:false} reply); the general failure text for a code without words of its own
 *  and for none. */
QString refusalText(const l10n::S &s, const QString &code);

} // namespace mirovel::shared
