#pragma once

#include "backend/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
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

/** Kept sums of money are integers: a sum of reals that large amounts came to and left keeps a
 *  residue that the next small ones cannot absorb, while a sum of integers always equals a recount of
 *  its rows. A figure of money is kept in two columns, "<figure>_cents" and "<figure>_subcents":
 *  - the amounts' whole cents, each × 100 rounded half away from zero as engine::round2 rounds;
 *  - what each holds below its cent, in ten-thousandths of a cent (from −5,000 to 5,000; 0 for an
 *    amount of whole cents, as the service writes them), so that amounts of finer parts still add up
 *    as a sum of the rows rounded at the end.
 *  Both are counted in the same arithmetic on both stores, so both keep the same integers. Each
 *  amount is within the bound of any amount (10^11 cents): a 64-bit sum holds about 92 million of
 *  them at the bound. */
QString keptCentsSql(const SqlDialect &dialect, const QString &amount);
QString keptSubcentsSql(const SqlDialect &dialect, const QString &amount);

/** The two columns of the kept figure of money `figure`. */
QList<KeptColumn> keptMoneyColumns(const QString &figure);

/** The shares of `amount` (an SQL expression of a real) in the two columns of `figure`. */
QList<std::pair<QString, QString>> keptMoneyShares(const SqlDialect &dialect, const QString &figure,
                                                   const QString &amount);

/** A kept figure (whole cents and ten-thousandths of a cent) rounded to the cent, half away from zero
 *  as round2 rounds the sum of its rows; in integers, so a figure of whole cents reads exactly. */
inline qint64 roundedCents(qint64 cents, qint64 subcents)
{
    cents += subcents / 10'000;
    qint64 rest = subcents % 10'000;
    // The rest takes the sign of the whole figure, so that a half rounds away from its zero.
    if (cents > 0 && rest < 0) {
        --cents;
        rest += 10'000;
    } else if (cents < 0 && rest > 0) {
        ++cents;
        rest -= 10'000;
    }
    return cents + (rest >= 5'000 ? 1 : rest <= -5'000 ? -1 : 0);
}

/** Money read back from a kept figure, as the replies write it (zero a plain 0). */
inline double moneyOfCents(qint64 cents, qint64 subcents = 0)
{
    return double(roundedCents(cents, subcents)) / 100.0;
}

/** The statements that make the kept table when missing, count it again from the rows there are and
 *  create the triggers; they may run again. */
QStringList keptSumStatements(const SqlDialect &dialect, const KeptSums &kept);

} // namespace mirovel::backend
