#include "backend/row_reader.h"

#include "backend/api_error.h"
#include "backend/json_text.h"
#include "backend/list_indexes.h"
#include "backend/permissions.h"
#include "backend/request_deadline.h"
#include "backend/search_index.h"
#include "backend/store.h"
#include "backend/table_rules.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace mirovel::backend {

namespace {

// Values per IN list of an embedding query; well below every store's limit of bound parameters.
constexpr int embedChunk = 500;

QString qualified(const Store &store, const Table &table, const Column &column)
{
    return store.dialect().quote(table.name) + QLatin1Char('.') + store.dialect().quote(column.name);
}

/** The ilike terms of a read, checked on a fetched row's raw values before the row is built: a row
 * that does not match costs one case folding of each searched text, nothing more. */
class PatternCheck
{
public:
    PatternCheck(const QList<Filter> &patterns, const QList<const Column *> &columns) : m_patterns(patterns)
    {
        for (const Filter &filter : patterns) {
            for (const auto &term : filter.patterns) {
                if (std::find(m_searched.begin(), m_searched.end(), term.first) == m_searched.end())
                    m_searched.push_back(term.first);
            }
        }
        for (const Column *column : m_searched)
            m_at.push_back(int(columns.indexOf(column)));
        m_folded.resize(m_searched.size());
    }

    bool matches(const StoreQuery &query)
    {
        // A value is folded once, however many terms name its column, and only when a term reaches it.
        std::fill(m_folded.begin(), m_folded.end(), std::nullopt);
        for (const Filter &filter : m_patterns) {
            bool any = false;
            for (const auto &[column, pattern] : filter.patterns) {
                const std::size_t slot =
                    std::size_t(std::find(m_searched.begin(), m_searched.end(), column) - m_searched.begin());
                if (!m_folded[slot]) {
                    const QVariant value = query.value(m_at[slot]);
                    if (value.isNull())
                        m_folded[slot] = Folded{};
                    else
                        m_folded[slot] = Folded{foldForIlike(value.toString())};
                }
                const Folded &text = *m_folded[slot];
                if (text && pattern.matches(*text)) {
                    any = true;
                    break;
                }
            }
            if (!any)
                return false;
        }
        return true;
    }

private:
    using Folded = std::optional<std::u32string>; // empty for a null value, which matches no pattern

