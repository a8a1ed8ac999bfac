/*
 * Sends table requests to the running service as signed-in users and checks what comes back. A
 * test first confirms a user and gives them a company, then uses that user's access token as the
 * bearer of its requests. Rows are created with hand-built requests, where headers and body bytes
 * matter, and read back through the shorter `call` helper. The first test is about who may see and
 * write a company's rows, the second about text surviving storage unchanged.
 */
#include "service_fixture.h"

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

class RestServiceTest : public ServiceFixture
{
};

} // namespace

// The table endpoint behind the router: sessions from sign-in, companies from the procedures.
TEST_F(RestServiceTest, SignedInMembersReachOnlyTheirCompanysRows)
{
    const TestUser ana = confirmedUser(QStringLiteral("ana@mirovel.test"), QStringLiteral("Ana"));
    const TestUser ben = confirmedUser(QStringLiteral("ben@mirovel.test"), QStringLiteral("Ben"));
    const QString anaCompany = companyOf(ana);
    const QString benCompany = companyOf(ben, QStringLiteral("Ben's"));

    // The request is kept in one variable because it is sent three times below, with just the
    // token or the body changed between sends. Each difference in status can then be put down to
    // the one part that changed.
    Request insert;
    insert.method = "POST";
    insert.path = QStringLiteral("/rest/v1/customers");
    insert.headers.insert("authorization", "Bearer " + ana.accessToken.toUtf8());
    insert.headers.insert("prefer", "return=representation");
    // This type asks for the stored row as a single object, which is why the reply is read as
    // `["company_id"]` and not as `[0]["company_id"]`.
    insert.headers.insert("accept", "application/vnd.mirovel.object+json");
    insert.body =
        QByteArray::fromStdString(Json{{"company_id", anaCompany.toStdString()}, {"name", "Drita"}}.dump());
    const Response created = service().handle(insert);
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    EXPECT_EQ(created.bodyJson()["company_id"], anaCompany.toStdString());

    // The read carries no company filter, so the token alone decides which rows come back: Ana
    // gets Drita, Ben gets an empty array and not an error.
    const auto customers = [&](const TestUser &user) {
        return call("GET", QStringLiteral("/rest/v1/customers"), Json(), user.accessToken,
                    {{QStringLiteral("select"), QStringLiteral("name")}})
            .bodyJson();
    };
    EXPECT_EQ(customers(ana).dump(), R"([{"name":"Drita"}])");
    EXPECT_EQ(customers(ben), Json::array());

    // Ben naming Ana's company is refused; his own works.
    insert.headers.insert("authorization", "Bearer " + ben.accessToken.toUtf8());
    // The body still names Ana's company here while the token is Ben's. The next send keeps the
    // token and changes the body, which shows that the refusal came from the company and not from
    // the session.
    EXPECT_EQ(service().handle(insert).status, 403);
    insert.body =
        QByteArray::fromStdString(Json{{"company_id", benCompany.toStdString()}, {"name", "Besa"}}.dump());
    EXPECT_EQ(service().handle(insert).status, 201);

    // The session's own reads: memberships with the company embedded.
    const Json session =
        call("GET", QStringLiteral("/rest/v1/memberships"), Json(), ana.accessToken,
             {{QStringLiteral("select"), QStringLiteral("role, companies(id, name, status, trade)")},
              {QStringLiteral("user_id"), QStringLiteral("eq.") + ana.id}})
            .bodyJson();
    // The size is asserted, not merely expected, because the lines after it index element 0. The
    // embedded company is a single object under `companies`, since a membership points to one
    // company.
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["role"], "owner");
    EXPECT_EQ(session[0]["companies"]["id"], anaCompany.toStdString());
    EXPECT_EQ(session[0]["companies"]["trade"], "windows");

    // With no token the answer is 401, unlike the 403 for a valid session that names a foreign
    // company.
    const Response anonymous = call("GET", QStringLiteral("/rest/v1/customers"));
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.bodyJson()["code"], "not_authenticated");
}

namespace {

/** The JSON text of `text` with every character past ASCII written as a \u escape (a pair of them
 *  past U+FFFF), as a client that escapes everything sends it. */
std::string escapedJsonString(const QString &text)
{
    std::string out = "\"";
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toStdString();
    }
    return out + "\"";
}

} // namespace

