#include "backend/search_index.h"

#include "backend/sqlite_ilike.h"
#include "backend/store.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcSearch, "mirovel.backend.search")

namespace {

// The entries of one company take numbers from its scope's number times this.
constexpr qint64 scopeSpan = qint64(1) << 32;
// The separator between a row's searched texts in its index entry.
constexpr char32_t textSeparator = 0x1F;
// Code points up to here are compared between the service's and PostgreSQL's folding: no cased
// letter lies beyond the first two planes.
constexpr char32_t lastFoldedCodePoint = 0x1FFFF;
// Trigrams asked of the FTS5 index for one run of a pattern: a long run gains little from more.
constexpr int maxTrigramsPerRun = 6;
// A search whose index finds up to this many rows reads those rows whatever the list's size.
constexpr qint64 fewCandidates = 1000;

QString trigramExtension = QStringLiteral("pg_trgm");

QString quoted(const Store &store, const QString &name)
{
    return store.dialect().quote(name);
}

QString qualifiedColumn(const Store &store, const Table &table, const Column &column)
{
    return quoted(store, table.name) + QLatin1Char('.') + quoted(store, column.name);
}

bool isPostgres(const Store &store)
{
    return store.dialect().kind() == SqlDialect::Kind::Postgres;
}

/** A code point as a QString (QString::fromUcs4 would take a leading U+FEFF for a byte order mark). */
QString codePointText(char32_t c)
{
    QString text;
    if (c > 0xFFFF) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(char16_t(c)));
    }
    return text;
}

QString textOfRun(const std::u32string &run)
{
    QString text;
    for (const char32_t c : run)
        text += codePointText(c);
    return text;
}

// SQLite -------------------------------------------------------------------------------------------

QString sqliteScopeSql(const Store &store, const SearchIndex &index, const QString &row)
{
    return index.scope ? row + QLatin1Char('.') + quoted(store, index.scope->name) : QStringLiteral("''");
}

QString sqliteBodySql(const Store &store, const SearchIndex &index, const QString &row)
{
    QStringList texts;
    for (const Column *column : index.columns)
        texts.append(row + QLatin1Char('.') + quoted(store, column->name));
    return QLatin1String(sqliteSearchTextFunction) + QLatin1Char('(') + texts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

/** The statements that give a new row its entry: its company's scope, its number there (one past the
 *  company's last) and its folded texts. */
QStringList sqliteEntryStatements(const Store &store, const SearchIndex &index)
{
    const QString docs = quoted(store, index.docsName());
    const QString scope = sqliteScopeSql(store, index, QStringLiteral("new"));
    return {
        QStringLiteral("INSERT OR IGNORE INTO search_scopes (scope) VALUES (%1)").arg(scope),
        QStringLiteral("INSERT INTO %1 (doc, id) SELECT max(coalesce((SELECT d.doc FROM %1 AS d "
                       "WHERE d.doc < (sc.no + 1) * %2 ORDER BY d.doc DESC LIMIT 1), -1) + 1, sc.no * %2), "
                       "new.\"id\" FROM search_scopes AS sc WHERE sc.scope = %3")
            .arg(docs, QString::number(scopeSpan), scope),
        QStringLiteral("INSERT INTO %1 (rowid, body) SELECT doc, %2 FROM %3 WHERE id = new.\"id\"")
            .arg(quoted(store, index.name()), sqliteBodySql(store, index, QStringLiteral("new")), docs),
    };
}

QStringList sqliteRemovalStatements(const Store &store, const SearchIndex &index)
{
    const QString docs = quoted(store, index.docsName());
    return {QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT doc FROM %2 WHERE id = old.\"id\")")
                .arg(quoted(store, index.name()), docs),
            QStringLiteral("DELETE FROM %1 WHERE id = old.\"id\"").arg(docs)};
}

