/*
 * Runs purchase ordering through the service as members of different roles and checks the rows it
 * leaves behind. Tests seed suppliers, articles and order lines straight into the store, call the
 * create and receive procedures over rpc, then read orders, lines and stock moves back from the
 * store. An order needs its lines added before it is received, because the receipt books what
 * those lines still lack. The racing tests put several services on one database and hold them at a
 * shared lock, so that their calls really overlap. The last two tests cover offcut codes and what
 * a sales member may see and change.
 */
#include "backend/rows.h"
#include "backend/sql_dialect.h"
#include "lock_waiters.h"
#include "service_fixture.h"

#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** A company with an owner, an accountant and a sales member, two articles and a supplier; and a
 *  stranger owning another company with a supplier of its own. */
class PurchaseProceduresTest : public ServiceFixture
{
protected:
    // The base set-up has to come first because the helpers below work through service().
    // Companies come before their members, articles and suppliers, which are created under the
    // company's id.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner = confirmedUser(QStringLiteral("owner@b.co"));
        company = companyOf(owner);
        accountant = memberIn(company, QStringLiteral("books@b.co"), QStringLiteral("accountant"));
        seller = memberIn(company, QStringLiteral("sales@b.co"), QStringLiteral("sales"));
        stranger = confirmedUser(QStringLiteral("other@c.co"));
        otherCompany = companyOf(stranger, QStringLiteral("Tjetër"));
        profile = article(company, "P70");
        glass = article(company, "G4");
        supplier = supplierOf(company, "Profilet");
        otherSupplier = supplierOf(otherCompany, "Xhami");
    }

    // Inserts straight into the store, so no caller or role is involved. The glass gets the kind
    // "profile" and the unit "m" too, so the two articles differ here by code and name alone.
    std::string article(const QString &companyId, const char *code)
    {
        return insertRow(service().store(), QStringLiteral("articles"),
                         Json{{"company_id", companyId.toStdString()},
                              {"code", code},
                              {"name", code},
                              {"kind", "profile"},
                              {"unit", "m"}})["id"];
    }

    // The supplier belongs to whichever company is passed, which lets a test offer one company's
    // supplier to another.
    std::string supplierOf(const QString &companyId, const char *name)
    {
        return insertRow(service().store(), QStringLiteral("suppliers"),
                         Json{{"company_id", companyId.toStdString()}, {"name", name}})["id"];
    }

    // Leaving out companyId means the first company, whoever calls. A stranger calling without it
    // therefore asks for an order in a company they do not belong to.
    Response create(const std::string &supplierId, const TestUser &who, const QString &companyId = {})
    {
        return rpc(QStringLiteral("create_purchase_order"),
                   Json{{"p_company", (companyId.isEmpty() ? company : companyId).toStdString()},
                        {"p_supplier", supplierId}},
                   who);
    }

    /** A new order's id, made by the owner. */
    std::string newOrder()
    {
        const Response created = create(supplier, owner);
        // EXPECT is used because the ASSERT macros return without a value and would not compile
        // here. After a failure the reply may be an error object, so its type is checked before it
        // is read, and the caller goes on with an empty id.
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        return created.bodyJson().is_string() ? created.bodyJson().get<std::string>() : std::string();
    }

    // The article is passed as Json so that nullptr can make a free line without an article.
    // Leaving out received stores null, which a receipt counts as nothing received: a line of 3
    // with null is booked as 3.
    void addLine(const std::string &po, const Json &articleId, double qty, const Json &received = nullptr)
    {
        insertRow(service().store(), QStringLiteral("purchase_order_lines"),
                  Json{{"company_id", company.toStdString()},
                       {"po_id", po},
                       {"article_id", articleId},
                       {"qty", qty},
                       {"received_qty", received}});
    }

    Response receive(const std::string &po, const TestUser &who)
    {
        return rpc(QStringLiteral("receive_purchase_order"), Json{{"p_po", po}}, who);
    }

    // Reads the row anew at each call; a row fetched before a procedure ran does not show what the
    // procedure changed.
    Json order(const std::string &po)
    {
        return selectRowBy(service().store(), QStringLiteral("purchase_orders"), QStringLiteral("id"), po);
    }

    /** "article kind qty note actor" of each move of the order, sorted. */
    std::vector<std::string> moves(const std::string &po)
    {
        std::vector<std::string> text;
        // Whatever is not the profile is printed as G4, so this suits orders of the two seeded
        // articles. The note is read as a string and a null one would throw, which is why a move
        // inserted by hand for this helper carries a note.
        for (const Json &move :
             selectRows(service().store(), QStringLiteral("stock_moves"), QStringLiteral("po_id = ?"),
                        {QString::fromStdString(po)}, QStringLiteral("article_id, created_at, id")))
            text.push_back((move["article_id"] == profile ? "P70 " : "G4 ") +
                           move["kind"].get<std::string>() + " " + move["qty"].dump() + " " +
                           move["note"].get<std::string>() + " " +
                           (move["actor"] == owner.id.toStdString() ? "owner" : move["actor"].dump()));
        // The query orders by article id, which says nothing about the codes, so the text is
        // sorted again. This is text order: "P70 purchase 10.0" would come before "P70 purchase
        // 2.0".
        std::sort(text.begin(), text.end());
        return text;
    }

    /** "qty:received" of each line, by ordered quantity. */
    std::vector<std::string> received(const std::string &po)
    {
        std::vector<std::string> text;
        // The database sorts by number here, so 10.0 comes last, and the text is left in that
        // order. A line with nothing received shows as "5.0:null".
        for (const Json &line : selectRows(service().store(), QStringLiteral("purchase_order_lines"),
                                           QStringLiteral("po_id = ?"), {QString::fromStdString(po)},
                                           QStringLiteral("qty, received_qty")))
            text.push_back(line["qty"].dump() + ":" + line["received_qty"].dump());
        return text;
    }

    TestUser owner, accountant, seller, stranger;
    QString company, otherCompany;
    std::string profile, glass, supplier, otherSupplier;
};

