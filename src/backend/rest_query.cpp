/*
 * Turns the query string of a table request into a RestQuery, and its filters into an SQL
 * condition. RestQuery::parse goes through the pairs in the order sent: a few keys have a fixed
 * meaning, and any other key is a filter, either `or` or the name of a column. filterSql then
 * writes the condition with question marks and appends the values to `binds` in the same order. On
 * SQLite the ilike patterns are decided inside the statement; elsewhere the statement only narrows
 * the rows, and patternsLeft gives the filters that must still be tested on them.
 */
#include "backend/rest_query.h"

#include "backend/api_error.h"
#include "backend/request.h"
#include "backend/search_index.h"
#include "backend/sqlite_ilike.h"
#include "backend/store.h"

namespace mirovel::backend {

namespace {

// An embed inside an embed is as deep as the app reads; deeper lists are refused.
constexpr int maxEmbedDepth = 2;
constexpr int maxOrderKeys = 3;
// The pattern work of a read is bounded by these counts and the length of a pattern: at most this
// many ilike terms in one or=(…) and in all of a request's together (each term may scan every value
// it names), and this many filters.
constexpr qsizetype maxOrTerms = 20;
constexpr qsizetype maxFilters = 40;

ApiError badSelect(const QString &why)
{
    return ApiError::badRequest(QStringLiteral("bad_select"), QStringLiteral("invalid select list: ") + why);
}

ApiError badFilter(const QString &why)
{
    return ApiError::badRequest(QStringLiteral("bad_filter"), why);
}

ApiError tooManyTerms()
{
    return ApiError::invalidValue(QStringLiteral("too many filter terms"));
}

// ASCII only, so an accented letter ends a name in a select list.
bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

/** A readable column of the table; hidden columns do not exist for clients. */
const Column *visibleColumn(const Table &table, const QString &name)
{
    const Column *column = table.column(name);
    return column && !column->hidden ? column : nullptr;
}

// A hidden column is refused with the same error as a missing one, so the answer does not give it
// away.
const Column &requireColumn(const Table &table, const QString &name)
{
    const Column *column = visibleColumn(table, name);
    if (!column)
        throw ApiError::unknownColumn(table.name, name);
    return *column;
}

// A recursive descent over the text with one position shared by all levels. list() reads items up
// to a ')' or the end, and item() calls list() again for the inside of an embed. list() leaves the
// ')' where it is, and the item() that read the opening one steps over it. The text
// id,author(name) gives two entries: the column id, and embed 0 with a node of its own.
class SelectParser
{
public:
    explicit SelectParser(const QString &text) : m_text(text) {}

    SelectNode parse(const Table &table)
    {
        SelectNode node = list(table, 0);
        skipBlanks();
        // list() also stops at a ')' that nothing opened: id) leaves the position at 2 of 3
        // characters and is refused here.
        if (m_pos != m_text.size())
            throw badSelect(QStringLiteral("unexpected text at position %1").arg(m_pos));
        return node;
    }

private:
    SelectNode list(const Table &table, int depth)
    {
        SelectNode node;
        node.table = &table;
        // True at the start and after a comma. In a,,b the second comma finds it true with an
        // entry already there and is refused; in a b it is false when b comes, so the comma is
        // missed at position 2. A comma after the last item passes.
        bool expectItem = true;
        while (true) {
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] == QLatin1Char(')'))
                break;
            if (m_text[m_pos] == QLatin1Char(',')) {
                if (expectItem && !node.entries.isEmpty())
                    throw badSelect(QStringLiteral("empty item"));
                ++m_pos;
                expectItem = true;
                continue;
            }
            if (!expectItem)
                throw badSelect(QStringLiteral("missing comma at position %1").arg(m_pos));
            item(table, depth, node);
            expectItem = false;
        }
        // An empty list, at the top or between the parentheses of an embed, means all visible
        // columns, just as * does.
        if (node.entries.isEmpty())
            star(table, node);
        return node;
    }

