/*
 * Posts photos and PDFs to the read-sketch function and checks the answer, the request that
 * reached the model and the usage row that was stored. A fake model takes the place of the real
 * endpoint: a test sets its reply first, posts a body through read() or readOk(), then looks at
 * the requests the model saw and at usage(). Failures of a reading come back with status 200, ok
 * false and an error word, while refused access has an error status of its own. The tests also
 * cover the cleaning of the model's JSON, the limits on concurrent and hourly readings, and the
 * drawing of PDF pages.
 */
#include "../support/sample_pdf.h"
#include "backend/pdf_pages.h"
#include "backend/sketch_reader.h"
#include "fake_model.h"
#include "log_capture.h"
#include "service_fixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <future>
#include <thread>

namespace mirovel::backend::test {
namespace {

const QString kPath = QStringLiteral("/functions/v1/read-sketch");
// An easily recognised text, set as the model key. One test expects it in the request to the
// model, and the last one searches replies, log lines and stored errors for it.
const QByteArray kKey = "sk-test-secret-7f3a";

/** Bytes that begin as a JPEG does; the service reads only their signature. */
QByteArray jpegBytes()
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'j');
}

/** A PDF of `pages` pages of the given size in millimetres. */
class ReadSketchTest : public ServiceFixture
{
protected:
    // The short time limit lets the stall test run in seconds, and the two prices are the ones its
    // cost check is worked out from.
    void adjust(Settings &settings) override
    {
        settings.modelUrl = m_model.url();
        settings.modelName = QStringLiteral("reader-1");
        settings.modelKey = QString::fromLatin1(kKey);
        settings.modelTimeoutS = 2;
        settings.modelPriceInPerMtok = 3;
        settings.modelPriceOutPerMtok = 15;
    }

    // The owner must exist before the company. body() and read() fall back on these two.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        m_owner = confirmedUser(QStringLiteral("owner@dritare.test"));
        m_company = companyOf(m_owner);
    }

    // Leaves the mode out unless glass is asked for, so the default reading of positions is tested
    // as a call without that key. An empty company means the fixture's own.
    Json body(const QByteArray &file, const char *mediaType, bool glass = false, QString company = {}) const
    {
        Json b{{"image", file.toBase64().toStdString()},
               {"media_type", mediaType},
               {"company_id", (company.isEmpty() ? m_company : company).toStdString()}};
        if (glass)
            b["mode"] = "glass";
        return b;
    }

    // Calls as the fixture's owner, whichever company the body names; this is how another
    // company's id is tried.
    Response read(const Json &b) { return call("POST", kPath, b, m_owner.accessToken); }

    /** The reply body of a reading that answered 200. */
    Json readOk(const Json &b)
    {
        const Response response = read(b);
        // Only the status is checked here, since a failed reading answers 200 as well; callers
        // look at ok themselves. It is an EXPECT because an ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        return response.bodyJson();
    }

    // Gives the rows as plain lists, so tests address a column by its place in the SELECT: 0
    // feature, 1 model, 2 and 3 tokens, 4 cost, 5 ok, 6 error, 7 company.
    QList<QVariantList> usage()
    {
        QList<QVariantList> rows;
        StoreQuery query =
            service().store().exec(QStringLiteral("SELECT feature, model, input_tokens, output_tokens, "
                                                  "cost_usd, ok, error, company_id FROM ai_usage"));
        while (query.next()) {
            QVariantList row;
            // The bound must match the number of columns selected above.
            for (int i = 0; i < 8; ++i)
                row << query.value(i);
            rows << row;
        }
        return rows;
    }

    // A member of the fixture, so it already exists and has an address when adjust() asks for it.
    FakeModel m_model;
    // Holds the database that several services open at once in the test of the model's places.
    QTemporaryDir m_shared;
    TestUser m_owner;
    QString m_company;
};

