/*
 * Checks that a job's planned, material and expense costs, kept as sums beside its rows, still
 * match those rows after each kind of write. The fixture builds one job with known figures; each
 * parameterized case makes one change, then compares what job_profits answers with fixed numbers
 * and with a count in SQL. A second fixture does the same for the quote figures and customer names
 * copied onto orders. The migration tests fill a store that stops just before a step, then run the
 * steps from there twice. The concurrency tests hold a transaction open until other connections
 * wait on it.
 */
#include "backend/rows.h"
#include "lock_waiters.h"
#include "migration_steps.h"
#include "procedures_fixture.h"

#include <QThread>
#include <functional>
#include <memory>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Writes the row and answers its id. */
QString insertedId(Store &store, const QString &table, const Json &row)
{
    // The id is taken from the row that insertRow answers, so no caller has to choose one. If that
    // id is not a string, get throws and the test fails here, at the insert, not at some later
    // lookup.
    return QString::fromStdString(insertRow(store, table, row)["id"].get<std::string>());
}

/** A job's three costs as job_profits answers them. */
struct Costs
{
    // The order of the fields matters: expected values are written as aggregates such as {35, 10,
    // 7, true}, so swapping two of the doubles would still compile and would compare the wrong
    // figures.
    double planned = 0;
    double material = 0;
    double expenses = 0;
    // True as soon as a consumption or a linked expense exists, even when its cost comes to 0. The
    // doubles alone cannot tell "nothing recorded" from "recorded at no cost", since both read as
    // 0.
    bool hasRealCost = false;
};

/** The planned, material and expense costs the store keeps with each quote and order, followed
 *  through every path that writes their rows. Each check compares the job's figures with the
 *  expected ones and with a count of the rows as they stand. */
class JobCostSumsTest : public ProceduresTest
{
protected:
    // Leaves the job at {35, 10, 7, true}, the baseline from which the figures of each write case
    // are worked out. Changing a number here means working those expected values out again. The
    // base set-up comes first because the helpers below use its company and service.
    void SetUp() override
    {
        ProceduresTest::SetUp();
        // A quote of three positions, two of them costed: 2 × 10 + 3 × 5 = 35.
        quote = newQuote();
        itemA = position(quote, 2, 10);
        itemB = position(quote, 3, 5);
        // The position without a cost row adds nothing to the 35. It is there so that a case can
        // write its first cost row and see the planned cost rise.
        itemC = position(quote, 4, -1);
        job = order(quote);
        // Consumed: 4 of an article at 2.5 and 1 of one without a price, so 10.
        articleX = article(2.5);
        // Priced but not consumed by the job at first, so a test that consumes it adds a known
        // amount: 2 units make 8.
        articleY = article(4);
        // Consumed without a price, it counts as 0 in the material cost, yet its move alone is
        // enough to make the job's real cost exist.
        articleZ = article(-1);
        consume(job, articleX, -4);
        consume(job, articleZ, -1);
        expense = insertedId(store(), QStringLiteral("expenses"), expenseRow(7, job));
    }

    Store &store() { return service().store(); }

    // Sends the write through the service's row endpoint as the company's owner, in contrast to
    // the cases that write with updateRows or plain SQL on the store. Together they show that the
    // sums do not depend on which way a row was written.
    Response rest(const QByteArray &method, const QString &table, const Json &body,
                  const QList<std::pair<QString, QString>> &query = {})
    {
        return call(method, QStringLiteral("/rest/v1/") + table, body, owner.accessToken, query);
    }

    // Builds the filter that limits a PATCH or DELETE to matching rows: where("id", x) gives
    // id=eq.x. Only equality is offered.
    static QList<std::pair<QString, QString>> where(const char *column, const QString &value)
    {
        return {{QLatin1String(column), QStringLiteral("eq.") + value}};
    }

    /** A position of `qty` with its cost row of `unitCost` (none when negative). */
    QString position(const QString &quoteId, int qty, double unitCost)
    {
        // The elements of a braced list are evaluated from left to right, so "position" raises the
        // counter first and "sort" then reads the raised value. The first position gets "P1" and
        // sort 1. Moving "sort" above "position" would shift it by one.
        const QString id = insertedId(store(), QStringLiteral("quote_items"),
                                      Json{{"company_id", company.toStdString()},
                                           {"quote_id", quoteId.toStdString()},
                                           {"kind", "window"},
                                           {"design", Json::object()},
                                           {"position", "P" + std::to_string(++m_positions)},
                                           {"qty", qty},
                                           {"sort", m_positions}});
        // Zero is a real cost and gets a row; only a negative value means no row. The position is
        // written first because the cost row refers to its id.
        if (unitCost >= 0)
            insertRow(store(), QStringLiteral("quote_item_costs"),
                      Json{{"company_id", company.toStdString()},
                           {"item_id", id.toStdString()},
                           {"unit_cost", unitCost}});
        return id;
    }

    // Writes the order row directly, without the quote_to_order procedure, so a test can make an
    // order of any quote whatever the quote's status.
    QString order(const QString &quoteId, const QString &customerId = {})
    {
        // An empty customerId is sent as a JSON null, not as an empty string, so the order simply
        // has no customer. The counter gives each order of a test its own number: "P-1", "P-2" and
        // so on.
        return insertedId(
            store(), QStringLiteral("orders"),
            Json{{"company_id", company.toStdString()},
                 {"number", "P-" + std::to_string(++m_orders)},
                 {"status", "new"},
                 {"quote_id", quoteId.toStdString()},
                 {"customer_id", customerId.isEmpty() ? Json() : Json(customerId.toStdString())}});
    }

    /** An article with its purchase price (no cost row when negative). */
    QString article(double costPrice)
    {
        // The counter keeps the codes apart within one test, and the same text serves as the
        // article's name.
        const QString code = QStringLiteral("A-%1").arg(++m_articles);
        const QString id = insertedId(store(), QStringLiteral("articles"),
                                      Json{{"company_id", company.toStdString()},
                                           {"code", code.toStdString()},
                                           {"name", code.toStdString()},
                                           {"kind", "profile"},
                                           {"unit", "m"}});
        // An article without a cost row counts the same as one priced at 0, but it leaves no row
        // to update: a price is given to it later by inserting one.
        if (costPrice >= 0)
            insertRow(store(), QStringLiteral("article_costs"),
                      Json{{"company_id", company.toStdString()},
                           {"article_id", id.toStdString()},
                           {"cost_price", costPrice}});
        return id;
    }

