#include "backend/job_cost_sums.h"

#include "backend/bounded_values.h"
#include "backend/kept_sums.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"

#include <algorithm>
#include <iterator>

namespace mirovel::backend {

namespace {

// Every quantity, price and amount counts within its bound (bounded_values.h), so that no sum of
// rows stored before a bound was checked overflows: on PostgreSQL an overflow would fail the write
// that recounts, and on SQLite keep an infinite cost that no reply can carry.

/** A quote's planned cost counted from its rows; the statement's quote is `quotes`. A sum over no
 *  rows is null, as the job profits read it. */
const QString kPlannedOfQuote =
    QStringLiteral("(SELECT SUM(") + boundedSql(QStringLiteral("COALESCE(k.unit_cost, 0)"), bounds::money) +
    QStringLiteral(" * COALESCE(i.qty, 0)) FROM quote_items i "
                   "JOIN quote_item_costs k ON k.item_id = i.id WHERE i.company_id = quotes.company_id "
                   "AND i.quote_id = quotes.id)");

/** An order's material counted from its consumption at the articles' current prices; the
 *  statement's order is `orders`. Null when nothing was consumed: the order has no real cost yet. */
const QString kMaterialOfOrder =
    QStringLiteral("(SELECT SUM(ABS(") + boundedSql(QStringLiteral("COALESCE(s.qty, 0)"), bounds::stock) +
    QStringLiteral(") * ") + boundedSql(QStringLiteral("COALESCE(a.cost_price, 0)"), bounds::money) +
    QStringLiteral(
        ") FROM stock_moves s "
        "LEFT JOIN article_costs a ON a.article_id = s.article_id AND a.company_id = s.company_id "
        "WHERE s.kind = 'consume' AND s.company_id = orders.company_id AND s.order_id = orders.id)");

/** The expenses linked to an order; the statement's order is `orders`. Null when none is. A plain sum
 *  of amounts, so it is counted in integers as the kept figures of money are (keptMoneyColumns): an
 *  order's expenses of whole cents are kept as the real nearest their exact sum, the same on both
 *  stores whatever rows came and went and in whatever order they are read. */
QString expensesOfOrder(bool postgres)
{
    const SqlDialect dialect(postgres ? SqlDialect::Kind::Postgres : SqlDialect::Kind::Sqlite);
    const QString amount = boundedSql(QStringLiteral("COALESCE(e.amount, 0)"), bounds::money);
    // The exact cents as a real, then what the amounts hold below them.
    return QStringLiteral("(SELECT (CAST(SUM(%1) AS %3) + CAST(SUM(%2) AS %3) / 10000) / 100 FROM expenses e "
                          "WHERE e.company_id = orders.company_id AND e.order_id = orders.id)")
        .arg(keptCentsSql(dialect, amount), keptSubcentsSql(dialect, amount),
             dialect.columnType(ColumnKind::Real));
}

QString recountQuotes(const QString &which)
{
    return QStringLiteral("UPDATE quotes SET planned_cost = ") + kPlannedOfQuote + QStringLiteral(" WHERE ") +
           which;
}

QString recountOrders(const QString &which)
{
    return QStringLiteral("UPDATE orders SET material_cost = ") + kMaterialOfOrder +
           QStringLiteral(" WHERE ") + which;
}

QString recountExpenses(const QString &which, bool postgres)
{
    return QStringLiteral("UPDATE orders SET linked_expenses = ") + expensesOfOrder(postgres) +
           QStringLiteral(" WHERE ") + which;
}

/** recountExpenses on SQLite, in the form of the other recounts its triggers take. */
QString recountSqliteExpenses(const QString &which)
{
    return recountExpenses(which, false);
}

/** A condition true when any of the columns differs between OLD and NEW (`distinct`: the store's
 *  null-safe "differs" operator). */
QString changed(std::initializer_list<const char *> columns, const QString &distinct)
{
    QStringList parts;
    for (const char *column : columns)
        parts << QStringLiteral("OLD.%1 %2 NEW.%1").arg(QLatin1String(column), distinct);
    return parts.join(QStringLiteral(" OR "));
}

const std::initializer_list<const char *> kItemSumColumns{"qty", "quote_id", "company_id"};
const std::initializer_list<const char *> kCostSumColumns{"unit_cost", "item_id"};
const std::initializer_list<const char *> kMoveSumColumns{"kind", "order_id", "article_id", "qty",
                                                          "company_id"};
const std::initializer_list<const char *> kPriceSumColumns{"cost_price", "article_id", "company_id"};
const std::initializer_list<const char *> kExpenseSumColumns{"amount", "order_id", "company_id"};

/** The kinds of ids a transaction gathers in job_sums_pending, and (SQLite) the condition true while
 *  it gathers: the table holds its row of kind "" (PostgreSQL keeps that in a setting). */
const QString kPlannedKind = QStringLiteral("planned");
const QString kMaterialKind = QStringLiteral("material");
const QString kExpensesKind = QStringLiteral("expenses");
const QString kPriceKind = QStringLiteral("price"); // the prices a gathered consumption read
const QString kSqliteGathering = QStringLiteral("EXISTS (SELECT 1 FROM job_sums_pending WHERE kind = '')");

/** The setting that tells PostgreSQL's triggers of a transaction to gather. */
const QString kPostgresGathering = QStringLiteral("current_setting('mirovel.job_sums', true) = 'gather'");

/** The recount of one sum on the quotes or orders that `which` (a condition) names. */
using Recount = QString (*)(const QString &which);

/** SQLite: a trigger per table and kind of write, each naming the quotes or orders its row touches
 *  (`ids`: a query of one column, recount_id). While the transaction gathers, they are noted once
 *  each in job_sums_pending; otherwise they are recounted at once. A write holds the file's only
 *  write turn, so nothing else writes between the write and its recount. */
QStringList sqliteTriggers()
{
    struct Trigger
    {
        const char *name;
        const char *event;
        QString when;
        const QString &kind;
        Recount recount;
        QString ids;
    };
    const QString differs = QStringLiteral("IS NOT");
    const auto consumers = [](const char *article) {
        return QStringLiteral("SELECT order_id AS recount_id FROM stock_moves WHERE article_id = ") +
               QLatin1String(article) + QStringLiteral(" AND kind = 'consume' AND order_id IS NOT NULL");
    };
    const Trigger triggers[] = {
        // A new position has no cost row yet: only its cost row's arrival changes the sum.
        {"job_planned_cost_item_update", "UPDATE ON quote_items", changed(kItemSumColumns, differs),
         kPlannedKind, recountQuotes,
         QStringLiteral("SELECT OLD.quote_id AS recount_id UNION SELECT NEW.quote_id")},
        {"job_planned_cost_item_delete",
         "DELETE ON quote_items",
         {},
         kPlannedKind,
         recountQuotes,
         QStringLiteral("SELECT OLD.quote_id AS recount_id")},
        {"job_planned_cost_cost_insert",
         "INSERT ON quote_item_costs",
         {},
         kPlannedKind,
         recountQuotes,
         QStringLiteral("SELECT quote_id AS recount_id FROM quote_items WHERE id = NEW.item_id")},
        {"job_planned_cost_cost_update", "UPDATE ON quote_item_costs", changed(kCostSumColumns, differs),
         kPlannedKind, recountQuotes,
         QStringLiteral(
             "SELECT quote_id AS recount_id FROM quote_items WHERE id IN (OLD.item_id, NEW.item_id)")},
        // When the position went first (a cascade), its own trigger recounts the quote.
        {"job_planned_cost_cost_delete",
         "DELETE ON quote_item_costs",
         {},
         kPlannedKind,
         recountQuotes,
         QStringLiteral("SELECT quote_id AS recount_id FROM quote_items WHERE id = OLD.item_id")},
        {"job_material_cost_move_insert", "INSERT ON stock_moves",
         QStringLiteral("NEW.kind = 'consume' AND NEW.order_id IS NOT NULL"), kMaterialKind, recountOrders,
         QStringLiteral("SELECT NEW.order_id AS recount_id")},
        {"job_material_cost_move_update", "UPDATE ON stock_moves", changed(kMoveSumColumns, differs),
         kMaterialKind, recountOrders,
         QStringLiteral("SELECT OLD.order_id AS recount_id UNION SELECT NEW.order_id")},
        {"job_material_cost_move_delete", "DELETE ON stock_moves",
         QStringLiteral("OLD.kind = 'consume' AND OLD.order_id IS NOT NULL"), kMaterialKind, recountOrders,
         QStringLiteral("SELECT OLD.order_id AS recount_id")},
        // A price counts for everything consumed of the article, before and after it was set.
        {"job_material_cost_price_insert",
         "INSERT ON article_costs",
         {},
         kMaterialKind,
         recountOrders,
         consumers("NEW.article_id")},
        {"job_material_cost_price_update", "UPDATE ON article_costs", changed(kPriceSumColumns, differs),
         kMaterialKind, recountOrders,
         consumers("OLD.article_id") + QStringLiteral(" UNION ") + consumers("NEW.article_id")},
        {"job_material_cost_price_delete",
         "DELETE ON article_costs",
         {},
         kMaterialKind,
         recountOrders,
         consumers("OLD.article_id")},
        {"job_expenses_insert", "INSERT ON expenses", QStringLiteral("NEW.order_id IS NOT NULL"),
         kExpensesKind, recountSqliteExpenses, QStringLiteral("SELECT NEW.order_id AS recount_id")},
        {"job_expenses_update", "UPDATE ON expenses", changed(kExpenseSumColumns, differs), kExpensesKind,
         recountSqliteExpenses,
         QStringLiteral("SELECT OLD.order_id AS recount_id UNION SELECT NEW.order_id")},
        {"job_expenses_delete", "DELETE ON expenses", QStringLiteral("OLD.order_id IS NOT NULL"),
         kExpensesKind, recountSqliteExpenses, QStringLiteral("SELECT OLD.order_id AS recount_id")},
    };
    QStringList statements;
    for (const Trigger &t : triggers) {
        const QString name = QLatin1String(t.name);
        // Made again when the step runs again, so that a store made before gathering gets it.
        statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + name;
        statements << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ").arg(name, QLatin1String(t.event)) +
                          (t.when.isEmpty() ? QString()
                                            : QStringLiteral("WHEN ") + t.when + QLatin1Char(' ')) +
                          QStringLiteral("BEGIN INSERT INTO job_sums_pending (kind, id) SELECT DISTINCT '") +
                          t.kind + QStringLiteral("', recount_id FROM (") + t.ids +
                          QStringLiteral(") WHERE recount_id IS NOT NULL AND ") + kSqliteGathering +
                          QStringLiteral(" ON CONFLICT DO NOTHING; ") +
                          t.recount(QStringLiteral("id IN (") + t.ids + QStringLiteral(") AND NOT ") +
                                    kSqliteGathering) +
                          QStringLiteral("; END");
    }
    return statements;
}

/** PostgreSQL: the statement that notes the ids of the array `touched` under `kind` for the
 *  transaction's recount, instead of recounting them now. */
QString gatheredInto(const QString &kind, const char *touched)
{
    return QStringLiteral("INSERT INTO job_sums_pending (backend, kind, id) SELECT DISTINCT "
                          "pg_backend_pid(), '%1', t FROM unnest(%2) t WHERE t IS NOT NULL "
                          "ON CONFLICT DO NOTHING;\n")
        .arg(kind, QLatin1String(touched));
}

/** PostgreSQL: one function per sum. Inserts and deletes come a statement at a time with their rows
 *  (a bulk write recounts each quote or order once); updates a row at a time, and only when a
 *  column the sum reads changed (the many updates of a position's price and place call nothing),
 *  except those of prices (see below).
 *  Each recount first locks its quotes or orders in one order, then counts in a statement of its own,
 *  which sees what any writer that held the lock before has committed. A consumption also locks the
 *  prices it reads: a price changed meanwhile is then either seen here or recounted by its writer
 *  after this one commits. */
QStringList postgresTriggers()
{
    const QString planned =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION job_planned_cost_recount() RETURNS trigger "
            "LANGUAGE plpgsql SET search_path FROM CURRENT SET plan_cache_mode = force_custom_plan AS $$\n"
            "DECLARE touched text[];\n"
            "BEGIN\n"
            "  IF TG_LEVEL = 'ROW' AND TG_TABLE_NAME = 'quote_items' THEN\n"
            "    touched := ARRAY[OLD.quote_id, NEW.quote_id];\n"
            "  ELSIF TG_LEVEL = 'ROW' THEN\n"
            "    SELECT array_agg(quote_id) INTO touched FROM quote_items "
            "WHERE id IN (OLD.item_id, NEW.item_id);\n"
            "  ELSIF TG_TABLE_NAME = 'quote_items' THEN\n"
            "    SELECT array_agg(DISTINCT quote_id) INTO touched FROM old_rows;\n"
            "  ELSIF TG_OP = 'INSERT' THEN\n"
            "    SELECT array_agg(DISTINCT (SELECT i.quote_id FROM quote_items i WHERE i.id = n.item_id)) "
            "INTO touched FROM new_rows n;\n"
            "  ELSE\n"
            "    SELECT array_agg(DISTINCT (SELECT i.quote_id FROM quote_items i WHERE i.id = n.item_id)) "
            "INTO touched FROM old_rows n;\n"
            "  END IF;\n"
            "  IF touched IS NOT NULL AND ") +
        kPostgresGathering + QStringLiteral(" THEN\n    ") + gatheredInto(kPlannedKind, "touched") +
        QStringLiteral(
            "  ELSIF touched IS NOT NULL THEN\n"
            "    PERFORM 1 FROM quotes WHERE id IN (SELECT unnest(touched)) ORDER BY id FOR NO KEY UPDATE;\n"
            "    ") +
        recountQuotes(QStringLiteral("id IN (SELECT unnest(touched))")) +
        QStringLiteral(";\n"
                       "  END IF;\n"
                       "  RETURN NULL;\n"
                       "END $$");
    const QString material =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION job_material_cost_recount() RETURNS trigger "
            "LANGUAGE plpgsql SET search_path FROM CURRENT SET plan_cache_mode = force_custom_plan AS $$\n"
            "DECLARE touched text[]; prices text[];\n"
            "BEGIN\n"
            "  IF TG_TABLE_NAME = 'stock_moves' THEN\n"
            "    IF TG_LEVEL = 'ROW' THEN\n"
            "      touched := ARRAY[OLD.order_id, NEW.order_id];\n"
            "      prices := ARRAY[NEW.article_id];\n"
            "    ELSIF TG_OP = 'INSERT' THEN\n"
            "      SELECT array_agg(DISTINCT order_id), array_agg(DISTINCT article_id) "
            "INTO touched, prices FROM new_rows WHERE kind = 'consume' AND order_id IS NOT NULL;\n"
            "    ELSE\n"
            "      SELECT array_agg(DISTINCT order_id) INTO touched FROM old_rows "
            "WHERE kind = 'consume' AND order_id IS NOT NULL;\n"
            "    END IF;\n"
            "  ELSE\n"
            "    IF TG_OP = 'INSERT' THEN\n"
            "      SELECT array_agg(article_id) INTO prices FROM new_rows;\n"
            "    ELSIF TG_OP = 'DELETE' THEN\n"
            "      SELECT array_agg(article_id) INTO prices FROM old_rows;\n"
            "    ELSE\n"
            "      SELECT array_agg(article_id) INTO prices FROM ("
            "(SELECT article_id, company_id, cost_price FROM new_rows "
            "EXCEPT SELECT article_id, company_id, cost_price FROM old_rows) UNION ALL "
            "(SELECT article_id, company_id, cost_price FROM old_rows "
            "EXCEPT SELECT article_id, company_id, cost_price FROM new_rows)) changed;\n"
            "    END IF;\n"
            "    SELECT array_agg(DISTINCT order_id) INTO touched FROM stock_moves "
            "WHERE article_id IN (SELECT unnest(prices)) AND kind = 'consume' AND order_id IS NOT NULL;\n"
            "    prices := NULL; -- this writer holds them\n"
            "  END IF;\n"
            "  IF touched IS NOT NULL AND ") +
        kPostgresGathering + QStringLiteral(" THEN\n    ") + gatheredInto(kMaterialKind, "touched") +
        QStringLiteral("    ") + gatheredInto(kPriceKind, "prices") +
        QStringLiteral(
            "  ELSIF touched IS NOT NULL THEN\n"
            "    IF prices IS NOT NULL THEN\n"
            "      PERFORM 1 FROM article_costs WHERE article_id IN (SELECT unnest(prices)) "
            "ORDER BY article_id FOR SHARE;\n"
            "    END IF;\n"
            "    PERFORM 1 FROM orders WHERE id IN (SELECT unnest(touched)) ORDER BY id FOR NO KEY UPDATE;\n"
            "    ") +
        recountOrders(QStringLiteral("id IN (SELECT unnest(touched))")) +
        QStringLiteral(";\n"
                       "  END IF;\n"
                       "  RETURN NULL;\n"
                       "END $$");
    const QString expenses =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION job_expenses_recount() RETURNS trigger "
            "LANGUAGE plpgsql SET search_path FROM CURRENT SET plan_cache_mode = force_custom_plan AS $$\n"
            "DECLARE touched text[];\n"
            "BEGIN\n"
            "  IF TG_LEVEL = 'ROW' THEN\n"
            "    touched := ARRAY[OLD.order_id, NEW.order_id];\n"
            "  ELSIF TG_OP = 'INSERT' THEN\n"
            "    SELECT array_agg(DISTINCT order_id) INTO touched FROM new_rows WHERE order_id IS NOT NULL;\n"
            "  ELSE\n"
            "    SELECT array_agg(DISTINCT order_id) INTO touched FROM old_rows WHERE order_id IS NOT NULL;\n"
            "  END IF;\n"
            "  IF touched IS NOT NULL AND ") +
        kPostgresGathering + QStringLiteral(" THEN\n    ") + gatheredInto(kExpensesKind, "touched") +
        QStringLiteral(
            "  ELSIF touched IS NOT NULL THEN\n"
            "    PERFORM 1 FROM orders WHERE id IN (SELECT unnest(touched)) ORDER BY id FOR NO KEY UPDATE;\n"
            "    ") +
        recountExpenses(QStringLiteral("id IN (SELECT unnest(touched))"), true) +
        QStringLiteral(";\n"
                       "  END IF;\n"
                       "  RETURN NULL;\n"
                       "END $$");
    const QString differs = QStringLiteral("IS DISTINCT FROM");
    const auto onRows = [](const QString &name, const char *event, const char *table, const QString &when,
                           const char *function) {
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %5()")
            .arg(name, QLatin1String(event), QLatin1String(table), when, QLatin1String(function));
    };
    const auto onStatement = [](const QString &name, const char *event, const char *table,
                                const char *function) {
        const QLatin1String kind(event);
        const QString rows = kind == QLatin1String("INSERT")   ? QStringLiteral("NEW TABLE AS new_rows")
                             : kind == QLatin1String("DELETE") ? QStringLiteral("OLD TABLE AS old_rows")
                                                               : QStringLiteral("OLD TABLE AS old_rows "
                                                                                "NEW TABLE AS new_rows");
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION %5()")
            .arg(name, kind, QLatin1String(table), rows, QLatin1String(function));
    };
    // Per table: what its triggers are named, the columns its sum reads and the sum's function. A new
    // position has no cost row yet: only its cost row's arrival changes the sum, so no insert trigger.
    // Prices change thousands at a time in an import: their updates come a statement at a time too,
    // so that an order that consumed many of them is recounted once, not once per price.
    struct Watched
    {
        const char *table;
        const char *name;
        std::initializer_list<const char *> columns;
        const char *function;
        bool inserts = true;
        bool updatesByRow = true;
    };
    static const Watched watched[] = {
        {"quote_items", "job_planned_cost_item", kItemSumColumns, "job_planned_cost_recount", false},
        {"quote_item_costs", "job_planned_cost_cost", kCostSumColumns, "job_planned_cost_recount"},
        {"stock_moves", "job_material_cost_move", kMoveSumColumns, "job_material_cost_recount"},
        {"article_costs", "job_material_cost_price", kPriceSumColumns, "job_material_cost_recount", true,
         false},
        {"expenses", "job_expenses", kExpenseSumColumns, "job_expenses_recount"},
    };
    QStringList statements{planned, material, expenses};
    for (const Watched &w : watched) {
        const QString name = QLatin1String(w.name);
        // Made again when the step runs again (PostgreSQL has no "if not exists" for triggers).
        for (const char *event : {"insert", "update", "delete"})
            statements << QStringLiteral("DROP TRIGGER IF EXISTS %1_%2 ON %3")
                              .arg(name, QLatin1String(event), QLatin1String(w.table));
        if (w.inserts)
            statements << onStatement(name + QStringLiteral("_insert"), "INSERT", w.table, w.function);
        statements << (w.updatesByRow
                           ? onRows(name + QStringLiteral("_update"), "UPDATE", w.table,
                                    changed(w.columns, differs), w.function)
                           : onStatement(name + QStringLiteral("_update"), "UPDATE", w.table, w.function))
                   << onStatement(name + QStringLiteral("_delete"), "DELETE", w.table, w.function);
    }
    return statements;
}

