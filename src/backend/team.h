#pragma once

#include "engine/json.h"

#include <QList>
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

/** Takes a person who leaves the company (removed, or their account deleted) off every visit of
 *  it still to be done, so the agenda, the visit and every other reader see nobody assigned and
 *  the office assigns someone; visits done or cancelled keep who went. */
void releaseVisits(Store &store, const QString &companyId, const QString &userId);

/** releaseVisits for everyone no longer in the company of a visit still to be done, for the stores
 *  of releases that kept them there. */
void releaseVisitsOfFormerMembers(Store &store);

/** A company of an account, as the account's deletion meets it. */
struct AccountCompany
{
    QString id;
    QString name;
    bool soleMember = false; // nobody else has a membership, active or not: deleted with the account
    bool blocks = false;     // the account is its only active owner and others belong to it
};

/** Every company `userId` has a membership in, in the order the memberships began. */
QList<AccountCompany> companiesOfAccount(Store &store, const QString &userId);

/** Whether `companyId` has an active owner besides `userId`. */
bool hasOtherActiveOwner(Store &store, const QString &companyId, const QString &userId);

/** Drops from a visit about to be written (`row`; `old` as stored, null for a new one) the assignees
 *  who are not members of its company, so no writer puts back someone who has left: an app with an
 *  old list, a change made offline and sent later. Dropped rather than refused, so the rest of such
 *  a change is kept. Who a visit done or cancelled already names is its history and stays. */
void keepMembersAssigned(Store &store, const Json &old, Json &row);

} // namespace mirovel::backend