    // The quantity is stored with the sign it is given. Callers pass a negative number for stock
    // that leaves, and the material cost uses its absolute value: -4 at 2.5 costs 10. The row is
    // only built here, so that a test can send it through the service or insert it on another
    // connection.
    Json consumption(const QString &orderId, const QString &articleId, double qty) const
    {
        return Json{{"company_id", company.toStdString()},
                    {"article_id", articleId.toStdString()},
                    {"kind", "consume"},
                    {"qty", qty},
                    {"order_id", orderId.toStdString()}};
    }

    void consume(const QString &orderId, const QString &articleId, double qty)
    {
        insertRow(store(), QStringLiteral("stock_moves"), consumption(orderId, articleId, qty));
    }

    // Only built, not written, so the same row can go through insertRow in a set-up or through the
    // service in a case. The order_id is what links the amount to the job.
    Json expenseRow(double amount, const QString &orderId) const
    {
        return Json{{"company_id", company.toStdString()},
                    {"category", "materials"},
                    {"amount", amount},
                    {"spent_at", "2026-03-07"},
                    {"order_id", orderId.toStdString()}};
    }

    /** The order's costs as job_profits answers them. */
    Costs answered(const QString &orderId)
    {
        // The procedure answers all jobs of the company at once, so the wanted one is looked up by
        // order id. This works only for an order that the list contains; a cancelled order or one
        // without a quote would end in the failure below.
        const Response answer =
            rpc(QStringLiteral("job_profits"), Json{{"p_company", company.toStdString()}}, owner);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        for (const Json &row : answer.bodyJson()) {
            if (row["order_id"] == orderId.toStdString())
                return {row["planned_cost"].get<double>(), row["material_cost"].get<double>(),
                        row["expenses"].get<double>(), row["has_real_cost"].get<bool>()};
        }
        // ADD_FAILURE records the miss but does not stop the test, so zero costs are returned to
        // give the caller something to compare.
        ADD_FAILURE() << "no job for order " << orderId.toStdString();
        return {};
    }

    /** The order's costs counted from its rows as they stand. */
    Costs counted(const QString &orderId)
    {
        // Recomputes the figures from the base rows and reads none of the kept columns, which
        // makes it an independent check. COALESCE matters for articles without a price: NULL times
        // a quantity would be left out of the SUM, and a job with only such moves would give NULL,
        // as if nothing had been consumed.
        StoreQuery rows = store().exec(
            QStringLiteral(
                "SELECT (SELECT SUM(k.unit_cost * i.qty) FROM quote_items i JOIN quote_item_costs k "
                "ON k.item_id = i.id WHERE i.quote_id = o.quote_id), "
                "(SELECT SUM(ABS(m.qty) * COALESCE(a.cost_price, 0)) FROM stock_moves m LEFT JOIN "
                "article_costs a "
                "ON a.article_id = m.article_id WHERE m.order_id = o.id AND m.kind = 'consume'), "
                "(SELECT SUM(e.amount) FROM expenses e WHERE e.order_id = o.id) FROM orders o WHERE o.id = "
                "?"),
            {orderId});
        // An order that no longer exists counts as all zeros without a failure of its own; the
        // lookup in answered() is what reports it.
        if (!rows.next())
            return {};
        return {rows.value(0).toDouble(), rows.value(1).toDouble(), rows.value(2).toDouble(),
                !rows.value(1).isNull() || !rows.value(2).isNull()};
    }

    // Compares two sources with the same expected values. If only "answered" fails, the kept sums
    // have drifted from the rows; if both fail in the same way, the write itself did something
    // other than the case expects.
    void expectCosts(const QString &orderId, const Costs &expected)
    {
        for (const auto &[source, costs] :
             {std::pair{"answered", answered(orderId)}, std::pair{"counted", counted(orderId)}}) {
            // Without the trace, a failed comparison would not say whether the kept or the counted
            // figure was off, as both pass through the same lines.
            SCOPED_TRACE(source);
            EXPECT_DOUBLE_EQ(costs.planned, expected.planned);
            EXPECT_DOUBLE_EQ(costs.material, expected.material);
            EXPECT_DOUBLE_EQ(costs.expenses, expected.expenses);
            EXPECT_EQ(costs.hasRealCost, expected.hasRealCost);
        }
    }

    QString quote, itemA, itemB, itemC, job, articleX, articleY, articleZ, expense;
    // googletest makes a new fixture object for each test, so the counters start at 0 again and
    // the generated numbers do not depend on which tests ran before.
    int m_positions = 0;
    int m_orders = 0;
    int m_articles = 0;
};

// Declared ahead because the two types need each other: WriteCase names the fixture in its
// function's signature, and the fixture takes WriteCase as its parameter type.
class JobCostWriteTest;

// One write and the job's complete costs after it. All four figures are given even when one
// changes, so a write that also disturbs another sum is caught.
struct WriteCase
{
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters, digits and underscores only.
    const char *name;
    std::function<void(JobCostWriteTest &)> write;
    Costs expected;
};

// The cases are lambdas outside the class, so they cannot reach protected members of the base. The
// using declarations make those they need public; a case that needs another helper has to have it
// added here.
class JobCostWriteTest : public JobCostSumsTest, public ::testing::WithParamInterface<WriteCase>
{
public:
    using JobCostSumsTest::answered;
    using JobCostSumsTest::articleX;
    using JobCostSumsTest::articleY;
    using JobCostSumsTest::articleZ;
    using JobCostSumsTest::company;
    using JobCostSumsTest::consume;
    using JobCostSumsTest::consumption;
    using JobCostSumsTest::expense;
    using JobCostSumsTest::expenseRow;
    using JobCostSumsTest::itemA;
    using JobCostSumsTest::itemB;
    using JobCostSumsTest::itemC;
    using JobCostSumsTest::job;
    using JobCostSumsTest::newQuote;
    using JobCostSumsTest::position;
    using JobCostSumsTest::quote;
    using JobCostSumsTest::rest;
    using JobCostSumsTest::store;
    using JobCostSumsTest::where;

    // Runs as the owner, wrapping the change in the p_change argument. It gives the cases the
    // app's way of editing a quote, where a position and its cost travel in one call.
    Response apply(const Json &change)
    {
        return rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", change}}, owner);
    }
};

