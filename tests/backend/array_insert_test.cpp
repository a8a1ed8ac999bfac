/*
 * Drives the REST endpoint and the RPC functions with long arrays of rows, and checks the sums the
 * store keeps on the parent rows against sums taken again from the child rows. The fixture
 * prepares two jobs, A and B, each an order with its own quote. Row builders such as `expense` and
 * `consumption` compute every value from an index, so both parents can be sent identical figures.
 * `writeBothWays` sends one parent an array and the other single requests, after which `kept`
 * reads the stored figure and `sumOf` recounts it. Most cases end by checking that the table of
 * pending recounts is empty, on refused requests as well as accepted ones.
 */
#include "backend/rows.h"
#include "backend/schema.h"
#include "procedures_fixture.h"

#include <functional>
#include <string>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Array inserts of many rows on one parent: the parent's figures (an invoice's paid sum and status, a
 *  job's kept costs) come out as when the same rows arrive one request each, and a list longer than
 *  an array insert takes is refused whole. Each case writes one parent with an array and a twin
 *  parent row by row, then compares the two and a count of the rows as they stand. */
class ArrayInsertTest : public ProceduresTest
{
protected:
    // Gives each test two jobs of the same company whose rows can be compared. They are written
    // straight into the store, so none of the requests under test is involved in making them.
    void SetUp() override
    {
        ProceduresTest::SetUp();
        for (auto *job : {&jobA, &jobB}) {
            // The quote comes first because the order row refers to it by `quote_id`.
            job->quote = newQuote();
            // The counter is raised before use, so job A's order is P-1 and job B's is P-2. The
            // consumption test relies on that when it looks for the note 'P-1'.
            job->order = QString::fromStdString(insertRow(store(), QStringLiteral("orders"),
                                                          Json{{"company_id", company.toStdString()},
                                                               {"number", "P-" + std::to_string(++m_orders)},
                                                               {"status", "new"},
                                                               {"quote_id", job->quote.toStdString()}})["id"]
                                                    .get<std::string>());
        }
    }

    Store &store() { return service().store(); }

    // Sends the body to the table's REST path as the company's owner and returns the answer
    // unchecked, so that refusals can be tested through it too. `body` may be one object or an
    // array of them.
    Response post(const QString &table, const Json &body, const QByteArray &prefer = {})
    {
        Request request;
        request.method = "POST";
        request.path = QStringLiteral("/rest/v1/") + table;
        request.body = QByteArray::fromStdString(body.dump());
        request.headers.insert("authorization", "Bearer " + owner.accessToken.toUtf8());
        // Without a preference the header is left out altogether rather than sent empty, so the
        // request is a plain insert.
        if (!prefer.isEmpty())
            request.headers.insert("prefer", prefer);
        return service().handle(request);
    }

    /** The rows in one array to the first parent and one request each to the second, both answered 201. */
    void writeBothWays(const QString &table, const std::function<Json(int, const QString &)> &row, int count,
                       const QString &first, const QString &second)
    {
        // Rows are built afresh for each parent from the same index, so the two sets differ in
        // their parent and in whatever the builder derives from it.
        Json rows = Json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back(row(i, first));
        const Response array = post(table, rows);
        // A failed assertion here leaves this helper but not the test that called it, so the
        // caller's own comparisons still run and may fail as well.
        ASSERT_EQ(array.status, 201) << array.body.toStdString();
        for (int i = 0; i < count; ++i) {
            const Response single = post(table, row(i, second));
            ASSERT_EQ(single.status, 201) << single.body.toStdString();
        }
    }

