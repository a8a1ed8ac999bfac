/*
 * Carries out inserts, upserts, updates and deletes on one table for a caller, row by row,
 * checking access, values and references in the service before each statement. A new row is built
 * in full from what the client sent, while updates and deletes first read their target rows under
 * the caller's read condition and work from those stored copies. Table rules run before and after
 * each write, and the value checks come after the rules that run before. A refusal is an ApiError
 * thrown at the row it concerns; nothing here undoes rows already written, so that is left to the
 * caller of these methods.
 */
#include "backend/row_writer.h"

#include "backend/api_error.h"
#include "backend/crypto.h"
#include "backend/job_cost_sums.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/request_deadline.h"
#include "backend/rows.h"
#include "backend/store.h"

#include <QSet>

namespace mirovel::backend {

namespace {

// Service columns that name the caller who wrote the row.
const QStringList authorColumns{QStringLiteral("created_by"), QStringLiteral("actor"),
                                QStringLiteral("invited_by"), QStringLiteral("scanned_by")};

std::string key(const QString &name)
{
    return name.toStdString();
}

// The pattern PostgreSQL uses for an unnamed column check: column status of table quotes gives
// quotes_status_check.
QString checkName(const Table &table, const Column &column)
{
    return table.name + QLatin1Char('_') + column.name + QStringLiteral("_check");
}

// The table is the one that holds the reference, not the one it points to: column quote_id of
// table jobs gives jobs_quote_id_fkey.
QString foreignKeyName(const Table &table, const Column &column)
{
    return table.name + QLatin1Char('_') + column.name + QStringLiteral("_fkey");
}

} // namespace

RowWriter::RowWriter(const WriteContext &context, const Table &table) : m_context(context), m_table(table) {}

// A key column the row lacks comes out as null instead of failing. The list methods return these
// keys, not whole rows.
Json RowWriter::keyOf(const Json &row) const
{
    Json out = Json::object();
    for (const QString &name : m_table.primaryKey)
        out[key(name)] = row.value(key(name), Json());
    return out;
}

// Binds are appended in the order of their placeholders, so a condition placed after others in a
// statement must also be built after them. The row has to hold every key column: a key of a and b
// gives two comparisons joined by AND.
QString RowWriter::keyCondition(const Json &row, QVariantList &binds) const
{
    QStringList conditions;
    for (const QString &name : m_table.primaryKey) {
        conditions.append(m_context.store.dialect().quote(name) + QStringLiteral(" = ?"));
        binds.append(m_context.store.toSql(*m_table.column(name), row[key(name)]));
    }
    return conditions.join(QStringLiteral(" AND "));
}

// A sent column meets one of three ends: an unknown or hidden one refuses the row, with the same
// error for both so that a hidden column is not revealed; a server column is dropped silently; any
// other is kept, even when null.
Json RowWriter::clientColumns(const Json &object) const
{
    if (!object.is_object())
        throw ApiError::invalidValue(QStringLiteral("a row must be a JSON object"));
    Json row = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        const Column *column = m_table.column(name);
        if (!column || column->hidden)
            throw ApiError::unknownColumn(m_table.name, name);
        if (column->server)
            continue; // the service's own value stands
        Json value = it.value();
        // Lowered before any comparison with the stored row, so sending "ABC" over a stored "abc"
        // counts as no change. A value that is not text passes through here and is left to
        // validate.
        if (column->lowerCase && value.is_string())
            value = textOf(value).toLower().toStdString();
        row[it.key()] = std::move(value);
    }
    return row;
}

// Settles the company of a new row and checks that the caller may insert there. A company_id that
// is present decides alone, so a null one is refused, not replaced by the parent's. The object is
// the one the client sent, before clientColumns, so company_id is seen even where it is a server
// column.
QString RowWriter::resolveCompany(const Json &object)
{
    QString companyId;
    if (object.contains("company_id")) {
        if (!object["company_id"].is_string())
            throw ApiError::invalidValue(
                QStringLiteral("invalid input for column \"company_id\": text expected"));
        companyId = textOf(object["company_id"]);
    } else {
        // Without a company, the row belongs to its parent's company.
        for (const Column &column : m_table.columns) {
            if (!column.reference || column.name == QLatin1String("company_id") ||
                !object.contains(key(column.name)))
                continue;
            const Table *parent = Schema::instance().find(column.reference->table);
            if (!parent || !parent->companyScoped)
                continue;
            const auto found = referencedCompany(*parent, column.reference->column, object[key(column.name)]);
            // A parent in a company the caller is not in is as absent as a missing one.
            if (found && m_context.permissions.roleIn(*found)) {
                // The first usable parent in column order decides. Other parents are not compared
                // here; insertOne has checkReferences refuse one that belongs to a different
                // company.
                companyId = *found;
                break;
            }
        }
        if (companyId.isEmpty())
            throw ApiError::notNull(QStringLiteral("company_id"));
    }
    // The role is tested before the suspension, so a caller without the right to insert is not
    // told that the company is suspended.
    if (!(m_context.permissions.roleIn(companyId) & m_table.access.insert))
        throw ApiError::permissionDenied(m_table.name);
    if (m_context.permissions.isSuspended(companyId))
        throw ApiError::companySuspended();
    return companyId;
}

