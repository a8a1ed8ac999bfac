/*
 * Builds the set of per-owner list indexes once from the schema and answers whether a wanted sort
 * order is among them. Tables with an owner get a newest-first index on created_at, then a fixed
 * table of further orders is added. Entries point into the schema's own tables and columns, so a
 * lookup compares addresses, not names.
 */
#include "backend/list_indexes.h"

#include "backend/schema.h"

#include <algorithm>
#include <stdexcept>

namespace mirovel::backend {

namespace {

QList<ListIndex> declaredListIndexes()
{
    QList<ListIndex> indexes;
    for (const Table &table : Schema::instance().tables()) {
        // A table keyed by its owner alone holds at most one row per owner, so there is nothing to
        // order.
        if (table.isView() || table.ownerColumn.isEmpty() || table.primaryKey.isEmpty() ||
            table.primaryKey == QStringList{table.ownerColumn})
            continue;
        if (const Column *created = table.column(QStringLiteral("created_at")))
            indexes.append({&table, created, false});
    }
    struct ListOrder
    {
        const char *table;
        const char *column;
        bool ascending;
    };
    static const ListOrder orders[] = {
        {"articles", "code", true},     {"glass_types", "code", true},   {"colors", "code", true},
        {"suppliers", "name", true},    {"offcuts", "length_mm", false}, {"visits", "starts_at", true},
        {"payments", "paid_at", false}, {"expenses", "spent_at", false},
    };
    for (const ListOrder &order : orders) {
        const Table *table = Schema::instance().find(QLatin1String(order.table));
        const Column *column = table ? table->column(QLatin1String(order.column)) : nullptr;
        // A renamed table or column stops the build here instead of silently losing its index.
        if (!column || table->isView())
            throw std::logic_error("a list index names an undeclared table or column");
        indexes.append({table, column, order.ascending});
    }
    return indexes;
}

} // namespace

const QList<ListIndex> &listIndexes()
{
    static const QList<ListIndex> indexes = declaredListIndexes();
    return indexes;
}

bool hasListIndex(const Table &table, const Column &column, bool ascending, bool nullsFirst)
{
    // The indexes put empties last in both directions.
    if (nullsFirst)
        return false;
    // With paid_at declared descending for payments, asking for it ascending finds no match.
    const QList<ListIndex> &indexes = listIndexes();
    return std::any_of(indexes.cbegin(), indexes.cend(), [&](const ListIndex &index) {
        return index.table == &table && index.column == &column && index.ascending == ascending;
    });
}

} // namespace mirovel::backend
