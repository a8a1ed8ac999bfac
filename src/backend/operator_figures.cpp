/*
 * Writes the SQL that keeps operator figures current inside the database, through tables that
 * triggers maintain. Nothing runs here: the public functions return statements to be run in the
 * order given. Counts and money are described as KeptSums and turned into statements by
 * keptSumStatements(). A company's latest sign-in is a maximum, which cannot be corrected by
 * subtracting a row, so it has a table of its own, company_sign_ins, whose triggers either raise
 * the kept time or count it again. SQLite and PostgreSQL share the raising SQL but get separate
 * triggers.
 */
#include "backend/operator_figures.h"

#include "backend/finance_months.h"
#include "backend/kept_sums.h"
#include "backend/sql_dialect.h"

namespace mirovel::backend {

namespace {

/** A source whose every row counts 1 into `column` of the key `key`, which is all it reads. */
SumSource countOf(const char *table, const char *column, const QString &key = QStringLiteral("%1company_id"))
{
    // The key expression is given twice, as the grouping and as the one thing read. A source with
    // a condition or a further value reads more than its key and is spelled out in full instead.
    return SumSource{QLatin1String(table), {key}, {{QLatin1String(column), QStringLiteral("1")}}, {}, {key}};
}

// Counts active memberships, all orders, invoices not cancelled and all customers of a company,
// and sums its payments as revenue. With three memberships, one of them inactive, and five
// invoices, one of them cancelled, members is 2 and invoices is 4.
KeptSums companyCounts(const SqlDialect &dialect)
{
    const QStringList member{QStringLiteral("%1company_id"), QStringLiteral("%1is_active")};
    // Invoices and payments list comparisons among what they read, not the bare columns: only
    // whether the status is 'cancelled' or the kind is 'refund' matters, so a change between two
    // other statuses leaves what is read the same. The names in the shares must match the columns
    // declared above them.
    return KeptSums{QStringLiteral("company_counts"),
                    {{QStringLiteral("company_id"), ColumnKind::Text}},
                    QList<KeptColumn>{{QStringLiteral("members"), ColumnKind::Integer},
                                      {QStringLiteral("orders"), ColumnKind::Integer},
                                      {QStringLiteral("invoices"), ColumnKind::Integer},
                                      {QStringLiteral("customers"), ColumnKind::Integer}} +
                        keptMoneyColumns(QStringLiteral("revenue")),
                    {SumSource{QStringLiteral("memberships"),
                               {QStringLiteral("%1company_id")},
                               {{QStringLiteral("members"), QStringLiteral("1")}},
                               QStringLiteral("%1is_active"),
                               member},
                     countOf("orders", "orders"),
                     SumSource{QStringLiteral("invoices"),
                               {QStringLiteral("%1company_id")},
                               {{QStringLiteral("invoices"), QStringLiteral("1")}},
                               QStringLiteral("%1status <> 'cancelled'"),
                               {QStringLiteral("%1company_id"), QStringLiteral("(%1status = 'cancelled')")}},
                     countOf("customers", "customers"),
                     SumSource{QStringLiteral("payments"),
                               {QStringLiteral("%1company_id")},
                               keptMoneyShares(dialect, QStringLiteral("revenue"),
                                               collectedAmountSql(QStringLiteral("%1"))),
                               {},
                               {QStringLiteral("%1company_id"), QStringLiteral("%1amount"),
                                QStringLiteral("(%1kind = 'refund')")}}}};
}

// One source fills both the number of quotes and their summed total. It sets no condition, so a
// quote counts whatever its status. operatorFigureStatements() and companyMoneyStatements() both
// use this definition, so a change here reaches both.
KeptSums companyQuotes(const SqlDialect &dialect)
{
    return KeptSums{
        QStringLiteral("company_quotes"),
        {{QStringLiteral("company_id"), ColumnKind::Text}},
        QList<KeptColumn>{{QStringLiteral("quotes"), ColumnKind::Integer}} +
            keptMoneyColumns(QStringLiteral("quoted")),
        {SumSource{QStringLiteral("quotes"),
                   {QStringLiteral("%1company_id")},
                   QList<std::pair<QString, QString>>{{QStringLiteral("quotes"), QStringLiteral("1")}} +
                       keptMoneyShares(dialect, QStringLiteral("quoted"),
                                       boundedAmountSql(QStringLiteral("%1total"))),
                   {},
                   {QStringLiteral("%1company_id"), QStringLiteral("%1total")}}}};
}

// Two tables feed one key: an account's own id and the user_id of its memberships. An account with
// two memberships, one inactive, has accounts 1, memberships 2 and active 1; an account in no
// company has 1, 0 and 0.
KeptSums personMemberships()
{
    // `active` is a CASE share and not a condition on the source, since a condition would leave
    // inactive memberships out of `memberships` too.
    return KeptSums{
        QStringLiteral("person_memberships"),
        {{QStringLiteral("user_id"), ColumnKind::Text}},
        {{QStringLiteral("accounts"), ColumnKind::Integer},
         {QStringLiteral("memberships"), ColumnKind::Integer},
         {QStringLiteral("active"), ColumnKind::Integer}},
        {countOf("auth_users", "accounts", QStringLiteral("%1id")),
         SumSource{QStringLiteral("memberships"),
                   {QStringLiteral("%1user_id")},
                   {{QStringLiteral("memberships"), QStringLiteral("1")},
                    {QStringLiteral("active"), QStringLiteral("CASE WHEN %1is_active THEN 1 ELSE 0 END")}},
                   {},
                   {QStringLiteral("%1user_id"), QStringLiteral("%1is_active")}}}};
}

/** The latest sign-in of each company's accounts, for the memberships `where` passes (a condition on
 *  `m`, or empty for every company); companies whose accounts never signed in are left out. */
QString latestSignInsSql(const QString &where = {})
{
    // Active and inactive memberships count alike. Sign-ins on 1 and 5 March in one company give 5
    // March.
    return QStringLiteral("SELECT m.company_id, MAX(u.last_sign_in_at) FROM memberships m "
                          "JOIN auth_users u ON u.id = m.user_id WHERE u.last_sign_in_at IS NOT NULL%1 "
                          "GROUP BY m.company_id")
        .arg(where.isEmpty() ? QString() : QStringLiteral(" AND ") + where);
}

/** Raises the kept sign-in of the companies of `rows` (a SELECT of a company and a time, each time
 *  not null, with a WHERE clause of its own) to their time where it is later. */
QString raiseSignInsSql(const QString &rows)
{
    // The rows need their own WHERE clause because SQLite could otherwise read the ON of ON
    // CONFLICT as a join condition. They must name a company only once, as PostgreSQL refuses to
    // update one row twice in a single upsert. A kept 10:00 stays when 09:00 arrives and gives way
    // to 11:00. A kept NULL is tested apart, because a comparison with NULL is never true.
    return QStringLiteral("INSERT INTO company_sign_ins (company_id, last_sign_in) %1 "
                          "ON CONFLICT (company_id) DO UPDATE SET last_sign_in = CASE WHEN "
                          "company_sign_ins.last_sign_in IS NULL OR excluded.last_sign_in > "
                          "company_sign_ins.last_sign_in THEN excluded.last_sign_in "
                          "ELSE company_sign_ins.last_sign_in END")
        .arg(rows);
}

/** The memberships of a person (the row's prefix in %1) as the rows that raise their companies. */
QString personsSignInsSql(const QString &prefix)
{
    // With the prefix `NEW.` this reads NEW.id and NEW.last_sign_in_at, so it fits only a row
    // trigger on auth_users. Ordering by company keeps two people who share companies from locking
    // the companies' rows crosswise.
    return QString(QStringLiteral("SELECT m.company_id, %1last_sign_in_at FROM memberships m "
                                  "WHERE m.user_id = %1id AND %1last_sign_in_at IS NOT NULL ORDER BY 1"))
        .replace(QLatin1String("%1"), prefix);
}

/** The condition of an account's update that can only raise its companies' sign-in. */
const QString kRaised = QStringLiteral("NEW.id = OLD.id AND NEW.last_sign_in_at IS NOT NULL AND "
                                       "(OLD.last_sign_in_at IS NULL OR "
                                       "NEW.last_sign_in_at > OLD.last_sign_in_at)");

/** SQLite: a trigger per table and kind of write; a write holds the file's only write turn. */
QStringList sqliteSignInTriggers()
{
    // The companies `companies` (a SELECT of ids, or a list of them) counted again from their memberships.
    const auto recount = [](const QString &companies) {
        // Deleting first lets a company vanish when nobody left in it has signed in, since the
        // SELECT then yields no row for it. The text ends with its own semicolon, so the triggers
        // wrap it as `%1 END`, whereas raiseSignInsSql() has none and needs `%1; END`.
        return QStringLiteral("DELETE FROM company_sign_ins WHERE company_id IN (%1); ").arg(companies) +
               QStringLiteral("INSERT INTO company_sign_ins (company_id, last_sign_in) ") +
               latestSignInsSql(QStringLiteral("m.company_id IN (%1)").arg(companies)) + QLatin1Char(';');
    };
    QStringList statements;
    // Dropped first, so that running the statements again replaces the triggers. A trigger renamed
    // below would stay behind under its old name unless that name is still listed here.
    for (const char *name :
         {"auth_users_insert", "auth_users_raise", "auth_users_recount", "auth_users_delete",
          "memberships_insert", "memberships_update", "memberships_delete"})
        statements << QStringLiteral("DROP TRIGGER IF EXISTS company_sign_ins_") + QLatin1String(name);
    // An account's update fires at most one of raise and recount. From 10:00 to 11:00 the company
    // is only raised; from 11:00 to 09:00 or to NULL, the old time may have been the maximum, so
    // it is counted again. IS NOT compares NULL as a value, where <> would miss a change to or
    // from NULL. A change of is_active alone fires nothing, because inactive memberships count
    // too.
    statements
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_insert AFTER INSERT ON auth_users "
                          "WHEN NEW.last_sign_in_at IS NOT NULL BEGIN %1; END")
               .arg(raiseSignInsSql(personsSignInsSql(QStringLiteral("NEW."))))
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_raise AFTER UPDATE ON auth_users "
                          "WHEN %1 BEGIN %2; END")
               .arg(kRaised, raiseSignInsSql(personsSignInsSql(QStringLiteral("NEW."))))
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_recount AFTER UPDATE ON auth_users "
                          "WHEN (NEW.id IS NOT OLD.id OR NEW.last_sign_in_at IS NOT OLD.last_sign_in_at) "
                          "AND NOT (%1) BEGIN %2 END")
               .arg(kRaised, recount(QStringLiteral(
                                 "SELECT company_id FROM memberships WHERE user_id IN (OLD.id, NEW.id)")))
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_delete AFTER DELETE ON auth_users "
                          "WHEN OLD.last_sign_in_at IS NOT NULL BEGIN %1 END")
               .arg(recount(QStringLiteral("SELECT company_id FROM memberships WHERE user_id = OLD.id")))
        << QStringLiteral("CREATE TRIGGER company_sign_ins_memberships_insert AFTER INSERT ON memberships "
                          "BEGIN %1; END")
               .arg(raiseSignInsSql(
                   QStringLiteral("SELECT NEW.company_id, u.last_sign_in_at FROM auth_users u "
                                  "WHERE u.id = NEW.user_id AND u.last_sign_in_at IS NOT NULL")))
        << QStringLiteral("CREATE TRIGGER company_sign_ins_memberships_update AFTER UPDATE ON memberships "
                          "WHEN NEW.company_id IS NOT OLD.company_id OR NEW.user_id IS NOT OLD.user_id "
                          "BEGIN %1 END")
               .arg(recount(QStringLiteral("OLD.company_id, NEW.company_id")))
        << QStringLiteral("CREATE TRIGGER company_sign_ins_memberships_delete AFTER DELETE ON memberships "
                          "BEGIN %1 END")
               .arg(recount(QStringLiteral("OLD.company_id")));
    return statements;
}

