#pragma once

#include <QString>

namespace mirovel::backend {

class Notifier;
class Store;

// Joining a company, shared by the confirmation of an account and by the team
// procedures. Both run inside the caller's transaction.

/** Creates an active membership with `role` and tells the owners and admins;
 *  false (and nothing changed) when the user already has a membership there. */
bool addMember(Store &store, Notifier &notifier, const QString &companyId, const QString &userId,
               const QString &role);

/** Takes every pending invitation for `email`: a membership each (unless one
 *  exists), `accepted_at` set. Run when an address becomes confirmed. */
void acceptInvitations(Store &store, Notifier &notifier, const QString &userId, const QString &email);

} // namespace mirovel::backend