/** The gathered ids of one kind, for a recount's condition. */
QString gathered(const QString &kind, bool postgres)
{
    return QStringLiteral("(SELECT id FROM job_sums_pending WHERE ") +
           (postgres ? QStringLiteral("backend = pg_backend_pid() AND ") : QString()) +
           QStringLiteral("kind ") + kind + QLatin1Char(')');
}

QString ofKind(const QString &kind)
{
    return QStringLiteral("= '") + kind + QLatin1Char('\'');
}

/** The recounts of the quotes and orders a transaction gathered, each once. */
QStringList gatheredRecounts(bool postgres)
{
    return {
        recountQuotes(QStringLiteral("id IN ") + gathered(ofKind(kPlannedKind), postgres)),
        recountOrders(QStringLiteral("id IN ") + gathered(ofKind(kMaterialKind), postgres)),
        recountExpenses(QStringLiteral("id IN ") + gathered(ofKind(kExpensesKind), postgres), postgres),
    };
}

/** PostgreSQL: the function that ends a gathering transaction. It first takes the locks the triggers
 *  take (the prices a consumption read, then the quotes and orders, each in one order), then
 *  recounts, and clears what the transaction gathered. */
QString gatheredRecountFunction()
{
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION job_sums_recount_gathered() RETURNS void "
               "LANGUAGE plpgsql SET search_path FROM CURRENT SET plan_cache_mode = force_custom_plan AS $$\n"
               "BEGIN\n"
               "  IF NOT EXISTS (SELECT 1 FROM job_sums_pending WHERE backend = pg_backend_pid()) THEN\n"
               "    RETURN;\n"
               "  END IF;\n"
               "  PERFORM 1 FROM article_costs WHERE article_id IN ") +
           gathered(ofKind(kPriceKind), true) +
           QStringLiteral(" ORDER BY article_id FOR SHARE;\n"
                          "  PERFORM 1 FROM quotes WHERE id IN ") +
           gathered(ofKind(kPlannedKind), true) +
           QStringLiteral(" ORDER BY id FOR NO KEY UPDATE;\n"
                          "  PERFORM 1 FROM orders WHERE id IN ") +
           gathered(QStringLiteral("IN ('%1', '%2')").arg(kMaterialKind, kExpensesKind), true) +
           QStringLiteral(" ORDER BY id FOR NO KEY UPDATE;\n  ") +
           gatheredRecounts(true).join(QStringLiteral(";\n  ")) +
           QStringLiteral(";\n"
                          "  DELETE FROM job_sums_pending WHERE backend = pg_backend_pid();\n"
                          "END $$");
}