// The model's answer has words around its JSON and a wrong type in many fields. What cannot be
// used is left out and the rest is kept, so one bad value does not spoil the reading.
TEST_F(ReadSketchTest, TheRequestHasTheChatShapeAndTheBearerAndTheCleanedResultComesBack)
{
    // The width "1200" is a numeric text and becomes a number. The quantity "two", the shutter
    // "yes", the opening 5, the label 3 and the system 76 do not fit their fields and go, as do
    // the list entries 7, {} and "text".
    m_model.setReply(
        {200, FakeModel::completion("Here it is: {\"positions\":[{\"kind\":\"window\",\"width_mm\":\"1200\","
                                    "\"height_mm\":1400,\"qty\":\"two\",\"shutter\":\"yes\",\"columns\":"
                                    "[{\"width_mm\":600,\"opening\":5},7],\"label\":3,\"uncertain\":"
                                    "[\"height\",{}]},\"text\"],\"system\":76,\"glass\":[1]} Done.",
                                    1000, 500)});
    const Json reply = readOk(body(jpegBytes(), "image/jpeg"));
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    const Json expected = Json::parse(R"({"positions":[{"kind":"window","width_mm":1200,"height_mm":1400,
        "columns":[{"width_mm":600}],"uncertain":["height"]}]})");
    EXPECT_EQ(reply["result"], expected);

    const QList<FakeModel::Seen> seen = m_model.requests();
    // One reading makes one request.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].head.contains("Authorization: Bearer " + kKey)) << seen[0].head.toStdString();
    const Json sent = Json::parse(seen[0].body.toStdString());
    EXPECT_EQ(sent["model"], "reader-1");
    EXPECT_EQ(sent["temperature"], 0);
    EXPECT_EQ(sent["response_format"], Json({{"type", "json_object"}}));
    ASSERT_EQ(sent["messages"].size(), 2u);
    EXPECT_EQ(sent["messages"][0]["role"], "system");
    // The prompt's wording is free; it only has to speak of the positions that the cleaning looks
    // for.
    EXPECT_NE(sent["messages"][0]["content"].get<std::string>().find("positions"), std::string::npos);
    // The second message has two parts, first a fixed text and then the picture as a data URL
    // holding the very bytes that were posted.
    const Json &content = sent["messages"][1]["content"];
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0], Json({{"type", "text"}, {"text", "Read this."}}));
    EXPECT_EQ(content[1]["image_url"]["url"],
              "data:image/jpeg;base64," + jpegBytes().toBase64().toStdString());

    // The cost of the call, from the tokens and the prices per million.
    const QList<QVariantList> rows = usage();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("sketch"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("reader-1"));
    EXPECT_EQ(rows[0][2].toInt(), 1000);
    EXPECT_EQ(rows[0][3].toInt(), 500);
    // 1000 tokens in at 3 per million are 0.003, and 500 tokens out at 15 per million are 0.0075,
    // together 0.0105. The tolerance is for floating point.
    EXPECT_NEAR(rows[0][4].toDouble(), 0.0105, 1e-9);
    EXPECT_TRUE(rows[0][5].toBool());
    EXPECT_TRUE(rows[0][6].isNull());
    EXPECT_EQ(rows[0][7].toString(), m_company);
}

// A pane needs both sizes as numbers. Of five entries two remain: one lacks its height, one has
// the width "a", and one is no object.
TEST_F(ReadSketchTest, GlassRowsWithoutBothSizesAreDropped)
{
    // The last row keeps its sizes although its glass is an object; only that field is dropped.
    // The quantity "2" becomes a number and the unknown price_m2 goes.
    m_model.setReply({200, FakeModel::completion(R"({"rows":[{"width_mm":"800","height_mm":600,"qty":"2",
        "glass":"4-16-4","price_m2":"x"},{"width_mm":500},{"width_mm":"a","height_mm":3},"row",
        {"width_mm":1000,"height_mm":2000,"glass":{"n":1}}]})")});
    const Json reply = readOk(body(jpegBytes(), "image/jpeg", true));
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    EXPECT_EQ(reply["result"],
              Json::parse(R"({"rows":[{"width_mm":800,"height_mm":600,"glass":"4-16-4","qty":2},
        {"width_mm":1000,"height_mm":2000}]})"));
    // Glass readings are stored under a feature of their own, apart from the sketches.
    EXPECT_EQ(usage().at(0).at(0).toString(), QStringLiteral("glass"));
    EXPECT_NE(m_model.requests().at(0).body.indexOf("rows"), -1) << "the glass prompt describes rows";
}

