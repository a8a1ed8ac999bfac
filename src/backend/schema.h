#pragma once

#include "backend/roles.h"
#include "engine/json.h"
#include "engine/text_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <deque>
#include <optional>

namespace mirovel::backend {

/** The stored names of the values of an engine enumeration, in their order: what a column of that
 *  enumeration is `among`. Each value's name is found beside its type (`engine::name`). */
template <typename Values> QStringList storedNames(const Values &values)
{
    QStringList names;
    for (const auto value : values)
        names << QString::fromLatin1(name(value));
    return names;
}

/** The kind of a column: decides its SQL type on each store and its JSON form on the wire. */
enum class ColumnKind { Text, Integer, Real, Bool, Json, Timestamp, Date };

/** What happens to a referencing row when the referenced row is deleted. */
enum class OnDelete { Restrict, Cascade, SetNull };

/** A reference from a column to another table's key; also what embedding follows. */
struct Reference
{
    QString table;
    QString column = QStringLiteral("id");
    OnDelete onDelete = OnDelete::Restrict;
};

/** The longest values columns hold unless they declare their own bound. Texts count characters (Unicode
 *  code points); JSON values the bytes of their text. */
namespace bounds {
inline constexpr qsizetype name = engine::textBounds::name;         // names, codes and e-mail addresses
inline constexpr qsizetype freeText = engine::textBounds::freeText; // notes, descriptions, other texts
inline constexpr qsizetype stored = 2 * 1024 * 1024;                // a stored JSON value such as a design
inline constexpr qsizetype image = 2'800'000;                       // base64 image data: 2 MiB of picture
inline constexpr double money = 1e9;              // every price, amount and cost, either sign
inline constexpr double stock = 1e6;              // every stock quantity (moves, purchase lines, offcuts)
inline constexpr qsizetype rowsPerInsert = 1'000; // rows of one array insert (longer lists go in runs)
} // namespace bounds

/** The number of characters of a text as its bound counts them (a surrogate pair is one). */
qsizetype characterCount(const QString &text);

/** `text` cut after `bound` characters, never inside one; all of it when it holds no more. */
QString cutToBound(const QString &text, qsizetype bound);

/** What a copy keeps of `text` in the declared `column` of `table`: all of it within the column's
 *  bound, else its first characters up to it. A text copied from a column of a wider bound (or
 *  stored before a bound was declared) then never fails the write it is copied by. */
QString fittedTo(const QString &table, const QString &column, const QString &text);

/** One declared column. Defaults are JSON values in the column's wire form. */
struct Column
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    bool required = false;  // not null
    bool server = false;    // set by the service; a client value is ignored
    bool hidden = false;    // never returned to any client (hashes)
    bool nonBlank = false;  // text that must hold something besides blanks
    bool lowerCase = false; // text stored lower-cased
    std::optional<Json> defaultValue;
    QStringList oneOf; // allowed text values (null stays allowed unless required)
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<Reference> reference;
    bool exclusiveMinimum = false;
    bool nextWhenAbsent = false;        // integer: one more than the company's highest when not sent
    std::optional<qsizetype> maxLength; // text and JSON: a bound of its own instead of the kind's

    /** True for a number the column takes: finite and within its minimum and maximum. */
    bool admits(double number) const
    {
        if (!std::isfinite(number) || (maximum && number > *maximum))
            return false;
        return !minimum || (exclusiveMinimum ? number > *minimum : number >= *minimum);
    }

    /** The longest text or JSON text the column takes (see bounds). */
    qsizetype lengthBound() const
    {
        return maxLength.value_or(kind == ColumnKind::Json ? bounds::stored : bounds::freeText);
    }

    Column &req()
    {
        required = true;
        return *this;
    }
    Column &srv()
    {
        server = true;
        return *this;
    }
    Column &hide()
    {
        hidden = true;
        return *this;
    }
    Column &blankRefused()
    {
        nonBlank = true;
        return *this;
    }
    Column &lower()
    {
        lowerCase = true;
        return *this;
    }
    Column &def(Json value)
    {
        defaultValue = std::move(value);
        return *this;
    }
    Column &among(QStringList values)
    {
        oneOf = std::move(values);
        return *this;
    }
    Column &range(double low, double high)
    {
        minimum = low;
        maximum = high;
        return *this;
    }
    Column &atLeast(double low)
    {
        minimum = low;
        return *this;
    }
    Column &above(double low)
    {
        minimum = low;
        exclusiveMinimum = true;
        return *this;
    }
    /** A stock quantity: finite, at most bounds::stock, at least its own minimum if it has one (set
     *  before), else −bounds::stock. */
    Column &stock()
    {
        if (!minimum)
            minimum = -bounds::stock;
        maximum = bounds::stock;
        return *this;
    }
    /** A price, amount or cost: finite and at most bounds::money, at least its own minimum if it has one
     *  (set before), else −bounds::money. */
    Column &money()
    {
        if (!minimum)
            minimum = -bounds::money;
        maximum = bounds::money;
        return *this;
    }
    Column &bound(qsizetype limit)
    {
        maxLength = limit;
        return *this;
    }
    Column &countsUp()
    {
        nextWhenAbsent = true;
        return *this;
    }
    Column &refs(const QString &table, OnDelete onDelete = OnDelete::Restrict,
                 const QString &column = QStringLiteral("id"));
};