    /** A figure the store keeps on a row, read as it is stored. */
    QVariant kept(const QString &table, const QString &column, const QString &id)
    {
        // Column and table names cannot be bound as parameters, so they are put into the text and
        // must be plain identifiers from the test itself. The id is bound.
        StoreQuery query =
            store().exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), {id});
        // A missing row and a stored NULL both come back as a null value. Callers that expect a
        // figure have to check for null before turning it into a number, which would give 0.
        return query.next() ? query.value(0) : QVariant();
    }

    // Recounts a figure from its rows; `sql` takes the parent's id as its one parameter. SUM over
    // no rows is NULL, which becomes 0 here, unlike `kept`, which passes the null on.
    double sumOf(const QString &sql, const QString &id)
    {
        StoreQuery query = store().exec(sql, {id});
        return query.next() ? query.value(0).toDouble() : 0;
    }

    /** Nothing gathered for a later recount is left behind once a request has answered. */
    void expectNothingGathered()
    {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM job_sums_pending")), 0);
    }

    // Makes an invoice over the RPC and returns its id. One line of quantity 1 at a VAT rate of 0
    // keeps the invoice's total equal to `total`, so a test can place it above or below what is
    // paid.
    QString newInvoice(double total)
    {
        const Response created =
            rpc(QStringLiteral("create_invoice"),
                Json{{"p_company", company.toStdString()},
                     {"p_customer", nullptr},
                     {"p_lines",
                      Json::array({Json{{"description", "Windows"}, {"qty", 1}, {"unit_price", total}}})},
                     {"p_vat_rate", 0},
                     {"p_due_days", 15},
                     {"p_notes", ""}},
                owner);
        // An ASSERT cannot be used in a function that returns a value, so a failure is noted here
        // and the body is still read below.
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        // The answer's body is a bare JSON string holding the id, not an object.
        return QString::fromStdString(created.bodyJson().get<std::string>());
    }

    // The amount depends on `i` alone, so both jobs get the same ones. Row 0 is 12.34, row 3 is
    // -(0.03 + 12.34) = -12.37, and row 97 starts again at 12.34.
    Json expense(int i, const QString &orderId) const
    {
        // Amounts of either sign with cents, so a sum in another order of rows could differ.
        return Json{{"company_id", company.toStdString()},
                    {"category", "materials"},
                    {"amount", (i % 7 == 3 ? -1 : 1) * (0.01 * (i % 97) + 12.34)},
                    {"spent_at", "2026-03-07"},
                    {"order_id", orderId.toStdString()}};
    }

    /** `count` articles, each with a purchase price, written straight into the store. */
    void articles(int count)
    {
        // Articles and prices are gathered in two lists so that each table is filled by one call.
        QList<Json> rows;
        QList<Json> prices;
        for (int i = 0; i < count; ++i) {
            const std::string id = "art-" + std::to_string(i);
            rows.append(Json{{"id", id},
                             {"company_id", company.toStdString()},
                             {"code", id},
                             {"name", id},
                             {"kind", "profile"},
                             {"unit", "m"}});
            // Each price is different: art-0 costs 0.5 and art-100 costs 0.5 + 1.3 = 1.8. A move
            // costed with the wrong article's price would therefore show in the sum.
            prices.append(Json{
                {"company_id", company.toStdString()}, {"article_id", id}, {"cost_price", 0.5 + 0.013 * i}});
        }
        // The articles go in before the prices, which refer to them by `article_id`.
        insertRows(store(), QStringLiteral("articles"), rows);
        insertRows(store(), QStringLiteral("article_costs"), prices);
    }

    // A move of article art-`i`, which `articles` must have written before. Each index takes
    // another article, so no order consumes the same one twice. The quantity is negative, as stock
    // leaves: row 100 is -0.35, which at 1.8 adds 0.63 to the material cost.
    Json consumption(int i, const QString &orderId) const
    {
        return Json{{"company_id", company.toStdString()},
                    {"article_id", "art-" + std::to_string(i)},
                    {"kind", "consume"},
                    {"qty", -(0.25 + 0.001 * i)},
                    {"order_id", orderId.toStdString()}};
    }

    // The ids of one order and of the quote it came from. Expenses and consumption are summed on
    // the order, planned costs on the quote.
    struct Job
    {
        QString quote;
        QString order;
    };
    Job jobA;
    Job jobB;
    int m_orders = 0;
};

} // namespace