/** The same, on a database that several services open at once. */
class SharedPurchaseProceduresTest : public PurchaseProceduresTest
{
protected:
    // Replaces the database settings alone and leaves the rest as the fixture made them.
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }

    /** Sends every call (path and body, as the owner) at once, each from a service of its own, while
     *  another connection holds the profile article's row: on PostgreSQL every call then gets as far as
     *  the insert of its move, which shares that row, and stops there until all have arrived; on
     *  SQLite they queue for the write turn. "<status> <code>" of every answer, sorted. */
    std::vector<std::string> sendWhileArticleHeld(const std::vector<std::pair<QString, Json>> &calls)
    {
        // The lock needs a connection apart from those of the calling services, or it would not
        // hold them back.
        const std::unique_ptr<Store> holder = Store::open(m_settings.db);
        std::mutex lock;
        std::vector<std::string> answers;
        std::vector<std::unique_ptr<QThread>> threads;
        // The row stays locked until this function returns and the transaction ends. The threads
        // are started inside it and waited for outside it; waiting inside would hang on
        // PostgreSQL, with the calls waiting for the row and the row waiting for the calls.
        holder->transaction([&] {
            // SQLite has no FOR UPDATE clause, so the statement is sent to PostgreSQL alone.
            if (holder->dialect().kind() == SqlDialect::Kind::Postgres)
                holder->exec(QStringLiteral("SELECT 1 FROM articles WHERE id = ? FOR UPDATE"),
                             {QString::fromStdString(profile)});
            for (const auto &[path, body] : calls) {
                // Path and body are copied into the thread, since the names bound by the loop do
                // not outlast their round. The mutex and the answers are captured by reference,
                // which holds because the threads are waited for before this method returns.
                threads.emplace_back(QThread::create([&, path = path, body = body] {
                    const std::unique_ptr<Service> own = openService(nullptr);
                    const Response answer = callOn(*own, "POST", path, body, owner.accessToken);
                    const Json reply = answer.bodyJson();
                    // Taken once the answer is in. Held during the call, it would let one call
                    // through at a time, and the expected number of waiters would never gather.
                    const std::lock_guard guard(lock);
                    answers.push_back(std::to_string(answer.status) + " " +
                                      (reply.is_object() ? reply.value("code", "") : std::string()));
                }));
                threads.back()->start();
            }
            // Keeps the lock until as many calls wait as were sent. Without this the first could
            // finish before the last had started, and the test would pass without a race.
            waitForLockWaiters(*holder, int(calls.size()));
        });
        for (const auto &thread : threads)
            thread->wait();
        // The threads finish in no fixed order. Sorted as text, a success comes before the 409
        // answers, and the tests rely on finding it first.
        std::sort(answers.begin(), answers.end());
        return answers;
    }

    /** A purchase move of `qty` of the profile against the order, as the stock page sends it. */
    std::pair<QString, Json> purchaseMove(const std::string &po, double qty) const
    {
        return {QStringLiteral("/rest/v1/stock_moves"), Json{{"company_id", company.toStdString()},
                                                             {"article_id", profile},
                                                             {"kind", "purchase"},
                                                             {"qty", qty},
                                                             {"po_id", po}}};
    }

    /** What the moves against the order book in all. */
    double booked(const std::string &po)
    {
        // SUM over no rows is NULL, which COALESCE turns into 0. The -1 below means the query gave
        // no row, and no expected quantity can equal it.
        StoreQuery sum = service().store().exec(
            QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM stock_moves WHERE po_id = ?"),
            {QString::fromStdString(po)});
        return sum.next() ? sum.value(0).toDouble() : -1;
    }
};

} // namespace