/** What ends a gathering transaction, just before it commits. */
QStringList endOfGathering(bool postgres)
{
    if (postgres)
        return {QStringLiteral("SELECT job_sums_recount_gathered()")};
    return gatheredRecounts(false) << QStringLiteral("DELETE FROM job_sums_pending");
}

const QLatin1String kJobRowTables[] = {QLatin1String("quote_items"), QLatin1String("quote_item_costs"),
                                       QLatin1String("stock_moves"), QLatin1String("article_costs"),
                                       QLatin1String("expenses")};

/** Copies the quote's figures and the customer's name to the orders that `which` (a condition)
 *  names, as they stand; null where an order has no quote or customer. */
QString copyToOrders(const QString &which)
{
    return QStringLiteral(
               "UPDATE orders SET (quote_subtotal, quote_discount, quote_planned_cost) = "
               "(SELECT subtotal, discount, planned_cost FROM quotes WHERE quotes.id = orders.quote_id), "
               "customer_name = (SELECT name FROM customers WHERE customers.id = orders.customer_id) "
               "WHERE ") +
           which;
}

/** What a change of a quote's figures or a customer's name writes on their orders; `NEW` is the
 *  quote or customer. */
const QString kQuoteToOrders =
    QStringLiteral("UPDATE orders SET quote_subtotal = NEW.subtotal, quote_discount = NEW.discount, "
                   "quote_planned_cost = NEW.planned_cost WHERE quote_id = NEW.id");
