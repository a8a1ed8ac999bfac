#include "backend/finance_months.h"

#include "backend/bounded_values.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"

namespace mirovel::backend {

namespace {

/** A table whose rows add to one column of their company's month. */
struct MonthSource
{
    const char *table;
    const char *date;   // the day that puts a row into its month
    const char *column; // the column of finance_months it adds to
    QString (*value)(const QString &prefix);
    QString (*counts)(const QString &prefix); // whether a row counts at all
    // What the two above read of a row, each with %1 for the row's prefix: a write that changes none
    // of them (an invoice's paid sum and its status among those that count) adds nothing.
    std::initializer_list<const char *> read;
};

QString paymentValue(const QString &prefix)
{
    return collectedAmountSql(prefix);
}

QString paymentCounts(const QString &prefix)
{
    return prefix + QStringLiteral("paid_at IS NOT NULL");
}

QString invoiceValue(const QString &prefix)
{
    return boundedAmountSql(prefix + QStringLiteral("total"));
}

QString invoiceCounts(const QString &prefix)
{
    return prefix + QStringLiteral("issue_date IS NOT NULL AND ") + prefix +
           QStringLiteral("status <> 'cancelled'");
}

QString expenseValue(const QString &prefix)
{
    return boundedAmountSql(prefix + QStringLiteral("amount"));
}

QString expenseCounts(const QString &prefix)
{
    return prefix + QStringLiteral("spent_at IS NOT NULL");
}

const MonthSource kSources[] = {
    {"payments",
     "paid_at",
     "collected",
     paymentValue,
     paymentCounts,
     {"%1company_id", "%1paid_at", "%1amount", "(%1kind = 'refund')"}},
    {"invoices",
     "issue_date",
     "invoiced",
     invoiceValue,
     invoiceCounts,
     {"%1company_id", "%1issue_date", "%1total", "(%1status = 'cancelled')"}},
    {"expenses",
     "spent_at",
     "expenses",
     expenseValue,
     expenseCounts,
     {"%1company_id", "%1spent_at", "%1amount"}},
};

/** A row of `source` counts: it has a company and its own condition holds. */
QString countsSql(const MonthSource &source, const QString &prefix)
{
    return prefix + QStringLiteral("company_id IS NOT NULL AND ") + source.counts(prefix);
}

QString monthOf(const SqlDialect &dialect, const MonthSource &source, const QString &prefix)
{
    return monthOfSql(dialect, prefix + QLatin1String(source.date));
}

/** Adds `rows` (company_id, month, v) to the months; `target`: the kept table's alias, if any (a
 *  trigger of SQLite takes none). */
QString addToMonths(const MonthSource &source, const QString &rows, const QString &target)
{
    const QString column = QLatin1String(source.column);
    return QStringLiteral("INSERT INTO finance_months%3 (company_id, month, %1) %2 "
                          "ON CONFLICT (company_id, month) DO UPDATE SET %1 = %4%1 + excluded.%1")
        .arg(column, rows, target.isEmpty() ? QString() : QStringLiteral(" AS ") + target,
             target.isEmpty() ? QString() : target + QLatin1Char('.'));
}

/** A condition true when anything a row's share reads differs between OLD and NEW. */
QString changed(const MonthSource &source, const QString &differs)
{
    QStringList parts;
    for (const char *read : source.read) {
        const QString term = QLatin1String(read);
        parts << term.arg(QStringLiteral("OLD.")) + QLatin1Char(' ') + differs + QLatin1Char(' ') +
                     term.arg(QStringLiteral("NEW."));
    }
    return parts.join(QStringLiteral(" OR "));
}

/** SQLite: one trigger per table and kind of write, each adding the row's share to its month (a
 *  write holds the file's only write turn, so no other writer comes between). */
QStringList sqliteTriggers(const SqlDialect &dialect)
{
    QStringList statements;
    for (const MonthSource &source : kSources) {
        const QString table = QLatin1String(source.table);
        // One row's share of its month, with `sign` (a row that does not count adds nothing).
        const auto share = [&](const QString &row, const QString &sign) {
            return addToMonths(
                source,
                QStringLiteral("SELECT %1company_id, %2, %3(%4) WHERE %5")
                    .arg(row, monthOf(dialect, source, row), sign, source.value(row), countsSql(source, row)),
                QString());
        };
        const QString added = share(QStringLiteral("NEW."), QString());
        const QString taken = share(QStringLiteral("OLD."), QStringLiteral("-"));
        const QString name = QStringLiteral("finance_months_") + table;
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1_insert").arg(name)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1_update").arg(name)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1_delete").arg(name)
                   << QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3; END")
                          .arg(name, table, added)
                   << QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE ON %2 WHEN %3 BEGIN %4; %5; END")
                          .arg(name, table, changed(source, QStringLiteral("IS NOT")), taken, added)
                   << QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3; END")
                          .arg(name, table, taken);
    }
    return statements;
}

/** PostgreSQL: one function per table. Inserts and deletes come a statement at a time with their
 *  rows, so an insert of a thousand payments adds to each month once; updates a row at a time, and
 *  only when a column the sum reads changed (an invoice's paid sum, counted again with each payment,
 *  calls nothing). The months are added to in their order, each under its row's lock. */
QStringList postgresTriggers(const SqlDialect &dialect)
{
    QStringList statements;
    for (const MonthSource &source : kSources) {
        const QString table = QLatin1String(source.table);
        const QString name = QStringLiteral("finance_months_") + table;
        // The rows of a transition table grouped by month, with `sign`.
        const auto grouped = [&](const char *rows, const QString &sign) {
            return addToMonths(source,
                               QStringLiteral("SELECT company_id, %1, %2SUM(%3) FROM %4 WHERE %5 "
                                              "GROUP BY 1, 2 ORDER BY 1, 2")
                                   .arg(monthOf(dialect, source, QString()), sign, source.value(QString()),
                                        QLatin1String(rows), countsSql(source, QString())),
                               QStringLiteral("f"));
        };
        // The old row taken off and the new one added, as one change per month.
        const auto row = [&](const QString &prefix, const QString &sign) {
            return QStringLiteral("SELECT %1company_id AS company_id, %2 AS month, %3(%4) AS v WHERE %5")
                .arg(prefix, monthOf(dialect, source, prefix), sign, source.value(prefix),
                     countsSql(source, prefix));
        };
        const QString updated = addToMonths(
            source,
            QStringLiteral(
                "SELECT company_id, month, SUM(v) FROM (%1 UNION ALL %2) d GROUP BY 1, 2 ORDER BY 1, 2")
                .arg(row(QStringLiteral("OLD."), QStringLiteral("-")),
                     row(QStringLiteral("NEW."), QString())),
            QStringLiteral("f"));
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
                              .arg(name, QLatin1String(event), table);
        statements << QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 REFERENCING NEW TABLE AS "
                                     "new_rows FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                          .arg(name, table)
                   << QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE ON %2 FOR EACH ROW WHEN (%3) "
                                     "EXECUTE FUNCTION %1()")
                          .arg(name, table, changed(source, QStringLiteral("IS DISTINCT FROM")))
                   << QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 REFERENCING OLD TABLE AS "
                                     "old_rows FOR EACH STATEMENT EXECUTE FUNCTION %1()")
                          .arg(name, table);
    }
    return statements;
}

} // namespace