    // Expects the position on a character that is no blank, comma or ')', which list() has made
    // sure of. Each call moves the position on or throws, so the loop in list() comes to an end.
    void item(const Table &table, int depth, SelectNode &node)
    {
        if (m_text[m_pos] == QLatin1Char('*')) {
            ++m_pos;
            star(table, node);
            return;
        }
        const int start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        if (name.isEmpty())
            throw badSelect(QStringLiteral("unexpected character at position %1").arg(start));
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            // The outermost list has depth 0. In a(b(c(id))) the parentheses after a and b are met
            // at depths 0 and 1 and pass; the one after c is met at depth 2 and is refused. This
            // also bounds the recursion, whatever the client sends.
            if (depth >= maxEmbedDepth)
                throw badSelect(QStringLiteral("embedding is limited to %1 levels").arg(maxEmbedDepth));
            const Relation *relation = table.relation(name);
            const Table *related = relation ? Schema::instance().find(relation->name) : nullptr;
            // A relation that leads to an internal table is refused like one that does not exist.
            if (!relation || !related || related->access.scope == Scope::Internal)
                throw ApiError::unknownRelation(table.name, name);
            SelectNode::Embed embed;
            embed.relation = relation;
            embed.node = list(*related, depth + 1);
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                throw badSelect(QStringLiteral("missing closing parenthesis"));
            ++m_pos;
            node.embeds.append(std::move(embed));
            // An entry without a column points into `embeds` by index. The entries thus keep the
            // order of the request for columns and embeds together.
            node.entries.append({nullptr, int(node.embeds.size() - 1)});
            return;
        }
        const Column &column = requireColumn(table, name);
        addColumn(node, &column);
    }

    static void star(const Table &table, SelectNode &node)
    {
        for (const Column &column : table.columns) {
            if (!column.hidden)
                addColumn(node, &column);
        }
    }

    static void addColumn(SelectNode &node, const Column *column)
    {
        // A column is listed once, at its first place: id,*,id has id only at the front. Entries
        // of embeds hold a null column and never match, since `column` is not null here.
        for (const SelectNode::Entry &entry : node.entries) {
            if (entry.column == column)
                return;
        }
        node.entries.append({column, -1});
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Only a reference, so the text has to outlive the parser.
    const QString &m_text;
    int m_pos = 0;
};

/** Reads one list value at pos: quoted ("…" with \" and \\) or up to the next , or ). */
QString listValue(const QString &text, int &pos)
{
    // Leaves pos on the character after the value, or at the end, and takes no comma; the callers
    // check what follows. A quoted value may hold commas and parentheses: "a,b",c gives a,b with
    // pos on the second comma. A quote that is not the first character is an ordinary one.
    QString value;
    if (pos < text.size() && text[pos] == QLatin1Char('"')) {
        ++pos;
        while (pos < text.size() && text[pos] != QLatin1Char('"')) {
            // The character after a backslash is taken as it is, whichever it is. A backslash at
            // the very end has nothing to escape and falls through to the refusal of an
            // unterminated value.
            if (text[pos] == QLatin1Char('\\') && pos + 1 < text.size())
                ++pos;
            value.append(text[pos]);
            ++pos;
        }
        if (pos >= text.size())
            throw badFilter(QStringLiteral("unterminated quoted value"));
        ++pos;
        return value;
    }
    while (pos < text.size() && text[pos] != QLatin1Char(',') && text[pos] != QLatin1Char(')')) {
        value.append(text[pos]);
        ++pos;
    }
    return value;
}

/** The inside of "(…)", or a bad_filter refusal. */
QString parenthesised(const QString &text, const QString &what)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        throw badFilter(what + QStringLiteral(" needs a list in parentheses"));
    return text.mid(1, text.size() - 2);
}

/** A filter value in the column's kind, ready to bind; 22P02 when it does not convert. */
QVariant filterValue(const Store &store, const Column &column, const QString &text)
{
    // The text first becomes a JSON value of the column's kind, so that Store::toSql gives it the
    // form the database needs, the same conversion the keys of written rows go through.
    Json value;
    switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::Timestamp:
    case ColumnKind::Date:
        value = text.toStdString();
        break;
    case ColumnKind::Integer: {
        bool ok = false;
        // The whole text must be a number that fits 64 bits: an empty text, 1.5 and
        // 9223372036854775808, one past the largest, all leave `ok` false.
        const qlonglong number = text.toLongLong(&ok);
        if (!ok)
            throw ApiError::invalidValue(
                QStringLiteral("invalid input for column \"%1\": integer expected").arg(column.name));
        value = std::int64_t(number);
        break;
    }
    case ColumnKind::Real: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw ApiError::invalidValue(
                QStringLiteral("invalid input for column \"%1\": number expected").arg(column.name));
        value = number;
        break;
    }
    case ColumnKind::Bool:
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            throw ApiError::invalidValue(
                QStringLiteral("invalid input for column \"%1\": true or false expected").arg(column.name));
        value = text == QLatin1String("true");
        break;
    case ColumnKind::Json:
        // The is tests do not come through here, as they need no value converted, so they still
        // work on such a column.
        throw badFilter(
            QStringLiteral("column \"%1\" holds JSON and can only be tested with is").arg(column.name));
    }
    return store.toSql(column, value);
}

