/*
 * Checks which rows a member may read and write through the REST interface, judged by the status,
 * error code and rows that come back. AccessTest fills the store before each test, and a test then
 * sends requests as one of the users it added, often reading back as a second user to see what a
 * write really did. The single rules of role and table are run as a parameterised matrix, while
 * the longer tests cover foreign companies, switched off members and suspended companies. A
 * suspension is written straight into the store before the requests that should meet it.
 */
#include "backend/crypto.h"
#include "rest_fixture.h"

#include <algorithm>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Two companies with one member of every role in c1 and an owner in c2, and a little data in both. */
class AccessTest : public RestFixture
{
protected:
    // GoogleTest calls the most derived SetUp alone, so the base one has to be called by hand, and
    // before the helpers that add rows. The tests below count on the exact rows made here: an
    // extra customer, visit or member changes their expected numbers.
    void SetUp() override
    {
        RestFixture::SetUp();
        addCompany("c1");
        // The user id is the role name itself, so caller("sales") and the filter user_id=eq.sales
        // mean the same person. A test can then name a role and get its member in c1 without a
        // lookup.
        for (const char *role : {"owner", "admin", "sales", "production", "field", "accountant", "partner"})
            addMember("c1", role, role);
        // The last argument switches the membership off. This user has the role of sales but must
        // not get what sales gets, which tells a check of the role apart from a check of the
        // membership.
        addMember("c1", "gone", "sales", false);
        addCompany("c2");
        addMember("c2", "other", "owner");
        insert("customers", {{"id", "k1"}, {"company_id", "c1"}, {"name", "Ours"}});
        insert("customers", {{"id", "k2"}, {"company_id", "c2"}, {"name", "Theirs"}});
        insert("quotes", {{"id", "q1"}, {"company_id", "c1"}, {"customer_id", "k1"}});
        // The quote q2 is the one row that a plain read of quotes by the member of c2 may return,
        // until a test adds more.
        insert("quotes", {{"id", "q2"}, {"company_id", "c2"}, {"customer_id", "k2"}});
        addArticle("a1", "c1");
        // The cost price lies in a table of its own beside the article, so reading it can be
        // refused to a role without touching the article.
        insert("article_costs", {{"article_id", "a1"}, {"company_id", "c1"}, {"cost_price", 3.0}});
        // The three visits stand in different relations to the field member: this one is created
        // by them, the next is assigned to them, and the last is neither. Reads and updates by
        // that role have a different outcome for each of them.
        insert("visits",
               {{"id", "v-own"}, {"company_id", "c1"}, {"kind", "measurement"}, {"created_by", "field"}});
        // The field member is second in the list and no creator is given, so the visit is found by
        // looking through the assignees and not by comparing the first entry or the creator.
        insert("visits", {{"id", "v-assigned"},
                          {"company_id", "c1"},
                          {"kind", "installation"},
                          {"assignees", {"x", "field"}}});
        insert("visits",
               {{"id", "v-other"}, {"company_id", "c1"}, {"kind", "service"}, {"created_by", "sales"}});
        // A notification belongs to a user and names no company. That is why even the admin of the
        // owner's company is expected to see none.
        insert("notifications",
               {{"id", "n1"}, {"user_id", "owner"}, {"kind", "message"}, {"title", "t"}, {"body", "b"}});
    }