// Puts the response body into the failure message, so a refused write shows its reason beside the
// unexpected status.
void expectStatus(const Response &answer, int status)
{
    EXPECT_EQ(answer.status, status) << answer.body.toStdString();
}

} // namespace

TEST_F(JobCostSumsTest, AJobStartsWithItsRowsSums)
{
    // Checks the starting figures by themselves. If this fails, the set-up or the first sums are
    // wrong, and the failures of the write cases follow from that.
    expectCosts(job, {35, 10, 7, true});
    // A new order of a quote without costed positions and nothing consumed or spent: no real cost.
    const QString bare = order(newQuote());
    // Nothing to add up is not an error: the planned cost reads 0, and the flag is false because
    // neither a move nor an expense exists.
    expectCosts(bare, {0, 0, 0, false});
}

TEST_P(JobCostWriteTest, EveryWriteOfAJobsRowsKeepsItsSums)
{
    // The baseline is rebuilt for each case, so the cases do not build on one another and can run
    // in any order or alone.
    const WriteCase &c = GetParam();
    c.write(*this);
    expectCosts(job, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, JobCostWriteTest,
    ::testing::Values(
        // Positions and their cost rows, through the row writer.
        WriteCase{"position_qty_changed",
                  [](auto &t) {
                      // Five at 10 and three at 5 make 65. The cost row itself is untouched, so
                      // the sum has to follow the quantity too, not just the unit cost.
                      expectStatus(t.rest("PATCH", "quote_items", {{"qty", 5}}, t.where("id", t.itemA)), 204);
                  },
                  {65, 10, 7, true}},
        WriteCase{"position_price_changed_only",
                  [](auto &t) {
                      // The selling price has no part in the planned cost, so changing it must
                      // leave 35 as it was.
                      expectStatus(
                          t.rest("PATCH", "quote_items", {{"unit_price", 99}}, t.where("id", t.itemA)), 204);
                  },
                  {35, 10, 7, true}},
        WriteCase{
            "position_deleted_with_its_cost_row",
            [](auto &t) { expectStatus(t.rest("DELETE", "quote_items", {}, t.where("id", t.itemB)), 204); },
            {20, 10, 7, true}},
        WriteCase{"cost_row_added",
                  [](auto &t) {
                      // The third position has quantity 4, so its first cost row adds 4 × 2.5 = 10
                      // to the 35.
                      expectStatus(t.rest("POST", "quote_item_costs",
                                          {{"company_id", t.company.toStdString()},
                                           {"item_id", t.itemC.toStdString()},
                                           {"unit_cost", 2.5}}),
                                   201);
                  },
                  {45, 10, 7, true}},
        WriteCase{"cost_row_changed",
                  [](auto &t) {
                      // The first position becomes 2 × 12.5 = 25, and with the 15 of the second
                      // makes 40.
                      expectStatus(t.rest("PATCH", "quote_item_costs", {{"unit_cost", 12.5}},
                                          t.where("item_id", t.itemA)),
                                   204);
                  },
                  {40, 10, 7, true}},
        WriteCase{"cost_row_deleted",
                  [](auto &t) {
                      // The position stays and only its cost goes, so 35 drops by 20. Plain SQL on
                      // the store reaches the table without passing through the service.
                      t.store().exec(QStringLiteral("DELETE FROM quote_item_costs WHERE item_id = ?"),
                                     {t.itemA});
                  },
                  {15, 10, 7, true}},
        WriteCase{"position_moved_to_another_quote",
                  [](auto &t) {
                      const QString other = t.newQuote(QStringLiteral("Other"));
                      // The quote the position leaves has to be recounted as well as the one it
                      // joins. The job's quote keeps only the 3 × 5 of the second position.
                      updateRows(t.store(), QStringLiteral("quote_items"),
                                 Json{{"quote_id", other.toStdString()}}, QStringLiteral("id = ?"),
                                 {t.itemA});
                  },
                  {15, 10, 7, true}},
        WriteCase{"position_added_with_cost_in_one_statement",
                  [](auto &t) {
                      // Adds 1 × 0.125 and 8 × 1 to the 35, giving 43.125. The figure has an exact
                      // binary form, so no rounding blurs the comparison.
                      t.position(t.quote, 1, 0.125);
                      t.position(t.quote, 8, 1);
                  },
                  {43.125, 10, 7, true}},
        // The app's quote changes: a position replaced with its cost row, a position deleted.
        WriteCase{"quote_change_replaces_a_position",
                  [](auto &t) {
                      // The row keeps the id of the first position, so it takes that position's
                      // place and is not added beside it. Its 2 × 10 becomes 1 × 40, which with
                      // the 15 of the second makes 55; counting old and new together would give
                      // 75.
                      const Response answer = t.apply(Json{{"op", "upsert_item"},
                                                           {"quote", t.quote.toStdString()},
                                                           {"row",
                                                            {{"id", t.itemA.toStdString()},
                                                             {"quote_id", t.quote.toStdString()},
                                                             {"company_id", t.company.toStdString()},
                                                             {"kind", "window"},
                                                             {"name", "W"},
                                                             {"qty", 1},
                                                             {"design", Json::object()},
                                                             {"unit_price", 100},
                                                             {"manual_price", false},
                                                             {"extras", Json::array()},
                                                             {"position", "P1"},
                                                             {"sort", 0}}},
                                                           {"cost",
                                                            {{"item_id", t.itemA.toStdString()},
                                                             {"company_id", t.company.toStdString()},
                                                             {"unit_cost", 40}}}});
                      expectStatus(answer, 200);
                  },
                  {55, 10, 7, true}},
        WriteCase{"quote_change_deletes_a_position",
                  [](auto &t) {
                      expectStatus(t.apply(Json{{"op", "delete_item"},
                                                {"quote", t.quote.toStdString()},
                                                {"item", t.itemB.toStdString()}}),
                                   200);
                  },
                  {20, 10, 7, true}},
        // Consumption and the prices it is counted at.
        WriteCase{"consumption_added",
                  [](auto &t) {
                      // Two units at 4 add 8 to the 10 already consumed.
                      expectStatus(t.rest("POST", "stock_moves", t.consumption(t.job, t.articleY, -2)), 201);
                  },
                  {35, 18, 7, true}},
        WriteCase{"consumption_deleted",
                  [](auto &t) {
                      // The material cost falls to 0, but the flag stays true: the move of the
                      // unpriced article and the expense are still there.
                      t.store().exec(QStringLiteral("DELETE FROM stock_moves WHERE article_id = ?"),
                                     {t.articleX});
                  },
                  {35, 0, 7, true}},
        WriteCase{"consumption_quantity_changed",
                  [](auto &t) {
                      // Six units at 2.5 make 15; the sum takes the new quantity in place of the
                      // old one and does not add the two.
                      updateRows(t.store(), QStringLiteral("stock_moves"), Json{{"qty", -6}},
                                 QStringLiteral("article_id = ?"), {t.articleX});
                  },
                  {35, 15, 7, true}},
        WriteCase{"purchase_of_a_consumed_article_changes_nothing",
                  [](auto &t) {
                      // Only moves of kind "consume" count. A purchase of the same article, with
                      // no order, must not touch the job's cost.
                      insertRow(t.store(), QStringLiteral("stock_moves"),
                                Json{{"company_id", t.company.toStdString()},
                                     {"article_id", t.articleX.toStdString()},
                                     {"kind", "purchase"},
                                     {"qty", 50}});
                  },
                  {35, 10, 7, true}},
        WriteCase{"price_of_a_consumed_article_changed",
                  [](auto &t) {
                      // No move is written here, yet the job's cost changes: the 4 units consumed
                      // earlier are counted at the current price, 4 × 3 = 12, not at the price of
                      // the day they were used.
                      expectStatus(t.rest("PATCH", "article_costs", {{"cost_price", 3}},
                                          t.where("article_id", t.articleX)),
                                   204);
                  },
                  {35, 12, 7, true}},
        WriteCase{"prices_changed_in_one_statement",
                  [](auto &t) {
                      // One UPDATE changes several price rows, so the jobs of each changed article
                      // have to be recounted. The consumed article goes from 2.5 to 5, making 4 ×
                      // 5 = 20; the other priced article has not been consumed and adds nothing.
                      t.store().exec(
                          QStringLiteral(
                              "UPDATE article_costs SET cost_price = cost_price * 2 WHERE company_id = ?"),
                          {t.company});
                  },
                  {35, 20, 7, true}},
        WriteCase{"price_set_for_an_article_consumed_without_one",
                  [](auto &t) {
                      // The single unit consumed without a price now counts at 6, on top of the
                      // 10.
                      expectStatus(t.rest("POST", "article_costs",
                                          {{"company_id", t.company.toStdString()},
                                           {"article_id", t.articleZ.toStdString()},
                                           {"cost_price", 6}}),
                                   201);
                  },
                  {35, 16, 7, true}},
        WriteCase{"price_row_deleted",
                  [](auto &t) {
                      // The moves remain, but without a price they count as 0, so a material cost
                      // of 0 still goes with a real cost.
                      t.store().exec(QStringLiteral("DELETE FROM article_costs WHERE article_id = ?"),
                                     {t.articleX});
                  },
                  {35, 0, 7, true}},
        // Expenses linked to the job.
        WriteCase{"expense_added",
                  [](auto &t) { expectStatus(t.rest("POST", "expenses", t.expenseRow(3.5, t.job)), 201); },
                  {35, 10, 10.5, true}},
        WriteCase{
            "expense_changed",
            [](auto &t) {
                expectStatus(t.rest("PATCH", "expenses", {{"amount", 9}}, t.where("id", t.expense)), 204);
            },
            {35, 10, 9, true}},
        WriteCase{"expense_unlinked",
                  [](auto &t) {
                      // The expense itself remains and only its link goes. The job has to lose the
                      // amount although no expense was deleted.
                      expectStatus(
                          t.rest("PATCH", "expenses", {{"order_id", nullptr}}, t.where("id", t.expense)),
                          204);
                  },
                  {35, 10, 0, true}},
        WriteCase{
            "expense_deleted",
            [](auto &t) { expectStatus(t.rest("DELETE", "expenses", {}, t.where("id", t.expense)), 204); },
            {35, 10, 0, true}},
        WriteCase{"all_real_costs_gone",
                  [](auto &t) {
                      // Both kinds have to go before the flag turns false. Deleting by order also
                      // removes the move of the unpriced article, which would otherwise keep it
                      // true.
                      t.store().exec(QStringLiteral("DELETE FROM stock_moves WHERE order_id = ?"), {t.job});
                      expectStatus(t.rest("DELETE", "expenses", {}, t.where("id", t.expense)), 204);
                  },
                  {35, 0, 0, false}}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST_F(JobCostSumsTest, AnotherJobsWritesLeaveTheSumsAlone)
{
    const QString otherQuote = newQuote(QStringLiteral("Other"));
    position(otherQuote, 1, 500);
    const QString otherJob = order(otherQuote);
    // Ten units at 4 give the other job a material cost of 40, on an article the first job has not
    // consumed so far.
    consume(otherJob, articleY, -10);
    insertRow(store(), QStringLiteral("expenses"), expenseRow(70, otherJob));
    expectCosts(job, {35, 10, 7, true});
    expectCosts(otherJob, {500, 40, 70, true});
    // A price both jobs consumed at reaches both.
    consume(job, articleY, -1);
    // The first job's extra unit costs 4 until the price drops to 1, then 10 + 1 = 11. The other
    // job's ten units go from 40 to 10. A recount that stopped at one order would leave one of the
    // two behind.
    updateRows(store(), QStringLiteral("article_costs"), Json{{"cost_price", 1}},
               QStringLiteral("article_id = ?"), {articleY});
    expectCosts(job, {35, 11, 7, true});
    expectCosts(otherJob, {500, 10, 70, true});
}

TEST_F(JobCostSumsTest, CascadesOfDeletesLeaveNoSumBehind)
{
    // The quote's positions go with the quote, the order's links with the order: the other job's sums
    // stay, and a new order of a quote written again from nothing starts from its own rows.
    const QString otherQuote = newQuote(QStringLiteral("Other"));
    const QString otherItem = position(otherQuote, 2, 30);
    const QString otherJob = order(otherQuote);
    expectCosts(otherJob, {60, 0, 0, false});
    // The order goes before its quote, so the expense can be checked while the quote still stands:
    // it survives with an empty link and is not deleted along with the order.
    store().exec(QStringLiteral("DELETE FROM orders WHERE id = ?"), {job});
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE id = ? AND order_id IS NULL"), {expense}),
        1);
    store().exec(QStringLiteral("DELETE FROM quotes WHERE id = ?"), {quote});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs WHERE item_id = ?"), {itemA}), 0);
    expectCosts(otherJob, {60, 0, 0, false});
    // The last costed position of the remaining quote goes, so its 2 × 30 has to fall back to 0
    // while its order is still listed.
    expectStatus(rest("DELETE", "quote_items", {}, where("id", otherItem)), 204);
    expectCosts(otherJob, {0, 0, 0, false});
}

TEST(JobCostSumsMigrationTest, TheStepFillsTheSumsOfTheRowsThereAre)
{
    // A store at the step before, with a job's rows, then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("planned and material"));
    // Stops the test if the step was not found among the migrations. With an index at the end of
    // the list, the next line would already run every step and nothing would be left to test.
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    const std::string company =
        insertedId(*store, QStringLiteral("companies"), Json{{"name", "Dritare"}}).toStdString();
    // Adds the company to each row, which is why the company is inserted before the first use.
    const auto row = [&](const char *table, Json values) {
        values["company_id"] = company;
        return insertedId(*store, QLatin1String(table), values);
    };
    const QString quoteId = row("quotes", Json{{"number", "O-1"}});
    const QString bareQuote = row("quotes", Json{{"number", "O-2"}});
    // 2 × 10.5 + 3 × 0.25 = 21.75 is the planned cost that the step has to find in rows written
    // before the step ran.
    for (const auto &[qty, cost] : {std::pair{2, 10.5}, std::pair{3, 0.25}}) {
        const QString item = row("quote_items", Json{{"quote_id", quoteId.toStdString()},
                                                     {"kind", "window"},
                                                     {"design", Json::object()},
                                                     {"position", "P"},
                                                     {"qty", qty}});
        insertRow(*store, QStringLiteral("quote_item_costs"),
                  Json{{"company_id", company}, {"item_id", item.toStdString()}, {"unit_cost", cost}});
    }
    const QString orderId =
        row("orders", Json{{"number", "P-1"}, {"status", "new"}, {"quote_id", quoteId.toStdString()}});
    const QString bareOrder =
        row("orders", Json{{"number", "P-2"}, {"status", "new"}, {"quote_id", bareQuote.toStdString()}});
    const QString articleId =
        row("articles", Json{{"code", "A"}, {"name", "A"}, {"kind", "profile"}, {"unit", "m"}});
    insertRow(*store, QStringLiteral("article_costs"),
              Json{{"company_id", company}, {"article_id", articleId.toStdString()}, {"cost_price", 2.5}});
    row("stock_moves", Json{{"article_id", articleId.toStdString()},
                            {"kind", "consume"},
                            {"qty", -4},
                            {"order_id", orderId.toStdString()}});
    for (double amount : {7.0, 1.5})
        row("expenses", Json{{"category", "materials"},
                             {"amount", amount},
                             {"spent_at", "2026-03-07"},
                             {"order_id", orderId.toStdString()}});

    // Run twice, as a store whose record of its steps was lost runs them again: the same sums.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // A step that added to what is already kept would give 43.5 in the second run, not 21.75,
        // so the fill has to compute the sums afresh.
        runStepsFrom(*store, step);
        StoreQuery kept = store->exec(
            QStringLiteral("SELECT q.planned_cost, o.material_cost, o.linked_expenses FROM orders o "
                           "JOIN quotes q ON q.id = o.quote_id WHERE o.id IN (?, ?) ORDER BY o.number"),
            {orderId, bareOrder});
        // Ordering by number brings the job with rows first and the bare one second, which the
        // checks below rely on.
        ASSERT_TRUE(kept.next());
        EXPECT_DOUBLE_EQ(kept.value(0).toDouble(), 21.75);
        EXPECT_DOUBLE_EQ(kept.value(1).toDouble(), 10);
        EXPECT_DOUBLE_EQ(kept.value(2).toDouble(), 8.5);
        // An order with nothing to sum keeps NULL, not 0, in all three columns. That is what lets
        // a missing real cost be told from one of 0.
        ASSERT_TRUE(kept.next());
        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE(kept.value(column).isNull()) << column;
    }
    // The triggers made again keep the sums.
    const QString item = row("quote_items", Json{{"quote_id", quoteId.toStdString()},
                                                 {"kind", "window"},
                                                 {"design", Json::object()},
                                                 {"position", "P"},
                                                 {"qty", 1}});
    insertRow(*store, QStringLiteral("quote_item_costs"),
              Json{{"company_id", company}, {"item_id", item.toStdString()}, {"unit_cost", 1}});
    StoreQuery planned =
        store->exec(QStringLiteral("SELECT planned_cost FROM quotes WHERE id = ?"), {quoteId});
    ASSERT_TRUE(planned.next());
    // One more position of 1 × 1 raises 21.75 to 22.75. A trigger that the two runs had left in
    // place twice must not spoil this figure either.
    EXPECT_DOUBLE_EQ(planned.value(0).toDouble(), 22.75);
}

/** Writers of one job on several connections at once (a shared SQLite file, or PostgreSQL). */
class SharedJobCostSumsTest : public JobCostSumsTest
{
protected:
    // Points the database settings at this test's own directory, so that each Store::open with
    // m_settings.db reaches the same data as the service's store.
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }

    /** Runs `write` on a connection of its own, on a thread of its own. */
    std::unique_ptr<QThread> onOwnConnection(std::function<void(Store &)> write)
    {
        // The store is opened inside the thread function, so the connection is made, used and
        // closed on that thread alone. The caller has to wait() before letting go of the pointer,
        // because destroying a QThread that still runs aborts the program; the fixture has to
        // outlive the thread too, since the lambdas use it.
        auto thread = std::unique_ptr<QThread>(QThread::create([this, write = std::move(write)] {
            const std::unique_ptr<Store> own = Store::open(m_settings.db);
            write(*own);
        }));
        thread->start();
        return thread;
    }
};

