#include "backend/crypto.h"
#include "backend/finance_months.h"
#include "backend/job_cost_sums.h"
#include "backend/json_text.h"
#include "backend/list_indexes.h"
#include "backend/open_invoice.h"
#include "backend/operator_figures.h"
#include "backend/rows.h"
#include "backend/search_index.h"
#include "backend/store.h"
#include "backend/team.h"

#include <QSqlQuery>
#include <stdexcept>

namespace mirovel::backend {

namespace {

/** Creates every declared table, then (where the store needs it) their references. */
void createDeclaredTables(Store &store)
{
    const auto &tables = Schema::instance().tables();
    QStringList statements;
    for (const Table &table : tables)
        statements += store.dialect().createTable(table);
    for (const Table &table : tables)
        statements += store.dialect().addReferences(table);
    store.execAll(statements);
}

bool hasTable(Store &store, const QString &name)
{
    StoreQuery found =
        store.exec(store.dialect().kind() == SqlDialect::Kind::Postgres
                       ? QStringLiteral("SELECT to_regclass(?) IS NOT NULL")
                       : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                        "AND name = ?"),
                   {name});
    return found.next() && found.value(0).toBool();
}

/** Sign-ups that wait side by side, each with its own password, code and ticket. An account that
 *  was waiting for its confirmation keeps its password and newest code in a sign-up of its own; its
 *  ticket is handed out at the first sign-in with that password. */
void pendingSignups(Store &store)
{
    // A database whose first step ran after the table was declared has it already.
    if (!hasTable(store, QStringLiteral("auth_signups"))) {
        const Table *table = Schema::instance().find(QStringLiteral("auth_signups"));
        for (const QString &statement : store.dialect().createTable(*table))
            store.exec(statement);
        for (const QString &statement : store.dialect().addReferences(*table))
            store.exec(statement);
    }
    const QList<Json> waiting =
        selectRows(store, QStringLiteral("auth_users"),
                   QStringLiteral("email_confirmed_at IS NULL AND password_hash IS NOT NULL"));
    for (const Json &account : waiting) {
        const QString email = QString::fromStdString(account["email"].get<std::string>());
        Json signup{{"user_id", account["id"]},
                    {"email", account["email"]},
                    {"ticket_hash", crypto::sha256Hex(crypto::randomBytes(32)).toStdString()},
                    {"password_hash", account["password_hash"]},
                    {"user_metadata", account["user_metadata"]}};
        const QList<Json> codes =
            selectRows(store, QStringLiteral("auth_codes"),
                       QStringLiteral("email = ? AND purpose = 'signup' AND used_at IS NULL"), {email},
                       QStringLiteral("created_at DESC"));
        if (!codes.isEmpty()) {
            signup["code_hash"] = codes.first()["code_hash"];
            signup["attempts"] = codes.first()["attempts"];
            signup["code_expires_at"] = codes.first()["expires_at"];
        }
        insertRow(store, QStringLiteral("auth_signups"), signup);
        updateRows(store, QStringLiteral("auth_users"), Json{{"password_hash", nullptr}},
                   QStringLiteral("id = ?"), {QString::fromStdString(account["id"].get<std::string>())});
    }
    store.exec(QStringLiteral("DELETE FROM auth_codes WHERE purpose = 'signup'"));
}

/** Indexes for the list reads (listIndexes()). Without them every read of a page sorts all of the
 *  company's rows. */
void createListIndexes(Store &store)
{
    QStringList statements;
    for (const ListIndex &index : listIndexes())
        statements += store.dialect().listIndex(*index.table, index.column->name, index.ascending);
    store.execAll(statements);
}

/** The operators' mail queue with its sender's columns. Nothing was ever queued in the table's
 *  first form, so it is made again from the declaration. */
void mailQueueSender(Store &store)
{
    store.exec(QStringLiteral("DROP TABLE IF EXISTS mail_queue"));
    const Table *table = Schema::instance().find(QStringLiteral("mail_queue"));
    for (const QString &statement : store.dialect().createTable(*table))
        store.exec(statement);
    store.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS mail_queue_due ON mail_queue (status, next_attempt_at)"));
}

/** Indexes for the finance figures counted over all of a company's rows: invoices of a period by
 *  their issue day, and the consumption of material per order (the payments and expenses of a
 *  period walk the list indexes of step 3). */
void financeFigureIndexes(Store &store)
{
    store.execAll({QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_company_issue_idx "
                                  "ON invoices (company_id, issue_date)"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS stock_moves_company_consume_idx "
                                  "ON stock_moves (company_id, order_id) WHERE kind = 'consume'")});
}