// Each case first sends one row too many and then the same rows without the last, so the limit is
// tested from both sides with otherwise equal data.
TEST_F(ArrayInsertTest, MoreRowsThanOneArrayTakesAreRefusedWhole)
{
    const QString invoice = newInvoice(1000);
    struct Case
    {
        const char *name;
        QString table;
        std::function<Json(int)> row;
        // Sent as the Prefer header; empty for a plain insert.
        QByteArray prefer;
    };
    const Case cases[] = {
        {"expenses", QStringLiteral("expenses"), [this](int i) { return expense(i, jobA.order); }, {}},
        {"payments",
         QStringLiteral("payments"),
         [&](int) {
             return Json{{"company_id", company.toStdString()},
                         {"invoice_id", invoice.toStdString()},
                         {"amount", 0.5},
                         {"method", "cash"},
                         {"kind", "payment"}};
         },
         {}},
        {"expenses_upserted", QStringLiteral("expenses"), [this](int i) { return expense(i, jobA.order); },
         "resolution=merge-duplicates"},
    };
    const qsizetype limit = bounds::rowsPerInsert;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString counted = QStringLiteral("SELECT COUNT(*) FROM ") + c.table;
        // Counts are taken relative to this one, because the two expense cases share a table and
        // the second starts with the first one's rows in it.
        const int before = count(counted);
        Json rows = Json::array();
        // The bound is inclusive, so this makes `limit` + 1 rows.
        for (int i = 0; i <= limit; ++i)
            rows.push_back(c.row(i));
        expectError(post(c.table, rows, c.prefer), 400, "22P02", "too many rows");
        EXPECT_EQ(count(counted), before);
        // Dropping one row leaves exactly `limit`, which must be taken.
        rows.erase(rows.end() - 1);
        const Response taken = post(c.table, rows, c.prefer);
        EXPECT_EQ(taken.status, 201) << taken.body.toStdString();
        // This holds for the merging case too: its rows carry no id, so they are added as new ones
        // beside the expenses already stored.
        EXPECT_EQ(count(counted), before + limit);
    }
    expectNothingGathered();
}

// Runs the same payments against a total they exceed and one they do not reach, so that both the
// paid sum and the status derived from it are compared.
TEST_F(ArrayInsertTest, PaymentsInOneArraySetTheInvoiceAsOneAtATime)
{
    // Deposits, payments and refunds whose running sum passes the total and comes back under it.
    const auto payment = [this](int i, const QString &invoiceId) {
        // The refund test comes first, since an index ending in 9 is odd and would otherwise be a
        // payment. Ten rows in a row hold five deposits, four payments and one refund.
        const char *kind = i % 10 == 9 ? "refund" : i % 2 ? "payment" : "deposit";
        // Refunds are sent as a positive 7.77; their kind makes them count against the paid sum.
        // The other amounts run from 5.01 to 5.13 in steps of a cent.
        return Json{{"company_id", company.toStdString()},
                    {"invoice_id", invoiceId.toStdString()},
                    {"amount", i % 10 == 9 ? 7.77 : 5.01 + 0.01 * (i % 13)},
                    {"method", "bank"},
                    {"kind", kind},
                    {"paid_at", "2026-03-07"}};
    };
    struct Case
    {
        const char *name;
        double total;
        const char *status;
    };
    // About 3,790 in all.
    for (const Case &c : {Case{"paid", 3000, "paid"}, Case{"partial", 5000, "partial"}}) {
        SCOPED_TRACE(c.name);
        const QString first = newInvoice(c.total);
        const QString second = newInvoice(c.total);
        writeBothWays(QStringLiteral("payments"), payment, int(bounds::rowsPerInsert), first, second);
        // The recount takes refunds as negative whatever their stored sign, so it does not depend
        // on how the store keeps them.
        const QString paidSql = QStringLiteral("SELECT SUM(CASE WHEN kind = 'refund' THEN -ABS(amount) ELSE "
                                               "amount END) FROM payments WHERE invoice_id = ?");
        for (const QString &id : {first, second}) {
            // The paid sum is expected in whole cents, so the recount is rounded to two places
            // before the comparison.
            EXPECT_DOUBLE_EQ(kept(QStringLiteral("invoices"), QStringLiteral("paid"), id).toDouble(),
                             std::round(sumOf(paidSql, id) * 100) / 100);
            EXPECT_EQ(kept(QStringLiteral("invoices"), QStringLiteral("status"), id).toString(),
                      QLatin1String(c.status));
        }
        // Compared without a tolerance: a sum in whole cents must be the same value whichever way
        // the payments came.
        EXPECT_EQ(kept(QStringLiteral("invoices"), QStringLiteral("paid"), first),
                  kept(QStringLiteral("invoices"), QStringLiteral("paid"), second));
        // Every payment is still an entry of the activity log, as one at a time.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'payment' AND "
                                       "entity_id IN (SELECT id FROM payments WHERE invoice_id IN (?, ?))"),
                        {first, second}),
                  2 * int(bounds::rowsPerInsert));
    }
}