TEST_F(SharedJobCostSumsTest, TwoWritersOfOneQuoteBothCount)
{
    // Both cost rows are written while another connection holds the quote: each writer then waits for
    // the quote and counts the other's row, whichever commits first.
    const QString first = position(quote, 1, -1);
    const QString second = position(quote, 1, -1);
    const std::unique_ptr<Store> holder = Store::open(m_settings.db);
    std::vector<std::unique_ptr<QThread>> writers;
    holder->transaction([&] {
        // Only PostgreSQL needs, and understands, this row lock. NO KEY UPDATE blocks other
        // updates of the quote but not the weaker locks that foreign key checks take on it, so the
        // writers are held up by the update of the sum and not sooner.
        if (holder->dialect().kind() == SqlDialect::Kind::Postgres)
            holder->exec(QStringLiteral("SELECT 1 FROM quotes WHERE id = ? FOR NO KEY UPDATE"), {quote});
        for (const QString &item : {first, second})
            writers.push_back(onOwnConnection([this, item](Store &own) {
                insertRow(own, QStringLiteral("quote_item_costs"),
                          Json{{"company_id", company.toStdString()},
                               {"item_id", item.toStdString()},
                               {"unit_cost", 100}});
            }));
        // Keeps the transaction open until both writers are blocked. Ending it earlier could let
        // one finish before the other starts, and the test would pass without the two ever having
        // met.
        waitForLockWaiters(*holder, 2);
    });
    // Joined only after the transaction has ended. Waiting inside it would never return, as the
    // writers wait for the lock it holds.
    for (const auto &writer : writers)
        writer->wait();
    // 35 plus 1 × 100 from each writer. A sum computed without seeing the other's row would end at
    // 135.
    expectCosts(job, {235, 10, 7, true});
}