// The number is made of the year and a four-digit count, and the count is kept per company and
// year. The calls give 0001 and 0002 for the first company, 0001 for the other, and 0001 again for
// the first once the year has changed.
TEST_F(PurchaseProceduresTest, CreatePurchaseOrderNumbersDraftsPerCompanyAndYear)
{
    const std::string first = newOrder();
    const Json row = order(first);
    EXPECT_EQ(row["number"], "PO-2026-0001");
    EXPECT_EQ(row["status"], "draft");
    EXPECT_EQ(row["total"], 0.0);
    EXPECT_EQ(row["supplier_id"], supplier);
    EXPECT_EQ(row["created_by"], owner.id.toStdString());
    // An accountant orders too; the sequence goes on.
    const Response second = create(supplier, accountant);
    // Stops here on a failure, because reading the id from an error object would throw.
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_EQ(order(second.bodyJson().get<std::string>())["number"], "PO-2026-0002");
    // Another company counts on its own.
    const Response foreign = create(otherSupplier, stranger, otherCompany);
    ASSERT_EQ(foreign.status, 200) << foreign.body.toStdString();
    EXPECT_EQ(order(foreign.bodyJson().get<std::string>())["number"], "PO-2026-0001");
    // A new year starts again at 1.
    advance(300LL * 86400);
    // 300 days take the clock from 2026 into 2027 and leave the old session just as old. The new
    // one is stored in owner because newOrder calls with that member's token.
    owner = fromSession(signIn(owner.email, QStringLiteral("password-123")).bodyJson());
    EXPECT_EQ(order(newOrder())["number"], "PO-2027-0001");
}

// A supplier of another company and one that does not exist get the same answer, so the caller
// cannot learn from it which ids are in use elsewhere. 23503 is the SQL code for a foreign key
// violation and 42501 the one for a missing privilege.
TEST_F(PurchaseProceduresTest, CreatePurchaseOrderRefusesForeignSuppliersAndRolesWithoutCosts)
{
    expectError(create(otherSupplier, owner), 409, "23503");
    expectError(create("no-such-supplier", owner), 409, "23503");
    expectError(create(supplier, seller), 403, "42501");
    // This supplier is foreign to the company as well, so the 403 shows that membership is decided
    // before the supplier is looked at.
    expectError(create(otherSupplier, stranger), 403, "42501"); // not a member of this company
    expectError(rpc(QStringLiteral("create_purchase_order"),
                    Json{{"p_company", company.toStdString()}, {"p_supplier", ""}}, owner),
                400, "bad_parameters");
    // Counts across the whole table, so an order left behind by any of the five refusals would
    // show.
    StoreQuery counted = service().store().exec(QStringLiteral("SELECT COUNT(*) FROM purchase_orders"));
    ASSERT_TRUE(counted.next());
    EXPECT_EQ(counted.value(0).toInt(), 0);
}