// Calls the cleaning directly, without the service or the model, so each row shows one rule by its
// input and output.
TEST_F(ReadSketchTest, TheCleaningTable)
{
    struct Case
    {
        const char *name;
        const char *content;
        bool glass;
        const char *expected; // "" for no JSON object at all
    };
    // A list of the wrong type becomes an empty list, so the result has its main key as long as
    // some object was found. Numeric texts become numbers only in number fields: the width " 1200
    // " is trimmed and turned into 1200, "12a", "inf" and an empty text are dropped, and the label
    // "3" stays a text.
    const std::vector<Case> cases{
        {"positions that is no list", R"({"positions":{"a":1},"notes":"n"})", false,
         R"({"positions":[],"notes":"n"})"},
        {"rows that is no list", R"({"rows":"none"})", true, R"({"rows":[]})"},
        {"no object at all", "I cannot read this photo.", false, ""},
        {"the first object of several", R"(x {"positions":[]} {"positions":[{"kind":"door"}]})", false,
         R"({"positions":[]})"},
        {"a brace inside a text", R"({"notes":"a } b","positions":[]})", false,
         R"({"positions":[],"notes":"a } b"})"},
        {"booleans only as booleans", R"({"positions":[{"shutter":1,"raff":true,"outer_sill":"true"}]})",
         false, R"({"positions":[{"raff":true}]})"},
        {"unknown keys dropped", R"({"positions":[{"kind":"fixed","colour":"red"}],"hack":1})", false,
         R"({"positions":[{"kind":"fixed"}]})"},
        {"numbers where texts belong dropped",
         R"({"system":5,"color_in":0.5,"notes":"n","positions":[{"kind":7,"label":"A","note":12,
             "motor_side":-1,"uncertain":["width",3],"columns":[{"opening":2,"handle_side":"left"}]}]})",
         false,
         R"({"positions":[{"label":"A","columns":[{"handle_side":"left"}],"uncertain":["width"]}],
             "notes":"n"})"},
        {"only a numeric text becomes a number",
         R"({"positions":[{"kind":"door","width_mm":" 1200 ","height_mm":"12a","label":"3","qty":"2",
             "ext_bottom_mm":"inf","columns":[{"width_mm":"","opening":"turn"}]}]})",
         false,
         R"({"positions":[{"kind":"door","width_mm":1200,"label":"3","qty":2,"columns":[{"opening":"turn"}]}]})"},
        {"a glass name that is a number dropped",
         R"({"rows":[{"width_mm":500,"height_mm":"600","glass":4}]})", true,
         R"({"rows":[{"width_mm":500,"height_mm":600}]})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> cleaned = SketchReader::cleanResult(c.content, c.glass);
        // No object at all must give no value, which is not the same as an empty result. The loop
        // goes on here because there is nothing to dereference below.
        if (std::string(c.expected).empty()) {
            EXPECT_FALSE(cleaned.has_value());
            continue;
        }
        ASSERT_TRUE(cleaned.has_value());
        EXPECT_EQ(*cleaned, Json::parse(c.expected));
    }
}