TEST_F(SharedJobCostSumsTest, AConsumptionDuringAPriceChangeCountsTheNewPrice)
{
    // The price is changed (and its consumers recounted) before the consumption is written, but
    // committed after it: the consumption waits for the price and counts the new one.
    std::unique_ptr<QThread> consumer;
    store().transaction([&] {
        updateRows(store(), QStringLiteral("article_costs"), Json{{"cost_price", 10}},
                   QStringLiteral("article_id = ?"), {articleY});
        consumer = onOwnConnection([this](Store &own) {
            insertRow(own, QStringLiteral("stock_moves"), consumption(job, articleY, -2));
        });
        // The consumption has to be blocked on the price change before the transaction may end;
        // otherwise it might simply run afterwards and prove nothing about the overlap.
        waitForLockWaiters(store(), 1);
    });
    consumer->wait();
    // Two units at the new price of 10 add 20 to the 10. Counted at the old price of 4, the
    // material cost would be 18.
    expectCosts(job, {35, 30, 7, true});
}

namespace {

/** Each order's copies of its quote's figures and its customer's name beside the quote and customer
 *  as they stand, for every order of the store: equal, value for value. */
void expectCopiesAreCurrent(Store &store)
{
    // The LEFT JOINs keep orders without a quote or customer in the result. Their source is then
    // NULL, and the copy has to be NULL as well.
    StoreQuery rows = store.exec(QStringLiteral(
        "SELECT o.number, o.quote_subtotal, q.subtotal, o.quote_discount, q.discount, o.quote_planned_cost, "
        "q.planned_cost, o.customer_name, c.name FROM orders o LEFT JOIN quotes q ON q.id = o.quote_id "
        "LEFT JOIN customers c ON c.id = o.customer_id"));
    int orders = 0;
    while (rows.next()) {
        ++orders;
        SCOPED_TRACE(rows.value(0).toString().toStdString());
        for (int kept = 1; kept < 9; kept += 2) {
            const QVariant copy = rows.value(kept);
            const QVariant source = rows.value(kept + 1);
            EXPECT_EQ(copy.isNull(), source.isNull()) << kept;
            if (kept < 7)
                EXPECT_EQ(copy.toDouble(), source.toDouble()) << kept;
            else
                EXPECT_EQ(copy.toString(), source.toString());
        }
    }
    // With no orders the loop would check nothing and pass, so at least one is required.
    EXPECT_GT(orders, 0);
}

/** What job_profits answered with its quote's figures and customer read from the quotes and
 *  customers themselves and its three costs counted from every row: the list of old. */
Json recountedJobs(Store &store, const QString &company)
{
    // The inner join on quotes drops orders without a quote, and the status condition drops
    // cancelled ones. The sort matters as much as the figures, because the two lists are compared
    // index by index; the id settles orders created at the same moment.
    StoreQuery rows = store.exec(
        QStringLiteral(
            "SELECT o.id, o.number, c.name, q.subtotal, q.discount, "
            "(SELECT SUM(k.unit_cost * i.qty) FROM quote_items i JOIN quote_item_costs k ON k.item_id = i.id "
            "WHERE i.quote_id = q.id), "
            "(SELECT SUM(ABS(m.qty) * COALESCE(a.cost_price, 0)) FROM stock_moves m LEFT JOIN article_costs "
            "a "
            "ON a.article_id = m.article_id WHERE m.order_id = o.id AND m.kind = 'consume'), "
            "(SELECT SUM(e.amount) FROM expenses e WHERE e.order_id = o.id) "
            "FROM orders o JOIN quotes q ON q.id = o.quote_id LEFT JOIN customers c ON c.id = o.customer_id "
            "WHERE o.company_id = ? AND o.status <> 'cancelled' ORDER BY o.created_at DESC, o.id DESC"),
        {company});
    Json jobs = Json::array();
    while (rows.next()) {
        Json job = Json::object();
        job["order_id"] = rows.value(0).toString().toStdString();
        job["number"] = rows.value(1).toString().toStdString();
        // A job without a customer is listed with a null name, which an empty string would not
        // equal.
        job["customer_name"] = rows.value(2).isNull() ? Json() : Json(rows.value(2).toString().toStdString());
        job["sale"] = rows.value(3).toDouble() - rows.value(4).toDouble();
        job["planned_cost"] = rows.value(5).toDouble();
        job["material_cost"] = rows.value(6).toDouble();
        job["expenses"] = rows.value(7).toDouble();
        job["has_real_cost"] = !rows.value(6).isNull() || !rows.value(7).isNull();
        jobs.push_back(job);
    }
    return jobs;
}

/** Jobs with customers, on quotes with a sale, each kept as the quotes, positions and customers they
 *  read from change. */
class JobListTest : public JobCostSumsTest
{
public:
    using JobCostSumsTest::company;
    using JobCostSumsTest::itemA;
    using JobCostSumsTest::job;
    using JobCostSumsTest::newQuote;
    using JobCostSumsTest::order;
    using JobCostSumsTest::position;
    using JobCostSumsTest::quote;
    using JobCostSumsTest::rest;
    using JobCostSumsTest::store;
    using JobCostSumsTest::where;
    using ProceduresTest::addItem;
    using ProceduresTest::owner;
    using ProceduresTest::rpc;
    using ProceduresTest::setQuote;

