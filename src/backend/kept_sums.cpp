#include "backend/kept_sums.h"

#include "backend/sql_dialect.h"

namespace mirovel::backend {

namespace {

/** A text of a source with the row's prefix put in. */
QString of(const QString &text, const QString &prefix)
{
    return QString(text).replace(QLatin1String("%1"), prefix);
}

QStringList namesOf(const QList<KeptColumn> &columns)
{
    QStringList names;
    for (const KeptColumn &column : columns)
        names << column.name;
    return names;
}

/** "1, 2, …, n": the key's places in a grouped statement. */
QString places(qsizetype n)
{
    QStringList numbers;
    for (qsizetype i = 1; i <= n; ++i)
        numbers << QString::number(i);
    return numbers.join(QStringLiteral(", "));
}

/** A row of `source` counts: every part of its key is there and its own condition holds. */
QString countsSql(const SumSource &source, const QString &prefix)
{
    QStringList terms;
    for (const QString &key : source.key)
        terms << of(key, prefix) + QStringLiteral(" IS NOT NULL");
    if (!source.counts.isEmpty())
        terms << of(source.counts, prefix);
    return terms.join(QStringLiteral(" AND "));
}

/** Adds `rows` (the key, then the source's shares in their order) to the kept table; `target`: the
 *  kept table's alias, if any (a trigger of SQLite takes none). */
QString addTo(const KeptSums &kept, const SumSource &source, const QString &rows, const QString &target)
{
    QStringList columns = namesOf(kept.key);
    QStringList updates;
    const QString qualified = target.isEmpty() ? QString() : target + QLatin1Char('.');
    for (const auto &[column, share] : source.shares) {
        columns << column;
        updates << QStringLiteral("%1 = %2%1 + excluded.%1").arg(column, qualified);
    }
    return QStringLiteral("INSERT INTO %1%2 (%3) %4 ON CONFLICT (%5) DO UPDATE SET %6")
        .arg(kept.table, target.isEmpty() ? QString() : QStringLiteral(" AS ") + target,
             columns.join(QStringLiteral(", ")), rows, namesOf(kept.key).join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}

/** One row's key and shares with `sign` (the key's columns named when `named`). */
QStringList rowValues(const KeptSums &kept, const SumSource &source, const QString &prefix,
                      const QString &sign, bool named)
{
    QStringList values;
    for (qsizetype i = 0; i < source.key.size(); ++i)
        values << of(source.key[i], prefix) + (named ? QStringLiteral(" AS ") + kept.key[i].name : QString());
    for (const auto &[column, share] : source.shares)
        values << sign + QLatin1Char('(') + of(share, prefix) + QLatin1Char(')') +
                      (named ? QStringLiteral(" AS ") + column : QString());
    return values;
}

/** A condition true when anything a row's shares read differs between OLD and NEW. */
QString changed(const SumSource &source, const QString &differs)
{
    QStringList parts;
    for (const QString &term : source.read)
        parts << of(term, QStringLiteral("OLD.")) + QLatin1Char(' ') + differs + QLatin1Char(' ') +
                     of(term, QStringLiteral("NEW."));
    return parts.join(QStringLiteral(" OR "));
}

QString triggerName(const KeptSums &kept, const SumSource &source)
{
    return kept.table + QLatin1Char('_') + source.table;
}

/** SQLite: one trigger per table and kind of write, each adding the row's share to its key (a write
 *  holds the file's only write turn, so no other writer comes between). */
QStringList sqliteTriggers(const KeptSums &kept)
{
    QStringList statements;
    for (const SumSource &source : kept.sources) {
        // One row's share, with `sign` (a row that does not count adds nothing).
        const auto share = [&](const QString &row, const QString &sign) {
            return addTo(kept, source,
                         QStringLiteral("SELECT %1 WHERE %2")
                             .arg(rowValues(kept, source, row, sign, false).join(QStringLiteral(", ")),
                                  countsSql(source, row)),
                         QString());
        };
        const QString added = share(QStringLiteral("NEW."), QString());
        const QString taken = share(QStringLiteral("OLD."), QStringLiteral("-"));
        const QString name = triggerName(kept, source);
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1_insert").arg(name)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1_update").arg(name)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1_delete").arg(name)
                   << QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3; END")
                          .arg(name, source.table, added)
                   << QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE ON %2 WHEN %3 BEGIN %4; %5; END")
                          .arg(name, source.table, changed(source, QStringLiteral("IS NOT")), taken, added)
                   << QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3; END")
                          .arg(name, source.table, taken);
    }
    return statements;
}

/** PostgreSQL: one function per table. Inserts and deletes come a statement at a time with their
 *  rows, so an insert of a thousand rows adds to each key once; updates a row at a time, and only
 *  when a term the shares read changed. The keys are added to in their order, each under its row's
 *  lock. */
QStringList postgresTriggers(const KeptSums &kept)
{
    QStringList statements;
    const QString keys = places(kept.key.size());
    for (const SumSource &source : kept.sources) {
        const QString name = triggerName(kept, source);
        QStringList summed = namesOf(kept.key);
        for (const auto &[column, share] : source.shares)
            summed << QStringLiteral("SUM(%1)").arg(column);
        // The rows of a transition table grouped by key, with `sign`.
        const auto grouped = [&](const char *rows, const QString &sign) {
            return addTo(
                kept, source,
                QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3 WHERE %4) d GROUP BY %5 ORDER BY %5")
                    .arg(summed.join(QStringLiteral(", ")),
                         rowValues(kept, source, QString(), sign, true).join(QStringLiteral(", ")),
                         QLatin1String(rows), countsSql(source, QString()), keys),
                QStringLiteral("k"));
        };
        // The old row taken off and the new one added, as one change per key.
        const auto row = [&](const QString &prefix, const QString &sign) {
            return QStringLiteral("SELECT %1 WHERE %2")
                .arg(rowValues(kept, source, prefix, sign, true).join(QStringLiteral(", ")),
                     countsSql(source, prefix));
        };
        const QString updated = addTo(
            kept, source,
            QStringLiteral("SELECT %1 FROM (%2 UNION ALL %3) d GROUP BY %4 ORDER BY %4")
                .arg(summed.join(QStringLiteral(", ")), row(QStringLiteral("OLD."), QStringLiteral("-")),
                     row(QStringLiteral("NEW."), QString()), keys),
            QStringLiteral("k"));
        statements << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql "
                                     "SET search_path FROM CURRENT AS $$\n"
                                     "BEGIN\n"
                                     "  IF TG_LEVEL = 'ROW' THEN\n    %2;\n"
                                     "  ELSIF TG_OP = 'INSERT' THEN\n    %3;\n"
                                     "  ELSE\n    %4;\n"
                                     "  END IF;\n"
                                     "  RETURN NULL;\n"
                                     "END $$")
                          .arg(name, updated, grouped("new_rows", QString()),
                               grouped("old_rows", QStringLiteral("-")));
        for (const char *event : {"insert", "update", "delete"})
            statements << QStringLiteral("DROP TRIGGER IF EXISTS %1_%2 ON %3")
                              .arg(name, QLatin1String(event), source.table);
        statements << QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 REFERENCING NEW TABLE AS "
                                     "new_rows FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                          .arg(name, source.table)
                   << QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE ON %2 FOR EACH ROW WHEN (%3) "
                                     "EXECUTE FUNCTION %1()")
                          .arg(name, source.table, changed(source, QStringLiteral("IS DISTINCT FROM")))
                   << QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 REFERENCING OLD TABLE AS "
                                     "old_rows FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                          .arg(name, source.table);
    }
    return statements;
}