// Three outcomes: nullopt when no such row exists, an empty string when the row exists but its
// table has no companies, otherwise the company's id. Callers must keep the first two apart.
std::optional<QString> RowWriter::referencedCompany(const Table &target, const QString &column,
                                                    const Json &value) const
{
    // The rows of one request name the same few parents (a thousand payments of one invoice): each
    // is read once. A row's company never changes, and the store's own reference keeps it there.
    const QString cacheKey =
        target.name + QLatin1Char('\n') + column + QLatin1Char('\n') + QString::fromStdString(value.dump());
    // The dumped value keeps kinds apart in the cache: the text "5" has its quotes in the key, the
    // number 5 has none.
    if (const auto cached = m_referenced.constFind(cacheKey); cached != m_referenced.constEnd())
        return *cached;
    const Json found = selectRowBy(m_context.store, target.name, column, value);
    // A miss is not cached, so a parent inserted earlier in the same list is found when a later
    // row names it, even if it was looked up before.
    if (found.is_null())
        return std::nullopt;
    const QString companyId = target.companyScoped ? textOf(found["company_id"]) : QString();
    m_referenced.insert(cacheKey, companyId);
    return companyId;
}

// Checks the whole row in column order and throws at the first column that fails. Without old, as
// for an insert, every value is measured; with it, only the changed ones are, but the list, blank
// and range checks below still cover unchanged values.
void RowWriter::validate(const Json &row, const Json *old) const
{
    for (const Column &column : m_table.columns) {
        // An absent column counts as null, so leaving out a required column and sending null for
        // it are refused alike.
        const Json &value = row.contains(key(column.name)) ? row[key(column.name)] : Json();
        if (value.is_null()) {
            if (column.required)
                throw ApiError::notNull(column.name).inColumn(column.name);
            continue;
        }
        // A value the update leaves as stored is not written again, so not measured again: a text
        // stored before its column was bound does not lock the rest of its row.
        if (!old || (*old)[key(column.name)] != value) {
            try {
                m_context.store.toSql(column, value); // refuses a value of another kind or past its bound
            } catch (ApiError &refused) {
                throw std::move(refused).inColumn(column.name);
            }
        }
        // The three tests below share one constraint name, so the error tells the column but not
        // which test failed. Null never gets this far: an optional column may be null even when it
        // has a list of values.
        bool allowed = true;
        if (!column.oneOf.isEmpty())
            allowed = column.oneOf.contains(textOf(value));
        // A text of three spaces trims to nothing and is refused.
        if (column.nonBlank && textOf(value).trimmed().isEmpty())
            allowed = false;
        if (value.is_number() && !column.admits(value.get<double>()))
            allowed = false;
        if (!allowed)
            throw ApiError::checkViolation(m_table.name, checkName(m_table, column)).inColumn(column.name);
    }
}

// Expects a row with all its columns, as newRow or the store gives it. A reference the update
// leaves unchanged is not looked up again. The company_id column is skipped because resolveCompany
// and requireWritable settle the company of a company's rows.
void RowWriter::checkReferences(const Json &row, const Json *old) const
{
    for (const Column &column : m_table.columns) {
        if (!column.reference || column.name == QLatin1String("company_id"))
            continue;
        const Json &value = row[key(column.name)];
        if (value.is_null() || (old && (*old)[key(column.name)] == value))
            continue;
        const Table *target = Schema::instance().find(column.reference->table);
        const auto found = referencedCompany(*target, column.reference->column, value);
        // A row of another company is as absent as a missing one: its existence is not told.
        if (!found || (target->companyScoped && *found != textOf(row["company_id"])))
            throw ApiError::foreignKey(m_table.name, foreignKeyName(m_table, column));
    }
}