    void SetUp() override
    {
        // The base job comes first and is then given a customer and a sale of 1200.5 - 100.25 =
        // 1100.25. The second job has a sale of 800 and a planned cost of 2 × 40 = 80, so no
        // figure of one can pass for the other's.
        JobCostSumsTest::SetUp();
        ana = customer("Ana Berisha");
        besa = customer("Besa Krasniqi");
        setQuote(quote, Json{{"subtotal", 1200.5}, {"discount", 100.25}});
        store().exec(QStringLiteral("UPDATE orders SET customer_id = ? WHERE id = ?"), {ana, job});
        otherQuote = newQuote(QStringLiteral("Other"));
        setQuote(otherQuote, Json{{"subtotal", 800}, {"discount", 0}});
        otherItem = position(otherQuote, 2, 40);
        otherJob = order(otherQuote, besa);
        // A quote with a sale and a cost but no order yet, ready for the cases that move an order
        // onto it or make one from it.
        spareQuote = newQuote(QStringLiteral("Spare"));
        setQuote(spareQuote, Json{{"subtotal", 99.99}, {"discount", 9.99}});
        position(spareQuote, 1, 7.5);
        // Neither counts in the list: a cancelled order and an order without a quote.
        const QString cancelledQuote = newQuote(QStringLiteral("Cancelled"));
        setQuote(cancelledQuote, Json{{"subtotal", 50}});
        store().exec(QStringLiteral("UPDATE orders SET status = 'cancelled' WHERE id = ?"),
                     {order(cancelledQuote, ana)});
        insertRow(store(), QStringLiteral("orders"),
                  Json{{"company_id", company.toStdString()},
                       {"number", "P-none"},
                       {"status", "new"},
                       {"customer_id", besa.toStdString()}});
    }