// Tells apart failures before the model is called, which store no usage row, from failures after
// it, which do.
TEST_F(ReadSketchTest, ReplyCodes)
{
    struct Case
    {
        const char *name;
        FakeModel::Reply reply;
        QByteArray file;
        const char *mediaType;
        const char *error;
        // True where the model was called, even though the reading failed.
        bool recorded;
    };
    // The error unreadable has two sources: a file refused at once, or a model's answer without an
    // object in it. The broken PDF has the right signature and fails only on opening, and the
    // large photo is 4 MiB of filling plus the 204 bytes of jpegBytes().
    const std::vector<Case> cases{
        {"bytes unlike their media type", {}, jpegBytes(), "image/png", "unreadable", false},
        {"a media type not taken", {}, jpegBytes(), "image/gif", "unreadable", false},
        {"a PDF that does not open",
         {},
         QByteArray("%PDF-1.4 broken"),
         "application/pdf",
         "unreadable",
         false},
        {"a photo above 4 MiB",
         {},
         jpegBytes() + QByteArray(4 * 1024 * 1024, 'x'),
         "image/jpeg",
         "too_large",
         false},
        {"an answer without JSON",
         {200, FakeModel::completion("Sorry.")},
         jpegBytes(),
         "image/jpeg",
         "unreadable",
         true},
        {"the model's 429", {429, "{}"}, jpegBytes(), "image/jpeg", "busy", true},
        {"the model's 503", {503, "{}"}, jpegBytes(), "image/jpeg", "busy", true},
        {"the model's 400", {400, "{}"}, jpegBytes(), "image/jpeg", "failed", true},
        {"an answer of another shape", {200, "[1,2]"}, jpegBytes(), "image/jpeg", "failed", true},
    };
    // The rows pile up over the cases, so the count is a running total; it stays at 0 for the
    // first four cases and ends at 5.
    int recorded = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_model.setReply(c.reply);
        const Json reply = readOk(body(c.file, c.mediaType));
        EXPECT_EQ(reply, Json({{"ok", false}, {"error", c.error}}));
        recorded += c.recorded ? 1 : 0;
        EXPECT_EQ(usage().size(), recorded);
    }
}

/** The same service with no model endpoint set. */
class ReadSketchUnconfiguredTest : public ReadSketchTest
{
protected:
    void adjust(Settings &settings) override
    {
        // The base must run first, because it sets the address that the next line clears.
        ReadSketchTest::adjust(settings);
        settings.modelUrl.clear();
    }
};

// The file is a valid one, so only the missing endpoint can be the cause. Such a call stores no
// usage row.
TEST_F(ReadSketchUnconfiguredTest, NoEndpointIsNotConfigured)
{
    EXPECT_EQ(readOk(body(jpegBytes(), "image/jpeg")), Json({{"ok", false}, {"error", "not_configured"}}));
    EXPECT_TRUE(m_model.requests().isEmpty());
    EXPECT_TRUE(usage().isEmpty());
}

// Access is checked before the file: the last body has no company and an image that is no picture,
// yet the answer is 403 and not unreadable.
TEST_F(ReadSketchTest, AnotherCompanysIdIsRefusedAndSoIsNoSession)
{
    const TestUser other = confirmedUser(QStringLiteral("other@xham.test"));
    const QString otherCompany = companyOf(other, QStringLiteral("Xham"));
    expectError(read(body(jpegBytes(), "image/jpeg", false, otherCompany)), 403, "42501");
    expectError(call("POST", kPath, body(jpegBytes(), "image/jpeg")), 401, "not_authenticated");
    expectError(read(Json{{"image", "x"}}), 403, "42501");
    EXPECT_TRUE(m_model.requests().isEmpty());
}

// The model answers after 4 seconds and the service gives up after 2. An answer within 3.5 seconds
// shows that it did not wait for the model.
TEST_F(ReadSketchTest, AStallPastTheLimitIsBusy)
{
    m_model.setReply({200, FakeModel::completion(R"({"positions":[]})"), 4000});
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(readOk(body(jpegBytes(), "image/jpeg")), Json({{"ok", false}, {"error", "busy"}}));
    EXPECT_LT(took.elapsed(), 3500);
    // A call that was given up is still stored, with the same word as the reply.
    ASSERT_EQ(usage().size(), 1);
    EXPECT_EQ(usage()[0][6].toString(), QStringLiteral("busy"));
}

