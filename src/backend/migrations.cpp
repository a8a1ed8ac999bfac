#include "backend/store.h"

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

} // namespace

const QList<Migration> &migrations()
{
    // Append new steps at the end; a step already applied somewhere is never edited.
    static const QList<Migration> steps{
        {1, QStringLiteral("every table of the first release"), createDeclaredTables},
    };
    return steps;
}

} // namespace mirovel::backend