/** `amount` × `scale` rounded half away from zero to an integer, in the same arithmetic on both
 *  stores: the half is added on the amount's side, then the result truncated towards zero (SQLite's
 *  CAST of a real truncates; PostgreSQL's rounds, so it truncates first). */
QString roundedAway(const SqlDialect &dialect, const QString &amount, qint64 scale)
{
    const QString away = QStringLiteral("(%1) * %2 + CASE WHEN (%1) < 0 THEN -0.5 ELSE 0.5 END")
                             .arg(amount, QString::number(scale));
    return dialect.kind() == SqlDialect::Kind::Postgres
               ? QStringLiteral("CAST(trunc(%1) AS BIGINT)").arg(away)
               : QStringLiteral("CAST(%1 AS INTEGER)").arg(away);
}

} // namespace

QString keptCentsSql(const SqlDialect &dialect, const QString &amount)
{
    return roundedAway(dialect, amount, 100);
}

QString keptSubcentsSql(const SqlDialect &dialect, const QString &amount)
{
    // The amount in millionths less its whole cents in millionths: exact integers. An amount of whole
    // cents near the bound is 10^15 millionths, where a real still tells apart far less than one.
    return roundedAway(dialect, amount, 1'000'000) + QStringLiteral(" - ") + keptCentsSql(dialect, amount) +
           QStringLiteral(" * 10000");
}