TEST_F(RestServiceTest, TextsHoldingNoncharactersComeBackAsSentInTextAndJsonColumns)
{
    const TestUser ana = confirmedUser(QStringLiteral("ana@mirovel.test"), QStringLiteral("Ana"));
    const QString company = companyOf(ana);
    struct Case
    {
        const char *name;
        char32_t point;
    };
    // Noncharacters are legal in JSON and in UTF-8; SQLite's UTF-16 reading turns the two of the
    // first plane into U+FFFD. U+FFFD itself must stay what it is.
    const std::vector<Case> cases{
        {"U+FFFF", 0xFFFF},   {"U+FFFE", 0xFFFE},     {"U+FDD0", 0xFDD0},
        {"U+1FFFF", 0x1FFFF}, {"U+10FFFF", 0x10FFFF}, {"U+FFFD", 0xFFFD},
    };
    const auto request = [&](const QByteArray &method, const QByteArray &body,
                             const QList<std::pair<QString, QString>> &query) {
        Request sent;
        sent.method = method;
        sent.path = QStringLiteral("/rest/v1/visits");
        sent.query = query;
        sent.headers.insert("authorization", "Bearer " + ana.accessToken.toUtf8());
        sent.headers.insert("prefer", "return=representation");
        sent.headers.insert("accept", "application/vnd.mirovel.object+json");
        sent.body = body;
        return service().handle(sent);
    };
    for (const Case &c : cases) {
        // The character stands between two letters so that a loss, a cut or a replacement in the
        // middle of the text shows up. `fromUcs4` takes one code point and makes two QChars of it
        // when it lies past U+FFFF.
        const QString text = QStringLiteral("a") + QString::fromUcs4(&c.point, 1) + QStringLiteral("b");
        const std::string utf8 = text.toStdString();
        // Qt's own conversion has to survive the round trip first; otherwise a later mismatch
        // could come from the test and not from the service.
        ASSERT_EQ(QString::fromStdString(utf8), text) << c.name << ": the test's own text";
        // Sent as UTF-8 as it is, and as escapes.
        for (const bool escaped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (escaped ? ", escaped" : ", as UTF-8"));
            const auto quote = [escaped](const QString &value) {
                return escaped ? escapedJsonString(value) : Json(value.toStdString()).dump();
            };
            const std::string quoted = quote(text);
            // The text serves as a value and also as an object key, since both have to survive
            // inside a JSON column.
            const Json measurements = Json::array({Json{{"label", utf8}, {utf8, 1}}});
            // The body is joined from strings because dumping a Json value would write the
            // characters as UTF-8 and the escaped variant would never be sent.
            const QByteArray body = QByteArray::fromStdString(
                R"({"company_id":")" + company.toStdString() + R"(","kind":"measurement","notes":)" + quoted +
                R"(,"measurements":[{"label":)" + quoted + "," + quoted + ":1}]}");
            const Response created = request("POST", body, {});
            ASSERT_EQ(created.status, 201) << created.body.toStdString();
            const Json row = created.bodyJson();
            EXPECT_EQ(row["notes"], utf8);
            EXPECT_EQ(row["measurements"], measurements);
            const QString id = QString::fromStdString(row["id"].get<std::string>());

            // Read back, as a list and as a page, and found by the text itself.
            for (const auto &query : QList<QList<std::pair<QString, QString>>>{
                     {{QStringLiteral("id"), QStringLiteral("eq.") + id}},
                     {{QStringLiteral("id"), QStringLiteral("eq.") + id},
                      {QStringLiteral("limit"), QStringLiteral("1")}},
                     {{QStringLiteral("notes"), QStringLiteral("eq.") + text}}}) {
                const Response read =
                    call("GET", QStringLiteral("/rest/v1/visits"), Json(), ana.accessToken,
                         query + QList<std::pair<QString, QString>>{
                                     {QStringLiteral("select"), QStringLiteral("id,notes,measurements")}});
                ASSERT_EQ(read.status, 200) << read.body.toStdString();
                // The filter on `notes` finds just this pass's row although both passes send the
                // same text: the PATCH at the end of a pass doubles the stored text, so the
                // earlier row no longer equals it.
                EXPECT_EQ(read.bodyJson(),
                          Json::array({Json{
                              {"id", id.toStdString()}, {"notes", utf8}, {"measurements", measurements}}}));
            }

            // Changed and answered with the stored row.
            const Response changed =
                request("PATCH", QByteArray::fromStdString(R"({"notes":)" + quote(text + text) + "}"),
                        {{QStringLiteral("id"), QStringLiteral("eq.") + id}});
            ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
            EXPECT_EQ(changed.bodyJson()["notes"], utf8 + utf8);
        }
    }
}