/** The sums of a period read from the index alone: what a payment adds and what an expense costs sit
 *  next to their day, so a year of a large company is summed without visiting its rows. */
void financeSumIndexes(Store &store)
{
    store.execAll({QStringLiteral("CREATE INDEX IF NOT EXISTS payments_company_paid_sum_idx "
                                  "ON payments (company_id, paid_at, kind, amount)"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS expenses_company_spent_sum_idx "
                                  "ON expenses (company_id, spent_at, amount)"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_company_open_idx "
                                  "ON invoices (company_id, status, total, paid, issue_date)")});
}

bool hasColumn(Store &store, const QString &table, const QString &column)
{
    StoreQuery found = store.exec(
        store.dialect().kind() == SqlDialect::Kind::Postgres
            ? QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?")
            : QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"),
        {table, column});
    return found.next() && found.value(0).toInt() > 0;
}

/** The social publisher's claim time and its pending video container on each post, and the one
 *  account row, so that the operator's switch has a row to change before the first connection check. */
void socialPublisher(Store &store)
{
    const Table *posts = Schema::instance().find(QStringLiteral("social_posts"));
    for (const char *name : {"publishing_since", "ig_container"}) {
        // A database whose first step ran after the columns were declared has them already.
        if (!hasColumn(store, posts->name, QLatin1String(name)))
            store.exec(store.dialect().addColumn(*posts, *posts->column(QLatin1String(name))));
    }
    if (!selectRow(store, QStringLiteral("social_account"), QStringLiteral("id = ?"), {sqlBool(store, true)}))
        insertRow(store, QStringLiteral("social_account"), Json{{"id", true}});
}

/** The sums of every job's profit read from indexes alone: each position's quantity beside its quote,
 *  each consumption's quantity and article beside its order, each article's purchase price and each
 *  linked expense's amount beside its order. The consumption index of step 5 is one of their prefixes. */
void jobProfitIndexes(Store &store)
{
    store.execAll({QStringLiteral("CREATE INDEX IF NOT EXISTS quote_items_company_quote_qty_idx "
                                  "ON quote_items (company_id, quote_id, id, qty)"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS stock_moves_company_kind_order_idx "
                                  "ON stock_moves (company_id, kind, order_id, article_id, qty)"),
                   QStringLiteral("DROP INDEX IF EXISTS stock_moves_company_consume_idx"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS article_costs_article_price_idx "
                                  "ON article_costs (article_id, company_id, cost_price)"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS expenses_company_order_sum_idx "
                                  "ON expenses (company_id, order_id, amount) WHERE order_id IS NOT NULL")});
}

/** The invoices of a period read from one range of an index with what they add up, and the open
 *  invoices (a few among many) from an index of their own by their due day, with what they owe. The
 *  issue-day index of step 5 is a prefix of the first. */
void invoiceFigureIndexes(Store &store)
{
    store.execAll({QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_company_issue_total_idx "
                                  "ON invoices (company_id, issue_date, status, total)"),
                   QStringLiteral("DROP INDEX IF EXISTS invoices_company_issue_idx"),
                   QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_open_due_idx "
                                  "ON invoices (company_id, due_date, status, total, paid) WHERE ") +
                       openInvoiceSql()});
}

/** The operator's figures over every company: the latest openings, readings and changes, each
 *  company's and person's own, and the days people were active, read from indexes instead of whole
 *  tables. */
