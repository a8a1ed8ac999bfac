#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace mirovel::backend {

class Store;
struct Caller;
struct Settings;

/** A refusal of an operator's import, in words that quote nothing of what was imported. */
class ImportRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The tables rows reach from outside the app, through an import: leads, site_contacts and
 *  social_posts. */
const QStringList &importTables();

/** Inserts the rows of `json`, a JSON array of row objects, into `table` (one of importTables()) in
 *  one transaction of its own. Each row is checked as an insert through the table endpoint checks it
 *  (its columns, the kind and bound of each value, required values, the table's own rules); only the
 *  access rule is not asked, since these tables take no rows from the app. Any refusal stores
 *  nothing. Returns the number of rows stored; throws ImportRefused naming the row (from 1) and the
 *  kind of refusal. */
int importRows(Store &store, const Settings &settings, const QString &table, const QByteArray &json);

/** Lists an address in mail_suppressions with `reason` (none when blank), drops the operator mails
 *  still pending to it and writes an activity entry (entity "suppression", action "created", the
 *  address as its entity id) for `actor`, who is nobody for the server's command line; all inside
 *  the caller's transaction. An address listed already changes nothing. Throws 422
 *  email_address_bad for an address the service does not take. Returns whether it was new. */
bool suppressEmail(Store &store, const Caller &actor, const QString &address, const QString &reason);

} // namespace mirovel::backend
