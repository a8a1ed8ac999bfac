#pragma once

#include "backend/ilike.h"
#include "backend/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace mirovel::backend {

class Store;

/** The ilike terms of one or=(…) filter: each a column and its pattern. */
using IlikeTerms = QList<std::pair<const Column *, IlikePattern>>;

/** A table whose text columns are searched through an index of their three-character pieces
 *  (trigrams), so that a search reads the rows that may match instead of every row of a company:
 *  - SQLite: an FTS5 table with the trigram tokenizer over the texts as the service folds them
 *    (joined by a unit separator), one entry per row, kept in step by triggers on the table; the
 *    entries of each company are numbered in a range of their own, so a search asks the index for
 *    one company's entries. The matches are then checked by the service's own matcher.
 *  - PostgreSQL: a GIN index of pg_trgm over the texts lower-cased by the server (see
 *    searchFoldSql); a search narrows the rows by LIKE on that expression and the service's own
 *    matcher checks what comes back. Without pg_trgm the same LIKE narrows the rows without an index.
 *  Patterns without a run of three characters leave the index out and read the list in its order,
 *  no further than the read's limit of matches. */
struct SearchIndex
{
    const Table *table = nullptr;
    QList<const Column *> columns; // the searched texts, in this order
    const Column *scope = nullptr; // the company of a row; null where the rows belong to no company

    bool covers(const Column *column) const { return columns.contains(column); }
    /** The FTS5 table (SQLite) or the GIN index (PostgreSQL). */
    QString name() const { return table->name + QStringLiteral("_search"); }
    /** SQLite: each row's number in the FTS5 table, by the row's id. */
    QString docsName() const { return table->name + QStringLiteral("_search_docs"); }
};

/** The searched lists: customers by name, phone, city and e-mail; articles by code and name;
 *  people by name and e-mail; companies by name. */
const QList<SearchIndex> &searchIndexes();
const SearchIndex *searchIndexOf(const Table &table);

/** Creates the search indexes and fills them from the rows there are (a migration step; it may run
 *  again). On PostgreSQL the indexes need pg_trgm: when the extension cannot be created the step
 *  says so in the log and searches read without the index. */
void createSearchIndexes(Store &store);

/** At a service's start (once per database and process): on PostgreSQL, makes the trigram indexes
 *  when an earlier start could not (pg_trgm installed since), and says in the log when searches run
 *  without them. */
void checkSearchIndexes(Store &store);

/** The PostgreSQL extension behind the trigram indexes ("pg_trgm"); tests name one the server lacks. */
void setTrigramExtension(const QString &name);

/** PostgreSQL: a text as its search index holds it: lower-cased by the server, with the characters
 *  whose Unicode lower case holds an ASCII letter (İ, the Kelvin sign) replaced first as the service
 *  folds them. An immutable expression, so an index can hold it. */
QString searchFoldSql(const QString &textSql);

/** PostgreSQL: the one expression the table's GIN index holds (every searched column, folded, joined). */
QString searchTextSql(const Store &store, const SearchIndex &index);

/** PostgreSQL: a condition (with its binds) true for every row of the table where a term matches, and
 *  for few others; empty when the terms cannot narrow the rows (a pattern without a character the
 *  server folds as the service does). The terms are then checked by the service's matcher. */
QString searchCandidateSql(Store &store, const Table &table, const IlikeTerms &terms, QVariantList &binds);

/** SQLite: the index entries (a JSON array of their numbers) of the given companies' rows (every row
 *  where the index has no company) that may match one of the terms; none when the index cannot narrow
 *  the rows (a term without three characters in a row, a column outside the index) or when so many
 *  may match that reading the list in its order finds the `limit` first matches sooner. */
std::optional<QString> searchCandidates(Store &store, const SearchIndex &index, const IlikeTerms &terms,
                                        const QStringList &companies, std::optional<qint64> limit);

/** SQLite: the start of a FROM clause that reads the table's rows of the candidates (bound to its one
 *  placeholder) by their ids; the table's name follows it, then " ON " and candidateJoinSql. The
 *  candidates lead (SQLite keeps the order of a CROSS JOIN), where the list's index would walk every
 *  row of the company. */
QString candidateRowsSql(const Store &store, const SearchIndex &index);
QString candidateJoinSql(const Store &store, const SearchIndex &index);

/** SQLite: a condition true for the table's rows among the candidates bound to its one placeholder. */
QString candidateConditionSql(const Store &store, const SearchIndex &index);

/** SQLite: the FTS5 query finding every text that one of the terms matches (texts holding every
 *  trigram of each run of the term's pattern); none when a term has no run of three characters. */
std::optional<QString> trigramQuery(const IlikeTerms &terms);

} // namespace mirovel::backend