    QString customer(const char *name)
    {
        return insertedId(store(), QStringLiteral("customers"),
                          Json{{"company_id", company.toStdString()}, {"name", name}});
    }

    Json listed()
    {
        const Response answer =
            rpc(QStringLiteral("job_profits"), Json{{"p_company", company.toStdString()}}, owner);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.bodyJson();
    }

    /** The list as answered is the list counted from every row: texts and the sale exactly, the
     *  sums within a millionth (the stores add in the order their plans read the rows). */
    void expectListIsRecount()
    {
        // The copies are checked before the answer, so a failure shows whether a stored copy was
        // stale or only the list built from it was wrong.
        expectCopiesAreCurrent(store());
        const Json answered = listed();
        const Json recounted = recountedJobs(store(), company);
        // The loop below reads both lists by the same index, so unequal sizes have to end the
        // comparison here.
        ASSERT_EQ(answered.size(), recounted.size()) << answered.dump() << "\n" << recounted.dump();
        for (size_t i = 0; i < answered.size(); ++i) {
            const Json &a = answered[i];
            const Json &r = recounted[i];
            SCOPED_TRACE(r["number"].get<std::string>());
            for (const char *key : {"order_id", "number", "customer_name", "sale", "has_real_cost"})
                EXPECT_EQ(a[key], r[key]) << key;
            for (const char *key : {"planned_cost", "material_cost", "expenses"})
                EXPECT_NEAR(a[key].get<double>(), r[key].get<double>(), 1e-6) << key;
        }
    }

    QString ana, besa, otherQuote, otherItem, otherJob, spareQuote;
};

// Holds no expected figures, unlike WriteCase: the recount supplies them, so a case has only to
// make a write that shows in the list.
struct ListCase
{
    const char *name;
    std::function<void(JobListTest &)> write;
};

class JobListWriteTest : public JobListTest, public ::testing::WithParamInterface<ListCase>
{
};

} // namespace

TEST_F(JobListTest, EachJobIsListedWithItsQuoteAndCustomer)
{
    expectListIsRecount();
    // The cancelled order and the one without a quote are left out.
    const Json jobs = listed();
    ASSERT_EQ(jobs.size(), 2u) << jobs.dump();
    for (const Json &listedJob : jobs) {
        // The jobs are told apart by order id, so this test does not depend on their order in the
        // list.
        const bool other = listedJob["order_id"] == otherJob.toStdString();
        EXPECT_TRUE(other || listedJob["order_id"] == job.toStdString());
        EXPECT_EQ(listedJob["customer_name"], other ? "Besa Krasniqi" : "Ana Berisha");
        EXPECT_EQ(listedJob["sale"], other ? 800.0 : 1100.25);
        EXPECT_EQ(listedJob["planned_cost"], other ? 80.0 : 35.0);
    }
}

TEST_P(JobListWriteTest, EveryWriteOfWhatAJobReadsKeepsTheList)
{
    // Taken before the write to show afterwards that something changed. A write that did nothing
    // would pass the recount and leave the case testing nothing.
    const Json before = listed();
    GetParam().write(*this);
    expectListIsRecount();
    EXPECT_NE(listed(), before) << "the write changed nothing the list shows";
}