const QString kNameToOrders =
    QStringLiteral("UPDATE orders SET customer_name = NEW.name WHERE customer_id = NEW.id");

const std::initializer_list<const char *> kOrderLinkColumns{"quote_id", "customer_id"};
const std::initializer_list<const char *> kQuoteCopiedColumns{"subtotal", "discount", "planned_cost"};
const std::initializer_list<const char *> kCustomerCopiedColumns{"name"};

const char *const kJobListTriggers[][2] = {{"job_list_order_insert", "orders"},
                                           {"job_list_order_update", "orders"},
                                           {"job_list_quote_update", "quotes"},
                                           {"job_list_customer_update", "customers"}};

QStringList sqliteJobListTriggers()
{
    const QString differs = QStringLiteral("IS NOT");
    const QString ownOrder = copyToOrders(QStringLiteral("id = NEW.id"));
    return {
        QStringLiteral("CREATE TRIGGER job_list_order_insert AFTER INSERT ON orders "
                       "WHEN NEW.quote_id IS NOT NULL OR NEW.customer_id IS NOT NULL BEGIN ") +
            ownOrder + QStringLiteral("; END"),
        QStringLiteral("CREATE TRIGGER job_list_order_update AFTER UPDATE OF quote_id, customer_id ON orders "
                       "WHEN ") +
            changed(kOrderLinkColumns, differs) + QStringLiteral(" BEGIN ") + ownOrder +
            QStringLiteral("; END"),
        QStringLiteral("CREATE TRIGGER job_list_quote_update AFTER UPDATE ON quotes WHEN ") +
            changed(kQuoteCopiedColumns, differs) + QStringLiteral(" BEGIN ") + kQuoteToOrders +
            QStringLiteral("; END"),
        QStringLiteral("CREATE TRIGGER job_list_customer_update AFTER UPDATE ON customers WHEN ") +
            changed(kCustomerCopiedColumns, differs) + QStringLiteral(" BEGIN ") + kNameToOrders +
            QStringLiteral("; END"),
    };
}