// Readings are held at the fake model so that the number in flight stands still while the limits
// are tried. A company's share is half the places but at least one: 1 of 1, 1 of 2, 2 of 4.
TEST_F(ReadSketchTest, OneCompanyHoldsAtMostHalfOfTheModelsPlaces)
{
    // Services on one database, as threads of a server: readings wait at the model until released.
    ASSERT_TRUE(m_shared.isValid());
    m_settings.db = Settings::forTests(m_shared.path()).db;
    // Held answers wait for the test, however slow the machine, within the model's time.
    m_settings.modelTimeoutS = 60;
    struct Case
    {
        int places;       // model_max_concurrent
        int companyShare; // readings of one company at the model at once
    };
    // Goes into the mail addresses, since the three passes share one database and an address used
    // twice would clash.
    int run = 0;
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{4, 2}}) {
        SCOPED_TRACE("model_max_concurrent " + std::to_string(c.places));
        m_settings.modelMaxConcurrent = c.places;
        // Opened anew in each pass, so that it works with the new number of places. It uses the
        // shared database, where the users of SetUp() are missing, so the test makes its own.
        m_service = openService({});
        // The last value holds each answer back until release() is called.
        m_model.setReply({200, FakeModel::completion(R"({"positions":[]})"), 0, true});
        // The model's list grows over the passes, so the number of calls is taken as a difference.
        const qsizetype modelCallsBefore = m_model.requests().size();
        ++run;
        std::vector<TestUser> owners;
        std::vector<QString> companies;
        for (const char *name : {"a", "b", "c"}) {
            owners.push_back(
                confirmedUser(QStringLiteral("%1%2@dritare.test").arg(QLatin1String(name)).arg(run)));
            companies.push_back(
                companyOf(owners.back(), QStringLiteral("Dritare %1").arg(QLatin1String(name))));
        }
        const auto bodyOf = [&](int company) {
            return body(jpegBytes(), "image/jpeg", false, companies[size_t(company)]);
        };
        // Reads on the test's own thread and is used where a refusal is expected. A reading let
        // through by mistake would hang at the held model.
        const auto readNow = [&](int company) {
            const Response response =
                call("POST", kPath, bodyOf(company), owners[size_t(company)].accessToken);
            EXPECT_EQ(response.status, 200) << response.body.toStdString();
            return response.bodyJson();
        };
        // Readings on threads of their own, each once the one before is at the model.
        std::vector<std::future<Json>> inFlight;
        // Starts one reading and returns once it counts as in flight. The wait makes the order of
        // the readings certain, so a later check cannot overtake an earlier start.
        const auto startReading = [&](int company) {
            const Json b = bodyOf(company);
            const QString token = owners[size_t(company)].accessToken;
            const int before = SketchReader::inFlight();
            // The body and token are built beforehand and copied in, because the thread outlives
            // this call. The service is opened inside the thread, since a Qt database connection
            // may only be used by the thread that made it.
            inFlight.push_back(std::async(std::launch::async, [this, b, token] {
                const std::unique_ptr<Service> service = openService({});
                return callOn(*service, "POST", kPath, b, token).bodyJson();
            }));
            QElapsedTimer waited;
            waited.start();
            // Gives up after 5 seconds, so a reading that never gets to the model fails the check
            // below instead of hanging the test.
            while (SketchReader::inFlight() == before && waited.elapsed() < 5000)
                QThread::msleep(5);
            ASSERT_EQ(SketchReader::inFlight(), before + 1);
        };
        // The first company takes its share; its next reading is busy at once, as long as those wait.
        for (int i = 0; i < c.companyShare; ++i)
            startReading(0);
        EXPECT_EQ(readNow(0), Json({{"ok", false}, {"error", "busy"}}));
        // The others fill the remaining places, and past them every company's reading is busy.
        int company = 1;
        // With 4 places the first company holds 2 and the other two take one each; with 2 places
        // one more company fits in; with 1 place the loop does not run. The bound of 3 keeps the
        // index within the companies made above.
        while (SketchReader::inFlight() < c.places && company < 3)
            startReading(company++);
        EXPECT_EQ(SketchReader::inFlight(), c.places);
        // With 4 places the third company has one reading in flight and a share of two, so it is
        // the total that refuses it here and not its share.
        EXPECT_EQ(readNow(2), Json({{"ok", false}, {"error", "busy"}}));
        // Must come before the futures are read, for they wait on the held answers.
        m_model.release();
        for (std::future<Json> &reading : inFlight)
            EXPECT_EQ(reading.get().value("ok", false), true);
        // Exactly as many calls as places: the readings answered busy did not reach the model.
        EXPECT_EQ(m_model.requests().size() - modelCallsBefore, c.places);
        // Each reading has given its place back, so the next pass starts from zero.
        EXPECT_EQ(SketchReader::inFlight(), 0);
    }
}