QStringList sqliteIndexStatements(const Store &store, const SearchIndex &index)
{
    const QString table = quoted(store, index.table->name);
    const QString docs = quoted(store, index.docsName());
    const QString fts = quoted(store, index.name());
    const QString prefix = index.table->name + QStringLiteral("_search_");
    QStringList watched;
    for (const Column *column : index.columns)
        watched.append(quoted(store, column->name));
    if (index.scope)
        watched.append(quoted(store, index.scope->name));
    const auto trigger = [&](const QString &name, const QString &event, const QStringList &body) {
        return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN %4; END")
            .arg(quoted(store, prefix + name), event, table, body.join(QStringLiteral("; ")));
    };
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS search_scopes (no INTEGER PRIMARY KEY, "
                       "scope TEXT NOT NULL UNIQUE)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (doc INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE)")
            .arg(docs),
        // Case-sensitive trigrams of texts the service has folded; no positions (detail=none): a run
        // of a pattern is asked as all of its trigrams and the matcher checks their order.
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(body, "
                       "tokenize = 'trigram case_sensitive 1', detail = none, columnsize = 0)")
            .arg(fts),
        trigger(QStringLiteral("insert"), QStringLiteral("INSERT"), sqliteEntryStatements(store, index)),
        trigger(QStringLiteral("delete"), QStringLiteral("DELETE"), sqliteRemovalStatements(store, index)),
        trigger(QStringLiteral("update"), QStringLiteral("UPDATE OF ") + watched.join(QStringLiteral(", ")),
                sqliteRemovalStatements(store, index) + sqliteEntryStatements(store, index)),
    };
    // The rows there are: numbered in their company's range in the order they were written.
    const QString scope = sqliteScopeSql(store, index, QStringLiteral("t"));
    statements += {
        QStringLiteral("DELETE FROM %1").arg(fts),
        QStringLiteral("DELETE FROM %1").arg(docs),
        QStringLiteral("INSERT OR IGNORE INTO search_scopes (scope) SELECT DISTINCT %1 FROM %2 AS t")
            .arg(scope, table),
        QStringLiteral(
            "INSERT INTO %1 (doc, id) SELECT sc.no * %2 + row_number() OVER (PARTITION BY sc.no "
            "ORDER BY t.rowid) - 1, t.\"id\" FROM %3 AS t JOIN search_scopes AS sc ON sc.scope = %4")
            .arg(docs, QString::number(scopeSpan), table, scope),
        QStringLiteral(
            "INSERT INTO %1 (rowid, body) SELECT d.doc, %2 FROM %3 AS t JOIN %4 AS d ON d.id = t.\"id\"")
            .arg(fts, sqliteBodySql(store, index, QStringLiteral("t")), table, docs),
    };
    return statements;
}

// PostgreSQL ---------------------------------------------------------------------------------------

/** The service's folding of every code point it changes (up to lastFoldedCodePoint), once per process. */
const QHash<char32_t, std::u32string> &serviceFolding()
{
    static const QHash<char32_t, std::u32string> folding = [] {
        QHash<char32_t, std::u32string> changed;
        for (char32_t c = 1; c <= lastFoldedCodePoint; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            std::u32string folded = foldForIlike(codePointText(c));
            if (folded != std::u32string(1, c))
                changed.insert(c, std::move(folded));
        }
        return changed;
    }();
    return folding;
}

/** Which folded characters the server's folding (searchFoldSql) gives where the service's does: a
 *  run of such characters in a folded text is in the server's folding of the same text. */