/** PostgreSQL: an order reads its quote and customer before it is written, under a share lock: a
 *  writer of either that holds it first commits before the order reads, and one that comes after
 *  waits for the order's commit, and then its own copy to the orders sees it. */
QStringList postgresJobListTriggers()
{
    const QString differs = QStringLiteral("IS DISTINCT FROM");
    const auto function = [](const char *name, const QString &body) {
        return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql "
                              "SET search_path FROM CURRENT AS $$\nBEGIN\n")
                   .arg(QLatin1String(name)) +
               body + QStringLiteral("END $$");
    };
    return {
        function(
            "job_list_order_copy",
            QStringLiteral("  SELECT subtotal, discount, planned_cost INTO NEW.quote_subtotal, "
                           "NEW.quote_discount, NEW.quote_planned_cost FROM quotes WHERE id = NEW.quote_id "
                           "FOR SHARE;\n"
                           "  SELECT name INTO NEW.customer_name FROM customers WHERE id = NEW.customer_id "
                           "FOR SHARE;\n"
                           "  RETURN NEW;\n")),
        function("job_list_quote_copy",
                 QStringLiteral("  ") + kQuoteToOrders + QStringLiteral(";\n  RETURN NULL;\n")),
        function("job_list_customer_copy",
                 QStringLiteral("  ") + kNameToOrders + QStringLiteral(";\n  RETURN NULL;\n")),
        QStringLiteral("CREATE TRIGGER job_list_order_insert BEFORE INSERT ON orders FOR EACH ROW "
                       "EXECUTE FUNCTION job_list_order_copy()"),
        QStringLiteral(
            "CREATE TRIGGER job_list_order_update BEFORE UPDATE OF quote_id, customer_id ON orders "
            "FOR EACH ROW WHEN (") +
            changed(kOrderLinkColumns, differs) + QStringLiteral(") EXECUTE FUNCTION job_list_order_copy()"),
        QStringLiteral("CREATE TRIGGER job_list_quote_update AFTER UPDATE ON quotes FOR EACH ROW WHEN (") +
            changed(kQuoteCopiedColumns, differs) +
            QStringLiteral(") EXECUTE FUNCTION job_list_quote_copy()"),
        QStringLiteral(
            "CREATE TRIGGER job_list_customer_update AFTER UPDATE ON customers FOR EACH ROW WHEN (") +
            changed(kCustomerCopiedColumns, differs) +
            QStringLiteral(") EXECUTE FUNCTION job_list_customer_copy()"),
    };
}

} // namespace

