#pragma once

#include "backend/schema.h"
#include "engine/rounding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace mirovel::backend {

class SqlDialect;

/** A column of a kept table of sums: its name and kind. */
struct KeptColumn
{
    QString name;
    ColumnKind kind;
};

/** A table whose rows add their shares to a kept table of sums. Every text holds %1 where the row's
 *  prefix goes ("NEW.", "OLD." or nothing). */
struct SumSource
{
    QString table;
    QStringList key; // the row's key in the kept table, an expression per key column; null keys count nowhere
    QList<std::pair<QString, QString>> shares; // a sum column and the row's share of it; others get 0
    QString counts;   // whether a row counts at all besides its key (empty: every row counts)
    QStringList read; // every term the texts above read: a write that changes none of them adds nothing
};

/** Sums kept by the store in an undeclared table, one row per key, as the rows of their sources are
 *  written: triggers on each source add what a write adds and take off what it takes away, whichever
 *  path wrote it (the row writer, a procedure, a cascade, a change by hand). A key's row stays when
 *  its sums come back to zero. On PostgreSQL an insert or delete of many rows adds each key's share
 *  once, and two writers of one key add in turn (the key's row is locked by the first until it
 *  commits); updates add a row at a time, and only when a term the shares read changed. No client or
 *  generic path reads or writes the table. */
struct KeptSums
{
    QString table; // the kept table, and the start of its triggers' names
    QList<KeptColumn> key;
    QList<KeptColumn> sums;
    QList<SumSource> sources;
};

/** A kept sum in cents. The store adds each row to its sums and takes it off again in whatever order
 *  rows come and go, so a sum whose rows all went may keep a residue below the cent of either sign: it
 *  reads as a plain zero, never as a zero with a sign (adding +0 turns −0 into +0). */
inline double keptCents(double sum)
{
    return engine::round2(sum) + 0.0;
}

/** The statements that make the kept table when missing, count it again from the rows there are and
 *  create the triggers; they may run again. */
QStringList keptSumStatements(const SqlDialect &dialect, const KeptSums &kept);

} // namespace mirovel::backend