// Looks in every other table, and in this one, for a row that points to the old row through a
// Restrict reference; references with another delete rule are not looked at. The error names the
// constraint of the referring table. Since remove checks all its rows before deleting the first, a
// row held by another row of the same request is refused too.
void RowWriter::checkStillReferenced(const Json &old) const
{
    for (const Table &other : Schema::instance().tables()) {
        if (other.isView())
            continue;
        for (const Column &column : other.columns) {
            if (!column.reference || column.reference->table != m_table.name ||
                column.reference->onDelete != OnDelete::Restrict)
                continue;
            const Json &value = old[key(column.reference->column)];
            if (value.is_null())
                continue;
            const Json found = selectRowBy(m_context.store, other.name, column.name, value);
            if (!found.is_null())
                throw ApiError::stillReferenced(m_table.name, foreignKeyName(other, column));
        }
    }
}

// Decides whether the caller may apply the patch to the stored row. Only the patch is examined, so
// columns the service sets later, such as updated_at, need no grant.
void RowWriter::requireWritable(const Json &old, const Json &patch) const
{
    RoleSet role = roles::ALL; // own and operator rows: the table check already stands for the caller
    if (m_table.access.scope == Scope::Company) {
        const QString companyId = textOf(old[key(m_table.ownerColumn)]);
        role = m_context.permissions.roleIn(companyId);
        if (m_context.permissions.isSuspended(companyId))
            throw ApiError::companySuspended();
        // The owner may be sent again unchanged but not replaced: a row never moves to another
        // company, which the cache in referencedCompany relies on.
        if (patch.contains(key(m_table.ownerColumn)) &&
            patch[key(m_table.ownerColumn)] != old[key(m_table.ownerColumn)])
            throw ApiError::permissionDenied(m_table.name);
    }
    bool matched = false;
    bool everyColumn = false;
    QSet<QString> columns;
    // Grants add up over all the caller's roles. If one matching grant lists a and another lists
    // b, both may change; a matching grant with no columns opens the whole row.
    for (const UpdateGrant &grant : m_table.access.update) {
        if (!(grant.roles & role))
            continue;
        matched = true;
        everyColumn = everyColumn || grant.columns.isEmpty();
        for (const QString &column : grant.columns)
            columns.insert(column);
    }
    if (!matched)
        throw ApiError::permissionDenied(m_table.name);
    if (everyColumn)
        return;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // A column outside the grants may still be sent with its stored value, so a client can
        // send a whole row back after changing only the columns it may.
        if (!columns.contains(name) && it.value() != old[it.key()])
            throw ApiError::permissionDenied(m_table.name);
    }
}

// Builds a row with a value for every column of the table, so later steps can index it freely. For
// each column the first branch that applies wins: the resolved company, the sent value, a
// generated value, the default, then null. A null that was sent counts as sent and keeps the
// default out.
Json RowWriter::newRow(const Json &object, bool byAccessRule)
{
    Json sent = clientColumns(object);
    QString companyId;
    // The insert right of a company table is checked whatever byAccessRule says. The flag only
    // lifts the refusal for other tables that no role may insert into.
    if (m_table.access.scope == Scope::Company)
        companyId = resolveCompany(object);
    else if (byAccessRule && m_table.access.insert == roles::None)
        throw ApiError::permissionDenied(m_table.name);

    const bool uuidKey = m_table.primaryKey == QStringList{QStringLiteral("id")} &&
                         m_table.column(QStringLiteral("id"))->kind == ColumnKind::Text;
    // The client may choose the id of a new row, but where the key is a single text id it must be
    // a UUID; without one, a new UUID is made below.
    if (uuidKey && sent.contains("id") && !(sent["id"].is_string() && crypto::isUuid(textOf(sent["id"]))))
        throw ApiError::invalidValue(QStringLiteral("invalid input for column \"id\": UUID expected"));

    const QString userId = m_context.permissions.caller().userId;
    Json row = Json::object();
    for (const Column &column : m_table.columns) {
        const std::string name = key(column.name);
        if (column.name == m_table.ownerColumn && !companyId.isEmpty()) {
            row[name] = companyId.toStdString();
        } else if (sent.contains(name)) {
            row[name] = sent[name];
        } else if (column.name == QLatin1String("id") && uuidKey) {
            row[name] = crypto::uuidV4().toStdString();
        } else if (column.name == QLatin1String("created_at") || column.name == QLatin1String("updated_at")) {
            row[name] = m_context.now.toStdString();
        } else if (column.server && authorColumns.contains(column.name)) {
            row[name] = userId.toStdString();
        } else if (column.nextWhenAbsent) {
            // One more than the company's highest, so new catalogue rows go to the end of their list.
            StoreQuery query =
                m_context.store.exec(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE company_id = ?")
                                         .arg(m_context.store.dialect().quote(column.name),
                                              m_context.store.dialect().quote(m_table.name)),
                                     {companyId});
            // MAX over no rows still gives one row holding NULL, which reads as 0, so a company's
            // first row gets 1; a highest value of 7 gives 8. In a list, each row is written
            // before the next is built, so numbers do not repeat.
            row[name] = std::int64_t(query.next() ? query.value(0).toLongLong() + 1 : 1);
        } else if (column.defaultValue) {
            row[name] = *column.defaultValue;
        } else {
            row[name] = nullptr;
        }
    }
    return row;
}

