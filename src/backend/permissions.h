#pragma once

#include "backend/caller.h"
#include "backend/roles.h"
#include "backend/schema.h"
#include "backend/session_cache.h"
#include "engine/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace mirovel::backend {

class Store;
struct Filter;

/** The caller's memberships for one request, and the row conditions of every table's access rule. */
class Permissions
{
public:
    enum class Operation { Select, Insert, Update, Delete };

    /** Loads the caller's active memberships once (kept for the next requests, see SessionCache). */
    Permissions(Store &store, const Caller &caller);

    const Caller &caller() const { return m_caller; }
    /** The caller's role bit in an active membership of the company; 0 when none. */
    RoleSet roleIn(const QString &companyId) const;
    bool isSuspended(const QString &companyId) const;
    /** True when any company of the caller's memberships is suspended. */
    bool anySuspended() const;
    /** Companies where the caller's role is in roles (suspended ones included). */
    QStringList companiesWith(RoleSet roles) const;

    /** Refuses a table the client may not name for the operation: 404 42P01 for internal tables,
     *  403 42501 when no caller could ever do it or only the operator may. */
    void requireTable(const Table &table, Operation operation) const;

    /** The SQL condition limiting the table to the rows the caller may read, with its binds.
     *  withUpdaters widens a company table to the roles that may update it (rows written unread). */
    QString readCondition(const Table &table, QVariantList &binds, bool withUpdaters = false) const;
    /** readCondition() for a read, which reaches a little further than a write: the caller's own
     *  memberships whether active or not, and the companies of those switched off, of which a read
     *  shows the id and the name alone (table_rules::outgoing), so a member whose access was switched
     *  off still knows the company by its name of now. */
    QString selectCondition(const Table &table, QVariantList &binds) const;
    /** True for the rows a suspended company's members still read for the session and the notice:
     *  the company, profiles, notifications and their own memberships. */
    bool readableWhileSuspended(const Table &table, const Json &row) const;

    /** Refuses (403 company_suspended) a read, update or delete of a company's table that can only
     *  reach suspended companies: every company the caller is in that the filters leave (an `eq` or
     *  `in` filter on the owner column names them) is suspended. So a suspended company's request
     *  answers as its rows would, also where it has none. The tables some of whose rows stay readable
     *  while suspended (readableWhileSuspended) are left to their rows. */
    void refuseSuspendedReach(const Table &table, const QList<Filter> &filters) const;

private:
    QString inList(const QString &columnSql, const QStringList &values, QVariantList &binds) const;

    Store &m_store;
    Caller m_caller;
    SessionCache::Memberships m_memberships; // by company id
};

} // namespace mirovel::backend