void operatorFigureIndexes(Store &store)
{
    store.execAll({
        QStringLiteral("CREATE INDEX IF NOT EXISTS app_opens_created_idx ON app_opens (created_at DESC, id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS app_opens_user_idx ON app_opens (user_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS app_opens_company_created_idx "
                       "ON app_opens (company_id, created_at DESC, id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS user_days_day_idx ON user_days (day)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ai_usage_created_idx ON ai_usage (created_at, cost_usd)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ai_usage_company_created_idx "
                       "ON ai_usage (company_id, created_at DESC, id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS activity_log_company_created_idx "
                       "ON activity_log (company_id, created_at DESC, id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS quotes_company_total_idx ON quotes (company_id, total)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS auth_users_created_idx ON auth_users (created_at DESC, id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS memberships_active_created_idx "
                       "ON memberships (is_active, created_at, company_id)"),
    });
}

/** Each quote's planned cost and each order's material cost kept by the store on every write of
 *  their rows (see jobCostSumStatements), so that the job profits read one row per job instead of
 *  every position and consumption of the company. Run again to replace the triggers of a store made
 *  before they could gather a transaction's recounts. */
void jobCostSums(Store &store)
{
    for (const KeptJobSum &sum : kKeptJobSums) {
        // A step run again finds its columns.
        if (!hasColumn(store, QLatin1String(sum.table), QLatin1String(sum.column)))
            store.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 ")
                           .arg(QLatin1String(sum.table), QLatin1String(sum.column)) +
                       store.dialect().columnType(ColumnKind::Real));
    }
    store.execAll(jobCostSumStatements(store.dialect()));
}

/** Stock quantities, prices and amounts counted within their bounds where the store adds them up: the
 *  stock levels' view and the job sums' triggers in their new form, and every job's sums counted
 *  again, so that a store holding a row past its bound answers finite figures. */
void boundedSums(Store &store)
{
    const Table *levels = Schema::instance().find(QStringLiteral("stock_levels"));
    QStringList statements{QStringLiteral("DROP VIEW IF EXISTS ") + store.dialect().quote(levels->name)};
    statements += store.dialect().createTable(*levels);
    statements += jobCostSumStatements(store.dialect());
    store.execAll(statements);
}

/** The money of each company and month kept by the store as its payments, invoices and expenses are
 *  written (see financeMonthStatements), counted here from the rows a store already holds, so that the
 *  finance figures read a row per month instead of the company's whole history. The open invoices'
 *  index takes every column the overdue list reads, so that list and the open invoices' sum are read
 *  from the index alone. */
void financeMonths(Store &store)
{
    QStringList statements = financeMonthStatements(store.dialect());
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_open_listed_idx ON invoices "
                                 "(company_id, due_date, status, total, paid, created_at, id, number, "
                                 "customer_id) WHERE ") +
                      openInvoiceSql()
               << QStringLiteral("DROP INDEX IF EXISTS invoices_open_due_idx")
               // The open invoices' sum reads the partial index above: with an index of every invoice
               // by company and status beside it, SQLite chose that one and walked a company's whole
               // history. The sums of a period it served come from the kept months now.
               << QStringLiteral("DROP INDEX IF EXISTS invoices_company_open_idx")
               // The job profits' order, newest first and then by id downwards, walked backwards.
               << QStringLiteral("CREATE INDEX IF NOT EXISTS orders_company_created_id_idx "
                                 "ON orders (company_id, created_at, id)");
    store.execAll(statements);
}

/** Each person's memberships found by the person: the first company of many people at once (the
 *  back office's pages of people and its model readers) is read by index, not by the whole table. */
void membershipsByPerson(Store &store)
{
    store.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS memberships_user_active_idx "
                              "ON memberships (user_id, is_active, created_at, company_id)"));
}

/** Fewer indexes for every article to enter, where an import writes tens of thousands: the company's
 *  own index is a prefix of both list indexes of step 3, which serve its look-ups as well, and the
 *  system's holds only the articles that belong to one (a look-up by a system never asks for none). */