// Reads column.ilike.pattern terms separated by commas. In name.ilike.tea the dots are found at 4
// and 10, and the pattern starts at 11. Each pattern carries its own column, so the filter's
// `column` is not set.
Filter parseOr(const Table &table, const QString &text)
{
    const QString inner = parenthesised(text, QStringLiteral("or"));
    Filter filter;
    filter.op = Filter::Op::AnyIlike;
    int pos = 0;
    while (pos < inner.size()) {
        const int columnEnd = inner.indexOf(QLatin1Char('.'), pos);
        if (columnEnd < 0)
            throw badFilter(QStringLiteral("or: expected column.ilike.value"));
        const QString name = inner.mid(pos, columnEnd - pos).trimmed();
        const int opEnd = inner.indexOf(QLatin1Char('.'), columnEnd + 1);
        if (opEnd < 0 || inner.mid(columnEnd + 1, opEnd - columnEnd - 1) != QLatin1String("ilike"))
            throw badFilter(QStringLiteral("or: only ilike conditions are offered"));
        const Column &column = requireColumn(table, name);
        if (column.kind != ColumnKind::Text)
            throw badFilter(QStringLiteral("ilike needs a text column"));
        pos = opEnd + 1;
        // Later dots belong to the pattern. A pattern that holds a comma or a ')' must be quoted:
        // unquoted it ends there, and a ')' is then refused because a comma was expected.
        const QString pattern = listValue(inner, pos);
        // Measured before the pattern is built, so no work goes into one that is too long.
        if (characterCount(pattern) > maxIlikePatternChars)
            throw ApiError::valueTooLong(QStringLiteral("an ilike pattern"), maxIlikePatternChars);
        // Tested before the append, so 20 terms pass and the 21st is refused.
        if (filter.patterns.size() == maxOrTerms)
            throw tooManyTerms();
        filter.patterns.append({&column, IlikePattern(pattern)});
        if (pos < inner.size()) {
            if (inner[pos] != QLatin1Char(','))
                throw badFilter(QStringLiteral("or: expected a comma"));
            ++pos;
        }
    }
    if (filter.patterns.isEmpty())
        throw badFilter(QStringLiteral("or: no condition"));
    return filter;
}

// Every operator is told by its prefix with the dot included. Negation exists only as not.is., so
// not.eq. ends in the refusal at the bottom.
Filter parseFilter(const Store &store, const Column &column, const QString &text)
{
    Filter filter;
    filter.column = &column;
    // Everything after the prefix is the value, with no reading of quotes or commas: eq.a,b
    // compares with a,b.
    if (text.startsWith(QLatin1String("eq."))) {
        filter.op = Filter::Op::Eq;
        filter.values.append(filterValue(store, column, text.mid(3)));
        return filter;
    }
    if (text.startsWith(QLatin1String("in."))) {
        filter.op = Filter::Op::In;
        const QString inner = parenthesised(text.mid(3), QStringLiteral("in"));
        // The list () gives no value at all, and ("") gives one empty text. In (a,) the comma is
        // the last character, so the loop would end without the empty value after it; it is added
        // by hand. For a number column that empty value does not convert and is refused.
        int pos = 0;
        while (pos < inner.size()) {
            filter.values.append(filterValue(store, column, listValue(inner, pos)));
            if (pos < inner.size()) {
                if (inner[pos] != QLatin1Char(','))
                    throw badFilter(QStringLiteral("in: expected a comma"));
                ++pos;
                if (pos == inner.size()) // a trailing comma names an empty value
                    filter.values.append(filterValue(store, column, QString()));
            }
        }
        return filter;
    }
    // The prefixes are 7 and 3 characters long, which is where the value starts in each case.
    const bool negated = text.startsWith(QLatin1String("not.is."));
    if (negated || text.startsWith(QLatin1String("is."))) {
        const QString value = text.mid(negated ? 7 : 3);
        if (value == QLatin1String("null"))
            filter.op = negated ? Filter::Op::NotIsNull : Filter::Op::IsNull;
        else if (value == QLatin1String("true") && column.kind == ColumnKind::Bool)
            filter.op = negated ? Filter::Op::NotIsTrue : Filter::Op::IsTrue;
        else if (value == QLatin1String("false") && column.kind == ColumnKind::Bool)
            filter.op = negated ? Filter::Op::NotIsFalse : Filter::Op::IsFalse;
        else
            throw badFilter(QStringLiteral("is takes null, true or false"));
        return filter;
    }
    throw badFilter(QStringLiteral("unknown filter operator on column \"%1\"").arg(column.name));
}

