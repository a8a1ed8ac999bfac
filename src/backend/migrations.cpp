#include "backend/store.h"

#include <stdexcept>

namespace mirovel::backend {

namespace {

/** Creates every declared table, then (where the store needs it) their references. */
void createDeclaredTables(Store &store)
{
    const auto &tables = Schema::instance().tables();
    for (const Table &table : tables) {
        for (const QString &statement : store.dialect().createTable(table))
            store.exec(statement);
    }
    for (const Table &table : tables) {
        for (const QString &statement : store.dialect().addReferences(table))
            store.exec(statement);
    }
}

/** Indexes for the list reads: an owner's rows newest first, on every table that has an owner,
 *  and the other orders the app lists a company's rows in. Without them every read of a page
 *  sorts all of the company's rows. */
void createListIndexes(Store &store)
{
    for (const Table &table : Schema::instance().tables()) {
        if (table.isView() || table.ownerColumn.isEmpty() || table.primaryKey.isEmpty() ||
            table.primaryKey == QStringList{table.ownerColumn})
            continue;
        store.exec(store.dialect().listIndex(table, QStringLiteral("created_at"), false));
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
        if (!table || table->isView() || !table->column(QLatin1String(order.column)))
            throw std::logic_error("a list index names an undeclared table or column");
        store.exec(store.dialect().listIndex(*table, QLatin1String(order.column), order.ascending));
    }
}

} // namespace

const QList<Migration> &migrations()
{
    // Append new steps at the end; a step already applied somewhere is never edited.
    static const QList<Migration> steps{
        {1, QStringLiteral("every table of the first release"), createDeclaredTables},
        {2, QStringLiteral("indexes for the list reads"), createListIndexes},
    };
    return steps;
}

} // namespace mirovel::backend