// What is booked for a line is its quantity less what was received: 10 - 4 = 6, 3 - 0 = 3, 2 - 0 =
// 2, and 1 - 1 = 0, which makes no move.
TEST_F(PurchaseProceduresTest, ReceiveBooksWhatIsOutstandingOnceAndClosesTheOrder)
{
    const std::string po = newOrder();
    addLine(po, profile, 10, 4);
    addLine(po, glass, 3);
    addLine(po, nullptr, 5);  // a free line: nothing to book, and no reason to fail the rest
    addLine(po, profile, 2);  // the same article again: each line booked once
    addLine(po, glass, 1, 1); // already received in full
    const Response done = receive(po, owner);
    ASSERT_EQ(done.status, 200) << done.body.toStdString();
    // "lines" counts the lines booked, three of the five. The order closes as received although
    // the free line still has nothing received.
    EXPECT_EQ(done.bodyJson(), (Json{{"lines", 3}, {"status", "received"}}));
    EXPECT_EQ(order(po)["status"], "received");
    // The two profile lines keep separate moves of 6 and 2 rather than one of 8, and each move
    // carries the order's number as its note.
    EXPECT_EQ(moves(po), (std::vector<std::string>{"G4 purchase 3.0 PO-2026-0001 owner",
                                                   "P70 purchase 2.0 PO-2026-0001 owner",
                                                   "P70 purchase 6.0 PO-2026-0001 owner"}));
    EXPECT_EQ(received(po),
              (std::vector<std::string>{"1.0:1.0", "2.0:2.0", "3.0:3.0", "5.0:null", "10.0:10.0"}));

    // A second receipt is refused and books nothing.
    expectError(receive(po, owner), 409, "po_closed");
    EXPECT_EQ(moves(po).size(), 3u);
}

// A sales member belongs to the company and is told 403. A stranger is told 404, as if the order
// did not exist.
TEST_F(PurchaseProceduresTest, ReceiveIsForCostRolesOfTheOrdersCompany)
{
    const std::string po = newOrder();
    addLine(po, profile, 4);
    expectError(receive(po, seller), 403, "42501");
    expectError(receive(po, stranger), 404, "not_found");
    EXPECT_TRUE(moves(po).empty());
    // Accountants receive goods against orders.
    const Response done = receive(po, accountant);
    ASSERT_EQ(done.status, 200) << done.body.toStdString();
    const auto level = selectRow(service().store(), QStringLiteral("stock_moves"),
                                 QStringLiteral("po_id = ?"), {QString::fromStdString(po)});
    ASSERT_TRUE(level);
    // The move names the member who received the goods, not the owner who made the order.
    EXPECT_EQ((*level)["actor"], accountant.id.toStdString());
}

