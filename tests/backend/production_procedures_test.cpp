/*
 * Exercises the scan_unit and move_order procedures by calling them through the service and then
 * reading the stored rows back. Set-up writes companies, members, orders, positions and units
 * straight into the store, so the procedures under test play no part in preparing the data. Each
 * result is then compared as a line of statuses, or as a line that also holds times and scanners
 * where a test must prove that nothing was written. The tests expect a position to take the lowest
 * stage among its units, and an order the lowest among all of its units.
 */
#include "backend/rows.h"
#include "service_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** An order of two positions: P1 with two units, P2 with one, and P3 without units; an accountant
 *  and a production worker in the same company, and a stranger who owns another company. */
class ProductionProceduresTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the helpers below work on service(). The company
        // must also be known before memberOf() runs, since that helper reads it for the membership
        // row.
        ServiceFixture::SetUp();
        owner = confirmedUser(QStringLiteral("owner@b.co"));
        company = companyOf(owner);
        accountant = memberOf(QStringLiteral("books@b.co"), QStringLiteral("accountant"));
        worker = memberOf(QStringLiteral("shop@b.co"), QStringLiteral("production"));
        stranger = confirmedUser(QStringLiteral("other@c.co"));
        otherCompany = companyOf(stranger, QStringLiteral("Tjetër"));

        // The order of these two calls matters: the first gets number O1 and the second O2, and
        // the tests spell out unit codes such as "O1-P1-1" and "O2-P1-1".
        orderId = newOrder(company, {{"P1", 2}, {"P2", 1}, {"P3", 0}});
        otherOrder = newOrder(otherCompany, {{"P1", 1}});
    }

    // Adds a confirmed user to the owner's company by writing the membership row directly, so a
    // test can choose any role and can also create an inactive member.
    TestUser memberOf(const QString &email, const QString &role, bool active = true)
    {
        const TestUser user = confirmedUser(email);
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", company.toStdString()},
                       {"user_id", user.id.toStdString()},
                       {"role", role.toStdString()},
                       {"is_active", active}});
        return user;
    }

    /** An order with positions of the given labels and unit counts; units are coded
     *  "<order number>-<position>-<serial>". */
    QString newOrder(const QString &companyId, const std::vector<std::pair<std::string, int>> &positions)
    {
        // Counts up before use, so the first order is O1. Two orders never share a number within a
        // test, which keeps unit codes distinct even across companies.
        const std::string number = "O" + std::to_string(++m_orders);
        const Json order = insertRow(service().store(), QStringLiteral("orders"),
                                     Json{{"company_id", companyId.toStdString()}, {"number", number}});
        // Numbers the positions in the order given; standing() sorts by this value, so its
        // statuses line up with the list passed in.
        int sort = 0;
        for (const auto &[position, units] : positions) {
            // The quantity is at least 1 even when no units are wanted: P3 with 0 units gets qty 1
            // and no unit rows, because the loop below does not run.
            const Json item = insertRow(service().store(), QStringLiteral("order_items"),
                                        Json{{"company_id", companyId.toStdString()},
                                             {"order_id", order["id"]},
                                             {"kind", "window"},
                                             {"position", position},
                                             {"qty", std::max(units, 1)},
                                             {"design", Json::object()},
                                             {"sort", sort++}});
            for (int serial = 1; serial <= units; ++serial)
                insertRow(service().store(), QStringLiteral("units"),
                          Json{{"company_id", companyId.toStdString()},
                               {"order_id", order["id"]},
                               {"item_id", item["id"]},
                               {"serial", serial},
                               {"code", number + "-" + position + "-" + std::to_string(serial)}});
        }
        return QString::fromStdString(order["id"].get<std::string>());
    }

    // The status is Json rather than text so that a test can also send a number or null.
    Response scan(const std::string &code, const Json &status, const TestUser &who)
    {
        return rpc(QStringLiteral("scan_unit"), Json{{"p_code", code}, {"p_status", status}}, who);
    }

    Response move(const QString &order, const Json &status, const TestUser &who)
    {
        return rpc(QStringLiteral("move_order"), Json{{"p_order", order.toStdString()}, {"p_status", status}},
                   who);
    }

    /** "order P1 P2 P3 | units in code order", each a status, so one line shows where all stands. */
    std::string standing(const QString &order)
    {
        // After set-up the first order reads "new new new new | new new new": the order, its three
        // positions, then its three units. Units are sorted by code as text, which matches their
        // serials as long as these stay below ten.
        std::string text = selectRowBy(service().store(), QStringLiteral("orders"), QStringLiteral("id"),
                                       order.toStdString())["status"];
        for (const Json &item : selectRows(service().store(), QStringLiteral("order_items"),
                                           QStringLiteral("order_id = ?"), {order}, QStringLiteral("sort")))
            text += " " + item["status"].get<std::string>();
        text += " |";
        for (const Json &unit : selectRows(service().store(), QStringLiteral("units"),
                                           QStringLiteral("order_id = ?"), {order}, QStringLiteral("code")))
            text += " " + unit["status"].get<std::string>();
        return text;
    }

    /** Every row's updated time of the order, its positions' statuses and units, as one text. */
    std::string stamps(const QString &order)
    {
        // Times come from the order and its units, while positions enter only by status, through
        // standing(). The scanner is written with dump(), which also handles a null where reading
        // it as a string would throw.
        std::string text = selectRowBy(service().store(), QStringLiteral("orders"), QStringLiteral("id"),
                                       order.toStdString())["updated_at"];
        for (const Json &unit : selectRows(service().store(), QStringLiteral("units"),
                                           QStringLiteral("order_id = ?"), {order}, QStringLiteral("code")))
            text += " " + unit["updated_at"].get<std::string>() + "/" + unit["scanned_by"].dump();
        return text + " " + standing(order);
    }

    TestUser owner, accountant, worker, stranger;
    QString company, otherCompany, orderId, otherOrder;
    // GoogleTest builds a new fixture object for each test, so numbering starts again at O1 every
    // time.
    int m_orders = 0;
};

} // namespace

