/*
 * Builds the one in-memory description of the tables that the rest of the backend looks names up
 * in. On first use the declare functions add their tables and columns through the builder methods,
 * then link() adds the time columns and derives relations from the references; from then on the
 * schema is constant. Lookups walk the lists and answer null for an unknown name. Helpers beside
 * them measure and cut text by characters, not by UTF-16 units.
 */
#include "backend/schema.h"

#include <algorithm>
#include <string>

namespace mirovel::backend {

RoleSet Access::updateRoles() const
{
    // The union over the grants: a role in it may update through at least one grant, not
    // necessarily through all of them. Without grants it is None.
    RoleSet all = roles::None;
    for (const UpdateGrant &grant : update)
        all |= grant.roles;
    return all;
}

Column &Column::refs(const QString &table, OnDelete onDelete, const QString &column)
{
    // A column holds one reference, so a second call replaces the first.
    reference = Reference{table, column, onDelete};
    return *this;
}

const Column *Table::column(const QString &name) const
{
    for (const Column &column : columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

const Relation *Table::relation(const QString &name) const
{
    for (const Relation &relation : relations) {
        if (relation.name == name)
            return &relation;
    }
    return nullptr;
}

qsizetype characterCount(const QString &text)
{
    // A character outside the basic plane takes two UTF-16 units, and its low half is skipped: a
    // letter and an emoji are three units but count as 2.
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

QString cutToBound(const QString &text, qsizetype bound)
{
    // Within the bound in UTF-16 units is within it in characters too.
    if (text.size() <= bound)
        return text;
    const std::string whole = text.toStdString();
    // A negative bound counts as 0. `kept` is a view into `whole`, which must outlive it. Three
    // emojis under a bound of 3 are six units and get this far, yet all are kept and the text
    // comes back unchanged.
    const std::string_view kept = engine::firstCharacters(whole, std::size_t(std::max<qsizetype>(0, bound)));
    return kept.size() == whole.size() ? text : QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}

QString fittedTo(const QString &table, const QString &column, const QString &text)
{
    const Table *declaredTable = Schema::instance().find(table);
    const Column *declaredColumn = declaredTable ? declaredTable->column(column) : nullptr;
    // An undeclared name stops a debug build here; in a release build the text is returned uncut.
    Q_ASSERT(declaredColumn);
    return declaredColumn ? cutToBound(text, declaredColumn->lengthBound()) : text;
}

Column &Table::add(const QString &name, ColumnKind kind)
{
    Column &column = columns.emplace_back();
    column.name = name;
    column.kind = kind;
    return column;
}

Column &Table::id()
{
    // Replaces any key set before. completed() in rows.cpp gives a fresh UUID only when `id` alone
    // is the key.
    primaryKey = {QStringLiteral("id")};
    return text(QStringLiteral("id")).req();
}

Table &Table::unique(const QString &name, QStringList columnNames, const QString &whereSql)
{
    uniques.append(UniqueKey{name, std::move(columnNames), {}, whereSql});
    return *this;
}

Table &Schema::table(const QString &name, bool companyScoped)
{
    Table &table = m_tables.emplace_back();
    table.name = name;
    table.companyScoped = companyScoped;
    // The company column comes first in the table, and deleting a company deletes its rows here
    // too.
    if (companyScoped) {
        table.ownerColumn = QStringLiteral("company_id");
        table.text(QStringLiteral("company_id")).req().refs(QStringLiteral("companies"), OnDelete::Cascade);
    }
    return table;
}

const Table *Schema::find(const QString &name) const
{
    for (const Table &table : m_tables) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

void Schema::link()
{
    for (Table &table : m_tables) {
        if (table.isView())
            continue;
        // Runs after the declarations, so a table that declares its own time column keeps it.
        if (!table.column(QStringLiteral("created_at")))
            table.timestamp(QStringLiteral("created_at")).req().srv();
        if (table.hasUpdatedAt && !table.column(QStringLiteral("updated_at")))
            table.timestamp(QStringLiteral("updated_at")).srv();
    }
    // Both ends of every reference become embeddable under the other table's name. When two
    // references join the same pair of tables, the first declared one is the embedding.
    for (Table &table : m_tables) {
        for (const Column &column : table.columns) {
            if (!column.reference)
                continue;
            Table *target = nullptr;
            for (Table &candidate : m_tables) {
                if (candidate.name == column.reference->table)
                    target = &candidate;
            }
            // A reference to an undeclared table or to the table itself yields no relation.
            if (!target || target == &table)
                continue;
            // The flag is true on the side that holds the reference: a company-scoped table gets
            // `companies`, and `companies` gets the table's name with false. If two tables
            // reference each other, the one declared first decides the columns for both.
            if (!table.relation(target->name))
                table.relations.append(Relation{target->name, column.name, column.reference->column, true});
            if (!target->relation(table.name))
                target->relations.append(Relation{table.name, column.reference->column, column.name, false});
        }
    }
}

const Schema &Schema::instance()
{
    // Built once, on the first call, even with several threads. The order of the declare calls
    // matters where link() lets the first reference win, and link() must come last because it
    // looks up targets among all tables.
    static const Schema schema = [] {
        Schema declared;
        declareCompanyTables(declared);
        declareQuoteTables(declared);
        declareCatalogTables(declared);
        declareProductionTables(declared);
        declareCustomerTables(declared);
        declareFinanceTables(declared);
        declareOperatorTables(declared);
        declareAuthTables(declared);
        declareInternalTables(declared);
        declared.link();
        return declared;
    }();
    return schema;
}

} // namespace mirovel::backend
