#pragma once

#include <QString>
#include <exception>

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::auth {

/** The sentence the sign-in page shows for a failed account step. The service's error code is
 *  compared exactly and before its message (lower-cased), so "Invalid login" is a wrong password
 *  and not a wrong code; a failure that is not the service's own answer is the general text. */
QString describeAuthFailure(const l10n::S &s, const std::exception &failure);

/** Whether a refused sign-in means the address still waits for its code. */
bool isUnconfirmed(const std::exception &failure);

} // namespace mirovel::features::auth