class ServerFolding
{
public:
    /** Every character unsafe: the server's folding could not be read. */
    ServerFolding() = default;
    explicit ServerFolding(const QHash<char32_t, std::u32string> &server) : m_known(true)
    {
        const QHash<char32_t, std::u32string> &service = serviceFolding();
        const auto mark = [this](char32_t c, const std::u32string &folded) {
            m_unsafe.insert(c);
            for (const char32_t part : folded)
                m_unsafe.insert(part);
        };
        for (auto it = service.cbegin(); it != service.cend(); ++it) {
            const auto found = server.constFind(it.key());
            if (found == server.cend() ? *it != std::u32string(1, it.key()) : *found != *it)
                mark(it.key(), *it);
        }
        for (auto it = server.cbegin(); it != server.cend(); ++it) {
            const auto found = service.constFind(it.key());
            const std::u32string ours = found == service.cend() ? std::u32string(1, it.key()) : *found;
            if (*it != ours)
                mark(it.key(), ours);
        }
        // Lower-casing that looks at neighbours (a final sigma, the dot a Lithuanian i keeps before
        // an accent) differs from the service's in text although each letter alone agrees.
        for (const char32_t c : {char32_t(0x03C2), char32_t(0x03C3)})
            m_unsafe.insert(c);
    }

    bool safe(char32_t c) const
    {
        if (!m_known)
            return false;
        if (m_unsafe.count(c) > 0)
            return false;
        // Combining marks: the server may insert or keep them where the service does not.
        const QChar::Category category = QChar::category(c);
        return category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing;
    }

private:
    bool m_known = false;
    std::unordered_set<char32_t> m_unsafe;
};

/** The server's folding of a database, read once per process: every code point it changes. */
std::shared_ptr<const ServerFolding> serverFoldingOf(Store &store)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const ServerFolding>> known;
    // One database, whatever schema a store works in.
    QUrl url(store.databaseKey());
    url.setQuery(QString());
    const QString key = url.toString();
    {
        const std::lock_guard guard(lock);
        if (const auto it = known.constFind(key); it != known.cend())
            return *it;
    }
    std::shared_ptr<const ServerFolding> folding;
    try {
        const QString character = QStringLiteral("chr(cp)");
        StoreQuery changed = store.exec(
            QStringLiteral("SELECT cp, %1 FROM generate_series(1, %2) AS cp WHERE (cp < 55296 OR cp > 57343) "
                           "AND %1 <> %3")
                .arg(searchFoldSql(character), QString::number(lastFoldedCodePoint), character));
        QHash<char32_t, std::u32string> server;
        while (changed.next()) {
            const QList<uint> folded = changed.value(1).toString().toUcs4();
            server.insert(char32_t(changed.value(0).toLongLong()),
                          std::u32string(folded.begin(), folded.end()));
        }
        folding = std::make_shared<const ServerFolding>(server);
    } catch (const std::exception &error) {
        // Searches stay right: every row is read in the list's order and checked by the service.
        qCWarning(lcSearch) << "cannot read the server's lower-casing; searches read without narrowing:"
                            << error.what();
        folding = std::make_shared<const ServerFolding>();
    }
    const std::lock_guard guard(lock);
    known.insert(key, folding);
    return folding;
}

/** A LIKE pattern every text that the pattern matches (folded by searchFoldSql) is like: the pattern's
 *  runs of characters folded alike on both sides, in order, anything around and between them. None
 *  when no such character is left. */
std::optional<QString> candidateLike(const ServerFolding &folding, const IlikePattern &pattern)
{
    QString like;
    bool any = false;
    const auto escape = [](char32_t c) {
        return c == U'\\' || c == U'%' || c == U'_' ? QStringLiteral("\\") + codePointText(c)
                                                    : codePointText(c);
    };
    for (const std::u32string &run : pattern.literalRuns()) {
        bool open = false;
        for (const char32_t c : run) {
            if (!folding.safe(c)) {
                open = false;
                continue;
            }
            if (!open)
                like += QLatin1Char('%');
            like += escape(c);
            open = any = true;
        }
    }
    if (!any)
        return std::nullopt;
    return like + QLatin1Char('%');
}

QString trigramIndexSql(const Store &store, const SearchIndex &index, const QString &extensionSchema)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin ((%3) %4.gin_trgm_ops)")
        .arg(quoted(store, index.name()), quoted(store, index.table->name), searchTextSql(store, index),
             quoted(store, extensionSchema));
}