TEST_F(PurchaseProceduresTest, ReceiveRefusesClosedOrdersAndWritesNothingOnARefusal)
{
    const std::string cancelled = newOrder();
    addLine(cancelled, profile, 4);
    // Set in the store directly, so the test depends on the receipt's own check of the status and
    // not on how an order gets cancelled.
    updateRows(service().store(), QStringLiteral("purchase_orders"), Json{{"status", "cancelled"}},
               QStringLiteral("id = ?"), {QString::fromStdString(cancelled)});
    expectError(receive(cancelled, owner), 409, "po_closed");

    // Goods already booked by hand against the order: the receipt would take it past what was
    // ordered, so the whole receipt is refused and neither line nor order changes.
    const std::string partial = newOrder();
    addLine(partial, glass, 2);
    addLine(partial, profile, 4);
    updateRows(service().store(), QStringLiteral("purchase_orders"), Json{{"status", "partial"}},
               QStringLiteral("id = ?"), {QString::fromStdString(partial)});
    // This insert leaves the line's received_qty null, so the line still looks as if all 4 were
    // outstanding. With the 3 booked here, the receipt would make 7 against 4 ordered.
    insertRow(service().store(), QStringLiteral("stock_moves"),
              Json{{"company_id", company.toStdString()},
                   {"article_id", profile},
                   {"kind", "purchase"},
                   {"qty", 3},
                   {"po_id", partial},
                   {"note", "by hand"}});
    expectError(receive(partial, owner), 409, "over_receipt");
    EXPECT_EQ(order(partial)["status"], "partial");
    // The 2 of glass could have been booked without trouble, yet that line is unchanged too: the
    // receipt is written whole or not at all. The single move left is the one made by hand.
    EXPECT_EQ(received(partial), (std::vector<std::string>{"2.0:null", "4.0:null"}));
    EXPECT_EQ(moves(partial).size(), 1u);
}

// Whichever receipt wins books one move for each of the two lines and closes the order, and the
// other finds it closed. If both had booked, there would be four moves.
TEST_F(SharedPurchaseProceduresTest, TwoReceiptsAtOnceBookTheGoodsOnce)
{
    const std::string po = newOrder();
    addLine(po, profile, 10);
    addLine(po, glass, 2);
    std::vector<std::string> answers;
    for (const Response &answer :
         callTogether(2, QStringLiteral("/rest/v1/rpc/receive_purchase_order"), Json{{"p_po", po}},
                      owner.accessToken, QStringLiteral("receive_purchase_order:found"), 1000)) {
        const Json body = answer.bodyJson();
        answers.push_back(std::to_string(answer.status) + " " +
                          (body.is_object() ? body.value("code", "") : std::string()));
    }
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"200 ", "409 po_closed"}));
    EXPECT_EQ(moves(po).size(), 2u);
}

// Eight moves of 5 compete for a line of 5. One fits, and a second would make 10, so the other
// seven are refused whatever their order. The checks have to see moves from calls still under way,
// not just those present when a call began.
TEST_F(SharedPurchaseProceduresTest, PurchaseMovesSentAtOnceBookNoMoreThanTheLines)
{
    const std::string po = newOrder();
    addLine(po, profile, 5);
    updateRows(service().store(), QStringLiteral("purchase_orders"), Json{{"status", "sent"}},
               QStringLiteral("id = ?"), {QString::fromStdString(po)});
    const std::vector<std::pair<QString, Json>> moves(8, purchaseMove(po, 5));
    std::vector<std::string> expected(7, "409 over_receipt");
    // Goes in front to match the sorted answers, where "201 " comes before "409 over_receipt".
    expected.insert(expected.begin(), "201 ");
    EXPECT_EQ(sendWhileArticleHeld(moves), expected);
    EXPECT_DOUBLE_EQ(booked(po), 5);
}

TEST_F(SharedPurchaseProceduresTest, AReceiptRacingPurchaseMovesBooksTheOrderOnce)
{
    const std::string po = newOrder();
    addLine(po, profile, 5);
    updateRows(service().store(), QStringLiteral("purchase_orders"), Json{{"status", "sent"}},
               QStringLiteral("id = ?"), {QString::fromStdString(po)});
    std::vector<std::pair<QString, Json>> calls(4, purchaseMove(po, 5));
    // Puts the receipt third of the five calls, between the moves. That is the order of starting
    // and does not settle which one gets through first.
    calls.insert(calls.begin() + 2,
                 {QStringLiteral("/rest/v1/rpc/receive_purchase_order"), Json{{"p_po", po}}});
    const std::vector<std::string> answers = sendWhileArticleHeld(calls);
    // Whichever came first books the five; every other one finds them booked, or the order closed by
    // the receipt.
    ASSERT_EQ(answers.size(), 5u);
    // "200 " means the receipt won and "201 " that a move did; both book 5.
    EXPECT_TRUE(answers[0] == "200 " || answers[0] == "201 ") << answers[0];
    for (size_t i = 1; i < answers.size(); ++i)
        EXPECT_TRUE(answers[i] == "409 over_receipt" || answers[i] == "409 po_closed") << answers[i];
    EXPECT_DOUBLE_EQ(booked(po), 5);
}