// Covers three kept sums, each fed from another table: an order's expenses, its material cost, and
// a quote's planned cost. Each is checked against the twin job and against a recount in SQL.
TEST_F(ArrayInsertTest, JobRowsInOneArrayKeepTheJobsSumsAsOneAtATime)
{
    articles(int(bounds::rowsPerInsert));
    // Positions of both quotes, without cost rows yet: their cost rows are what is written.
    const auto itemOf = [this](const QString &quoteId, int i) {
        // The number is padded to twelve digits to complete the id. Position 7 ends in
        // 000000000007 for job A and in 000000001007 for job B; the offset of 1000 keeps the two
        // ranges apart as long as a quote has fewer positions than that.
        return QStringLiteral("5e1c2a9e-4b7d-4c1e-9a2b-%1")
            .arg((quoteId == jobA.quote ? 0 : 1000) + i, 12, 10, QLatin1Char('0'))
            .toStdString();
    };
    // The ids are set here rather than left to the store, so that the cost rows can name their
    // position by computing the same id again.
    QList<Json> positions;
    for (const Job *job : {&jobA, &jobB}) {
        for (int i = 0; i < 500; ++i)
            positions.append(Json{{"id", itemOf(job->quote, i)},
                                  {"company_id", company.toStdString()},
                                  {"quote_id", job->quote.toStdString()},
                                  {"kind", "window"},
                                  {"design", Json::object()},
                                  {"position", "P" + std::to_string(i + 1)},
                                  {"qty", 1 + i % 4},
                                  {"sort", i}});
    }
    insertRows(store(), QStringLiteral("quote_items"), positions);

    struct Case
    {
        const char *name;
        QString table;
        // Builds row `i` for the given parent, which is an order's id, or a quote's for the cost
        // rows.
        std::function<Json(int, const QString &)> row;
        int rows;
        QString column; // kept on orders, or on quotes for the planned cost
        // Recounts the same figure from the rows themselves, with the parent's id as its
        // parameter.
        QString counted;
    };
    const Case cases[] = {
        {"expenses", QStringLiteral("expenses"), [this](int i, const QString &o) { return expense(i, o); },
         int(bounds::rowsPerInsert), QStringLiteral("linked_expenses"),
         QStringLiteral("SELECT SUM(amount) FROM expenses WHERE order_id = ?")},
        {"consumption", QStringLiteral("stock_moves"),
         [this](int i, const QString &o) { return consumption(i, o); }, int(bounds::rowsPerInsert),
         QStringLiteral("material_cost"),
         QStringLiteral("SELECT SUM(ABS(m.qty) * a.cost_price) FROM stock_moves m JOIN article_costs a "
                        "ON a.article_id = m.article_id WHERE m.kind = 'consume' AND m.order_id = ?")},
        {"cost_rows", QStringLiteral("quote_item_costs"),
         [&](int i, const QString &quoteId) {
             // The planned cost multiplies this by the position's quantity, 1 + i % 4. Position 5
             // adds 3.45 * 2 = 6.90.
             return Json{{"company_id", company.toStdString()},
                         {"item_id", itemOf(quoteId, i)},
                         {"unit_cost", 3.1 + 0.07 * i}};
         },
         500, QStringLiteral("planned_cost"),
         QStringLiteral("SELECT SUM(k.unit_cost * i.qty) FROM quote_items i JOIN quote_item_costs k "
                        "ON k.item_id = i.id WHERE i.quote_id = ?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The planned cost is kept on the quote, so this case needs the other id of each job and
        // the other table.
        const bool onQuote = c.column == QLatin1String("planned_cost");
        const QString first = onQuote ? jobA.quote : jobA.order;
        const QString second = onQuote ? jobB.quote : jobB.order;
        writeBothWays(c.table, c.row, c.rows, first, second);
        const QString table = onQuote ? QStringLiteral("quotes") : QStringLiteral("orders");
        const QVariant viaArray = kept(table, c.column, first);
        // Two missing figures would both read as 0 and agree with each other, so the figure has to
        // be there before it is compared.
        ASSERT_FALSE(viaArray.isNull());
        // The store sums in whatever order its plan reads the rows, so the last bit may differ.
        EXPECT_NEAR(viaArray.toDouble(), kept(table, c.column, second).toDouble(), 1e-6);
        // Agreement with the twin would not show an error common to both ways of writing; the
        // recount from the rows does.
        EXPECT_NEAR(viaArray.toDouble(), sumOf(c.counted, first), 1e-6);
        expectNothingGathered();
    }

    // The job profits read the same figures for both jobs.
    const Response profits =
        rpc(QStringLiteral("job_profits"), Json{{"p_company", company.toStdString()}}, owner);
    ASSERT_EQ(profits.status, 200) << profits.body.toStdString();
    Json figures = Json::array();
    // Each row is taken as a copy, so that keys can be erased and the rest moved into `figures`.
    for (Json row : profits.bodyJson()) {
        // The order's id and number differ between the jobs by design. What remains after these
        // keys are gone must match.
        for (const char *key : {"order_id", "number", "customer_name", "sale"})
            row.erase(key);
        figures.push_back(std::move(row));
    }
    // Exactly the two jobs of the fixture are expected, which the indexes 0 and 1 below depend on.
    ASSERT_EQ(figures.size(), 2u);
    for (const auto &[key, value] : figures[0].items()) {
        SCOPED_TRACE(key);
        if (value.is_number())
            EXPECT_NEAR(value.get<double>(), figures[1].at(key).get<double>(), 1e-6);
        else
            EXPECT_EQ(value, figures[1].at(key));
    }
    // The loop goes through the first job's keys, so a key found only in the second would pass
    // unnoticed without this.
    EXPECT_EQ(figures[0].size(), figures[1].size());
}

// Starts from a sum that is already set, so that a refused array must leave it at its old value,
// not merely empty. The later steps then change and delete the same rows in bulk.
TEST_F(ArrayInsertTest, AnArrayRefusedAtItsLastRowLeavesTheSumsAsTheyWere)
{
    const Response first = post(QStringLiteral("expenses"), Json::array({expense(1, jobA.order)}));
    ASSERT_EQ(first.status, 201) << first.body.toStdString();
    const QVariant before = kept(QStringLiteral("orders"), QStringLiteral("linked_expenses"), jobA.order);
    Json rows = Json::array();
    // With the unknown order appended the array has 1000 rows, which is still within the limit.
    // The refusal thus comes from the last row, after 999 good ones, and not from the length.
    for (int i = 0; i < 999; ++i)
        rows.push_back(expense(i, jobA.order));
    Json unknownOrder = expense(999, jobA.order);
    unknownOrder["order_id"] = "no-such-order";
    rows.push_back(unknownOrder);
    expectError(post(QStringLiteral("expenses"), rows), 409, "23503");
    // The stored value itself is compared, with no tolerance, since nothing may have recounted it
    // into another last bit.
    EXPECT_EQ(kept(QStringLiteral("orders"), QStringLiteral("linked_expenses"), jobA.order), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM expenses")), 1);
    expectNothingGathered();

    // Updates and deletes of many rows at once are counted once as well, to the same figures.
    rows.erase(rows.end() - 1);
    // The 999 good rows are taken this time and join the one stored at the start, which gives the
    // 1000 rows counted below.
    ASSERT_EQ(post(QStringLiteral("expenses"), rows).status, 201);
    const Response changed =
        call("PATCH", QStringLiteral("/rest/v1/expenses"), Json{{"amount", 2.5}}, owner.accessToken,
             {{QStringLiteral("order_id"), QStringLiteral("eq.") + jobA.order}});
    ASSERT_EQ(changed.status, 204) << changed.body.toStdString();
    // Every expense of the order now has the amount 2.5, so the sum is 2500 and the earlier
    // amounts have left no trace.
    EXPECT_DOUBLE_EQ(kept(QStringLiteral("orders"), QStringLiteral("linked_expenses"), jobA.order).toDouble(),
                     2.5 * 1000);
    // All these expenses are of the category materials, so the second filter excludes none and the
    // order ends up without any.
    const Response removed = call("DELETE", QStringLiteral("/rest/v1/expenses"), Json(), owner.accessToken,
                                  {{QStringLiteral("order_id"), QStringLiteral("eq.") + jobA.order},
                                   {QStringLiteral("category"), QStringLiteral("eq.materials")}});
    ASSERT_EQ(removed.status, 204) << removed.body.toStdString();
    // With no rows left the sum returns to NULL, not to 0.
    EXPECT_TRUE(kept(QStringLiteral("orders"), QStringLiteral("linked_expenses"), jobA.order).isNull());
    expectNothingGathered();
}

// `consume_order` takes its moves as one argument, so the row limit of a table insert does not
// apply to it, but the moves must still be stored all together or not at all.
TEST_F(ArrayInsertTest, AConsumptionOfAnyLengthIsOneWrite)
{
    const int articleCount = int(bounds::rowsPerInsert) + 200;
    articles(articleCount);
    // Sends moves for the articles from `from` up to but not including `to`. Only article and
    // quantity are given; the kind and the note checked below are filled in by the call.
    const auto consume = [&](const QString &orderId, int from, int to, const TestUser &user) {
        Json moves = Json::array();
        for (int i = from; i < to; ++i)
            moves.push_back(Json{{"article_id", "art-" + std::to_string(i)}, {"qty", -(0.25 + 0.001 * i)}});
        return rpc(QStringLiteral("consume_order"),
                   Json{{"p_order", orderId.toStdString()}, {"p_moves", std::move(moves)}}, user);
    };
    const QString movesOf = QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE order_id = ?");

    // More articles than an array insert takes, stored whole, each noted with the order's number.
    const Response taken = consume(jobA.order, 0, articleCount, owner);
    ASSERT_EQ(taken.status, 200) << taken.body.toStdString();
    EXPECT_EQ(taken.bodyJson(), (Json{{"moves", articleCount}}));
    EXPECT_EQ(count(movesOf, {jobA.order}), articleCount);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE order_id = ? AND kind = 'consume' "
                                   "AND note = 'P-1'"),
                    {jobA.order}),
              articleCount);
    EXPECT_NEAR(kept(QStringLiteral("orders"), QStringLiteral("material_cost"), jobA.order).toDouble(),
                sumOf(QStringLiteral("SELECT SUM(ABS(m.qty) * a.cost_price) FROM stock_moves m JOIN "
                                     "article_costs a ON a.article_id = m.article_id WHERE m.order_id = ?"),
                      jobA.order),
                1e-6);
    expectNothingGathered();

    // A second consumption, or one with a move the store refuses, stores none of its moves.
    expectError(consume(jobA.order, 0, 1, owner), 409, "23505", "stock_moves_consume_key");
    // One article more than exist: every move but the last is valid, so the last one must undo all
    // those before it.
    expectError(consume(jobB.order, 0, articleCount + 1, owner), 409, "23503");
    EXPECT_EQ(count(movesOf, {jobB.order}), 0);
    // Job B has had no consumption at all, so its material cost must still be NULL.
    EXPECT_TRUE(kept(QStringLiteral("orders"), QStringLiteral("material_cost"), jobB.order).isNull());

    // Shapes, rights and the order's company.
    expectError(rpc(QStringLiteral("consume_order"),
                    Json{{"p_order", jobB.order.toStdString()},
                         {"p_moves", Json::array({Json{{"article_id", "art-1"}}})}},
                    owner),
                400, "validation_failed");
    // Here the moves are a string instead of an array; the call above had a move without its
    // quantity.
    expectError(rpc(QStringLiteral("consume_order"),
                    Json{{"p_order", jobB.order.toStdString()}, {"p_moves", "art-1"}}, owner),
                400, "validation_failed");
    // The accountant's role does not allow a consumption, which is answered 403. The stranger
    // below gets 404, so someone from another company is not told that the order exists.
    const TestUser accountant = memberWith(QStringLiteral("books@b.co"), "accountant");
    expectError(consume(jobB.order, 0, 1, accountant), 403, "42501");
    const TestUser stranger = confirmedUser(QStringLiteral("other@c.co"));
    companyOf(stranger);
    expectError(consume(jobB.order, 0, 1, stranger), 404, "not_found");
    // After all the refusals above job B must still be without moves.
    EXPECT_EQ(count(movesOf, {jobB.order}), 0);
}

