/*
 * Converts single query values to JSON, borrowing the store's and its dialect's timestamp handling
 * for times.
 */
#include "backend/stored_values.h"

#include "backend/store.h"

namespace mirovel::backend {

Json storedTime(const Store &store, const QVariant &value)
{
    // fromSql needs a column, so this one, given only a kind, is built on the first call and
    // reused.
    static const Column timestamp = [] {
        Column column;
        column.kind = ColumnKind::Timestamp;
        return column;
    }();
    return store.fromSql(timestamp, value);
}

QString wireTimeSql(const Store &store, const QString &expression)
{
    return store.dialect().selectValue(expression, ColumnKind::Timestamp);
}

Json storedText(const QVariant &value)
{
    // An empty but non-null text stays "".
    return value.isNull() ? Json() : Json(value.toString().toStdString());
}

} // namespace mirovel::backend
