/*
 * Sends writes and procedure calls as the owner of one company while naming rows of another, and
 * requires the same error as for a random id that names no row. SetUp stores both companies and
 * keeps the ids in members; the test's table pairs a request-sending function with the foreign ids
 * to try and the one status and code expected. A single runner walks that table. On PostgreSQL it
 * runs inside a second connection's open transaction, so a request that waits for a foreign row
 * shows up as a wrong answer. A final count checks that the requests left no payment, stock move
 * or order behind.
 */
#include "backend/crypto.h"
#include "backend/rows.h"
#include "backend/sql_dialect.h"
#include "service_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** The caller owns one company; a stranger owns another, on a database that several connections
 *  open, with a row of every kind that a write or a procedure names by id, in the states that answer
 *  differently when found: a cancelled and an open invoice, a received and a sent purchase order, a
 *  converted quote with a position, a sent measurement, an order and a pending invitation. */
class ForeignRowsTest : public ServiceFixture
{
protected:
    // Only the db setting is replaced. The test opens m_settings.db a second time to hold locks,
    // so the database must be one that another connection can reach.
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }

    // Parents go in before their children, because a child's JSON carries the id its parent was
    // stored under: order before line, quote before position and order, position before its cost.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner = confirmedUser(QStringLiteral("owner@a.co"));
        company = companyOf(owner).toStdString();
        const TestUser stranger = confirmedUser(QStringLiteral("other@b.co"));
        theirs = companyOf(stranger, QStringLiteral("Tjetër")).toStdString();
        // Both companies have an article with code "P". Ours lets the stock move name a valid
        // article, so that the purchase order is the only foreign thing in that request.
        ourArticle =
            add("articles", company, Json{{"code", "P"}, {"name", "P"}, {"kind", "profile"}, {"unit", "m"}});
        theirArticle =
            add("articles", theirs, Json{{"code", "P"}, {"name", "P"}, {"kind", "profile"}, {"unit", "m"}});
        cancelledInvoice =
            add("invoices", theirs, Json{{"number", "F-1"}, {"status", "cancelled"}, {"total", 100}});
        openInvoice = add("invoices", theirs, Json{{"number", "F-2"}, {"status", "open"}, {"total", 100}});
        receivedOrder = add("purchase_orders", theirs, Json{{"number", "PO-1"}, {"status", "received"}});
        sentOrder = add("purchase_orders", theirs, Json{{"number", "PO-2"}, {"status", "sent"}});
        // No request names this line, so its id is dropped. It gives the sent order five pieces
        // that a receipt could book if the company check came too late.
        add("purchase_order_lines", theirs,
            Json{{"po_id", sentOrder}, {"article_id", theirArticle}, {"qty", 5}});
        convertedQuote =
            add("quotes", theirs, Json{{"number", "2026-0001"}, {"status", "converted"}, {"total", 50}});
        theirItem = add("quote_items", theirs,
                        Json{{"quote_id", convertedQuote},
                             {"kind", "window"},
                             {"position", "P1"},
                             {"qty", 1},
                             {"design", Json::object()}});
        sentVisit = add(
            "visits", theirs,
            Json{{"kind", "measurement"}, {"sent_at", "2026-03-06T10:00:00.000Z"}, {"contact_name", "X"}});
        theirOrder = add("orders", theirs,
                         Json{{"number", "2026-0001"}, {"status", "new"}, {"quote_id", convertedQuote}});
        invitation = add("invitations", theirs, Json{{"email", "new@b.co"}, {"role", "sales"}});
        // The two cost rows occupy the keys that the upsert cases aim at. Without them a merge
        // would find no conflict, and the cases could not tell a refused update from a plain
        // insert.
        insertRow(service().store(), QStringLiteral("quote_item_costs"),
                  Json{{"company_id", theirs}, {"item_id", theirItem}, {"unit_cost", 3}});
        insertRow(service().store(), QStringLiteral("article_costs"),
                  Json{{"company_id", theirs}, {"article_id", theirArticle}, {"cost_price", 3}});
    }

    /** A row of the company, written straight into the store; its id. */
    std::string add(const char *table, const std::string &companyId, Json row)
    {
        // The company is set here, after the caller's fields, so a company_id in the given row
        // would be overwritten.
        row["company_id"] = companyId;
        return insertRow(service().store(), QLatin1String(table), row)["id"].get<std::string>();
    }

    Response post(const char *table, const Json &row)
    {
        // The owner's token signs the request, so the caller has full standing in the own company
        // and only the named id can be the reason for a refusal.
        return call("POST", QStringLiteral("/rest/v1/") + QLatin1String(table), row, owner.accessToken);
    }

    /** An insert that updates the row of the same key where there is one, as the app saves costs. */
    Response upsert(const char *table, const char *key, const Json &row)
    {
        // The request is built by hand because it needs the prefer header: that header asks for
        // merging, while on_conflict names the column whose existing row is to be updated.
        Request request;
        request.method = "POST";
        request.path = QStringLiteral("/rest/v1/") + QLatin1String(table);
        request.query = {{QStringLiteral("on_conflict"), QLatin1String(key)}};
        request.body = QByteArray::fromStdString(row.dump());
        request.headers.insert("authorization", "Bearer " + owner.accessToken.toUtf8());
        request.headers.insert("prefer", "resolution=merge-duplicates");
        return service().handle(request);
    }

    Response rpc(const char *name, const Json &params)
    {
        // The qualification is needed: this method hides the fixture's one of the same name, and
        // an unqualified call with three arguments would not compile.
        return ServiceFixture::rpc(QLatin1String(name), params, owner);
    }

    TestUser owner;
    // Ids are kept as std::string because they go straight into Json values; they are converted to
    // QString only where a statement binds them.
    std::string company, theirs, ourArticle, theirArticle;
    std::string cancelledInvoice, openInvoice, receivedOrder, sentOrder, convertedQuote, theirItem, sentVisit,
        theirOrder, invitation;
};

} // namespace