QStringList jobCostSumStatements(const SqlDialect &dialect)
{
    const bool postgres = dialect.kind() == SqlDialect::Kind::Postgres;
    QStringList statements{
        // What a transaction gathers; on PostgreSQL without a log, as nothing in it outlives its
        // transaction.
        postgres
            ? QStringLiteral("CREATE UNLOGGED TABLE IF NOT EXISTS job_sums_pending (backend integer NOT "
                             "NULL, kind text NOT NULL, id text NOT NULL, PRIMARY KEY (backend, kind, id))")
            : QStringLiteral("CREATE TABLE IF NOT EXISTS job_sums_pending (kind TEXT NOT NULL, id TEXT NOT "
                             "NULL, PRIMARY KEY (kind, id)) WITHOUT ROWID"),
        // Only quotes with a costed position and orders with a consumption or an expense have a sum.
        recountQuotes(QStringLiteral("id IN (SELECT i.quote_id FROM quote_items i "
                                     "JOIN quote_item_costs k ON k.item_id = i.id)")),
        recountOrders(QStringLiteral("id IN (SELECT order_id FROM stock_moves WHERE kind = 'consume')")),
        recountExpenses(QStringLiteral("id IN (SELECT order_id FROM expenses)"), postgres),
    };
    statements += postgres ? postgresTriggers() << gatheredRecountFunction() : sqliteTriggers();
    return statements;
}