/** A unique key: plain columns, or (for keys no column list can say) a fixed SQL expression and condition. */
struct UniqueKey
{
    QString name;
    QStringList columns;
    QString expressionSql; // replaces the column list in the index when set, e.g. "company_id, lower(code)"
    QString whereSql;      // a partial key's condition, fixed text of the declaration
};

/** Which rows of a table a caller reaches, before the table's own rules in C++. */
enum class Scope {
    Company,  // rows of companies where the caller is an active member with a role of the operation's set
    Own,      // rows whose user_id is the caller
    Operator, // the service's operator only
    Closed,   // no client access, but the name exists (answers 42501)
    Internal, // the name does not exist for clients (answers 42P01)
};

/** Roles allowed to change a set of columns; no columns means every writable column. */
struct UpdateGrant
{
    RoleSet roles = roles::None;
    QStringList columns;
};

/** A table's access rule by operation. */
struct Access
{
    Scope scope = Scope::Closed;
    RoleSet select = roles::None;
    RoleSet insert = roles::None;
    QList<UpdateGrant> update;
    RoleSet remove = roles::None;

    RoleSet updateRoles() const;
};

/** An embeddable relation seen from one table: many-to-one gives an object, one-to-many an array. */
struct Relation
{
    QString name;          // the related table's name, which is also the embedding name
    QString localColumn;   // column of this table
    QString foreignColumn; // column of the related table
    bool toOne = true;
};

/** One declared table (or read-only view) with its columns, keys, relations and access rule. */
struct Table
{
    QString name;
    std::deque<Column> columns; // deque: references handed out by the builders stay valid
    QStringList primaryKey;
    QList<UniqueKey> uniques;
    QList<Relation> relations; // filled by the schema from every declared reference
    Access access;
    bool hasUpdatedAt = false;
    bool companyScoped = false; // has company_id, the row's owner
    QString ownerColumn;        // the column naming the row's company (Company scope) or user (Own scope)
    QString viewSql;            // set for a view: the SELECT it stands for
    bool uncapped = false;      // reads are never cut by the max_rows setting: figures must be whole
    // Columns that order the rows a request's own order leaves equal, before the primary key does:
    // where a reader takes the first row as the one that counts, the key's order (random ids) is no
    // order at all.
    QStringList tieOrder;

    bool isView() const { return !viewSql.isEmpty(); }
    const Column *column(const QString &name) const;
    const Relation *relation(const QString &name) const;

    // Declaration helpers, each adding one column.
    Column &add(const QString &name, ColumnKind kind);
    Column &text(const QString &name) { return add(name, ColumnKind::Text); }
    Column &integer(const QString &name) { return add(name, ColumnKind::Integer); }
    Column &real(const QString &name) { return add(name, ColumnKind::Real); }
    Column &boolean(const QString &name) { return add(name, ColumnKind::Bool); }
    Column &json(const QString &name) { return add(name, ColumnKind::Json); }
    Column &timestamp(const QString &name) { return add(name, ColumnKind::Timestamp); }
    Column &date(const QString &name) { return add(name, ColumnKind::Date); }
    /** `id` text primary key, a fresh UUID v4 when absent. */
    Column &id();
    Table &unique(const QString &name, QStringList columns, const QString &whereSql = {});
    /** Marks the table as having updated_at (appended with created_at when the schema is linked). */
    Table &stamped()
    {
        hasUpdatedAt = true;
        return *this;
    }
};

/** The one declared schema of the service; every name a request uses is checked against it. */
class Schema
{
public:
    /** The schema with every table declared, built once. */
    static const Schema &instance();

    /** Starts a table. Company tables get their company_id (required, deleted with the company). */
    Table &table(const QString &name, bool companyScoped);

    const Table *find(const QString &name) const;
    const std::deque<Table> &tables() const { return m_tables; }

    /** Derives the relations of both ends from every reference; run once after all declarations. */
    void link();

private:
    std::deque<Table> m_tables;
};

// The declarations, one function per group of tables, called in this order by Schema::instance().
void declareCompanyTables(Schema &schema);
void declareQuoteTables(Schema &schema);
void declareCatalogTables(Schema &schema);
void declareProductionTables(Schema &schema);
void declareCustomerTables(Schema &schema);
void declareFinanceTables(Schema &schema);
void declareOperatorTables(Schema &schema);
void declareAuthTables(Schema &schema);
void declareInternalTables(Schema &schema);

} // namespace mirovel::backend