TEST_F(ForeignRowsTest, AnotherCompanysRowAnswersAsAMissingOneAndIsNeverLocked)
{
    struct Case
    {
        const char *name;
        // Takes the id as a parameter so that the same request can be sent for a foreign row and
        // for a row that does not exist.
        std::function<Response(const std::string &id)> send;
        std::vector<std::string> foreign; // the other company's rows the request may name
        // One status and code serve both kinds of id. A case cannot express a different answer for
        // a foreign row, which is exactly the rule under test.
        int status;
        const char *code;
    };
    const std::vector<Case> cases = {
        {"payment",
         [&](const std::string &id) {
             // 23503 is the SQL code of a foreign-key violation. A cancelled and an open invoice
             // are both tried, since a check of the invoice's state made before the company check
             // would answer differently for the two.
             return post("payments", Json{{"company_id", company},
                                          {"invoice_id", id},
                                          {"amount", 5},
                                          {"method", "cash"},
                                          {"kind", "payment"}});
         },
         {cancelledInvoice, openInvoice},
         409,
         "23503"},
        {"payment of the invoice's company",
         [&](const std::string &id) {
             // Leaves company_id out. The expected 23502 is the code of a missing required value;
             // taking the company from the foreign invoice would give it another answer than a
             // random id gets.
             return post("payments",
                         Json{{"invoice_id", id}, {"amount", 5}, {"method", "cash"}, {"kind", "payment"}});
         },
         {cancelledInvoice, openInvoice},
         400,
         "23502"},
        {"purchase move",
         [&](const std::string &id) {
             return post("stock_moves", Json{{"company_id", company},
                                             {"article_id", ourArticle},
                                             {"kind", "purchase"},
                                             {"qty", 5},
                                             {"po_id", id}});
         },
         {receivedOrder, sentOrder},
         409,
         "23503"},
        {"purchase line",
         [&](const std::string &id) {
             return post("purchase_order_lines", Json{{"company_id", company}, {"po_id", id}, {"qty", 1}});
         },
         {receivedOrder},
         409,
         "23503"},
        {"position",
         [&](const std::string &id) {
             return post("quote_items", Json{{"company_id", company},
                                             {"quote_id", id},
                                             {"kind", "window"},
                                             {"position", "P1"},
                                             {"qty", 1},
                                             {"design", Json::object()}});
         },
         {convertedQuote},
         409,
         "23503"},
        {"cost row",
         [&](const std::string &id) {
             // The foreign item already has a cost row. If the key were tested before the company,
             // this would report a duplicate, while a random id would report a missing parent, and
             // the difference would reveal the row.
             return post("quote_item_costs",
                         Json{{"company_id", company}, {"item_id", id}, {"unit_cost", 1}});
         },
         {theirItem},
         409,
         "23503"},
        {"cost row saved over the other's",
         [&](const std::string &id) {
             // Merging on item_id meets the stranger's row with unit_cost 3. An update that looked
             // at the key alone would overwrite it with 1 instead of answering 409.
             return upsert("quote_item_costs", "item_id",
                           Json{{"company_id", company}, {"item_id", id}, {"unit_cost", 1}});
         },
         {theirItem},
         409,
         "23503"},
        {"purchase price saved over the other's",
         [&](const std::string &id) {
             return upsert("article_costs", "article_id",
                           Json{{"company_id", company}, {"article_id", id}, {"cost_price", 1}});
         },
         {theirArticle},
         409,
         "23503"},
        {"invoice_from_quote",
         [&](const std::string &id) {
             return rpc("invoice_from_quote", Json{{"p_quote", id}, {"p_due_days", 15}, {"p_vat_rate", 18}});
         },
         {convertedQuote},
         404,
         "not_found"},
        {"quote_to_order",
         [&](const std::string &id) {
             return rpc("quote_to_order", Json{{"p_quote", id}});
         },
         {convertedQuote},
         404,
         "not_found"},
        {"recalc_quote",
         [&](const std::string &id) {
             return rpc("recalc_quote", Json{{"p_quote", id}});
         },
         {convertedQuote},
         404,
         "not_found"},
        {"apply_quote_change",
         [&](const std::string &id) {
             // The quote's id sits inside p_change here, not in a parameter of its own, so the
             // company check has to reach into the nested operation.
             return rpc(
                 "apply_quote_change",
                 Json{{"p_change", {{"op", "update_quote"}, {"quote", id}, {"values", {{"title", "x"}}}}}});
         },
         {convertedQuote},
         404,
         "not_found"},
        {"quote_from_measurement",
         [&](const std::string &id) {
             // p_quote gets a fresh uuid on each send and so cannot collide with a stored quote;
             // p_visit is the only id that can decide the answer.
             return rpc("quote_from_measurement", Json{{"p_visit", id},
                                                       {"p_quote", crypto::uuidV4().toStdString()},
                                                       {"p_title", nullptr},
                                                       {"p_items", Json::array()}});
         },
         {sentVisit},
         404,
         "not_found"},
        {"move_order",
         [&](const std::string &id) {
             return rpc("move_order", Json{{"p_order", id}, {"p_status", "cutting"}});
         },
         {theirOrder},
         404,
         "not_found"},
        {"receive_purchase_order",
         [&](const std::string &id) {
             return rpc("receive_purchase_order", Json{{"p_po", id}});
         },
         {sentOrder, receivedOrder},
         404,
         "not_found"},
        {"resend_invite",
         [&](const std::string &id) {
             return rpc("resend_invite", Json{{"p_invite", id}});
         },
         {invitation},
         404,
         "not_found"},
    };

    // On PostgreSQL another connection holds every row of the other company, and this service's
    // statements give up on a lock after two seconds: a request that locked one of them before
    // checking its company would fail instead of answering. (A SQLite file's writers take turns
    // whatever they name, so there the answers alone are compared.)
    const bool postgres = service().store().dialect().kind() == SqlDialect::Kind::Postgres;
    // For "payment" this sends three requests, naming F-1, F-2 and a fresh uuid, and expects 409
    // with 23503 from all three. The traces tell which one failed.
    const auto run = [&] {
        for (const Case &c : cases) {
            for (const std::string &id : c.foreign) {
                SCOPED_TRACE(std::string(c.name) + " naming the other company's row " + id);
                expectError(c.send(id), c.status, c.code);
            }
            SCOPED_TRACE(std::string(c.name) + " naming no row");
            expectError(c.send(crypto::uuidV4().toStdString()), c.status, c.code);
        }
    };
    if (postgres) {
        // The value is in milliseconds. Without a limit, a request that waits for a held row would
        // hang: the holder lets go only after run() has returned.
        service().store().exec(QStringLiteral("SET lock_timeout = 2000"));
        const std::unique_ptr<Store> holder = Store::open(m_settings.db);
        holder->transaction([&] {
            // FOR UPDATE also conflicts with the weaker key-share lock of PostgreSQL's own
            // foreign-key checks, so a check that finds the foreign row by its id alone would run
            // into the timeout as well.
            for (const char *table :
                 {"invoices", "purchase_orders", "quotes", "quote_items", "visits", "orders", "invitations"})
                holder->exec(QStringLiteral("SELECT 1 FROM %1 WHERE company_id = ? FOR UPDATE")
                                 .arg(QLatin1String(table)),
                             {QString::fromStdString(theirs)});
            // Has to run inside the callback, because the row locks last only as long as the
            // holder's transaction.
            run();
        });
        // Zero switches the limit off again for the statements that follow on this connection.
        service().store().exec(QStringLiteral("SET lock_timeout = 0"));
    } else {
        run();
    }
    // Payments and stock moves are counted over both companies, since SetUp stores none. Orders
    // are limited to the caller's company, because the stranger's own order is there from the
    // start.
    StoreQuery written = service().store().exec(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM payments) + (SELECT COUNT(*) FROM stock_moves) + "
                       "(SELECT COUNT(*) FROM orders WHERE company_id = ?)"),
        {QString::fromStdString(company)});
    ASSERT_TRUE(written.next());
    EXPECT_EQ(written.value(0).toInt(), 0);
}