// Follows one order through a chain of scans and checks both the reply and the stored rows after
// each one.
TEST_F(ProductionProceduresTest, ScanUnitMovesOneUnitAndDerivesItsPositionAndOrder)
{
    struct Step
    {
        const char *code;
        const char *status;
        const char *reply; // status, item_status, order_status
        const char *standing;
    };
    // The steps build on each other and cannot be reordered. In the third, P1 has both units at
    // cutting and P2 its only one at welding, so the order moves to cutting, the lower of the two.
    // In the last, P1 holds done and cutting and therefore stays at cutting.
    const std::vector<Step> steps = {
        {"O1-P1-1", "cutting", "cutting new new", "new new new new | cutting new new"},
        {"O1-P1-2", "cutting", "cutting cutting new", "new cutting new new | cutting cutting new"},
        {"O1-P2-1", "welding", "welding welding cutting",
         "cutting cutting welding new | cutting cutting welding"},
        // Back to an earlier stage: the lowest unit decides.
        {"O1-P1-1", "new", "new new new", "new new welding new | new cutting welding"},
        {"O1-P1-1", "done", "done cutting cutting", "cutting cutting welding new | done cutting welding"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.code) + " → " + step.status);
        const Response answer = scan(step.code, step.status, worker);
        // Stops the test on a failed call, since the fields read below belong to a successful
        // reply and later steps depend on this one.
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        const Json reply = answer.bodyJson();
        EXPECT_EQ(reply["status"].get<std::string>() + " " + reply["item_status"].get<std::string>() + " " +
                      reply["order_status"].get<std::string>(),
                  step.reply);
        EXPECT_EQ(standing(orderId), step.standing);
    }
    const Json unit =
        selectRowBy(service().store(), QStringLiteral("units"), QStringLiteral("code"), "O1-P1-1");
    EXPECT_EQ(unit["scanned_by"], worker.id.toStdString());
}

TEST_F(ProductionProceduresTest, ARepeatedScanOrMoveChangesNothing)
{
    ASSERT_EQ(scan("O1-P1-1", "cutting", worker).status, 200);
    ASSERT_EQ(move(orderId, "welding", worker).status, 200);
    const std::string before = stamps(orderId);
    // Moves time on so that a needless rewrite would show as a different updated time; without it
    // the comparison could pass by coincidence.
    advance(60);
    // By another user too: the unit keeps who moved it and when.
    ASSERT_EQ(scan("O1-P1-1", "welding", owner).status, 200);
    ASSERT_EQ(move(orderId, "welding", owner).status, 200);
    EXPECT_EQ(stamps(orderId), before);
}

