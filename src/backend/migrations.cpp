#include "backend/store.h"

namespace mirovel::backend {

namespace {

/** Creates every declared table. SQLite accepts a reference to a table created after it. */
void createDeclaredTables(Store &store)
{
    for (const Table &table : Schema::instance().tables()) {
        for (const QString &statement : store.dialect().createTable(table))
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