QList<KeptColumn> keptMoneyColumns(const QString &figure)
{
    return {{figure + QStringLiteral("_cents"), ColumnKind::Integer},
            {figure + QStringLiteral("_subcents"), ColumnKind::Integer}};
}

QList<std::pair<QString, QString>> keptMoneyShares(const SqlDialect &dialect, const QString &figure,
                                                   const QString &amount)
{
    return {{figure + QStringLiteral("_cents"), keptCentsSql(dialect, amount)},
            {figure + QStringLiteral("_subcents"), keptSubcentsSql(dialect, amount)}};
}

QStringList keptSumStatements(const SqlDialect &dialect, const KeptSums &kept)
{
    QStringList definitions;
    for (const KeptColumn &column : kept.key)
        definitions << column.name + QLatin1Char(' ') + dialect.columnType(column.kind) +
                           QStringLiteral(" NOT NULL");
    for (const KeptColumn &column : kept.sums)
        definitions << column.name + QLatin1Char(' ') + dialect.columnType(column.kind) +
                           QStringLiteral(" NOT NULL DEFAULT 0");
    const QString keys = namesOf(kept.key).join(QStringLiteral(", "));
    definitions << QStringLiteral("PRIMARY KEY (%1)").arg(keys);
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
            .arg(kept.table, definitions.join(QStringLiteral(", "))),
        QStringLiteral("DELETE FROM ") + kept.table,
    };
    // Every row there is, counted once into its key.
    QStringList parts;
    QStringList summed;
    for (const KeptColumn &sum : kept.sums)
        summed << QStringLiteral("SUM(%1)").arg(sum.name);
    for (const SumSource &source : kept.sources) {
        QStringList values;
        for (qsizetype i = 0; i < source.key.size(); ++i)
            values << of(source.key[i], QString()) + QStringLiteral(" AS ") + kept.key[i].name;
        for (const KeptColumn &sum : kept.sums) {
            QString value = QStringLiteral("CAST(0 AS %1)").arg(dialect.columnType(sum.kind));
            for (const auto &[column, share] : source.shares)
                if (column == sum.name)
                    value = of(share, QString());
            values << value + QStringLiteral(" AS ") + sum.name;
        }
        parts << QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(values.join(QStringLiteral(", ")), source.table, countsSql(source, QString()));
    }
    statements << QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, %4 FROM (%5) counted GROUP BY %2")
                      .arg(kept.table, keys, namesOf(kept.sums).join(QStringLiteral(", ")),
                           summed.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL ")));
    statements +=
        dialect.kind() == SqlDialect::Kind::Postgres ? postgresTriggers(kept) : sqliteTriggers(kept);
    return statements;
}

} // namespace mirovel::backend