// Each key is a column, then an optional direction, then an optional place for nulls, as in
// created.desc.nullslast. The direction counts only as the first word after the column, so
// created.nullslast.desc is refused, and so is a second word about nulls.
QList<OrderKey> parseOrder(const Table &table, const QString &text)
{
    QList<OrderKey> keys;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.trimmed().split(QLatin1Char('.'));
        OrderKey key;
        key.column = &requireColumn(table, pieces[0]);
        bool nullsGiven = false;
        for (int i = 1; i < pieces.size(); ++i) {
            const QString &word = pieces[i];
            if (i == 1 && word == QLatin1String("asc"))
                key.ascending = true;
            else if (i == 1 && word == QLatin1String("desc"))
                key.ascending = false;
            else if (!nullsGiven && word == QLatin1String("nullsfirst"))
                key.nullsFirst = nullsGiven = true;
            else if (!nullsGiven && word == QLatin1String("nullslast"))
                nullsGiven = true, key.nullsFirst = false;
            else
                throw badFilter(QStringLiteral("invalid order \"%1\"").arg(part.trimmed()));
        }
        // This is PostgreSQL's default, while SQLite sorts nulls the other way round; stating it
        // in the key keeps the order from depending on the database.
        if (!nullsGiven)
            key.nullsFirst = !key.ascending; // asc puts nulls last, desc first
        keys.append(key);
    }
    if (keys.size() > maxOrderKeys)
        throw badFilter(QStringLiteral("order takes at most %1 keys").arg(maxOrderKeys));
    return keys;
}

// The name of the table stands before the column, so a column of the same name in another table of
// the statement cannot be meant. The statement must therefore use the table under its own name,
// without an alias.
QString columnSql(const Store &store, const Table &table, const Column &column)
{
    return store.dialect().quote(table.name) + QLatin1Char('.') + store.dialect().quote(column.name);
}

} // namespace

SelectNode parseSelect(const Table &table, const QString &text)
{
    return SelectParser(text).parse(table);
}

