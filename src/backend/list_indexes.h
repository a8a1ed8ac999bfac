#pragma once

#include <QList>
#include <QString>

namespace mirovel::backend {

struct Column;
struct Table;

/** An index of a table's rows of one owner in one column's order, ties by primary key: the order in
 *  which the app lists a company's rows, so that a page of them is a walk of its first entries. */
struct ListIndex
{
    const Table *table = nullptr;
    const Column *column = nullptr;
    bool ascending = false; // empties last either way
};

/** Every list index the store keeps: newest first on every table that has an owner (but a table whose
 *  key is its owner), and the other orders the app lists a company's rows in. */
const QList<ListIndex> &listIndexes();

/** True when a list index gives the table's rows of one owner in this order of the column: as the
 *  reads write it (SqlDialect::byteOrder), ties by primary key ascending. */
bool hasListIndex(const Table &table, const Column &column, bool ascending, bool nullsFirst);

} // namespace mirovel::backend