// Anyone who is not an active member of the unit's company gets the same 404 as for a code that
// does not exist, while an active member whose role does not allow scanning gets 403.
TEST_F(ProductionProceduresTest, ScanUnitIsRefusedOutsideTheCallersRightsAndStages)
{
    const TestUser gone = memberOf(QStringLiteral("gone@b.co"), QStringLiteral("production"), false);
    struct Case
    {
        const char *name;
        std::string code;
        Json status;
        // Points at the fixture's users or at the local inactive member, all of which outlive the
        // loop.
        const TestUser *who;
        int httpStatus;
        const char *errorCode;
    };
    const std::vector<Case> cases = {
        {"another company's code", "O2-P1-1", "cutting", &owner, 404, "not_found"},
        {"a code nobody has", "U-0000000000", "cutting", &owner, 404, "not_found"},
        {"the other company's owner", "O1-P1-1", "cutting", &stranger, 404, "not_found"},
        {"an inactive member", "O1-P1-1", "cutting", &gone, 404, "not_found"},
        {"an accountant", "O1-P1-1", "cutting", &accountant, 403, "42501"},
        {"a stage that is none", "O1-P1-1", "foo", &owner, 400, "23514"},
        {"cancelled, no stage", "O1-P1-1", "cancelled", &owner, 400, "23514"},
        {"a stage in capitals", "O1-P1-1", "Cutting", &owner, 400, "23514"},
        {"a status that is no text", "O1-P1-1", 3, &owner, 400, "22P02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError(scan(c.code, c.status, *c.who), c.httpStatus, c.errorCode);
    }
    // Uses call() directly because scan() always acts for a user, and this request must carry
    // none.
    expectError(call("POST", QStringLiteral("/rest/v1/rpc/scan_unit"),
                     Json{{"p_code", "O1-P1-1"}, {"p_status", "cutting"}}),
                401, "not_authenticated");
    // Checked once after all the refusals, so a write made by any of them and left in place would
    // show here, in either company's order.
    EXPECT_EQ(standing(orderId), "new new new new | new new new");
    EXPECT_EQ(standing(otherOrder), "new new | new");
}

TEST_F(ProductionProceduresTest, MoveOrderMovesEveryUnitAndDerivesTheStatuses)
{
    const Response moved = move(orderId, "cutting", owner);
    ASSERT_EQ(moved.status, 200) << moved.body.toStdString();
    // Three units are counted: two of P1 and one of P2, with P3 adding none.
    EXPECT_EQ(moved.bodyJson(), (Json{{"order_status", "cutting"}, {"units", 3}}));
    // The position without units keeps its status.
    EXPECT_EQ(standing(orderId), "cutting cutting cutting new | cutting cutting cutting");
    EXPECT_EQ(standing(otherOrder), "new new | new");

    // From done back to welding, by a production worker.
    ASSERT_EQ(move(orderId, "done", worker).status, 200);
    EXPECT_EQ(standing(orderId), "done done done new | done done done");
    ASSERT_EQ(move(orderId, "welding", worker).status, 200);
    EXPECT_EQ(standing(orderId), "welding welding welding new | welding welding welding");

    // A cancelled order takes the stage of its units again.
    updateRows(service().store(), QStringLiteral("orders"), Json{{"status", "cancelled"}},
               QStringLiteral("id = ?"), {orderId});
    // The units already stand at welding, so only the order's status differs; it must still be
    // derived again from them even though no unit changes stage.
    ASSERT_EQ(move(orderId, "welding", owner).bodyJson()["order_status"], "welding");

    // An order without units keeps its status.
    const QString empty = newOrder(company, {{"P1", 0}});
    // With no unit to derive from, the requested cutting is not taken over: the reply gives the
    // order's existing status and a count of 0.
    EXPECT_EQ(move(empty, "cutting", owner).bodyJson(), (Json{{"order_status", "new"}, {"units", 0}}));
}

// Mirrors the refusals of scan_unit, but addresses the order by its id; a null status is answered
// as a bad parameter, not as an unknown stage.
TEST_F(ProductionProceduresTest, MoveOrderIsRefusedOutsideTheCallersRightsAndStages)
{
    struct Case
    {
        const char *name;
        QString order;
        Json status;
        const TestUser *who;
        int httpStatus;
        const char *errorCode;
    };
    const std::vector<Case> cases = {
        {"another company's order", otherOrder, "cutting", &owner, 404, "not_found"},
        {"an order nobody has", QStringLiteral("no-such-order"), "cutting", &owner, 404, "not_found"},
        {"the other company's owner", orderId, "cutting", &stranger, 404, "not_found"},
        {"an accountant", orderId, "cutting", &accountant, 403, "42501"},
        {"a stage that is none", orderId, "foo", &owner, 400, "23514"},
        {"cancelled, no stage", orderId, "cancelled", &owner, 400, "23514"},
        {"no status", orderId, nullptr, &owner, 400, "bad_parameters"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError(move(c.order, c.status, *c.who), c.httpStatus, c.errorCode);
    }
    EXPECT_EQ(standing(orderId), "new new new new | new new new");
    EXPECT_EQ(standing(otherOrder), "new new | new");
}

// Interrupts a move with an exception and expects the order, positions and units to be exactly as
// before it.
TEST_F(ProductionProceduresTest, AMoveThatFailsMidWayStoresNothing)
{
    // Puts one unit ahead of the others, so the state to be kept is a mixed one, "new new cutting
    // new | new new cutting", and not simply the initial one.
    ASSERT_EQ(scan("O1-P2-1", "cutting", owner).status, 200);
    const std::string before = stamps(orderId);
    advance(60);
    // The hook receives the name of a step and throws at this one only; the exception must come
    // back as a 500 reply and not escape into the test.
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("move_order:units"))
            throw std::runtime_error("a unit locked by another writer");
    });
    expectError(move(orderId, "glazing", owner), 500, "internal");
    // Clears the hook before the move is repeated, as it would otherwise throw again at the same
    // step.
    service().procedures().setStepHook({});
    EXPECT_EQ(stamps(orderId), before);

    // The same move afterwards takes every unit.
    ASSERT_EQ(move(orderId, "glazing", owner).status, 200);
    EXPECT_EQ(standing(orderId), "glazing glazing glazing new | glazing glazing glazing");
}