RestQuery RestQuery::parse(const Table &table, const Request &request, const Store &store)
{
    RestQuery query;
    bool selectGiven = false;
    qsizetype patternTerms = 0;
    for (const auto &[key, value] : request.query) {
        // The fixed keys are tested before the filters, so a column with one of these names could
        // not be filtered on.
        if (key == QLatin1String("select")) {
            if (selectGiven)
                throw badSelect(QStringLiteral("select given twice"));
            query.select = parseSelect(table, value);
            selectGiven = true;
        } else if (key == QLatin1String("order")) {
            // A later order replaces an earlier one, and a later limit does the same, while the
            // columns of several on_conflict keys add up.
            query.order = parseOrder(table, value);
        } else if (key == QLatin1String("limit")) {
            bool ok = false;
            const qint64 limit = value.toLongLong(&ok);
            if (!ok || limit < 0)
                throw badFilter(QStringLiteral("limit must be a whole number of rows"));
            query.limit = limit;
        } else if (key == QLatin1String("on_conflict")) {
            for (const QString &name : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                query.onConflict.append(&requireColumn(table, name.trimmed()));
        } else if (key == QLatin1String("offset")) {
            throw badFilter(QStringLiteral("offset is not offered"));
        } else {
            // Tested before the value is parsed, so the 41st filter costs no work.
            if (query.filters.size() == maxFilters)
                throw tooManyTerms();
            query.filters.append(key == QLatin1String("or")
                                     ? parseOr(table, value)
                                     : parseFilter(store, requireColumn(table, key), value));
            // Counts the patterns of all or=(…) together: two groups of 12 each pass on their own,
            // but make 24 and are refused here. Other filters have no patterns and add 0.
            patternTerms += query.filters.last().patterns.size();
            if (patternTerms > maxOrTerms)
                throw tooManyTerms();
        }
    }
    // Done after the loop, since the select may stand anywhere in the query string.
    if (!selectGiven)
        query.select = parseSelect(table, QStringLiteral("*"));
    return query;
}

bool RestQuery::hasPatternFilter() const
{
    for (const Filter &filter : filters) {
        if (filter.op == Filter::Op::AnyIlike)
            return true;
    }
    return false;
}

// The result can be empty, with no filters or when no filter gave a condition, and the caller must
// then write no WHERE for it. New values go after those already in `binds`, so the condition has
// to stand after the question marks those belong to.
QString filterSql(Store &store, const Table &table, const QList<Filter> &filters, QVariantList &binds)
{
    QStringList conditions;
    const QVariant trueValue = store.boolValue(true);
    const QVariant falseValue = store.boolValue(false);
    for (const Filter &filter : filters) {
        if (filter.op == Filter::Op::AnyIlike) {
            if (!patternsInStatement(store)) {
                // The server narrows the rows by its own lower-casing; the service's matcher decides.
                const QString candidates = searchCandidateSql(store, table, filter.patterns, binds);
                // Without a candidate condition the statement keeps all rows as far as this filter
                // goes. In both cases the caller has to test the rows with the filters from
                // patternsLeft, or rows that do not match would be answered.
                if (!candidates.isEmpty())
                    conditions.append(candidates);
                continue;
            }
            QStringList terms;
            for (const auto &[column, pattern] : filter.patterns) {
                terms.append(QLatin1String(sqliteIlikeFunction) + QLatin1Char('(') +
                             columnSql(store, table, *column) + QStringLiteral(", ?) = 1"));
                // An empty pattern matches the empty text: bound as text, never as null.
                binds.append(pattern.text().isNull() ? QStringLiteral("") : pattern.text());
            }
            // The parentheses are needed because the conditions are joined with AND, which binds
            // tighter than OR: without them x = ? AND a OR b would let in rows that fail the first
            // test.
            conditions.append(QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
            continue;
        }
        const QString column = columnSql(store, table, *filter.column);
        switch (filter.op) {
        case Filter::Op::Eq:
            conditions.append(column + QStringLiteral(" = ?"));
            binds.append(filter.values.first());
            break;
        case Filter::Op::In: {
            // PostgreSQL rejects an empty IN () as a syntax error, so a condition that is never
            // true stands for the empty list and gives no row.
            if (filter.values.isEmpty()) {
                conditions.append(QStringLiteral("1 = 0"));
                break;
            }
            QStringList marks;
            for (const QVariant &value : filter.values) {
                marks.append(QStringLiteral("?"));
                binds.append(value);
            }
            conditions.append(column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                              QLatin1Char(')'));
            break;
        }
        case Filter::Op::IsNull:
            conditions.append(column + QStringLiteral(" IS NULL"));
            break;
        case Filter::Op::NotIsNull:
            conditions.append(column + QStringLiteral(" IS NOT NULL"));
            break;
        case Filter::Op::IsTrue:
        case Filter::Op::IsFalse:
            // A null compared with = is not true in SQL, so rows with null are left out, just as
            // IS TRUE and IS FALSE would do.
            conditions.append(column + QStringLiteral(" = ?"));
            binds.append(filter.op == Filter::Op::IsTrue ? trueValue : falseValue);
            break;
        case Filter::Op::NotIsTrue:
        case Filter::Op::NotIsFalse:
            // Null has to count as not true and as not false, but null <> ? gives null and would
            // drop the row, hence the test for null beside it. For the values true, false and
            // null, not.is.true keeps false and null. The parentheses hold the OR together among
            // the ANDs.
            conditions.append(QStringLiteral("(") + column + QStringLiteral(" IS NULL OR ") + column +
                              QStringLiteral(" <> ?)"));
            binds.append(filter.op == Filter::Op::NotIsTrue ? trueValue : falseValue);
            break;
        // Not reached, as the branch at the top of the loop has dealt with these; it is named so
        // that the switch covers the operator.
        case Filter::Op::AnyIlike:
            break;
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

// filterSql and patternsLeft both ask this. They must agree, or a pattern would be decided twice
// or not at all.
bool patternsInStatement(const Store &store)
{
    return store.dialect().kind() == SqlDialect::Kind::Sqlite;
}

// Empty on SQLite, where the statement has already decided. Elsewhere a row has to pass each
// filter given back, and passes one when any of its patterns matches.
QList<Filter> patternsLeft(const Store &store, const QList<Filter> &filters)
{
    QList<Filter> left;
    if (patternsInStatement(store))
        return left;
    for (const Filter &filter : filters) {
        if (filter.op == Filter::Op::AnyIlike)
            left.append(filter);
    }
    return left;
}

} // namespace mirovel::backend