void articleIndexes(Store &store)
{
    store.execAll(
        {QStringLiteral("DROP INDEX IF EXISTS articles_company_id_idx"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS articles_system_set_idx ON articles (system_id) "
                        "WHERE system_id IS NOT NULL"),
         QStringLiteral("DROP INDEX IF EXISTS articles_system_id_idx")});
}

/** The back office's counts of people read from indexes of the rows each one passes: the accounts
 *  by when they were last seen (with the id, which the count joins its account by) and the accounts
 *  whose address is not confirmed yet, a few among many. */
void peopleCountIndexes(Store &store)
{
    store.execAll(
        {QStringLiteral("CREATE INDEX IF NOT EXISTS profiles_last_seen_idx ON profiles (last_seen, id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS auth_users_unconfirmed_idx ON auth_users (id) "
                        "WHERE email_confirmed_at IS NULL")});
}

/** The back office's counts kept by the store as their rows are written (see
 *  operatorFigureStatements), counted here from the rows a store already holds: each company's
 *  quotes and what they total, and who was active each day. */
void operatorFigures(Store &store)
{
    store.execAll(operatorFigureStatements(store.dialect()));
}

/** One index fewer for every article and every purchase price written, where an import writes tens of
 *  thousands: the company's own index of the prices is a prefix of their list index, which serves its
 *  look-ups; nothing reads a company's articles newest first (the catalogue lists them by code, and
 *  its look-ups by company walk the code's list index). */
void articleWriteIndexes(Store &store)
{
    store.execAll({QStringLiteral("DROP INDEX IF EXISTS article_costs_company_id_idx"),
                   QStringLiteral("DROP INDEX IF EXISTS articles_list_created_at_idx")});
}

/** What the job list reads of each order's quote and customer kept on the order by the store (see
 *  jobListStatements), copied here for the orders a store already holds, so that the list reads the
 *  company's orders alone through the index of its order (step 14) instead of joining every quote and
 *  customer of the company. */
void jobListCopies(Store &store)
{
    for (const KeptJobCopy &copy : kKeptJobCopies) {
        // A step run again finds its columns.
        if (!hasColumn(store, QStringLiteral("orders"), QLatin1String(copy.column)))
            store.exec(QStringLiteral("ALTER TABLE orders ADD COLUMN %1 ").arg(QLatin1String(copy.column)) +
                       store.dialect().columnType(copy.text ? ColumnKind::Text : ColumnKind::Real));
    }
    store.execAll(jobListStatements(store.dialect()));
}

/** The rest of the back office's figures kept by the store as their rows are written (see
 *  operatorCountStatements), counted here from the rows a store already holds: each company's members,
 *  orders, invoices, customers, money collected and latest sign-in, and each person's memberships.
 *  Each company's owners' memberships, one or two among all its members, in an index of their own in
 *  the order the overview takes the company's oldest active owner from. */
void operatorCounts(Store &store)
{
    store.execAll(operatorCountStatements(store.dialect()) +
                  QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS memberships_owner_idx ON "
                                             "memberships (company_id, is_active, created_at, user_id) "
                                             "WHERE role = 'owner'")});
}

/** The open invoices' index in the overdue list's order, newest created first, with every column the
 *  list and the open invoices' sum read (overdueInvoicesSql): the list is read along it without a
 *  sort, the sum from it alone. It replaces the open invoices' index by due day of step 14. */
void openInvoicesInOrder(Store &store)
{
    store.execAll({QStringLiteral("CREATE INDEX IF NOT EXISTS invoices_open_created_idx ON invoices "
                                  "(company_id, created_at, id, due_date, status, total, paid, number, "
                                  "customer_id) WHERE ") +
                       openInvoiceSql(),
                   QStringLiteral("DROP INDEX IF EXISTS invoices_open_listed_idx")});
}

/** The latest sign-in's triggers made again: on PostgreSQL a membership's write now waits for a
 *  sign-in of its person under way (see operatorCountStatements). Counted again on the way. */
void latestSignInsInTurn(Store &store)
{
    store.execAll(latestSignInStatements(store.dialect()));
}

/** What each company's open invoices still owe, kept by the store as its invoices are written (see
 *  openInvoiceSumStatements), counted here from the rows a store already holds. */