/** PostgreSQL: a recount of companies that locks their rows in one order first and then counts in a
 *  statement of its own, so it sees every sign-in committed by a writer that held a row before it;
 *  the memberships' inserts and deletes come a statement at a time with their rows, the accounts' a
 *  row at a time. A membership's write first shares the lock of its people's accounts, as a sign-in
 *  takes them before its companies' rows: a sign-in and a membership of one person written at once
 *  then come one after the other, and the later one counts what the earlier one wrote (each alone
 *  would read the other's rows as they were before it, and the company would miss the sign-in or
 *  keep one of a person no longer in it). */
QStringList postgresSignInTriggers()
{
    // %1 takes the signature and %2 the body. The search path in force at creation is stored with
    // the function, so its table names do not depend on the caller's path, and its queries are
    // planned for the actual values.
    const QString function =
        QStringLiteral("CREATE OR REPLACE FUNCTION %1 LANGUAGE plpgsql SET search_path FROM CURRENT "
                       "SET plan_cache_mode = force_custom_plan AS $$\n%2$$");
    // The recount first inserts a row for each company without one, because FOR UPDATE locks only
    // rows that exist; companies left with a NULL maximum are deleted at the end. An insert has no
    // OLD and a delete no NEW, so TG_OP is tested before kRaised. Only the insert trigger provides
    // new_rows and only the delete trigger old_rows; one function can name both since PL/pgSQL
    // plans a statement when it first reaches it. The insert groups by company because several
    // people may join one company in a single statement.
    QStringList statements{
        function.arg(
            QStringLiteral("company_sign_ins_recount(touched text[]) RETURNS void"),
            QStringLiteral(
                "BEGIN\n"
                "  INSERT INTO company_sign_ins (company_id) SELECT DISTINCT t FROM unnest(touched) t "
                "WHERE t IS NOT NULL ORDER BY 1 ON CONFLICT (company_id) DO NOTHING;\n"
                "  PERFORM 1 FROM company_sign_ins WHERE company_id = ANY (touched) "
                "ORDER BY company_id FOR UPDATE;\n"
                "  UPDATE company_sign_ins k SET last_sign_in = (SELECT MAX(u.last_sign_in_at) "
                "FROM memberships m JOIN auth_users u ON u.id = m.user_id "
                "WHERE m.company_id = k.company_id) WHERE k.company_id = ANY (touched);\n"
                "  DELETE FROM company_sign_ins WHERE company_id = ANY (touched) "
                "AND last_sign_in IS NULL;\n"
                "END ")),
        function.arg(
            QStringLiteral("company_sign_ins_auth_users() RETURNS trigger"),
            QStringLiteral("BEGIN\n"
                           "  IF TG_OP = 'DELETE' THEN\n"
                           "    PERFORM company_sign_ins_recount(ARRAY(SELECT company_id FROM memberships "
                           "WHERE user_id = OLD.id));\n"
                           "  ELSIF TG_OP = 'INSERT' THEN\n    ") +
                raiseSignInsSql(personsSignInsSql(QStringLiteral("NEW."))) +
                QStringLiteral(";\n"
                               "  ELSIF ") +
                kRaised + QStringLiteral(" THEN\n    ") +
                raiseSignInsSql(personsSignInsSql(QStringLiteral("NEW."))) +
                QStringLiteral(
                    ";\n"
                    "  ELSE\n"
                    "    PERFORM company_sign_ins_recount(ARRAY(SELECT company_id FROM memberships "
                    "WHERE user_id IN (OLD.id, NEW.id)));\n"
                    "  END IF;\n"
                    "  RETURN NULL;\n"
                    "END ")),
        function.arg(
            QStringLiteral("company_sign_ins_memberships() RETURNS trigger"),
            QStringLiteral("BEGIN\n"
                           "  IF TG_LEVEL = 'ROW' THEN\n"
                           "    PERFORM 1 FROM auth_users WHERE id IN (OLD.user_id, NEW.user_id) "
                           "ORDER BY id FOR SHARE;\n"
                           "    PERFORM company_sign_ins_recount(ARRAY[OLD.company_id, NEW.company_id]);\n"
                           "  ELSIF TG_OP = 'INSERT' THEN\n"
                           "    PERFORM 1 FROM auth_users WHERE id IN (SELECT user_id FROM new_rows) "
                           "ORDER BY id FOR SHARE;\n    ") +
                raiseSignInsSql(QStringLiteral("SELECT n.company_id, MAX(u.last_sign_in_at) FROM new_rows n "
                                               "JOIN auth_users u ON u.id = n.user_id "
                                               "WHERE u.last_sign_in_at IS NOT NULL GROUP BY 1 ORDER BY 1")) +
                QStringLiteral(";\n"
                               "  ELSE\n"
                               "    PERFORM 1 FROM auth_users WHERE id IN (SELECT user_id FROM old_rows) "
                               "ORDER BY id FOR SHARE;\n"
                               "    PERFORM company_sign_ins_recount(ARRAY(SELECT DISTINCT company_id "
                               "FROM old_rows));\n"
                               "  END IF;\n"
                               "  RETURN NULL;\n"
                               "END ")),
    };
    // PostgreSQL's DROP TRIGGER has to name the table, so each entry carries it. The functions
    // need no drop, being created with OR REPLACE.
    for (const char *trigger : {"auth_users_insert ON auth_users", "auth_users_update ON auth_users",
                                "auth_users_delete ON auth_users", "memberships_insert ON memberships",
                                "memberships_update ON memberships", "memberships_delete ON memberships"})
        statements << QStringLiteral("DROP TRIGGER IF EXISTS company_sign_ins_") + QLatin1String(trigger);
    // One update trigger is enough for accounts here, since the function itself chooses between
    // raising and recounting. Inserting 500 memberships in one statement calls the function once,
    // while a membership's update runs per row because it needs the old and the new company of the
    // same row together.
    statements
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_insert AFTER INSERT ON auth_users "
                          "FOR EACH ROW WHEN (NEW.last_sign_in_at IS NOT NULL) "
                          "EXECUTE FUNCTION company_sign_ins_auth_users()")
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_update AFTER UPDATE ON auth_users "
                          "FOR EACH ROW WHEN (OLD.id IS DISTINCT FROM NEW.id OR "
                          "OLD.last_sign_in_at IS DISTINCT FROM NEW.last_sign_in_at) "
                          "EXECUTE FUNCTION company_sign_ins_auth_users()")
        << QStringLiteral("CREATE TRIGGER company_sign_ins_auth_users_delete AFTER DELETE ON auth_users "
                          "FOR EACH ROW WHEN (OLD.last_sign_in_at IS NOT NULL) "
                          "EXECUTE FUNCTION company_sign_ins_auth_users()")
        << QStringLiteral("CREATE TRIGGER company_sign_ins_memberships_insert AFTER INSERT ON memberships "
                          "REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT "
                          "EXECUTE FUNCTION company_sign_ins_memberships()")
        << QStringLiteral("CREATE TRIGGER company_sign_ins_memberships_update AFTER UPDATE ON memberships "
                          "FOR EACH ROW WHEN (OLD.company_id IS DISTINCT FROM NEW.company_id OR "
                          "OLD.user_id IS DISTINCT FROM NEW.user_id) "
                          "EXECUTE FUNCTION company_sign_ins_memberships()")
        << QStringLiteral("CREATE TRIGGER company_sign_ins_memberships_delete AFTER DELETE ON memberships "
                          "REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT "
                          "EXECUTE FUNCTION company_sign_ins_memberships()");
    return statements;
}

} // namespace