// The received quantity is checked against the ordered one. Moves of the same array have to count
// towards it as well, since each of them alone would fit.
TEST_F(ArrayInsertTest, PurchaseMovesInOneArrayCountTheOnesBeforeThem)
{
    articles(1);
    const std::string supplier =
        insertRow(store(), QStringLiteral("suppliers"),
                  Json{{"company_id", company.toStdString()}, {"name", "Profilet"}})["id"];
    const Response created = rpc(QStringLiteral("create_purchase_order"),
                                 Json{{"p_company", company.toStdString()}, {"p_supplier", supplier}}, owner);
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    // The answer is the new order's id, kept as JSON because it goes back into the rows below
    // unchanged.
    const Json order = created.bodyJson();
    insertRow(store(), QStringLiteral("purchase_order_lines"),
              Json{{"company_id", company.toStdString()},
                   {"po_id", order},
                   {"article_id", "art-0"},
                   {"qty", 999.5}});
    // Makes `count` equal receipts of `qty` each for the same article and purchase order.
    const auto moves = [&](int count, double qty) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back(Json{{"company_id", company.toStdString()},
                                {"article_id", "art-0"},
                                {"kind", "purchase"},
                                {"qty", qty},
                                {"po_id", order}});
        return rows;
    };
    const QString received = QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE kind = 'purchase'");

    // The thousandth unit passes the line: the whole array is refused.
    expectError(post(QStringLiteral("stock_moves"), moves(1000, 1)), 409, "over_receipt");
    EXPECT_EQ(count(received), 0);
    // 999 units fit under the ordered 999.5, and the next receipt of 0.5 fills the line exactly,
    // which is still allowed. After that even 0.01 is too much.
    ASSERT_EQ(post(QStringLiteral("stock_moves"), moves(999, 1)).status, 201);
    ASSERT_EQ(post(QStringLiteral("stock_moves"), moves(1, 0.5)).status, 201);
    expectError(post(QStringLiteral("stock_moves"), moves(1, 0.01)), 409, "over_receipt");
    // The 999 moves of the array and the single one of 0.5 make 1000; neither refused request has
    // added a row.
    EXPECT_EQ(count(received), 1000);
}