// Readings follow one another here, so the model's places are free and busy can only come from the
// hourly limit.
TEST_F(ReadSketchTest, ThirtyReadingsAnHourPerCompany)
{
    m_model.setReply({200, FakeModel::completion(R"({"positions":[]})")});
    const Json b = body(jpegBytes(), "image/jpeg");
    for (int i = 0; i < SketchReader::kPerCompanyHour; ++i)
        ASSERT_EQ(readOk(b).value("ok", false), true) << i;
    EXPECT_EQ(readOk(b), Json({{"ok", false}, {"error", "busy"}}));
    EXPECT_EQ(m_model.requests().size(), SketchReader::kPerCompanyHour);
    // One second past the hour, so that the earlier readings no longer count.
    advance(3601);
    // An hour on, with a fresh session, the company reads again.
    m_owner = fromSession(signIn(m_owner.email, QStringLiteral("password-123")).bodyJson());
    EXPECT_EQ(readOk(b).value("ok", false), true);
}

TEST_F(ReadSketchTest, ASixPagePdfGoesAsFourPageImages)
{
    m_model.setReply({200, FakeModel::completion(R"({"positions":[]})")});
    const Json reply = readOk(body(mirovel::test::samplePdf(6), "application/pdf"));
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    const Json sent = Json::parse(m_model.requests().at(0).body.toStdString());
    const Json &content = sent["messages"][1]["content"];
    // One text part and four pages; the fifth and sixth page are left out without an error.
    ASSERT_EQ(content.size(), 5u);
    // Part 0 is the text, so the pages begin at 1.
    for (int page = 1; page <= 4; ++page) {
        const std::string url = content[page]["image_url"]["url"];
        ASSERT_EQ(url.rfind("data:image/jpeg;base64,", 0), 0u);
        // The prefix checked above is 23 characters long, and what follows is the picture in
        // base64.
        const QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(url.substr(23)));
        // A4 at 110 dpi.
        EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(909, 1286));
    }
}

// The longer side is held to 4000 pixels and the other follows in proportion, so a page of 5000 by
// 2500 becomes 4000 by 2000.
TEST_F(ReadSketchTest, AHugePageIsDrawnWithin4000Pixels)
{
    const std::optional<QList<QByteArray>> pages = pdfPagesAsJpeg(mirovel::test::samplePdf(1, {5000, 2500}));
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 1);
    EXPECT_EQ(QImage::fromData(pages->at(0), "JPEG").size(), QSize(4000, 2000));
    // A PDF that cannot be opened gives no value, not an empty list of pages.
    EXPECT_FALSE(pdfPagesAsJpeg("%PDF-1.4 nothing").has_value());
}

// Two of the replies are errors that repeat the key and one is a success status with unusable
// text, so the key would show up wherever a model's answer is passed on or logged.
TEST_F(ReadSketchTest, TheKeyIsInNoReplyAndNoLogLine)
{
    // Made before the first request, so that the lines of all four readings are captured.
    const LogCapture log;
    const std::vector<FakeModel::Reply> replies{
        {200, FakeModel::completion(R"({"positions":[]})")},
        {401, "{\"error\":\"bad key " + kKey + "\"}"},
        {500, "{\"echo\":\"Bearer " + kKey + "\"}"},
        {200, "not json " + kKey},
    };
    for (const FakeModel::Reply &reply : replies) {
        m_model.setReply(reply);
        const Response response = read(body(jpegBytes(), "image/jpeg"));
        EXPECT_EQ(response.body.indexOf(kKey), -1) << response.body.toStdString();
    }
    for (const QString &line : LogCapture::lines())
        EXPECT_FALSE(line.contains(QString::fromLatin1(kKey))) << line.toStdString();
    // A successful reading has a null error, which coalesce turns into an empty text for the
    // search.
    StoreQuery query = service().store().exec(QStringLiteral("SELECT coalesce(error, '') FROM ai_usage"));
    while (query.next())
        EXPECT_FALSE(query.value(0).toString().contains(QString::fromLatin1(kKey)));
}

} // namespace
} // namespace mirovel::backend::test