void openInvoiceSums(Store &store)
{
    store.execAll(openInvoiceSumStatements(store.dialect()));
}

/** The kept sums of money made again in whole cents (see keptCentsSql) and counted from the rows: in
 *  floating point, amounts that came and went left residues that later small ones could not absorb,
 *  so a month, a company's open invoices or the back office's figures could stay off by cents. The
 *  tables of the earlier form are dropped, as their sums were not to be trusted; each job's sums are
 *  counted again, its linked expenses now in cents. */
void keptMoneyInCents(Store &store)
{
    QStringList statements;
    for (const char *table : {"finance_months", "company_open_invoices", "company_quotes", "company_counts"})
        statements << QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table);
    statements += financeMonthStatements(store.dialect());
    statements += openInvoiceSumStatements(store.dialect());
    statements += companyMoneyStatements(store.dialect());
    // Each order's linked expenses counted again in cents, with the triggers that count them so.
    statements += jobCostSumStatements(store.dialect());
    store.execAll(statements);
}

/** Accounts whose name the service once cut at 120 characters while their `profiles` row, written
 *  by the profile page right after, kept the whole name: the account takes the whole name again, so
 *  the next save of the profile page does not write the cut one over it. */
void accountNamesFromProfiles(Store &store)
{
    const QList<Json> accounts =
        selectRows(store, QStringLiteral("auth_users"),
                   QStringLiteral("id IN (SELECT id FROM profiles WHERE length(full_name) > 119)"));
    for (const Json &account : accounts) {
        Json metadata = account.value("user_metadata", Json());
        if (!metadata.is_object())
            continue;
        const QString cut = textOf(metadata, "full_name");
        // The cut kept 120 UTF-16 units, or 119 where the 120th began a surrogate pair.
        if (cut.size() != 119 && cut.size() != 120)
            continue;
        const QString id = textOf(account, "id");
        const std::optional<Json> profile =
            selectRow(store, QStringLiteral("profiles"), QStringLiteral("id = ?"), {id});
        const QString whole = profile ? textOf(*profile, "full_name") : QString();
        if (whole.size() <= cut.size() || !whole.startsWith(cut))
            continue;
        metadata["full_name"] = str(whole);
        updateRows(store, QStringLiteral("auth_users"), Json{{"user_metadata", metadata}},
                   QStringLiteral("id = ?"), {id});
    }
}

/** The total an online acceptance was given for, and the acceptances a change of what was accepted
 *  took back, each kept as the customer gave it. */
void quoteAcceptances(Store &store)
{
    const Table *quotes = Schema::instance().find(QStringLiteral("quotes"));
    // A database whose first step ran after these were declared has them already.
    if (!hasColumn(store, quotes->name, QStringLiteral("accepted_total")))
        store.exec(store.dialect().addColumn(*quotes, *quotes->column(QStringLiteral("accepted_total"))));
    if (!hasTable(store, QStringLiteral("quote_acceptances"))) {
        const Table *table = Schema::instance().find(QStringLiteral("quote_acceptances"));
        QStringList statements = store.dialect().createTable(*table);
        statements += store.dialect().addReferences(*table);
        store.execAll(statements);
    }
    store.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS quote_acceptances_quote_idx "
                              "ON quote_acceptances (quote_id, taken_back_at)"));
}

/** Each online acceptance taken back keeps the customer link it was given through: until now every
 *  quote kept its one link, so that is the quote's. */
void acceptanceLinks(Store &store)
{
    const Table *table = Schema::instance().find(QStringLiteral("quote_acceptances"));
    // A database whose first step ran after the column was declared has it already.
    if (!hasColumn(store, table->name, QStringLiteral("public_token_hash")))
        store.exec(store.dialect().addColumn(*table, *table->column(QStringLiteral("public_token_hash"))));
    store.exec(QStringLiteral("UPDATE quote_acceptances SET public_token_hash = (SELECT public_token_hash "
                              "FROM quotes WHERE quotes.id = quote_acceptances.quote_id) "
                              "WHERE public_token_hash IS NULL"));
}

