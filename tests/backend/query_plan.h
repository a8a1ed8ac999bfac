#pragma once

#include "backend/store.h"

#include <QString>
#include <QStringList>

namespace mirovel::backend::test {

/** How the store would run a statement, one line of its plan a line: PostgreSQL's EXPLAIN, or the
 *  detail column of SQLite's EXPLAIN QUERY PLAN. Tests look in it for an index's name or a sort. */
inline QString queryPlan(Store &store, const QString &statement)
{
    const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
    StoreQuery plan = store.exec(
        (postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + statement);
    QStringList lines;
    while (plan.next())
        lines << plan.value(postgres ? 0 : 3).toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace mirovel::backend::test