    const QList<Filter> &m_patterns;
    std::vector<const Column *> m_searched; // each searched column once
    std::vector<int> m_at;                  // its place among the fetched values
    std::vector<std::optional<Folded>> m_folded;
};

/** The key of a value for grouping embedded rows (a joining column has one kind, so texts and JSON texts
 * never meet). */
std::string keyOf(const Json &value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

/** A row's JSON text in its select list's shape, written from a statement's values: each key's text
 *  made once per read. The selected columns lead their fetched columns in select order (see
 *  fetchedColumns()); an embed's columns follow the node's, one embed after another. */
class RowText
{
public:
    RowText(const SelectNode &node, const QList<const Column *> &columns,
            const QList<QList<const Column *>> &joinedColumns)
    {
        int joinedAt = int(columns.size());
        for (int e = 0; e < joinedColumns.size(); ++e) {
            const SelectNode &embedded = node.embeds[e].node;
            const Table &related = *embedded.table;
            const auto key = std::find(joinedColumns[e].cbegin(), joinedColumns[e].cend(),
                                       related.column(related.primaryKey.first()));
            m_joined.push_back(RowText(embedded, joinedAt, joinedAt + int(key - joinedColumns[e].cbegin())));
            joinedAt += int(joinedColumns[e].size());
        }
        addFields(node, 0);
    }

    void append(std::string &out, const StoreQuery &query) const
    {
        // A joined row's primary key is never null in a stored row: null means no row joined.
        if (m_keyAt >= 0 && query.isNull(m_keyAt)) {
            out.append("null", 4);
            return;
        }
        out.push_back('{');
        for (const Field &field : m_fields) {
            out += field.key;
            if (field.column)
                query.appendJson(out, *field.column, field.at);
            else
                m_joined[size_t(field.embed)].append(out, query);
        }
        out.push_back('}');
    }

private:
    /** A joined row's text: its columns from `first`, its primary key at `keyAt`. */
    RowText(const SelectNode &embedded, int first, int keyAt) : m_keyAt(keyAt) { addFields(embedded, first); }

    struct Field
    {
        std::string key;                // its JSON text and colon, after a comma but for the first
        const Column *column = nullptr; // a value at `at` among the statement's, or
        int embed = -1;                 // a joined row
        int at = 0;
    };

    void addFields(const SelectNode &node, int first)
    {
        int at = first;
        for (const SelectNode::Entry &entry : node.entries) {
            Field field;
            if (!m_fields.empty())
                field.key.push_back(',');
            const QString &name = entry.column ? entry.column->name : node.embeds[entry.embed].relation->name;
            appendJsonString(field.key, name.toStdString());
            field.key.push_back(':');
            field.column = entry.column;
            if (entry.column)
                field.at = at++;
            else
                field.embed = entry.embed;
            m_fields.push_back(std::move(field));
        }
    }

    std::vector<Field> m_fields;
    std::vector<RowText> m_joined; // by embed
    int m_keyAt = -1;              // a joined row: its primary key's place
};

} // namespace

RowReader::RowReader(Store &store, const Permissions &permissions)
    : m_store(store), m_permissions(permissions)
{}

QList<const Column *> RowReader::fetchedColumns(const SelectNode &node, const Fetch &how,
                                                const QList<Filter> &patterns) const
{
    const Table &table = *node.table;
    QList<const Column *> columns;
    auto add = [&](const Column *column) {
        if (column && !columns.contains(column))
            columns.append(column);
    };
    for (const SelectNode::Entry &entry : node.entries)
        add(entry.column);
    if (!table.ownerColumn.isEmpty())
        add(table.column(table.ownerColumn));
    for (const QString &key : table.primaryKey)
        add(table.column(key));
    for (const SelectNode::Embed &embed : node.embeds)
        add(table.column(embed.relation->localColumn));
    for (const Filter &filter : patterns) {
        for (const auto &pattern : filter.patterns)
            add(pattern.first);
    }
    add(how.joinColumn);
    return columns;
}

bool RowReader::walksList(const RestQuery &query)
{
    const Table &table = *query.select.table;
    if (table.ownerColumn.isEmpty() || query.filters.size() != 1 || query.order.size() != 1)
        return false;
    const Filter &filter = query.filters.first();
    if (filter.op != Filter::Op::Eq || !filter.column || filter.column->name != table.ownerColumn)
        return false;
    const OrderKey &key = query.order.first();
    return hasListIndex(table, *key.column, key.ascending, key.nullsFirst);
}

bool RowReader::joinable(const SelectNode &node)
{
    if (node.embeds.isEmpty())
        return false;
    for (const SelectNode::Embed &item : node.embeds) {
        if (!item.relation->toOne || !item.node.embeds.isEmpty())
            return false;
    }
    return true;
}

bool RowReader::writable(const SelectNode &node) const
{
    if (m_permissions.anySuspended() || table_rules::changesOutgoing(*node.table))
        return false;
    if (node.embeds.isEmpty())
        return true;
    if (!joinable(node))
        return false;
    QSet<const Relation *> relations;
    for (const SelectNode::Embed &item : node.embeds) {
        // An embed named twice would be read by its name from the joined row: left to that path.
        if (table_rules::changesOutgoing(*item.node.table) || relations.contains(item.relation))
            return false;
        relations.insert(item.relation);
    }
    return true;
}

Json RowReader::joinedRow(const SelectNode &node, const QList<const Column *> &columns,
                          const StoreQuery &query, int first) const
{
    const Table &table = *node.table;
    // The primary key is always fetched and never null in a stored row: null means no row joined.
    const auto key = std::find(columns.cbegin(), columns.cend(), table.column(table.primaryKey.first()));
    if (query.isNull(first + int(key - columns.cbegin())))
        return nullptr;
    Json row = Json::object();
    auto &fields = fieldList(row);
    fields.reserve(size_t(columns.size()));
    for (int i = 0; i < columns.size(); ++i)
        fields.emplace_back(columns[i]->name.toStdString(), query.json(*columns[i], first + i));
    const std::string owner = table.ownerColumn.toStdString();
    if (table.access.scope == Scope::Company && m_permissions.isSuspended(textOf(row[owner])) &&
        !m_permissions.readableWhileSuspended(table, row))
        return nullptr;
    table_rules::outgoing(table, row, m_permissions);
    return project(node, row, true);
}

std::vector<Json> RowReader::fetch(const SelectNode &node, const Fetch &how, const QList<Filter> &patterns,
                                   qint64 *read)
{
    const Table &table = *node.table;
    const QList<const Column *> columns = fetchedColumns(node, how, patterns);
    // Every selected value as its column expression and kind; turned into the select list below.
    QList<std::pair<QString, ColumnKind>> values;
    values.reserve(columns.size() * 2);
    for (const Column *column : columns)
        values.append({qualified(m_store, table, *column), column->kind});
    QVariantList binds;
    QString from = m_store.dialect().quote(table.name);
    if (!how.candidates.isEmpty()) {
        const SearchIndex &index = *searchIndexOf(table);
        from = candidateRowsSql(m_store, index) + from + QStringLiteral(" ON ") +
               candidateJoinSql(m_store, index);
        binds.append(how.candidates);
    }
    // Embedded rows joined into the same statement: each related table appears once (an embedding
    // is named by its table), so its columns are qualified by the table's own name.
    const bool join = how.joinEmbeds && joinable(node);
    const bool limited = how.limit.has_value();
    const bool postgres = m_store.dialect().kind() == SqlDialect::Kind::Postgres;
    // On PostgreSQL a page of rows with embeds joins them to its own rows only, after the page is cut
    // (see below).
    const bool joinAfterPage = join && limited && postgres;
    QList<QList<const Column *>> joinedColumns;
    QStringList joinConditions; // by embed: the related table's key and access rule
    QVariantList joinBinds;     // the binds of joinConditions, in their order
    if (join) {
        for (const SelectNode::Embed &item : node.embeds) {
            const Relation &relation = *item.relation;
            const Table &related = *item.node.table;
            Fetch joined;
            joined.topLevel = false;
            const QList<const Column *> embedded = fetchedColumns(item.node, joined, {});
            for (const Column *column : embedded)
                values.append({qualified(m_store, related, *column), column->kind});
            joinedColumns.append(embedded);
            const QString key = qualified(m_store, related, *related.column(relation.foreignColumn));
            if (joinAfterPage) {
                const int local = int(columns.indexOf(table.column(relation.localColumn)));
                joinConditions.append(key + QStringLiteral(" = page.c") + QString::number(local) +
                                      QStringLiteral(" AND (") +
                                      m_permissions.selectCondition(related, joinBinds) + QLatin1Char(')'));
                continue;
            }
            from += QStringLiteral(" LEFT JOIN ") + m_store.dialect().quote(related.name) +
                    QStringLiteral(" ON ") + key + QStringLiteral(" = ") +
                    qualified(m_store, table, *table.column(relation.localColumn)) +
                    QStringLiteral(" AND (") + m_permissions.selectCondition(related, binds) +
                    QLatin1Char(')');
        }
    }
    QString where = m_permissions.selectCondition(table, binds);
    if (!how.where.isEmpty())
        where += QStringLiteral(" AND (") + how.where + QLatin1Char(')');
    binds += how.binds;

    struct SortKey
    {
        QString expression;
        ColumnKind kind;
        QString direction;
    };
    QList<SortKey> sortKeys;
    for (const OrderKey &key : how.order)
        sortKeys.append(
            {qualified(m_store, table, *key.column), key.column->kind,
             (key.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) +
                 (key.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"))});
    // The table's own tie order, then the primary key, break ties, so equal sort values come back in
    // one fixed order.
    for (const QString &key : table.tieOrder) {
        const bool requested = std::any_of(how.order.cbegin(), how.order.cend(),
                                           [&key](const OrderKey &k) { return k.column->name == key; });
        if (!requested)
            sortKeys.append({qualified(m_store, table, *table.column(key)), table.column(key)->kind,
                             QStringLiteral(" ASC")});
    }
    for (const QString &key : table.primaryKey)
        sortKeys.append(
            {qualified(m_store, table, *table.column(key)), table.column(key)->kind, QStringLiteral(" ASC")});
    const auto orderBy = [&](const std::function<QString(qsizetype)> &expression) {
        QStringList order;
        for (qsizetype k = 0; k < sortKeys.size(); ++k)
            order.append(m_store.dialect().byteOrder(expression(k), sortKeys[k].kind) +
                         sortKeys[k].direction);
        return order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    };
    const bool withTimes = std::any_of(values.cbegin(), values.cend(), [](const auto &value) {
        return value.second == ColumnKind::Timestamp;
    });

    QString sql;
    if (limited && postgres && (withTimes || joinAfterPage)) {
        // PostgreSQL computes the select list before it sorts, unless an index gives the order:
        // a page of 50 ordered by a column without one would write every matching row's times as
        // text first. The page is cut from raw values, and only its own rows are written out.
        // Embedded rows are joined to the page's rows alone, each by its key in a lateral read of at
        // most one row: a walk of the related table's key index per row, which no size of the
        // company can turn into a read of all its related rows (a join left to the planner may
        // hash every customer of the company for a page of 50 quotes).
        QStringList inner;
        QStringList outer;
        QList<QStringList> joined(joinedColumns.size()); // by embed: its select list
        // The values of the node's table come first, then each embed's in turn.
        qsizetype i = 0;
        const auto add = [&](QStringList &list, const QString &rows) {
            const QString alias = QStringLiteral("c") + QString::number(i);
            list.append(values[i].first + QStringLiteral(" AS ") + alias);
            outer.append(
                m_store.dialect().selectPageValue(rows + QLatin1Char('.') + alias, values[i].second));
            ++i;
        };
        while (i < columns.size())
            add(inner, QStringLiteral("page"));
        for (qsizetype e = 0; e < joinedColumns.size(); ++e) {
            for (qsizetype c = 0; c < joinedColumns[e].size(); ++c) {
                if (joinAfterPage)
                    add(joined[e], QStringLiteral("e") + QString::number(e));
                else
                    add(inner, QStringLiteral("page"));
            }
        }
        for (qsizetype k = 0; k < sortKeys.size(); ++k)
            inner.append(sortKeys[k].expression + QStringLiteral(" AS o") + QString::number(k));
        sql = QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM (SELECT ") + inner.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
              from + QStringLiteral(" WHERE ") + where +
              orderBy([&](qsizetype k) { return sortKeys[k].expression; }) +
              QStringLiteral(" LIMIT ?) AS page");
        binds.append(*how.limit);
        for (qsizetype e = 0; e < joinConditions.size(); ++e) {
            const Table &related = *node.embeds[e].node.table;
            sql += QStringLiteral(" LEFT JOIN LATERAL (SELECT ") + joined[e].join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM ") + m_store.dialect().quote(related.name) +
                   QStringLiteral(" WHERE ") + joinConditions[e] + QStringLiteral(" LIMIT 1) AS e") +
                   QString::number(e) + QStringLiteral(" ON TRUE");
        }
        binds += joinBinds;
        sql += orderBy([](qsizetype k) { return QStringLiteral("page.o") + QString::number(k); });
    } else {
        QStringList names;
        for (const auto &[expression, kind] : values)
            names.append(limited ? m_store.dialect().selectPageValue(expression, kind)
                                 : m_store.dialect().selectValue(expression, kind));
        sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from +
              QStringLiteral(" WHERE ") + where +
              orderBy([&](qsizetype k) { return sortKeys[k].expression; });
        if (limited) {
            sql += QStringLiteral(" LIMIT ?");
            binds.append(*how.limit);
        }
    }

    // A page's rows are few: they come in one answer. One owner's list walked in an index that gives
    // its order has the same plan for every owner, which the store then keeps.
    StoreQuery query =
        limited ? m_store.execPage(sql, binds,
                                   how.listWalk ? Store::PlanChoice::kept : Store::PlanChoice::eachRun)
                : m_store.exec(sql, binds);
    std::vector<Json> rows;
    const bool suspendable = table.access.scope == Scope::Company;
    const std::string owner = table.ownerColumn.toStdString();
    std::vector<std::string> keys;
    for (const Column *column : columns)
        keys.push_back(column->name.toStdString());
    std::optional<PatternCheck> patternCheck;
    if (!patterns.isEmpty())
        patternCheck.emplace(patterns, columns);
    std::optional<RowText> rowText;
    std::string text;
    if (how.written)
        rowText.emplace(node, columns, joinedColumns);
    while (query.next()) {
        RequestDeadline::check();
        if (read)
            ++*read;
        if (patternCheck && !patternCheck->matches(query))
            continue;
        if (rowText) {
            text.clear();
            rowText->append(text, query);
            rows.push_back(writtenJson(text));
            if (how.stopAfter && qint64(rows.size()) >= *how.stopAfter)
                return rows;
            continue;
        }
        // Keys are appended without a look-up: the fetched names are distinct, and the selected
        // columns come first in select order, which project() relies on.
        Json row = Json::object();
        auto &fields = fieldList(row);
        fields.reserve(keys.size() + size_t(node.embeds.size()));
        for (int i = 0; i < columns.size(); ++i)
            fields.emplace_back(keys[size_t(i)], query.json(*columns[i], i));
        // Membership rows carry their user (part of the key, always fetched) for this check.
        if (suspendable && m_permissions.isSuspended(textOf(row[owner])) &&
            !m_permissions.readableWhileSuspended(table, row)) {
            if (how.topLevel)
                throw ApiError::companySuspended();
            continue;
        }
        table_rules::outgoing(table, row, m_permissions);
        // Embeds go last, in the order of the select list, as embed() appends them.
        int first = int(columns.size());
        for (int e = 0; e < joinedColumns.size(); ++e) {
            const SelectNode::Embed &item = node.embeds[e];
            fields.emplace_back(item.relation->name.toStdString(),
                                joinedRow(item.node, joinedColumns[e], query, first));
            first += int(joinedColumns[e].size());
        }
        rows.push_back(std::move(row));
        if (how.stopAfter && qint64(rows.size()) >= *how.stopAfter)
            return rows;
    }
    // The search function ends a statement early, as if it had no more rows, once the time is up.
    RequestDeadline::check();
    return rows;
}

void RowReader::embed(const SelectNode &node, std::vector<Json> &rows)
{
    const Table &table = *node.table;
    for (const SelectNode::Embed &item : node.embeds) {
        const Relation &relation = *item.relation;
        const Table &related = *item.node.table;
        const Column &foreign = *related.column(relation.foreignColumn);
        const std::string local = relation.localColumn.toStdString();
        const std::string name = relation.name.toStdString();

        QList<QVariant> keys;
        QSet<QString> seen;
        for (const Json &row : rows) {
            const Json &value = row[local];
            if (value.is_null())
                continue;
            const QString key = QString::fromStdString(keyOf(value));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            keys.append(m_store.toSql(*table.column(relation.localColumn), value));
        }
        std::vector<Json> found;
        for (qsizetype start = 0; start < keys.size(); start += embedChunk) {
            const QVariantList chunk = keys.mid(start, embedChunk);
            QStringList marks(chunk.size(), QStringLiteral("?"));
            Fetch how;
            how.where = qualified(m_store, related, foreign) + QStringLiteral(" IN (") +
                        marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            how.binds = chunk;
            how.topLevel = false;
            how.joinColumn = &foreign;
            std::vector<Json> part = fetch(item.node, how, {});
            std::move(part.begin(), part.end(), std::back_inserter(found));
        }
        embed(item.node, found);

        // Group the related rows by the joining value, keeping their order.
        std::unordered_map<std::string, std::vector<Json *>> byKey;
        const std::string join = relation.foreignColumn.toStdString();
        for (Json &child : found)
            byKey[keyOf(child.at(join))].push_back(&child);
        for (Json &row : rows) {
            const Json &value = row[local];
            const auto it = value.is_null() ? byKey.end() : byKey.find(keyOf(value));
            if (relation.toOne) {
                row[name] =
                    it == byKey.end() ? Json(nullptr) : project(item.node, *it->second.front(), false);
            } else {
                Json list = Json::array();
                if (it != byKey.end()) {
                    for (Json *child : it->second)
                        list.push_back(project(item.node, *child, false));
                }
                row[name] = std::move(list);
            }
        }
    }
}

bool RowReader::isIdentity(const SelectNode &node, size_t fetchedFields) const
{
    // The fetched row already has the select list's shape when nothing beyond it was fetched and
    // the embeds, appended last, are also last in the list and in the same order.
    if (fetchedFields != size_t(node.entries.size()))
        return false;
    int embeds = 0;
    for (const SelectNode::Entry &entry : node.entries) {
        if (entry.column && embeds > 0)
            return false;
        if (!entry.column && entry.embed != embeds++)
            return false;
    }
    return true;
}

Json RowReader::project(const SelectNode &node, Json &row, bool consume) const
{
    auto &source = fieldList(row);
    if (consume && isIdentity(node, source.size()))
        return std::move(row);
    Json out = Json::object();
    auto &fields = fieldList(out);
    fields.reserve(size_t(node.entries.size()));
    size_t columnIndex = 0; // the selected columns lead the fetched row, in select order
    for (const SelectNode::Entry &entry : node.entries) {
        if (entry.column) {
            auto &field = source[columnIndex++];
            fields.emplace_back(field.first, consume ? std::move(field.second) : field.second);
            continue;
        }
        const std::string name = node.embeds[entry.embed].relation->name.toStdString();
        const auto it = std::find_if(source.rbegin(), source.rend(),
                                     [&](const auto &field) { return field.first == name; });
        if (it == source.rend())
            fields.emplace_back(name, nullptr);
        else
            fields.emplace_back(name, consume ? std::move(it->second) : it->second);
    }
    return out;
}

RowReader::Result RowReader::read(const RestQuery &query, bool withCount, qint64 maxRows)
{
    const Table &table = *query.select.table;
    Fetch how;
    how.where = filterSql(m_store, table, query.filters, how.binds);
    how.order = query.order;
    how.limit = query.limit;
    how.joinEmbeds = joinable(query.select);
    how.written = writable(query.select);
    how.listWalk = walksList(query);
    if (maxRows > 0 && (!how.limit || *how.limit > maxRows))
        how.limit = maxRows;

    how.candidates = indexedCandidates(query, withCount ? std::nullopt : how.limit);

    const QList<Filter> patterns = patternsLeft(m_store, query.filters);
    std::vector<Json> rows;
    if (!patterns.isEmpty() && !withCount && how.limit) {
        // Patterns left to the fetched rows run after the statement, whose condition only narrows the
        // rows to those that may match: it reads a window of the list's first candidates, and a wider
        // one only when the service's matcher turned some of them down.
        const qint64 wanted = *how.limit;
        qint64 window = wanted;
        while (true) {
            how.limit = window;
            how.stopAfter = wanted;
            qint64 read = 0;
            rows = fetch(query.select, how, patterns, &read);
            if (qint64(rows.size()) >= wanted || read < window)
                break;
            window *= 4;
        }
        how.limit = wanted;
    } else if (!patterns.isEmpty()) {
        // A count takes every matching row.
        const std::optional<qint64> limit = how.limit;
        how.limit.reset();
        rows = fetch(query.select, how, patterns);
        how.limit = limit;
    } else {
        rows = fetch(query.select, how, patterns);
    }

    Result result;
    if (!patterns.isEmpty()) {
        // Patterns run over the fetched rows (one case folding on every store), so the limit and the
        // count follow them.
        result.total = qint64(rows.size());
        if (how.limit && qint64(rows.size()) > *how.limit)
            rows.resize(size_t(*how.limit));
    } else if (withCount) {
        refuseSuspendedCount(query.select, how);
        QVariantList binds;
        QString where = m_permissions.selectCondition(table, binds);
        if (!how.where.isEmpty())
            where += QStringLiteral(" AND (") + how.where + QLatin1Char(')');
        binds += how.binds;
        if (!how.candidates.isEmpty()) {
            where += QStringLiteral(" AND ") + candidateConditionSql(m_store, *searchIndexOf(table));
            binds.append(how.candidates);
        }
        StoreQuery count =
            m_store.exec(QStringLiteral("SELECT COUNT(*) FROM ") + m_store.dialect().quote(table.name) +
                             QStringLiteral(" WHERE ") + where,
                         binds);
        result.total = count.next() ? count.value(0).toLongLong() : 0;
    }
    if (!how.joinEmbeds)
        embed(query.select, rows);
    for (Json &row : rows)
        result.rows.push_back(how.written ? std::move(row) : project(query.select, row, true));
    return result;
}

void RowReader::refuseSuspendedCount(const SelectNode &node, const Fetch &how)
{
    // The count reaches rows the limit left out; a suspended company's rows refuse it as they refuse a
    // read (fetch throws at the first one the caller may not read while suspended).
    const Table &table = *node.table;
    if (table.access.scope != Scope::Company)
        return;
    QStringList suspended;
    for (const QString &company : m_permissions.companiesWith(roles::ALL)) {
        if (m_permissions.isSuspended(company))
            suspended.append(company);
    }
    if (suspended.isEmpty())
        return;
    Fetch probe;
    QStringList marks;
    for (const QString &company : suspended) {
        marks.append(QStringLiteral("?"));
        probe.binds.append(company);
    }
    probe.where = qualified(m_store, table, *table.column(table.ownerColumn)) + QStringLiteral(" IN (") +
                  marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!how.where.isEmpty())
        probe.where += QStringLiteral(" AND (") + how.where + QLatin1Char(')');
    probe.binds += how.binds;
    probe.candidates = how.candidates;
    fetch(node, probe, {});
}

QString RowReader::indexedCandidates(const RestQuery &query, std::optional<qint64> limit) const
{
    if (m_store.dialect().kind() != SqlDialect::Kind::Sqlite)
        return {};
    const Table &table = *query.select.table;
    const SearchIndex *index = searchIndexOf(table);
    if (!index)
        return {};
    // The companies read: those the caller reads the table in, narrowed by a filter on the company.
    QStringList companies;
    if (index->scope) {
        companies = m_permissions.companiesWith(table.access.select);
        for (const Filter &filter : query.filters) {
            if (filter.op != Filter::Op::Eq || filter.column != index->scope)
                continue;
            const QString company = filter.values.first().toString();
            companies = companies.contains(company) ? QStringList{company} : QStringList();
        }
    }
    for (const Filter &filter : query.filters) {
        if (filter.op != Filter::Op::AnyIlike)
            continue;
        if (const std::optional<QString> candidates =
                searchCandidates(m_store, *index, filter.patterns, companies, limit))
            return *candidates;
    }
    return {};
}

Json RowReader::readWhere(const SelectNode &node, const QString &conditionSql, const QVariantList &binds)
{
    Fetch how;
    how.where = conditionSql;
    how.binds = binds;
    std::vector<Json> rows = fetch(node, how, {});
    embed(node, rows);
    Json out = Json::array();
    for (Json &row : rows)
        out.push_back(project(node, row, true));
    return out;
}

} // namespace mirovel::backend