    // Reads the target as the given user and returns one column of the rows, sorted, so that a
    // comparison does not hang on the order of the answer. Expected lists must therefore be
    // written in sorted order. The column has to be part of the answer and hold text:
    // get<std::string>() throws on a null or a number.
    QStringList ids(const QString &target, const char *who, const char *column = "id")
    {
        QStringList out;
        for (const Json &row : get(target, caller(QString::fromLatin1(who))))
            out.append(QString::fromStdString(row[column].get<std::string>()));
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(AccessTest, AnotherCompanysMemberCannotReachItsRows)
{
    const Caller other = caller(QStringLiteral("other"));
    // No filter is sent here, so the company's bounds have to come from the caller. The two reads
    // after it name a foreign row and a foreign company outright and get an empty list, not an
    // error.
    EXPECT_EQ(ids(QStringLiteral("quotes"), "other"), QStringList{QStringLiteral("q2")});
    EXPECT_EQ(get(QStringLiteral("quotes?id=eq.q1"), other), Json::array());
    EXPECT_EQ(get(QStringLiteral("customers?company_id=eq.c1"), other), Json::array());

    // An update that reaches no row answers 404, but a delete that reaches none answers 204 like a
    // successful one. The status of the delete thus proves nothing, and the row is read back as
    // the owner of c1 to show that it still exists under its old name.
    const Response update = call("PATCH", QStringLiteral("customers?id=eq.k1"), other, {{"name", "Taken"}});
    EXPECT_EQ(update.status, 404);
    EXPECT_EQ(call("DELETE", QStringLiteral("customers?id=eq.k1"), other).status, 204);
    EXPECT_EQ(
        get(QStringLiteral("customers?select=name&id=eq.k1"), caller(QStringLiteral("owner")))[0]["name"],
        "Ours");

    // Embedded rows of another company come back as null, even when a row points at them: in a
    // read of the rows and in a page of the company's list (whose rows' customers are read by key
    // after the page is cut).
    insert("quotes", {{"id", "q-cross"}, {"company_id", "c2"}, {"customer_id", "k1"}});
    // Both targets must give the same result although they are read in different ways. Neither is
    // limited to the crossing quote alone in the second case, where q2 is in the page too.
    for (const char *target : {"quotes?select=id,customers(name)&id=eq.q-cross",
                               "quotes?select=id,customers(name)&company_id=eq.c2"
                               "&order=created_at.desc.nullslast&limit=5"}) {
        SCOPED_TRACE(target);
        const Json rows = get(QLatin1String(target), other);
        // The row is looked up by its id because the page of the list also holds q2 and its place
        // there is not fixed by the test. The assertion after it must stop the test when nothing
        // is found, since the end iterator may not be dereferenced.
        const auto cross =
            std::find_if(rows.begin(), rows.end(), [](const Json &row) { return row["id"] == "q-cross"; });
        ASSERT_NE(cross, rows.end());
        EXPECT_TRUE((*cross)["customers"].is_null());
    }
    // The embedding in the other direction: q-cross is a quote of c2 but points at k1, so the
    // customer k2 has q2 alone. Comparing the dumped text also proves that no further column is
    // given.
    EXPECT_EQ(get(QStringLiteral("customers?select=id,quotes(id)&id=eq.k2"), other)[0]["quotes"].dump(),
              R"([{"id":"q2"}])");
}

// The company in a request body is a claim that has to be checked against the caller's memberships
// and against the rows it refers to. The cases go through an insert, a reference, a move and a
// child row that takes its company from its parent.
TEST_F(AccessTest, ClientCompanyIsNeverTrusted)
{
    const Caller other = caller(QStringLiteral("other"));
    // Writing into a company the caller does not belong to.
    const Response foreign =
        call("POST", QStringLiteral("customers"), other, {{"company_id", "c1"}, {"name", "Spy"}});
    EXPECT_EQ(foreign.status, 403);
    // The code separates this refusal from other answers with 403, such as company_suspended.
    // 42501 is the SQLSTATE for insufficient privilege.
    EXPECT_EQ(code(foreign), QStringLiteral("42501"));
    // A reference into another company is as good as absent.
    const Response crossRef = call("POST", QStringLiteral("visits"), other,
                                   {{"company_id", "c2"}, {"kind", "service"}, {"customer_id", "k1"}});
    // The caller may write visits in c2, and the one thing wrong is the customer k1 of c1. It is
    // answered as a broken foreign key, SQLSTATE 23503, and so does not tell the caller that the
    // customer exists elsewhere.
    EXPECT_EQ(crossRef.status, 409);
    EXPECT_EQ(code(crossRef), QStringLiteral("23503"));
    // Moving a row to another company.
    const Response move = call("PATCH", QStringLiteral("customers?id=eq.k2"), other, {{"company_id", "c1"}});
    // The row k2 is the caller's own and the filter does reach it, so the refusal is due to the
    // new company_id and not to a row that was not found.
    EXPECT_EQ(code(move), QStringLiteral("42501"));
    // A position without company takes its quote's; one naming another company than its quote's is refused.
    const Json item{{"id", crypto::uuidV4().toStdString()},
                    {"quote_id", "q2"},
                    {"kind", "w"},
                    {"qty", 1},
                    {"design", Json::object()},
                    {"position", "1"}};
    // The representation header asks for the stored row in the answer, from which the derived
    // company is read. The status is asserted first, because the body of an error would not be an
    // array with that row.
    const Response derived = call("POST", QStringLiteral("quote_items"), other, item, representation());
    ASSERT_EQ(derived.status, 201) << derived.body.toStdString();
    EXPECT_EQ(derived.bodyJson()[0]["company_id"], "c2");
    Json mixed = item;
    // A fresh id keeps the 409 from being caused by the primary key of the position stored just
    // before. The caller is the owner of c1, so c1 by itself would be allowed, and what is left is
    // the conflict with q2 of c2.
    mixed["id"] = crypto::uuidV4().toStdString();
    mixed["company_id"] = "c1";
    EXPECT_EQ(call("POST", QStringLiteral("quote_items"), caller(QStringLiteral("owner")), mixed).status,
              409);
    // The customers k1 and k2 from SetUp are still the whole table: the refused insert left
    // nothing behind.
    EXPECT_EQ(count("customers"), 2);
}

// One request and the status it must get. The name becomes part of the test's name, so it has to
// be unique in the matrix and made of letters, digits and underscores, as GoogleTest demands.
struct MatrixCase
{
    const char *name;
    const char *role;
    QByteArray method;
    // The table with its filters, in the form that is put after the REST root, for example
    // "quotes?id=eq.q1".
    const char *target;
    // The JSON sent with the request. The deletes pass nullptr, which becomes a JSON null.
    Json body;
    int status;
};

// Deriving from AccessTest gives each case a newly filled store. A case that deletes a visit or
// makes a second owner has no effect on the next, and the cases may run in any order.
class AccessMatrixTest : public AccessTest, public ::testing::WithParamInterface<MatrixCase>
{
};

// Runs one row of the matrix and compares the status alone, with the body printed on a mismatch.
// For memberships the cases add up to this: an admin may change or remove other members, but not
// their own row, not the owner's, and may not make anyone an owner, while an owner may do the
// last.
TEST_P(AccessMatrixTest, RolesWriteOnlyWhatTheyMay)
{
    const MatrixCase &c = GetParam();
    const Response response =
        call(c.method, QString::fromLatin1(c.target), caller(QString::fromLatin1(c.role)), c.body);
    EXPECT_EQ(response.status, c.status) << response.body.toStdString();
}

const Json newCustomer{{"company_id", "c1"}, {"name", "New"}};
const Json newColor{{"company_id", "c1"}, {"name", "White"}, {"hex", "#ffffff"}};
// The article has to exist in c1, as a1 does from SetUp, or the permitted case would fail on the
// reference and not show the role's right.
const Json newMove{{"company_id", "c1"}, {"article_id", "a1"}, {"kind", "adjust"}, {"qty", 1}};
const Json newExpense{{"company_id", "c1"}, {"category", "rent"}, {"amount", 10}, {"spent_at", "2026-03-01"}};
// The two visits differ in their kind alone. The field member may create a measurement (201) but
// not an installation (403), so the rule looks at the value and not just at the table.
const Json newVisit{{"company_id", "c1"}, {"kind", "installation"}};
const Json newMeasurement{{"company_id", "c1"}, {"kind", "measurement"}};

// Two refusals of an update must be kept apart. A role that cannot see the row finds nothing and
// gets 404, while one that sees it but may not change it gets 403: sales updating a cost price
// gets 404, the accountant 403, and the field member gets 404 for v-other but 403 for v-assigned.
// Permitted inserts answer 201, permitted updates and deletes 204. The last argument names the
// test after the case's name in place of its index.
INSTANTIATE_TEST_SUITE_P(
    Matrix, AccessMatrixTest,
    ::testing::Values(
        MatrixCase{"field_customer_insert", "field", "POST", "customers", newCustomer, 403},
        MatrixCase{"production_customer_insert", "production", "POST", "customers", newCustomer, 403},
        MatrixCase{"partner_customer_insert", "partner", "POST", "customers", newCustomer, 201},
        MatrixCase{"inactive_member_insert", "gone", "POST", "customers", newCustomer, 403},
        MatrixCase{
            "production_quote_update", "production", "PATCH", "quotes?id=eq.q1", {{"title", "x"}}, 403},
        MatrixCase{"field_quote_update", "field", "PATCH", "quotes?id=eq.q1", {{"title", "x"}}, 404},
        MatrixCase{"sales_quote_update", "sales", "PATCH", "quotes?id=eq.q1", {{"title", "x"}}, 204},
        MatrixCase{"sales_catalogue_insert", "sales", "POST", "colors", newColor, 403},
        MatrixCase{"admin_catalogue_insert", "admin", "POST", "colors", newColor, 201},
        MatrixCase{"sales_cost_update",
                   "sales",
                   "PATCH",
                   "article_costs?article_id=eq.a1",
                   {{"cost_price", 1}},
                   404},
        MatrixCase{"accountant_cost_update",
                   "accountant",
                   "PATCH",
                   "article_costs?article_id=eq.a1",
                   {{"cost_price", 1}},
                   403},
        MatrixCase{"catalogue_delete", "owner", "DELETE", "articles?id=eq.a1", nullptr, 403},
        MatrixCase{"field_stock_move", "field", "POST", "stock_moves", newMove, 403},
        MatrixCase{"production_stock_move", "production", "POST", "stock_moves", newMove, 201},
        MatrixCase{"sales_expense", "sales", "POST", "expenses", newExpense, 403},
        MatrixCase{"accountant_expense", "accountant", "POST", "expenses", newExpense, 201},
        MatrixCase{"field_installation", "field", "POST", "visits", newVisit, 403},
        MatrixCase{"field_measurement", "field", "POST", "visits", newMeasurement, 201},
        MatrixCase{"partner_visit", "partner", "POST", "visits", newVisit, 403},
        MatrixCase{"field_other_visit", "field", "PATCH", "visits?id=eq.v-other", {{"notes", "x"}}, 404},
        MatrixCase{
            "field_assigned_visit", "field", "PATCH", "visits?id=eq.v-assigned", {{"notes", "x"}}, 403},
        MatrixCase{"field_own_visit", "field", "PATCH", "visits?id=eq.v-own", {{"notes", "x"}}, 204},
        MatrixCase{"field_own_visit_delete", "field", "DELETE", "visits?id=eq.v-own", nullptr, 204},
        MatrixCase{"service_column_ignored", "sales", "PATCH", "quotes?id=eq.q1", {{"subtotal", 5}}, 204},
        MatrixCase{"company_by_sales", "sales", "PATCH", "companies?id=eq.c1", {{"name", "Mine"}}, 403},
        MatrixCase{"company_texts_by_sales",
                   "sales",
                   "PATCH",
                   "companies?id=eq.c1",
                   {{"quote_texts", {{"en", "x"}}}},
                   204},
        MatrixCase{"company_by_admin", "admin", "PATCH", "companies?id=eq.c1", {{"name", "Mine"}}, 204},
        MatrixCase{
            "company_status_ignored", "owner", "PATCH", "companies?id=eq.c1", {{"status", "active"}}, 204},
        MatrixCase{"member_role_by_admin",
                   "admin",
                   "PATCH",
                   "memberships?user_id=eq.sales",
                   {{"role", "production"}},
                   204},
        MatrixCase{
            "member_own_row", "admin", "PATCH", "memberships?user_id=eq.admin", {{"role", "owner"}}, 403},
        MatrixCase{"member_owner_row",
                   "admin",
                   "PATCH",
                   "memberships?user_id=eq.owner",
                   {{"is_active", false}},
                   403},
        MatrixCase{"member_made_owner_by_admin",
                   "admin",
                   "PATCH",
                   "memberships?user_id=eq.sales",
                   {{"role", "owner"}},
                   403},
        MatrixCase{"member_made_owner_by_owner",
                   "owner",
                   "PATCH",
                   "memberships?user_id=eq.sales",
                   {{"role", "owner"}},
                   204},
        MatrixCase{
            "member_other_column", "owner", "PATCH", "memberships?user_id=eq.sales", {{"user_id", "x"}}, 403},
        MatrixCase{
            "member_by_sales", "sales", "PATCH", "memberships?user_id=eq.field", {{"is_active", false}}, 403},
        MatrixCase{"member_delete_owner", "admin", "DELETE", "memberships?user_id=eq.owner", nullptr, 403},
        MatrixCase{"member_delete", "admin", "DELETE", "memberships?user_id=eq.partner", nullptr, 204},
        MatrixCase{"profile_own", "sales", "PATCH", "profiles?id=eq.sales", {{"full_name", "Me"}}, 204},
        MatrixCase{
            "profile_email_ignored", "sales", "PATCH", "profiles?id=eq.sales", {{"email", "x@y.z"}}, 204},
        MatrixCase{
            "profile_team_mate", "owner", "PATCH", "profiles?id=eq.sales", {{"full_name", "You"}}, 403},
        MatrixCase{
            "notification_update", "owner", "PATCH", "notifications?id=eq.n1", {{"read_at", nullptr}}, 403},
        MatrixCase{"invoice_insert", "owner", "POST", "invoices", {{"company_id", "c1"}}, 403},
        MatrixCase{"order_insert", "owner", "POST", "orders", {{"company_id", "c1"}}, 403},
        MatrixCase{
            "operator_table", "owner", "PATCH", "social_account?id=is.true", {{"auto_publish", true}}, 403}),
    [](const auto &info) { return std::string(info.param.name); });

// A read that a role has no right to gives an empty list and not an error, which looks just like
// an empty table. Most of the empty results are therefore paired with a user who does get rows
// from the same table.
TEST_F(AccessTest, ReadsFollowTheRoleSets)
{
    EXPECT_EQ(get(QStringLiteral("article_costs"), caller(QStringLiteral("sales"))), Json::array());
    EXPECT_EQ(get(QStringLiteral("article_costs"), caller(QStringLiteral("accountant"))).size(), 1u);
    EXPECT_EQ(get(QStringLiteral("quotes"), caller(QStringLiteral("field"))), Json::array());
    // This member has the role of sales, but with the membership switched off the role gives
    // nothing.
    EXPECT_EQ(get(QStringLiteral("quotes"), caller(QStringLiteral("gone"))), Json::array());
    // The visit created by the field member and the one assigned to them are shown, v-other is
    // not. The production member after it sees all three.
    EXPECT_EQ(ids(QStringLiteral("visits"), "field"),
              (QStringList{QStringLiteral("v-assigned"), QStringLiteral("v-own")}));
    EXPECT_EQ(ids(QStringLiteral("visits"), "production").size(), 3);
    // The select leaves out the id, so the helper is told to take user_id. The field member sees
    // their own membership and no colleague's.
    EXPECT_EQ(ids(QStringLiteral("memberships?select=user_id"), "field", "user_id"),
              QStringList{QStringLiteral("field")});
    // Eight is the seven roles and the member who was switched off: sales sees inactive members of
    // the team as well.
    EXPECT_EQ(ids(QStringLiteral("memberships?select=user_id"), "sales", "user_id").size(), 8);
    EXPECT_EQ(ids(QStringLiteral("notifications"), "owner"), QStringList{QStringLiteral("n1")});
    EXPECT_EQ(get(QStringLiteral("notifications"), caller(QStringLiteral("admin"))), Json::array());
    EXPECT_EQ(ids(QStringLiteral("companies"), "other"), QStringList{QStringLiteral("c2")});
}

TEST_F(AccessTest, TeamMatesAreKnownByNameAndAddressOnly)
{
    // The person asked about is inactive, and a colleague may still learn their name and address,
    // so old rows can be shown with a name.
    const Json rows =
        get(QStringLiteral(
                "memberships?select=user_id,is_active,profiles(full_name,email,locale)&user_id=eq.gone"),
            caller(QStringLiteral("admin")));
    ASSERT_EQ(rows.size(), 1u);
    // A column that is withheld stays in the answer as null, and the request is not refused for
    // naming it. The key order in the text is that of the select.
    EXPECT_EQ(rows[0]["profiles"].dump(),
              R"({"full_name":"Name gone","email":"gone@example.com","locale":null})");
    // The same column read from the caller's own profile comes with its value, so the null above
    // is due to whose profile it is.
    EXPECT_EQ(get(QStringLiteral("profiles?select=locale&id=eq.admin"),
                  caller(QStringLiteral("admin")))[0]["locale"],
              "en");
    // The caller shares no company with the admin, and so not even the name and address are given.
    EXPECT_EQ(get(QStringLiteral("profiles?id=eq.admin"), caller(QStringLiteral("other"))), Json::array());
}

TEST_F(AccessTest, AMemberWhoseAccessWasSwitchedOffReadsTheirMembershipAndTheCompanysNameAlone)
{
    const Caller gone = caller(QStringLiteral("gone"));
    // What the session reads: the membership switched off, and of its company the id and the name.
    const Json session = get(
        QStringLiteral("memberships?select=role,is_active,companies(id,name,status,trade)&user_id=eq.gone"),
        gone);
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["is_active"], false);
    // The status and the trade were asked for and are blanked, not left out, so a client can still
    // read the keys.
    EXPECT_EQ(session[0]["companies"].dump(),
              R"({"id":"c1","name":"Company c1","status":null,"trade":null})");
    const Json companies = get(QStringLiteral("companies"), gone);
    ASSERT_EQ(companies.size(), 1u);
    // Goes through each column that the answer holds, so a column added to the table later is
    // covered too: it must be null unless it is the id or the name, and those two must not be.
    for (const auto &[column, value] : companies[0].items())
        EXPECT_EQ(value.is_null(), column != "id" && column != "name") << column;
    // Nothing of it is found through its other columns, and nothing else of it is reached.
    for (const char *target : {"companies?select=id&vat_rate=eq.18", "companies?select=id&order=vat_no.asc",
                               "companies?select=id&status=eq.active&id=eq.c1"}) {
        // A filter or an order on a blanked column would give its value away by whether and where
        // the row appears, so the request is refused as a whole. The third target names the id as
        // well, and for this member that does not lift the refusal.
        SCOPED_TRACE(target);
        EXPECT_EQ(call("GET", QString::fromLatin1(target), gone).status, 403);
    }
    EXPECT_EQ(get(QStringLiteral("memberships?select=user_id&company_id=eq.c1"), gone).size(), 1u)
        << "the member's own row alone";
    EXPECT_EQ(get(QStringLiteral("customers"), gone), Json::array());
    EXPECT_EQ(get(QStringLiteral("profiles?select=id&id=eq.owner"), gone), Json::array());
    // The second target tries to switch the membership on again by its own holder. It gets 404
    // like a row that is not there. The first pair spells out the type, and the list takes its
    // element type from it, so the pair after it can be plain braces.
    for (const auto &[target, body] :
         {std::pair<const char *, Json>{"companies?id=eq.c1", Json{{"name", "x"}}},
          {"memberships?user_id=eq.gone&company_id=eq.c1", Json{{"is_active", true}}}}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(call("PATCH", QString::fromLatin1(target), gone, body).status, 404)
            << "a write reaches no further than before";
    }
    // Read after the refused update, this also shows that the name "x" was not stored.
    EXPECT_EQ(get(QStringLiteral("companies?select=name&id=eq.c1"), gone)[0]["name"], "Company c1");

    // A member in the company reads it whole and filters as before; another company's member sees
    // neither the row nor the company.
    const Caller owner = caller(QStringLiteral("owner"));
    // With the company's id in the filter an active member may use the column freely. The next
    // request leaves the id out and is refused, although it would have found the same company.
    EXPECT_EQ(get(QStringLiteral("companies?select=vat_rate&id=eq.c1&vat_rate=eq.18"), owner).size(), 1u);
    EXPECT_EQ(call("GET", QStringLiteral("companies?select=id&vat_rate=eq.18"), owner).status, 403)
        << "terms on such columns hold the read to the member's own companies";
    const Caller other = caller(QStringLiteral("other"));
    EXPECT_EQ(get(QStringLiteral("memberships?select=user_id&user_id=eq.gone"), other), Json::array());
    EXPECT_EQ(ids(QStringLiteral("companies"), "other"), QStringList{QStringLiteral("c2")});
}

TEST_F(AccessTest, SuspendedCompanyKeepsOnlyTheSessionReads)
{
    // Written to the store directly, so no request has to pass the rules for the status of a
    // company.
    store->exec(QStringLiteral("UPDATE companies SET status = 'suspended' WHERE id = 'c1'"));
    const Caller owner = caller(QStringLiteral("owner"));
    // Unlike a member who was switched off, an active member of a suspended company does get its
    // status, so the session can tell why the rest is refused.
    const Json session = get(
        QStringLiteral("memberships?select=role,companies(id,name,status,trade)&user_id=eq.owner"), owner);
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["companies"]["status"], "suspended");
    EXPECT_EQ(get(QStringLiteral("companies?select=status"), owner)[0]["status"], "suspended");
    EXPECT_EQ(get(QStringLiteral("notifications?select=id"), owner).size(), 1u);
    // The team of a suspended company is not shown.
    EXPECT_EQ(code(call("GET", QStringLiteral("memberships?select=user_id&company_id=eq.c1"), owner)),
              QStringLiteral("company_suspended"));
    // The same body goes with the four requests, also with those that do not need one. The owner's
    // update of the company itself is among them: a suspension cannot be worked around from
    // inside.
    for (const auto &[method, target] : {std::pair<QByteArray, const char *>{"GET", "quotes"},
                                         {"PATCH", "customers?id=eq.k1"},
                                         {"DELETE", "customers?id=eq.k1"},
                                         {"PATCH", "companies?id=eq.c1"}}) {
        SCOPED_TRACE(target);
        const Response response = call(method, QString::fromLatin1(target), owner, Json{{"name", "x"}});
        EXPECT_EQ(response.status, 403);
        // The code matters as much as the status, since a role without the right gets 403 too.
        EXPECT_EQ(code(response), QStringLiteral("company_suspended"));
    }
    // Here the company stands in the body and not in the filter or in a row already stored, so it
    // has to be checked on that path as well.
    const Response insert =
        call("POST", QStringLiteral("customers"), owner, {{"company_id", "c1"}, {"name", "x"}});
    EXPECT_EQ(code(insert), QStringLiteral("company_suspended"));
    // The other company's members are not touched.
    EXPECT_EQ(get(QStringLiteral("quotes"), caller(QStringLiteral("other"))).size(), 1u);
}