// Can be run again on a store that has the table: it is emptied, filled from the memberships and
// given new triggers. Without the DELETE the plain INSERT would hit the primary key of a company
// kept before.
QStringList latestSignInStatements(const SqlDialect &dialect)
{
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS company_sign_ins (company_id %1 NOT NULL PRIMARY KEY, "
                       "last_sign_in %2)")
            .arg(dialect.columnType(ColumnKind::Text), dialect.columnType(ColumnKind::Timestamp)),
        QStringLiteral("DELETE FROM company_sign_ins"),
        QStringLiteral("INSERT INTO company_sign_ins (company_id, last_sign_in) ") + latestSignInsSql(),
    };
    statements +=
        dialect.kind() == SqlDialect::Kind::Postgres ? postgresSignInTriggers() : sqliteSignInTriggers();
    return statements;
}

QStringList operatorFigureStatements(const SqlDialect &dialect)
{
    // `people` counts rows of user_days, so three rows with the same day give 3; whose rows they
    // are is not looked at.
    const KeptSums days{QStringLiteral("active_days"),
                        {{QStringLiteral("day"), ColumnKind::Date}},
                        {{QStringLiteral("people"), ColumnKind::Integer}},
                        {SumSource{QStringLiteral("user_days"),
                                   {QStringLiteral("%1day")},
                                   {{QStringLiteral("people"), QStringLiteral("1")}},
                                   {},
                                   {QStringLiteral("%1day")}}}};
    return keptSumStatements(dialect, companyQuotes(dialect)) + keptSumStatements(dialect, days);
}

