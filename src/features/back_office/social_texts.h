#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the social publisher for what the service answered or stored. */
namespace mirovel::features::back_office::texts {

/** An error as the publisher keeps it (a channel's `fb_error` or `ig_error`, the account's `error`, a
 *  refusal's code), in the reader's words: the service's own codes and sentences in words of this
 *  language, the graph API's words as they came (they are the network's, in its language). */
QString socialErrorWords(const l10n::S &s, const QString &stored);

/** "<what>: <why>", or `what` alone when there is no why: what did not happen in the screen's words,
 *  then the service's or the network's reason as its detail. */
QString socialFailure(const QString &what, const QString &why);

/** What stands before the last connection check's error on the connection card. */
QString connectionFailed(const l10n::S &s);

} // namespace mirovel::features::back_office::texts