/** An account's activity entries found by their person: the account's deletion takes the address
 *  out of each, which would otherwise read the whole log. */
void activityByPerson(Store &store)
{
    store.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS activity_log_user_idx ON activity_log (user_id)"));
}

/** The declines of customers a quote was since given away from, kept for the company. */
void quoteDeclines(Store &store)
{
    // A database whose first step ran after the table was declared has it already.
    if (!hasTable(store, QStringLiteral("quote_declines"))) {
        const Table *table = Schema::instance().find(QStringLiteral("quote_declines"));
        QStringList statements = store.dialect().createTable(*table);
        statements += store.dialect().addReferences(*table);
        store.execAll(statements);
    }
    store.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS quote_declines_quote_idx ON quote_declines (quote_id)"));
}

} // namespace

const QList<Migration> &migrations()
{
    // Append new steps at the end; a step already applied somewhere is never edited.
    static const QList<Migration> steps{
        {1, QStringLiteral("every table of the first release"), createDeclaredTables},
        {2, QStringLiteral("pending sign-ups with tickets"), pendingSignups},
        {3, QStringLiteral("indexes for the list reads"), createListIndexes},
        {4, QStringLiteral("the operators' mail queue and its sender"), mailQueueSender},
        {5, QStringLiteral("indexes for the finance figures"), financeFigureIndexes},
        {6, QStringLiteral("index-only sums of the finance figures"), financeSumIndexes},
        {7, QStringLiteral("the social publisher's claims and account row"), socialPublisher},
        {8, QStringLiteral("index-only sums of the job profits"), jobProfitIndexes},
        {9, QStringLiteral("the invoices of a period and the open ones"), invoiceFigureIndexes},
        {10, QStringLiteral("indexes for the operator's figures"), operatorFigureIndexes},
        {11, QStringLiteral("each job's planned and material cost kept by the store"), jobCostSums},
        {12, QStringLiteral("stock quantities and money counted within their bounds in sums"), boundedSums},
        {13, QStringLiteral("a job's kept costs recounted once per transaction that gathers"), jobCostSums},
        {14, QStringLiteral("the money of each company and month kept by the store"), financeMonths},
        {15, QStringLiteral("trigram indexes of the searched lists"), createSearchIndexes},
        {16, QStringLiteral("memberships found by their person"), membershipsByPerson},
        {17, QStringLiteral("fewer indexes for each article written"), articleIndexes},
        {18, QStringLiteral("indexes for the counts of people"), peopleCountIndexes},
        {19, QStringLiteral("the back office's counts kept by the store"), operatorFigures},
        {20, QStringLiteral("one index fewer for each article and purchase price written"),
         articleWriteIndexes},
        {21, QStringLiteral("each order's quote figures and customer name kept for the job list"),
         jobListCopies},
        {22, QStringLiteral("each company's figures and latest sign-in and each person's memberships kept"),
         operatorCounts},
        {24, QStringLiteral("the open invoices' index in the order of the overdue list"),
         openInvoicesInOrder},
        {25, QStringLiteral("a membership's write waits for a sign-in of its person"), latestSignInsInTurn},
        {26, QStringLiteral("what each company's open invoices still owe kept by the store"),
         openInvoiceSums},
        {27, QStringLiteral("the kept sums of money in whole cents, counted again from their rows"),
         keptMoneyInCents},
        {28, QStringLiteral("an account's name whole again where only its profile kept it whole"),
         accountNamesFromProfiles},
        {29, QStringLiteral("online acceptances with their total, and those taken back kept"),
         quoteAcceptances},
        {32, QStringLiteral("an online acceptance taken back kept with the link it was given through"),
         acceptanceLinks},
        {33, QStringLiteral("a decline kept with the customer who gave it"), quoteDeclines},
        {34, QStringLiteral("an account's activity found by its person"), activityByPerson},
        {36, QStringLiteral("visits still to be done name only people of their company"),
         releaseVisitsOfFormerMembers},
    };
    return steps;
}

} // namespace mirovel::backend
