/*
 * Turns the caller's active memberships into answers about single companies and into SQL text that
 * limits a table to the rows the caller may read. The constructor fills m_memberships from the
 * session cache or the database, and no method changes it afterwards, so an object keeps the roles
 * it was built with. companiesWith() picks companies by role bits, inList() makes placeholders of
 * them, and readCondition() and selectCondition() join the pieces. SQL text and binds grow side by
 * side: binds are positional, so each must be appended in the order in which its placeholder
 * stands in the finished text.
 */
#include "backend/permissions.h"

#include "backend/api_error.h"
#include "backend/rest_query.h"
#include "backend/store.h"

#include <algorithm>

namespace mirovel::backend {

namespace {

// The table name keeps the column apart from one of the same name in another table of the
// statement, such as a subquery's.
QString qualified(const Store &store, const Table &table, const QString &column)
{
    return store.dialect().quote(table.name) + QLatin1Char('.') + store.dialect().quote(column);
}

} // namespace

Permissions::Permissions(Store &store, const Caller &caller) : m_store(store), m_caller(caller)
{
    // With no memberships each company list stays empty, and inList() then gives a condition that
    // no row meets.
    if (caller.anonymous())
        return;
    // Inside a transaction the memberships may have just been changed by it (a new company):
    // only the store knows, so it is asked and nothing is kept.
    const bool cached = !store.inTransaction();
    const QDateTime now = store.now();
    SessionCache &cache = SessionCache::of(store.databaseKey());
    if (std::optional<SessionCache::Memberships> kept =
            cached ? cache.memberships(caller.userId, now) : std::nullopt) {
        m_memberships = std::move(*kept);
        return;
    }
    // Taken before the query: taken after it, the number could already count a change that the
    // rows read here do not show.
    const quint64 generation = Store::accessGeneration();
    StoreQuery query = store.exec(QStringLiteral("SELECT m.company_id, m.role, c.status FROM memberships m "
                                                 "JOIN companies c ON c.id = m.company_id "
                                                 "WHERE m.user_id = ? AND m.is_active = ?"),
                                  {caller.userId, store.boolValue(true)});
    while (query.next()) {
        m_memberships.insert(
            query.value(0).toString(),
            SessionCache::Membership::of(query.value(1).toString(), query.value(2).toString()));
    }
    // Reached inside a transaction too, but not after a cache hit, which has returned above.
    cache.noteCompanies(caller.userId, m_memberships.keys());
    if (cached)
        cache.keepMemberships(caller.userId, m_memberships, generation, now);
}

RoleSet Permissions::roleIn(const QString &companyId) const
{
    // A company without an active membership of the caller gives a default entry, not an error.
    return m_memberships.value(companyId).role;
}

bool Permissions::isSuspended(const QString &companyId) const
{
    return m_memberships.value(companyId).suspended;
}

bool Permissions::anySuspended() const
{
    return std::any_of(m_memberships.cbegin(), m_memberships.cend(),
                       [](const auto &membership) { return membership.suspended; });
}

QStringList Permissions::companiesWith(RoleSet roleSet) const
{
    QStringList companies;
    for (auto it = m_memberships.cbegin(); it != m_memberships.cend(); ++it) {
        // One shared bit is enough. A membership whose role holds no bit matches no set, not even
        // roles::ALL.
        if (it->role & roleSet)
            companies.append(it.key());
    }
    companies.sort(); // a stable statement text for the same caller
    return companies;
}

bool Permissions::readableWhileSuspended(const Table &table, const Json &row) const
{
    // Another member's row, or one whose user_id is absent or not text, stays closed.
    if (table.name == QLatin1String("memberships")) {
        const auto user = row.find("user_id");
        return user != row.end() && user->is_string() &&
               QString::fromStdString(user->get<std::string>()) == m_caller.userId;
    }
    static const QStringList tables{QStringLiteral("companies"), QStringLiteral("profiles"),
                                    QStringLiteral("notifications")};
    return tables.contains(table.name);
}

// A caller in company A (suspended) and company B (active) passes without a filter, as B is still
// in reach; an `eq` filter on A leaves A alone and is refused. Filters with other operators narrow
// nothing, so such a request passes here as long as one active company remains.
void Permissions::refuseSuspendedReach(const Table &table, const QList<Filter> &filters) const
{
    if (table.access.scope != Scope::Company || table.name == QLatin1String("companies") ||
        table.name == QLatin1String("memberships"))
        return;
    // The companies the request is for: the caller's, narrowed by what its filters name.
    QStringList reach = companiesWith(roles::ALL);
    const Column *owner = table.column(table.ownerColumn);
    for (const Filter &filter : filters) {
        if (filter.column != owner || (filter.op != Filter::Op::Eq && filter.op != Filter::Op::In))
            continue;
        QStringList named;
        for (const QVariant &value : filter.values)
            named.append(value.toString());
        // Several filters on the owner column narrow one after another, so only companies named by
        // all of them remain.
        reach.removeIf([&named](const QString &company) { return !named.contains(company); });
    }
    // The check for an empty reach is needed because all_of() is true for an empty list: a caller
    // with no company left would otherwise be told of a suspension.
    if (!reach.isEmpty() && std::all_of(reach.cbegin(), reach.cend(),
                                        [this](const QString &company) { return isSuspended(company); }))
        throw ApiError::companySuspended();
}

// Looks at the table's rule and the operator flag, not at the caller's roles in companies; those
// take effect through the row conditions.
void Permissions::requireTable(const Table &table, Operation operation) const
{
    const Access &access = table.access;
    // Comes before the role checks, so an internal table is answered like an unknown name whatever
    // the operation.
    if (access.scope == Scope::Internal)
        throw ApiError::unknownTable(table.name);
    RoleSet allowed = roles::None;
    switch (operation) {
    case Operation::Select:
        allowed = access.select;
        break;
    case Operation::Insert:
        allowed = access.insert;
        break;
    case Operation::Update:
        allowed = access.updateRoles();
        break;
    case Operation::Delete:
        allowed = access.remove;
        break;
    }
    if (access.scope == Scope::Closed || allowed == roles::None ||
        (table.isView() && operation != Operation::Select))
        throw ApiError::permissionDenied(table.name);
    if (access.scope == Scope::Operator && !m_caller.isOperator)
        throw ApiError::permissionDenied(table.name);
}

QString Permissions::inList(const QString &columnSql, const QStringList &values, QVariantList &binds) const
{
    // An empty `IN ()` is not standard SQL; the constant condition matches no row and adds no
    // bind.
    if (values.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList marks;
    for (const QString &value : values) {
        marks.append(QStringLiteral("?"));
        binds.append(value);
    }
    return columnSql + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Permissions::readCondition(const Table &table, QVariantList &binds, bool withUpdaters) const
{
    const Access &access = table.access;
    switch (access.scope) {
    case Scope::Internal:
    case Scope::Closed:
        return QStringLiteral("1 = 0");
    case Scope::Operator:
        return m_caller.isOperator ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
    case Scope::Own:
        if (table.name == QLatin1String("profiles")) {
            // Team mates of every company the caller belongs to, active or not, by name and address.
            binds.append(m_caller.userId);
            // The caller's own id is bound first, as its placeholder stands before the company
            // list. Without companies the subquery finds nobody and only the caller's own profile
            // is left.
            QString sql = QStringLiteral("(") + qualified(m_store, table, QStringLiteral("id")) +
                          QStringLiteral(" = ? OR ") + qualified(m_store, table, QStringLiteral("id")) +
                          QStringLiteral(" IN (SELECT user_id FROM memberships WHERE ");
            sql +=
                inList(QStringLiteral("company_id"), companiesWith(roles::ALL), binds) + QStringLiteral("))");
            return sql;
        }
        binds.append(m_caller.userId);
        return qualified(m_store, table, table.ownerColumn) + QStringLiteral(" = ?");
    case Scope::Company:
        break;
    }
    const QString owner = qualified(m_store, table, table.ownerColumn);
    RoleSet roleSet = access.select;
    if (withUpdaters)
        roleSet |= access.updateRoles();
    // Field users see their own membership and the visits they created or are assigned to.
    if (table.name == QLatin1String("memberships") || table.name == QLatin1String("visits")) {
        // The two lists split by the Field bit: the first opens all rows of its companies, the
        // second only the caller's own. For a caller who is Field in company B alone, memberships
        // give `(1 = 0 OR (owner IN (?) AND user_id = ?))` with the binds B and the user id.
        const QStringList full = companiesWith(roleSet & ~roles::Field);
        const QStringList field = companiesWith(roleSet & roles::Field);
        QString sql = QStringLiteral("(") + inList(owner, full, binds);
        if (!field.isEmpty()) {
            sql += QStringLiteral(" OR (") + inList(owner, field, binds) + QStringLiteral(" AND ");
            if (table.name == QLatin1String("memberships")) {
                sql += qualified(m_store, table, QStringLiteral("user_id")) + QStringLiteral(" = ?");
                binds.append(m_caller.userId);
            } else {
                sql += QStringLiteral("(") + qualified(m_store, table, QStringLiteral("created_by")) +
                       QStringLiteral(" = ? OR ") +
                       m_store.dialect().jsonArrayContainsText(
                           qualified(m_store, table, QStringLiteral("assignees"))) +
                       QStringLiteral(")");
                // Bound twice: once for created_by, once for the placeholder in the assignees
                // test.
                binds.append(m_caller.userId);
                binds.append(m_caller.userId);
            }
            sql += QStringLiteral(")");
        }
        return sql + QStringLiteral(")");
    }
    return inList(owner, companiesWith(roleSet), binds);
}

QString Permissions::selectCondition(const Table &table, QVariantList &binds) const
{
    // Fills its binds first; the ones added below belong to placeholders to the right of this
    // condition.
    const QString condition = readCondition(table, binds);
    if (m_caller.anonymous())
        return condition;
    if (table.name == QLatin1String("memberships")) {
        // m_memberships holds active memberships only, so the caller's switched-off rows need this
        // branch of their own.
        binds.append(m_caller.userId);
        return QStringLiteral("(") + condition + QStringLiteral(" OR ") +
               qualified(m_store, table, QStringLiteral("user_id")) + QStringLiteral(" = ?)");
    }
    if (table.name == QLatin1String("companies")) {
        binds.append(m_caller.userId);
        // False selects the switched-off memberships; companies of active ones are left to the
        // role condition.
        binds.append(m_store.boolValue(false));
        return QStringLiteral("(") + condition + QStringLiteral(" OR ") +
               qualified(m_store, table, QStringLiteral("id")) +
               QStringLiteral(
                   " IN (SELECT company_id FROM memberships WHERE user_id = ? AND is_active = ?))");
    }
    return condition;
}

} // namespace mirovel::backend