bool countsInJobSums(const QString &table)
{
    return std::any_of(std::begin(kJobRowTables), std::end(kJobRowTables),
                       [&table](QLatin1String name) { return table == name; });
}

void gatherJobSums(Store &store)
{
    const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
    if (!store.beforeCommit(QStringLiteral("job sums"), endOfGathering(postgres)))
        return;
    store.exec(postgres ? QStringLiteral("SELECT set_config('mirovel.job_sums', 'gather', true)")
                        : QStringLiteral("INSERT INTO job_sums_pending (kind, id) VALUES ('', '') "
                                         "ON CONFLICT DO NOTHING"));
}

QStringList jobListStatements(const SqlDialect &dialect)
{
    const bool postgres = dialect.kind() == SqlDialect::Kind::Postgres;
    QStringList statements;
    // Made again when the step runs again (PostgreSQL has no "if not exists" for triggers).
    for (const auto &[name, table] : kJobListTriggers)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(name) +
                          (postgres ? QStringLiteral(" ON ") + QLatin1String(table) : QString());
    statements += postgres ? postgresJobListTriggers() : sqliteJobListTriggers();
    statements << copyToOrders(QStringLiteral("quote_id IS NOT NULL OR customer_id IS NOT NULL"));
    return statements;
}

} // namespace mirovel::backend