// Builds and validates a row without writing it. Table rules and reference checks are not run, so
// a row that passes here can still be refused by insertOne.
Json RowWriter::checkedNewRow(const Json &object)
{
    Json row = newRow(object, true);
    validate(row);
    return row;
}

// The order matters: validation and reference checks follow beforeInsert so that they see the row
// as the table rules leave it, and afterWrite comes once the row is stored, with a null old row to
// mark that there was none.
Json RowWriter::insertOne(const Json &object, bool byAccessRule)
{
    Json row = newRow(object, byAccessRule);
    table_rules::beforeInsert(m_context, m_table, row);
    validate(row);
    checkReferences(row, nullptr);
    insertRow(m_context.store, m_table.name, row);
    table_rules::afterWrite(m_context, m_table, table_rules::Write::Insert, Json(), row);
    return row;
}

// Called once for a whole list, ahead of its first write, not once for each row. insertImported
// does not call it.
void RowWriter::gatherRecounts() const
{
    if (countsInJobSums(m_table.name))
        gatherJobSums(m_context.store);
}

// Merges the patch into a copy of the stored row, runs the rules and checks on the result, and
// writes only what differs. The old row must be complete and as stored, since every comparison is
// made against it.
Json RowWriter::updateOne(const Json &old, const Json &patch)
{
    // Tested before beforeUpdate, so changes the table rules make to the row are not held against
    // the caller's grants.
    requireWritable(old, patch);
    // A key names its row for good: references, realtime and the client's cache all hold it.
    for (const QString &name : m_table.primaryKey) {
        const auto sent = patch.find(key(name));
        if (sent != patch.end() && *sent != old[key(name)])
            throw ApiError::checkViolation(m_table.name, m_table.name + QStringLiteral("_pkey_unchanged"));
    }
    Json row = old;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        row[it.key()] = it.value();
    // Set even when the patch changes nothing, so on such a table the update normally still writes
    // a statement for the new time.
    if (m_table.hasUpdatedAt)
        row["updated_at"] = m_context.now.toStdString();
    table_rules::beforeUpdate(m_context, m_table, old, row, patch);
    validate(row, &old);
    checkReferences(row, &old);
    Json changes = Json::object();
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.value() != old[it.key()])
            changes[it.key()] = it.value();
    }
    // With no difference there is no statement, since an UPDATE needs at least one column to set,
    // but afterWrite still runs.
    if (!changes.empty()) {
        QVariantList binds;
        const QString where = keyCondition(old, binds);
        updateRows(m_context.store, m_table.name, changes, where, binds);
    }
    table_rules::afterWrite(m_context, m_table, table_rules::Write::Update, old, row);
    return keyOf(row);
}