// The code and the time in the request are not taken over. M-9999 becomes the company's next
// number, and a time of use sent as 2020 becomes the service's present time, while a null stays
// null.
TEST_F(PurchaseProceduresTest, OffcutsAreCodedPerCompanyWithTheServicesTimeOfUse)
{
    const TestUser worker = memberIn(company, QStringLiteral("shop@b.co"), QStringLiteral("production"));
    const std::string otherProfile = article(otherCompany, "Q");
    // usedAt is Json so that it can be either null, for an offcut not yet used, or a time as text.
    auto add = [&](const TestUser &who, const QString &companyId, const std::string &articleId, Json usedAt) {
        return call("POST", QStringLiteral("/rest/v1/offcuts"),
                    Json{{"company_id", companyId.toStdString()},
                         {"article_id", articleId},
                         {"length_mm", 1200},
                         {"code", "M-9999"},
                         {"used_at", std::move(usedAt)}},
                    who.accessToken);
    };
    EXPECT_EQ(add(worker, company, profile, nullptr).status, 201);
    EXPECT_EQ(add(owner, company, profile, "2020-01-01T00:00:00Z").status, 201);
    EXPECT_EQ(add(stranger, otherCompany, otherProfile, nullptr).status, 201);
    // The refused insert must leave no row, or the list of codes below would be longer.
    expectError(add(accountant, company, profile, nullptr), 403, "42501");
    std::vector<std::string> codes;
    for (const QString &companyId : {company, otherCompany})
        for (const Json &row :
             selectRows(service().store(), QStringLiteral("offcuts"), QStringLiteral("company_id = ?"),
                        {companyId}, QStringLiteral("code")))
            codes.push_back(row["code"].get<std::string>() + " " + row["used_at"].dump());
    // The quotes are needed because dump() prints a string with them, while null is printed bare.
    const std::string now = "\"" + Store::timestampText(service().store().now()).toStdString() + "\"";
    EXPECT_EQ(codes, (std::vector<std::string>{"M-0001 null", "M-0002 " + now, "M-0001 null"}));
}

// Reading and writing are refused differently: a read succeeds with no rows, while a write gets an
// error.
TEST_F(PurchaseProceduresTest, SalesMembersNeitherReadNorWritePurchaseOrders)
{
    const std::string po = newOrder();
    addLine(po, profile, 4);
    for (const char *table : {"purchase_orders", "purchase_order_lines", "suppliers"}) {
        const Response read = call("GET", QStringLiteral("/rest/v1/") + QLatin1String(table), Json(),
                                   seller.accessToken, {{QStringLiteral("select"), QStringLiteral("*")}});
        EXPECT_EQ(read.status, 200) << table;
        // Each of the three tables holds a row of this company by now, so the empty array means
        // rows were withheld and not that there were none.
        EXPECT_EQ(read.bodyJson(), Json::array()) << table;
    }
    const Response patched = call(
        "PATCH", QStringLiteral("/rest/v1/purchase_orders"), Json{{"status", "sent"}}, seller.accessToken,
        {{QStringLiteral("id"), QStringLiteral("eq.") + QString::fromStdString(po)}});
    EXPECT_GE(patched.status, 400) << patched.body.toStdString();
    expectError(call("POST", QStringLiteral("/rest/v1/purchase_order_lines"),
                     Json{{"company_id", company.toStdString()}, {"po_id", po}, {"qty", 1}},
                     seller.accessToken),
                403, "42501");
    // The patch is held to no exact code, so the unchanged status is what proves that it had no
    // effect.
    EXPECT_EQ(order(po)["status"], "draft");
}