QString boundedAmountSql(const QString &column)
{
    return boundedSql(QStringLiteral("COALESCE(%1, 0)").arg(column), bounds::money);
}

QString collectedAmountSql(const QString &prefix)
{
    return QStringLiteral("CASE WHEN %1kind = 'refund' THEN -ABS(%2) ELSE %2 END")
        .arg(prefix, boundedAmountSql(prefix + QStringLiteral("amount")));
}

QString monthOfSql(const SqlDialect &dialect, const QString &date)
{
    return dialect.kind() == SqlDialect::Kind::Postgres ? QStringLiteral("to_char(%1, 'YYYY-MM')").arg(date)
                                                        : QStringLiteral("substr(%1, 1, 7)").arg(date);
}

QStringList financeMonthStatements(const SqlDialect &dialect)
{
    const QString real = dialect.columnType(ColumnKind::Real);
    QStringList statements{
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS finance_months (company_id TEXT NOT NULL, month TEXT NOT NULL, "
            "collected %1 NOT NULL DEFAULT 0, invoiced %1 NOT NULL DEFAULT 0, "
            "expenses %1 NOT NULL DEFAULT 0, PRIMARY KEY (company_id, month))")
            .arg(real),
        QStringLiteral("DELETE FROM finance_months"),
    };
    // Every row there is, counted once into its month.
    QStringList parts;
    for (const MonthSource &source : kSources) {
        QStringList columns;
        for (const char *column : {"collected", "invoiced", "expenses"})
            columns << (qstrcmp(column, source.column) == 0 ? source.value(QString())
                                                            : QStringLiteral("CAST(0 AS %1)").arg(real)) +
                           QStringLiteral(" AS ") + QLatin1String(column);
        parts << QStringLiteral("SELECT company_id, %1 AS month, %2 FROM %3 WHERE %4")
                     .arg(monthOf(dialect, source, QString()), columns.join(QStringLiteral(", ")),
                          QLatin1String(source.table), countsSql(source, QString()));
    }
    statements << QStringLiteral(
                      "INSERT INTO finance_months (company_id, month, collected, invoiced, expenses) "
                      "SELECT company_id, month, SUM(collected), SUM(invoiced), SUM(expenses) "
                      "FROM (%1) counted GROUP BY company_id, month")
                      .arg(parts.join(QStringLiteral(" UNION ALL ")));
    statements +=
        dialect.kind() == SqlDialect::Kind::Postgres ? postgresTriggers(dialect) : sqliteTriggers(dialect);
    return statements;
}

} // namespace mirovel::backend