// Reads the rows a write will act on: those the caller may read that match the filters. Patterns
// the store could not apply are tested here on the rows it returns.
QList<Json> RowWriter::targets(const QList<Filter> &filters)
{
    Store &store = m_context.store;
    QVariantList binds;
    // Cost rows are written by roles that may not read them.
    const bool writtenUnread = m_table.name == QLatin1String("quote_item_costs");
    QString where = m_context.permissions.readCondition(m_table, binds, writtenUnread);
    const QString filtered = filterSql(store, m_table, filters, binds);
    // The filter's text follows the read condition just as its binds were appended after the
    // condition's; swapping one without the other would bind values to the wrong placeholders.
    if (!filtered.isEmpty())
        where += QStringLiteral(" AND ") + filtered;
    const QList<Filter> patterns = patternsLeft(store, filters);
    QList<Json> rows;
    for (Json &row : selectRows(m_context.store, m_table.name, where, binds)) {
        RequestDeadline::check();
        bool matches = true;
        // Every filter must match, and a filter matches when any one of its column patterns does.
        // With a filter on name or code and another on city, a row needs a match in city and in at
        // least one of name and code.
        for (const Filter &filter : patterns) {
            bool any = false;
            for (const auto &[column, pattern] : filter.patterns)
                any = any || pattern.matches(foldForIlike(textOf(row[key(column->name)])));
            matches = matches && any;
        }
        if (matches)
            rows.append(std::move(row));
    }
    return rows;
}

// afterInserts gets the whole list once, after all rows are stored, while afterWrite has already
// run for each. The keys come back in the order of the rows sent.
QList<Json> RowWriter::insert(const Json &rows)
{
    gatherRecounts();
    QList<Json> inserted;
    for (const Json &object : rows)
        inserted.append(insertOne(object));
    table_rules::afterInserts(m_context, m_table, inserted);
    QList<Json> keys;
    for (const Json &row : std::as_const(inserted))
        keys.append(keyOf(row));
    return keys;
}

// Inserts one row with the checks of insertOne, without the refusal for tables no role may insert
// into. It returns the full row, not its key, and runs neither gatherRecounts nor afterInserts.
Json RowWriter::insertImported(const Json &row)
{
    return insertOne(row, false);
}

// Finds a stored row by the conflict columns, then updates it or inserts a new one, through the
// same methods as a plain update or insert. Rows are handled one at a time, so a second row with
// the same key finds the first and updates it.
QList<Json> RowWriter::upsert(const Json &rows, const QList<const Column *> &conflictColumns)
{
    QStringList conflict;
    for (const Column *column : conflictColumns)
        conflict.append(column->name);
    if (conflict.isEmpty())
        conflict = m_table.primaryKey;
    // Takes copies because it sorts them: the order of the conflict columns does not matter, so
    // b,a matches a key on a,b.
    auto sameSet = [](QStringList a, QStringList b) {
        a.sort();
        b.sort();
        return a == b;
    };
    // Only a key that covers the whole table qualifies. A unique key with a condition, or with no
    // plain columns, could let several rows share the same values, so a lookup by those columns
    // would not name one row.
    bool known = sameSet(conflict, m_table.primaryKey);
    for (const UniqueKey &unique : m_table.uniques)
        known = known ||
                (unique.whereSql.isEmpty() && !unique.columns.isEmpty() && sameSet(conflict, unique.columns));
    if (!known)
        throw ApiError::badRequest(
            QStringLiteral("42P10"),
            QStringLiteral("there is no unique constraint matching the on_conflict columns"));

    gatherRecounts();
    QList<Json> keys;
    QList<Json> inserted;
    for (const Json &object : rows) {
        if (!object.is_object())
            throw ApiError::invalidValue(QStringLiteral("a row must be a JSON object"));
        // The key as the row would be stored; the company comes from the row or its parent.
        Json keyValues = Json::object();
        // Turns false when a conflict column has no value or null. Such a row cannot be matched to
        // a stored one and goes to insertOne, for instance a row without an id when the id is the
        // key.
        bool complete = true;
        for (const QString &name : conflict) {
            if (name == m_table.ownerColumn && m_table.access.scope == Scope::Company &&
                !object.contains(key(name))) {
                Json probe = object;
                try {
                    keyValues[key(name)] = resolveCompany(probe).toStdString();
                } catch (const ApiError &) {
                    // The refusal is not lost: the row counts as new, and insertOne resolves the
                    // company again and throws it.
                    complete = false;
                }
            } else if (object.contains(key(name)) && !object[key(name)].is_null()) {
                keyValues[key(name)] = object[key(name)];
            } else {
                complete = false;
            }
        }
        Json existing;
        if (complete) {
            QStringList conditions;
            QVariantList binds;
            for (auto it = keyValues.begin(); it != keyValues.end(); ++it) {
                const Column &column = *m_table.column(QString::fromStdString(it.key()));
                conditions.append(m_context.store.dialect().quote(column.name) + QStringLiteral(" = ?"));
                binds.append(m_context.store.toSql(column, it.value()));
            }
            // Read without the caller's read condition, so a row the caller belongs near but may
            // not read is found here and refused below instead of being inserted a second time.
            existing =
                selectRow(m_context.store, m_table.name, conditions.join(QStringLiteral(" AND ")), binds)
                    .value_or(Json());
            // A row of a company the caller is not in is as absent as a missing one: the insert then
            // meets the checks a new row meets.
            if (!existing.is_null() && m_table.access.scope == Scope::Company &&
                !m_context.permissions.roleIn(textOf(existing[key(m_table.ownerColumn)])))
                existing = Json();
        }
        if (existing.is_null()) {
            inserted.append(insertOne(object));
            keys.append(keyOf(inserted.last()));
            continue;
        }
        // An upsert that updates is checked as an update of a row the caller can reach.
        if (m_table.access.updateRoles() == roles::None)
            throw ApiError::permissionDenied(m_table.name);
        const Json patch = clientColumns(object);
        // Reads the row again by its primary key through targets, which applies the caller's read
        // condition; an empty answer means the row exists but is out of the caller's reach.
        QList<Filter> byKey;
        for (const QString &name : m_table.primaryKey) {
            Filter filter;
            filter.op = Filter::Op::Eq;
            filter.column = m_table.column(name);
            filter.values.append(m_context.store.toSql(*filter.column, existing[key(name)]));
            byKey.append(filter);
        }
        if (targets(byKey).isEmpty())
            throw ApiError::permissionDenied(m_table.name);
        keys.append(updateOne(existing, patch));
    }
    // Only the rows that were new are passed; the updated ones had their rules run in updateOne.
    table_rules::afterInserts(m_context, m_table, inserted);
    return keys;
}