INSTANTIATE_TEST_SUITE_P(
    Writes, JobListWriteTest,
    ::testing::Values(
        ListCase{"subtotal_changed",
                 [](JobListTest &t) {
                     t.setQuote(t.quote, Json{{"subtotal", 1500.75}});
                 }},
        ListCase{"discount_changed",
                 [](JobListTest &t) {
                     t.setQuote(t.quote, Json{{"discount", 0.5}});
                 }},
        ListCase{"quote_recalculated",
                 [](JobListTest &t) {
                     // Here the procedure, not the case, sets the quote's figures from its
                     // positions and the discount percentage, so the copies have to follow a write
                     // made inside the database.
                     t.addItem(t.quote, Json{{"qty", 2},
                                             {"unit_price", 250},
                                             {"manual_price", true},
                                             {"position", "P9"},
                                             {"sort", 9}});
                     t.setQuote(t.quote, Json{{"discount_pct", 10}});
                     const Response answer = t.rpc(QStringLiteral("recalc_quote"),
                                                   Json{{"p_quote", t.quote.toStdString()}}, t.owner);
                     EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
                 }},
        ListCase{
            "position_quantity_changed",
            [](JobListTest &t) {
                EXPECT_EQ(t.rest("PATCH", "quote_items", {{"qty", 7}}, t.where("id", t.itemA)).status, 204);
            }},
        ListCase{"cost_row_changed",
                 [](JobListTest &t) {
                     // This writes to the second job's position: 2 × 0.125 makes 0.25 in place of
                     // 80. The change has to pass from the cost row to the quote's sum, and from
                     // there to the order's copy.
                     EXPECT_EQ(t.rest("PATCH", "quote_item_costs", {{"unit_cost", 0.125}},
                                      t.where("item_id", t.otherItem))
                                   .status,
                               204);
                 }},
        ListCase{"position_moved_to_another_jobs_quote",
                 [](JobListTest &t) {
                     // One write changes two jobs: the first falls from 35 to 15 and the other
                     // rises from 80 to 100.
                     updateRows(t.store(), QStringLiteral("quote_items"),
                                Json{{"quote_id", t.otherQuote.toStdString()}}, QStringLiteral("id = ?"),
                                {t.itemA});
                 }},
        ListCase{"order_moved_to_another_quote",
                 [](JobListTest &t) {
                     // The quote's own row does not change, only the order's link to it. The
                     // copies have to be taken again from the new quote, with a planned cost of
                     // 7.5.
                     t.store().exec(QStringLiteral("UPDATE orders SET quote_id = ? WHERE id = ?"),
                                    {t.spareQuote, t.job});
                 }},
        ListCase{"quote_deleted",
                 [](JobListTest &t) {
                     // The recount joins on quotes, so a job whose quote is gone drops out of it
                     // and must be missing from the answer too.
                     t.store().exec(QStringLiteral("DELETE FROM quotes WHERE id = ?"), {t.otherQuote});
                 }},
        ListCase{"order_cancelled",
                 [](JobListTest &t) {
                     t.store().exec(QStringLiteral("UPDATE orders SET status = 'cancelled' WHERE id = ?"),
                                    {t.otherJob});
                 }},
        ListCase{"order_of_a_quote_made",
                 [](JobListTest &t) {
                     t.setQuote(t.spareQuote, Json{{"status", "sent"}, {"customer_id", t.ana.toStdString()}});
                     const Response answer = t.rpc(QStringLiteral("quote_to_order"),
                                                   Json{{"p_quote", t.spareQuote.toStdString()}}, t.owner);
                     EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
                 }},
        ListCase{
            "customer_renamed",
            [](JobListTest &t) {
                EXPECT_EQ(
                    t.rest("PATCH", "customers", {{"name", "Ana B. Gashi"}}, t.where("id", t.ana)).status,
                    204);
            }},
        ListCase{"customer_deleted",
                 [](JobListTest &t) {
                     // The recount finds no name for a deleted customer, so the order must not go
                     // on showing the last copied one.
                     EXPECT_EQ(t.rest("DELETE", "customers", {}, t.where("id", t.besa)).status, 204);
                 }},
        ListCase{"order_given_another_customer",
                 [](JobListTest &t) {
                     t.store().exec(QStringLiteral("UPDATE orders SET customer_id = ? WHERE id = ?"),
                                    {t.besa, t.job});
                 }}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

TEST(JobListMigrationTest, TheStepCopiesWhatTheListReadsOfTheOrdersThereAre)
{
    // A store at the step before, with jobs of every kind, then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("kept for the job list"));
    // As in the other migration test, an index outside the list must stop the test before every
    // step has run.
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    const std::string company =
        insertedId(*store, QStringLiteral("companies"), Json{{"name", "Dritare"}}).toStdString();
    const auto row = [&](const char *table, Json values) {
        values["company_id"] = company;
        return insertedId(*store, QLatin1String(table), values).toStdString();
    };
    const std::string ana = row("customers", Json{{"name", "Ana Berisha"}});
    // Accented letters and quotation marks in the name have to come through the copying step
    // unchanged.
    const std::string zoe = row("customers", Json{{"name", "Zoë \"Ç\""}});
    const std::string sold = row("quotes", Json{{"number", "O-1"}, {"subtotal", 1200.5}, {"discount", 0.25}});
    const std::string item = row("quote_items", Json{{"quote_id", sold},
                                                     {"kind", "window"},
                                                     {"design", Json::object()},
                                                     {"position", "P"},
                                                     {"qty", 3}});
    insertRow(*store, QStringLiteral("quote_item_costs"),
              Json{{"company_id", company}, {"item_id", item}, {"unit_cost", 10.5}});
    const std::string bare = row("quotes", Json{{"number", "O-2"}, {"subtotal", 300}});
    const std::string dropped = row("quotes", Json{{"number", "O-3"}, {"subtotal", 70}});
    // The four orders cover a full job, one without a customer, a cancelled one and one without a
    // quote. The list leaves the last two out, but their copies still have to be right, since
    // expectCopiesAreCurrent looks at every order.
    row("orders", Json{{"number", "P-1"}, {"status", "new"}, {"quote_id", sold}, {"customer_id", ana}});
    row("orders", Json{{"number", "P-2"}, {"status", "cutting"}, {"quote_id", bare}});
    row("orders",
        Json{{"number", "P-3"}, {"status", "cancelled"}, {"quote_id", dropped}, {"customer_id", zoe}});
    row("orders", Json{{"number", "P-4"}, {"status", "new"}, {"customer_id", zoe}});

    // Run twice, as a store whose record of its steps was lost runs them again: the same copies.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The second run meets copies and triggers that are already there; it has to succeed and
        // leave the same values.
        runStepsFrom(*store, step);
        expectCopiesAreCurrent(*store);
        StoreQuery kept = store->exec(QStringLiteral(
            "SELECT quote_subtotal, quote_discount, quote_planned_cost, customer_name FROM orders "
            "WHERE number = 'P-1'"));
        ASSERT_TRUE(kept.next());
        EXPECT_EQ(kept.value(0).toDouble(), 1200.5);
        EXPECT_EQ(kept.value(1).toDouble(), 0.25);
        // Three at 10.5 make 31.5. It travels two stages: from the positions to the quote's
        // planned cost, and from there to the order.
        EXPECT_EQ(kept.value(2).toDouble(), 31.5);
        EXPECT_EQ(kept.value(3).toString(), QStringLiteral("Ana Berisha"));
    }
    // The triggers made keep the copies.
    updateRows(*store, QStringLiteral("customers"), Json{{"name", "Ana Gashi"}}, QStringLiteral("id = ?"),
               {QString::fromStdString(ana)});
    // Name and discount come from two different tables, so both ways into the order's copies are
    // tried after the repeated run.
    updateRows(*store, QStringLiteral("quotes"), Json{{"discount", 20}}, QStringLiteral("id = ?"),
               {QString::fromStdString(sold)});
    expectCopiesAreCurrent(*store);
}