/** The schema pg_trgm lives in, creating the extension first where it is missing; empty when it
 *  cannot be had, with the reason. */
QString trigramSchema(Store &store, QString &reason)
{
    try {
        return store.transaction([&] {
            store.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS ") + quoted(store, trigramExtension));
            StoreQuery schema = store.exec(QStringLiteral("SELECT n.nspname FROM pg_extension AS e JOIN "
                                                          "pg_namespace AS n ON n.oid = e.extnamespace "
                                                          "WHERE e.extname = ?"),
                                           {trigramExtension});
            return schema.next() ? schema.value(0).toString() : QString();
        });
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
        return {};
    }
}

bool trigramIndexesPresent(Store &store)
{
    QStringList names;
    QVariantList binds;
    for (const SearchIndex &index : searchIndexes()) {
        names.append(QStringLiteral("?"));
        binds.append(index.name());
    }
    StoreQuery found = store.exec(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                                                 "current_schema() AND indexname IN (") +
                                      names.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                  binds);
    return found.next() && found.value(0).toInt() == searchIndexes().size();
}

/** Makes the trigram indexes; false (with the reason) when pg_trgm cannot be had. */
bool createTrigramIndexes(Store &store, QString &reason)
{
    const QString schema = trigramSchema(store, reason);
    if (schema.isEmpty()) {
        if (reason.isEmpty())
            reason = QStringLiteral("the extension %1 is not there").arg(trigramExtension);
        return false;
    }
    QStringList statements;
    for (const SearchIndex &index : searchIndexes())
        statements.append(trigramIndexSql(store, index, schema));
    store.execAll(statements);
    return true;
}

void warnWithoutTrigrams(const QString &reason)
{
    qCWarning(lcSearch).noquote() << "searches read without trigram indexes (" + trigramExtension +
                                         " cannot be created on this server: " + reason +
                                         "); they stay right but grow with the lists";
}

} // namespace

const QList<SearchIndex> &searchIndexes()
{
    static const QList<SearchIndex> indexes = [] {
        struct Declared
        {
            const char *table;
            QStringList columns;
        };
        const Declared declared[] = {
            {"customers", {"name", "phone", "city", "email"}},
            {"articles", {"code", "name"}},
            {"profiles", {"full_name", "email"}},
            {"companies", {"name"}},
        };
        QList<SearchIndex> list;
        for (const Declared &item : declared) {
            const Table *table = Schema::instance().find(QLatin1String(item.table));
            if (!table || table->isView() || table->primaryKey != QStringList{QStringLiteral("id")})
                throw std::logic_error("a search index names a table without an id");
            SearchIndex index;
            index.table = table;
            for (const QString &name : item.columns) {
                const Column *column = table->column(name);
                if (!column || column->kind != ColumnKind::Text)
                    throw std::logic_error("a search index names a column that holds no text");
                index.columns.append(column);
            }
            if (table->access.scope == Scope::Company)
                index.scope = table->column(table->ownerColumn);
            list.append(index);
        }
        return list;
    }();
    return indexes;
}

const SearchIndex *searchIndexOf(const Table &table)
{
    for (const SearchIndex &index : searchIndexes()) {
        if (index.table == &table)
            return &index;
    }
    return nullptr;
}

void setTrigramExtension(const QString &name)
{
    trigramExtension = name;
}

void createSearchIndexes(Store &store)
{
    if (!isPostgres(store)) {
        QStringList statements;
        for (const SearchIndex &index : searchIndexes())
            statements += sqliteIndexStatements(store, index);
        store.execAll(statements);
        return;
    }
    QString reason;
    if (!createTrigramIndexes(store, reason))
        warnWithoutTrigrams(reason);
}