TEST_F(AccessTest, ASuspendedCompanysRequestsAreRefusedWhereItHasNoRows)
{
    store->exec(QStringLiteral("UPDATE companies SET status = 'suspended' WHERE id = 'c1'"));
    // A member of the suspended company and of an active one.
    addMember("c2", "accountant", "accountant");
    // The owner belongs to c1 alone, the accountant now to c1 and c2. Having an active company
    // beside it must not open the suspended one when a request names it.
    for (const char *who : {"owner", "accountant"}) {
        const Caller member = caller(QLatin1String(who));
        // The refusal has to follow from the company named in the filter, in the form eq as well
        // as in a list of one, because no row is there from which it could be learned. The filter
        // id=eq.none makes sure of that for the writes.
        for (const auto &[method, target] :
             {std::pair<QByteArray, const char *>{"GET", "invoices?company_id=eq.c1"},
              {"GET", "payments?select=id&company_id=eq.c1"},
              {"GET", "stock_levels?company_id=eq.c1"},
              {"GET", "purchase_orders?company_id=in.(c1)"},
              {"HEAD", "expenses?company_id=eq.c1"},
              {"PATCH", "invoices?company_id=eq.c1&id=eq.none"},
              {"DELETE", "customers?company_id=eq.c1&id=eq.none"}}) {
            SCOPED_TRACE(std::string(who) + " " + method.toStdString() + " " + target);
            const Response response = call(method, QString::fromLatin1(target), member,
                                           method == "PATCH" ? Json{{"status", "cancelled"}} : Json());
            EXPECT_EQ(response.status, 403) << response.body.toStdString();
            // The answer to HEAD has no body, so its status is all there is to check.
            if (!response.body.isEmpty())
                EXPECT_EQ(code(response), QStringLiteral("company_suspended"));
        }
    }
    // Without a company named, a request of a member of the suspended company alone is for that one.
    EXPECT_EQ(code(call("GET", QStringLiteral("invoices"), caller(QStringLiteral("owner")))),
              QStringLiteral("company_suspended"));
    // The member of both still reads the active one's rows, and nothing of the other.
    const Caller both = caller(QStringLiteral("accountant"));
    EXPECT_EQ(call("GET", QStringLiteral("invoices"), both).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("invoices?company_id=eq.c2"), both).status, 200);
    // A list with an active company in it is answered, while in.(c1) above was refused: the read
    // shrinks to the companies still open to the caller.
    EXPECT_EQ(call("GET", QStringLiteral("invoices?company_id=in.(c1,c2)"), both).status, 200);
    // What the session reads stays readable, and a company the caller is not in stays absent.
    const Caller owner = caller(QStringLiteral("owner"));
    // The last target names a company the owner does not belong to. It answers 200 and not
    // company_suspended, although the owner's own company is suspended.
    for (const char *target : {"memberships?select=role,companies(id,name,status,trade)&user_id=eq.owner",
                               "companies?select=status&id=eq.c1", "profiles?select=id&id=eq.owner",
                               "notifications?select=id", "invoices?company_id=eq.c2"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(call("GET", QString::fromLatin1(target), owner).status, 200);
    }
}

TEST_F(AccessTest, ARefusalHalfWayThroughAWriteLeavesEveryRowAsItWas)
{
    // The admin's own membership is among the targets: the whole update is refused, none is changed.
    const Response response =
        call("PATCH", QStringLiteral("memberships?company_id=eq.c1&role=in.(sales,admin,partner)"),
             caller(QStringLiteral("admin")), {{"is_active", false}});
    EXPECT_EQ(response.status, 403);
    // Sales and partner are rows the admin could have changed, so they show whether part of the
    // update remained. The role filter also reached "gone", who is left out here because that
    // membership was off before.
    for (const Json &row :
         get(QStringLiteral("memberships?select=is_active&user_id=in.(sales,admin,partner)"),
             caller(QStringLiteral("owner"))))
        EXPECT_EQ(row["is_active"], true);
    // The refusal must also end the transaction it broke off. Left open, it would take in the
    // statements of later requests on the same store.
    EXPECT_FALSE(store->inTransaction());
}