// A patch without filters is refused, so a forgotten filter cannot change the whole table. Unlike
// remove, which returns an empty list, an update that matches no row is an error.
QList<Json> RowWriter::update(const Json &patch, const QList<Filter> &filters)
{
    if (filters.isEmpty())
        throw ApiError::badRequest(QStringLiteral("filter_required"),
                                   QStringLiteral("An update needs at least one filter"));
    const Json sent = clientColumns(patch);
    // All targets are read before the first write, so changing a column that the filters test does
    // not alter which rows are updated.
    const QList<Json> rows = targets(filters);
    if (rows.isEmpty())
        throw ApiError::notFound(QStringLiteral("No row matches the update"));
    gatherRecounts();
    QList<Json> keys;
    for (const Json &old : rows)
        keys.append(updateOne(old, sent));
    return keys;
}

// Works in two passes: every row is checked first, then the rows are deleted one by one. A refusal
// in the first pass therefore comes before any DELETE.
QList<Json> RowWriter::remove(const QList<Filter> &filters,
                              const std::function<void(const QList<Json> &)> &beforeDeletion)
{
    if (filters.isEmpty())
        throw ApiError::badRequest(QStringLiteral("filter_required"),
                                   QStringLiteral("A delete needs at least one filter"));
    const QList<Json> rows = targets(filters);
    QList<Json> keys;
    for (const Json &old : rows) {
        if (m_table.access.scope == Scope::Company) {
            const QString companyId = textOf(old[key(m_table.ownerColumn)]);
            if (!(m_context.permissions.roleIn(companyId) & m_table.access.remove))
                throw ApiError::permissionDenied(m_table.name);
            if (m_context.permissions.isSuspended(companyId))
                throw ApiError::companySuspended();
        }
        table_rules::beforeDelete(m_context, m_table, old);
        checkStillReferenced(old);
        keys.append(keyOf(old));
    }
    // Runs while the rows are still stored, the last moment they can be read by these keys. It is
    // called with an empty list when nothing matched.
    if (beforeDeletion)
        beforeDeletion(keys);
    gatherRecounts();
    for (const Json &old : rows) {
        QVariantList binds;
        const QString where = keyCondition(old, binds);
        m_context.store.exec(QStringLiteral("DELETE FROM ") + m_context.store.dialect().quote(m_table.name) +
                                 QStringLiteral(" WHERE ") + where,
                             binds);
        // The null new row is the counterpart of the null old row on insert.
        table_rules::afterWrite(m_context, m_table, table_rules::Write::Delete, old, Json());
    }
    return keys;
}

} // namespace mirovel::backend