void checkSearchIndexes(Store &store)
{
    if (!isPostgres(store))
        return;
    static std::mutex lock;
    static QSet<QString> checked;
    {
        const std::lock_guard guard(lock);
        if (checked.contains(store.databaseKey()))
            return;
        checked.insert(store.databaseKey());
    }
    if (trigramIndexesPresent(store))
        return;
    QString reason;
    const bool made = store.transaction([&] {
        // One server at a time, as a migration.
        store.exec(store.dialect().migrationLock());
        return trigramIndexesPresent(store) || createTrigramIndexes(store, reason);
    });
    if (made)
        qCInfo(lcSearch) << "trigram indexes made for searches";
    else
        warnWithoutTrigrams(reason);
}

QString searchFoldSql(const QString &textSql)
{
    // U+0130 is lower-cased to i and a combining dot, U+212A to k: their forms in the service's folding
    // are put in first, so the server's lower-casing of ASCII letters and the rest meet them as they are.
    return QStringLiteral("lower(replace(replace(%1, chr(304), chr(105) || chr(775)), chr(8490), 'k'))")
        .arg(textSql);
}

QString searchTextSql(const Store &store, const SearchIndex &index)
{
    QStringList texts;
    for (const Column *column : index.columns)
        texts.append(QStringLiteral("coalesce(%1, '')").arg(qualifiedColumn(store, *index.table, *column)));
    return searchFoldSql(texts.join(QStringLiteral(" || chr(31) || ")));
}

