/*
 * Splits a long value list into slices and runs the statement once for each, with matching
 * question marks and binds.
 */
#include "backend/bound_lists.h"

#include "backend/store.h"

namespace mirovel::backend {

QString placeholders(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

void forEachChunk(Store &store, const QString &statement, const QStringList &values,
                  const QVariantList &before, const std::function<void(StoreQuery &row)> &onRow)
{
    constexpr qsizetype chunk = 400;
    // 900 values run as 400, 400 and 100; an empty list runs no statement at all.
    for (qsizetype from = 0; from < values.size(); from += chunk) {
        const QStringList part = values.mid(from, chunk);
        // Binds follow the order of the question marks, so those for `before` must precede "%1" in
        // the statement.
        QVariantList binds = before;
        for (const QString &value : part)
            binds.append(value);
        StoreQuery rows = store.exec(statement.arg(placeholders(part.size())), binds);
        if (onRow)
            while (rows.next())
                onRow(rows);
    }
}

} // namespace mirovel::backend