// The indexes come last because they are built on the table personMemberships() describes.
// `accounts > 0` keeps out ids known only from memberships. A person whose one membership is
// inactive is in the second index only; a person with none is in both. A query must state
// conditions that imply an index's own for it to be used.
QStringList operatorCountStatements(const SqlDialect &dialect)
{
    QStringList statements = keptSumStatements(dialect, companyCounts(dialect)) +
                             keptSumStatements(dialect, personMemberships()) +
                             latestSignInStatements(dialect);
    // The accounts without any membership (the overview's stuck sign-ups) and those without an
    // active one (the people without a company), each a few among many.
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS person_memberships_none_idx "
                                 "ON person_memberships (user_id) WHERE accounts > 0 AND memberships = 0")
               << QStringLiteral("CREATE INDEX IF NOT EXISTS person_memberships_inactive_idx "
                                 "ON person_memberships (user_id) WHERE accounts > 0 AND active = 0");
    return statements;
}

// Covers the two sets that hold money, quoted and revenue. Both are also in the operators' lists
// under the same names, so these are the same kept sums and not a second copy.
QStringList companyMoneyStatements(const SqlDialect &dialect)
{
    return keptSumStatements(dialect, companyQuotes(dialect)) +
           keptSumStatements(dialect, companyCounts(dialect));
}

} // namespace mirovel::backend