QString searchCandidateSql(Store &store, const Table &table, const IlikeTerms &terms, QVariantList &binds)
{
    const std::shared_ptr<const ServerFolding> folding = serverFoldingOf(store);
    const SearchIndex *index = searchIndexOf(table);
    QStringList conditions;
    QVariantList values;
    for (const auto &[column, pattern] : terms) {
        const std::optional<QString> like = candidateLike(*folding, pattern);
        if (!like)
            return {}; // this term may match any row, so the filter narrows nothing
        // A term of an indexed column asks the index's one expression of every column: a superset of
        // the rows where that column matches.
        const QString text = index && index->covers(column)
                                 ? searchTextSql(store, *index)
                                 : searchFoldSql(qualifiedColumn(store, table, *column));
        const QString condition = text + QStringLiteral(" LIKE ?");
        bool seen = false;
        for (qsizetype i = 0; i < conditions.size(); ++i)
            seen = seen || (conditions[i] == condition && values[i] == QVariant(*like));
        if (seen)
            continue;
        conditions.append(condition);
        values.append(*like);
    }
    if (conditions.isEmpty())
        return {};
    binds += values;
    return QLatin1Char('(') + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

std::optional<QString> trigramQuery(const IlikeTerms &terms)
{
    QStringList alternatives;
    for (const auto &[column, pattern] : terms) {
        QStringList trigrams;
        for (const std::u32string &run : pattern.literalRuns()) {
            if (run.size() < 3)
                continue;
            // Evenly spread over a long run, its first and last trigram always among them.
            const qsizetype count = qsizetype(run.size()) - 2;
            const qsizetype asked = std::min<qsizetype>(count, maxTrigramsPerRun);
            qsizetype previous = -1;
            for (qsizetype i = 0; i < asked; ++i) {
                const qsizetype at = asked == 1 ? 0 : i * (count - 1) / (asked - 1);
                if (at == previous)
                    continue;
                previous = at;
                QString trigram = textOfRun(run.substr(std::size_t(at), 3));
                trigram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                trigrams.append(QLatin1Char('"') + trigram + QLatin1Char('"'));
            }
        }
        if (trigrams.isEmpty())
            return std::nullopt;
        const QString alternative =
            QLatin1Char('(') + trigrams.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        if (!alternatives.contains(alternative))
            alternatives.append(alternative);
    }
    if (alternatives.isEmpty())
        return std::nullopt;
    return alternatives.join(QStringLiteral(" OR "));
}

std::optional<QString> searchCandidates(Store &store, const SearchIndex &index, const IlikeTerms &terms,
                                        const QStringList &companies, std::optional<qint64> limit)
{
    for (const auto &term : terms) {
        if (!index.covers(term.first))
            return std::nullopt;
    }
    const std::optional<QString> query = trigramQuery(terms);
    if (!query)
        return std::nullopt;
    // The ranges of the companies' entries and how many rows each has (its last number, near enough).
    QStringList marks;
    QVariantList scopes;
    for (const QString &company : index.scope ? companies : QStringList{QString()}) {
        marks.append(QStringLiteral("?"));
        scopes.append(company.isNull() ? QStringLiteral("") : company);
    }
    if (scopes.isEmpty())
        return QStringLiteral("[]");
    const QString docs = quoted(store, index.docsName());
    StoreQuery ranges = store.exec(
        QStringLiteral(
            "SELECT sc.no, (SELECT d.doc FROM %1 AS d WHERE d.doc < (sc.no + 1) * %2 ORDER BY d.doc "
            "DESC LIMIT 1) FROM search_scopes AS sc WHERE sc.scope IN (%3)")
            .arg(docs, QString::number(scopeSpan), marks.join(QStringLiteral(", "))),
        scopes);
    struct Span
    {
        qint64 first = 0;
        qint64 rows = 0; // its last number past the first, near enough its rows
    };
    QList<Span> spans;
    qint64 rows = 0;
    while (ranges.next()) {
        const qint64 first = ranges.value(0).toLongLong() * scopeSpan;
        const QVariant last = ranges.value(1);
        if (last.isNull() || last.toLongLong() < first)
            continue;
        spans.append({first, last.toLongLong() - first + 1});
        rows += spans.last().rows;
    }
    // Reading the candidates costs about as much per row as reading the list in its order, which
    // stops at the limit's last match: with c candidates among n rows, about limit × n / c rows. The
    // candidates are read while c² stays below that bound (a quarter of it: they are also sorted).
    qint64 enough = limit ? qint64(std::sqrt(double(*limit) * double(rows) / 4.0)) : rows / 4;
    enough = std::max(enough, fewCandidates);
    QStringList found;
    const QString sql =
        QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? AND rowid > ? AND rowid < ? LIMIT ?")
            .arg(quoted(store, index.name()));
    for (const Span &span : spans) {
        // The entries come in the order of their numbers, which is the order the rows were written:
        // how far into its range a company's first thousand candidates reach tells how many there
        // are, so a search that finds too many stops there.
        qint64 after = span.first - 1;
        qint64 inSpan = 0;
        while (true) {
            StoreQuery entries = store.exec(sql, {*query, after, span.first + scopeSpan, fewCandidates});
            qint64 read = 0;
            while (entries.next()) {
                after = entries.value(0).toLongLong();
                found.append(QString::number(after));
                ++read;
            }
            inSpan += read;
            if (found.size() > enough)
                return std::nullopt;
            if (read < fewCandidates)
                break;
            const double share = double(after - span.first + 1) / double(span.rows);
            if (double(found.size() - inSpan) + double(inSpan) / std::min(1.0, share) > double(enough))
                return std::nullopt;
        }
    }
    return QLatin1Char('[') + found.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString candidateRowsSql(const Store &store, const SearchIndex &index)
{
    return QStringLiteral("json_each(?) AS search_hits CROSS JOIN %1 AS search_docs ON search_docs.doc = "
                          "search_hits.value CROSS JOIN ")
        .arg(quoted(store, index.docsName()));
}

QString candidateJoinSql(const Store &store, const SearchIndex &index)
{
    return quoted(store, index.table->name) + QStringLiteral(".\"id\" = search_docs.id");
}

QString candidateConditionSql(const Store &store, const SearchIndex &index)
{
    return QStringLiteral("%1.\"id\" IN (SELECT id FROM %2 WHERE doc IN (SELECT value FROM json_each(?)))")
        .arg(quoted(store, index.table->name), quoted(store, index.docsName()));
}

} // namespace mirovel::backend
