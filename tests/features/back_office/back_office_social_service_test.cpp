/*
 * Drives the social section of the back office from a click down to the store, with a loopback
 * server in place of Meta's graph API. The fixture points the service's settings at that server,
 * seeds one post and one failed check, and has helpers that open the post's detail and read chips
 * and toasts. A test sets the server's reply first, then clicks, then waits for the toast or the
 * widgets to follow. The check test and the publish test share one table of replies, so both
 * actions are held to the same words.
 */
#include "../../backend/fake_http_server.h"
#include "../../support/shown_toast.h"
#include "back_office_page_fixture.h"
#include "shared/m_chip.h"

namespace mirovel::features::back_office {
namespace {

using backend::test::FakeHttpServer;

/** The social network's graph API on loopback, answering as each case sets. */
struct GraphOnLoopback
{
    // Sits in a base listed before AdminPageTest because bases are built in that order: the
    // settings callback handed to AdminPageTest's constructor reads graph.origin(), and a plain
    // member of the fixture would not be built yet. Destruction runs the other way, so the server
    // outlives AdminPageTest.
    FakeHttpServer graph;
};

/** How the graph API answers, and the words the operator reads for it. */
struct GraphCase
{
    const char *name;
    // Status and body come first. A fourth value of true, as in the first case, holds the answer
    // back until release() is called.
    FakeHttpServer::Reply reply;
    // The reason alone: a check puts "Nuk u kontrollua: " before it, a post "Nuk u postua: " and
    // the network's name.
    QString words;
};

const std::vector<GraphCase> &graphCases()
{
    // Static, so the returned reference stays valid and both tests walk the same list.
    static const std::vector<GraphCase> cases{
        {"accepts and never answers", {200, "{}", 0, true}, QStringLiteral("Meta nuk u përgjigj me kohë.")},
        {"500 with its own words",
         {500, R"({"error":{"message":"An unexpected error has occurred. Please retry your request later.",)"
               R"("type":"OAuthException","code":2}})"},
         QStringLiteral("An unexpected error has occurred. Please retry your request later.")},
        {"500 without words", {500, ""}, QStringLiteral("Meta u përgjigj me gabim (500).")},
        // Whatever answers at the address as no graph API does is not told as Meta's error.
        {"a web page with 200",
         {200, "<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body>Welcome</body></html>"},
         QStringLiteral("Adresa u përgjigj me një faqe interneti, jo me përgjigjen e Metës.")},
        {"a web page with 404",
         {404, "  <html><body>Not found</body></html>"},
         QStringLiteral("Adresa u përgjigj me një faqe interneti, jo me përgjigjen e Metës.")},
        {"text that is not JSON with 200",
         {200, "OK"},
         QStringLiteral("Adresa u përgjigj, por jo si Meta: përgjigjja nuk është e Metës.")},
    };
    return cases;
}

/** The back office of an Albanian-speaking operator over the real service, whose publisher reaches
 *  the graph API on loopback and gives each action half a second there. */
class AdminSocialServiceTest : protected GraphOnLoopback, public AdminPageTest
{
protected:
    AdminSocialServiceTest()
        : AdminPageTest([this](backend::Settings &settings) {
              settings.socialGraphUrl = graph.origin() + QStringLiteral("/v19.0");
              settings.socialPageId = QStringLiteral("page-1");
              settings.socialIgUserId = QStringLiteral("ig-1");
              settings.socialPageToken = QStringLiteral("page-token");
              // Keeps the case without an answer short: the service gives up after half a second,
              // while the tests allow up to 20 s for the toast.
              settings.socialTimeLimitMs = 500;
          })
    {}

    void SetUp() override
    {
        // The base goes first, so the language and the display time set below have the last word.
        AdminPageTest::SetUp();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
        // Each answer's message goes before the next action's comes.
        shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(500));
    }

    /** A post due yesterday for both networks, and an earlier check that failed before any got
     *  through. */
    void seed() override
    {
        // Times pass through UTC and timestampText, so the rows hold the text form the store
        // itself uses. Nothing is read back, hence the empty Json at the end.
        onStore([now = m_now](backend::Store &store) {
            backend::insertRow(
                store, QStringLiteral("social_posts"),
                Json{{"id", "p-1"},
                     {"title", "Dritare për dimër"},
                     {"due_at", backend::Store::timestampText(now.addDays(-1).toUTC()).toStdString()},
                     {"media", Json::array({"https://cdn.mirovel.test/a.jpg"})},
                     {"caption_fb", "Dritare të reja"},
                     {"caption_ig", "Dritare të reja #pvc"},
                     {"to_fb", true},
                     {"to_ig", true}});
            // An update, not an insert: the account row must already exist under the id true. It
            // gets an error and no token data, which is why the screen starts with a dash for the
            // token.
            backend::updateRows(
                store, QStringLiteral("social_account"),
                Json{{"checked_at", backend::Store::timestampText(now.addSecs(-3600).toUTC()).toStdString()},
                     {"error", "Invalid OAuth access token."}},
                QStringLiteral("id = ?"), {backend::sqlBool(store, true)});
            return Json();
        });
    }

    // The full qualification is needed: inside the class the unqualified name finds this member
    // and hides the free function.
    QString shownToast() const { return mirovel::test::shownToast(m_window)->currentMessage(); }

    /** Every call of the social function so far: the limit the app gave each. */
    QList<std::chrono::milliseconds> socialLimits() const
    {
        // Requests and limits are read by the same index, so the two lists must stay parallel.
        // Other calls of the app are passed over by their path.
        QList<std::chrono::milliseconds> limits;
        for (qsizetype i = 0; i < m_net.requests().size(); ++i)
            if (m_net.requests()[i].path == QStringLiteral("/functions/v1/social"))
                limits << m_net.limits()[i];
        return limits;
    }

    // A failed ASSERT leaves this helper but not the test that called it, so later steps still run
    // and may fail in turn.
    void openDetail()
    {
        QWidget *row = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            row = find<QWidget>(QStringLiteral("social-p-1"));
            return row && row->isVisible();
        }));
        tapRow(row);
        ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("socialDetail")) != nullptr; }));
    }

    /** Taps the detail's button once it is there and free. */
    void tapInDetail(const QString &name)
    {
        // Looked up anew on each poll, because the detail may be rebuilt while the wait runs and
        // an older pointer would be stale.
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            button = find<QAbstractButton>(name);
            return button && button->isVisible() && button->isEnabled();
        })) << name.toStdString();
        // The answer has to be in place before the click, since the click is what brings up the
        // question.
        DialogSeam::answerNext(true);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /** The state chip of the open detail. */
    QString detailChip() const
    {
        auto *detail = find<QWidget>(QStringLiteral("socialDetail"));
        auto *chip = detail ? detail->findChild<shared::MChip *>(QStringLiteral("socialStand")) : nullptr;
        // The marker keeps a missing detail or chip apart from a chip whose text is empty.
        return chip ? chip->text() : QStringLiteral("<none>");
    }
};

TEST_F(AdminSocialServiceTest, ACheckShowsWhatTheServiceAnsweredAndStoredAtOnceInTheScreensWords)
{
    open(1200, AdminSection::social);
    ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("socialConnection")) != nullptr; }));
    // Comes from the seeded account row; no check has run in this test yet.
    EXPECT_EQ(text(QStringLiteral("socialAccountError")),
              QStringLiteral("Lidhja nuk punon: Invalid OAuth access token."));
    EXPECT_EQ(text(QStringLiteral("socialFact_2")), QStringLiteral("–")) << "no check has read a token";

    for (const GraphCase &c : graphCases()) {
        SCOPED_TRACE(c.name);
        // Set before the click, so the check that follows already meets this case's answer.
        graph.setReply(c.reply);
        const QString said = QStringLiteral("Nuk u kontrollua: ") + c.words;
        QAbstractButton *check = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            check = find<QAbstractButton>(QStringLiteral("socialCheck"));
            return check && check->isVisible() && check->isEnabled();
        }));
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return shownToast() == said; }, 20000)) << shownToast().toStdString();
        // The card shows what the check stored as soon as it answered (built anew a turn later).
        EXPECT_TRUE(waitUntil(
            [&] {
                return text(QStringLiteral("socialAccountError")) ==
                       QStringLiteral("Lidhja nuk punon: ") + c.words;
            },
            1000))
            << text(QStringLiteral("socialAccountError")).toStdString();
        // A failed check must not pass for one that read a token without expiry, so the dash has
        // to stay in all cases.
        EXPECT_EQ(text(QStringLiteral("socialFact_2")), QStringLiteral("–"));
    }
    const QList<std::chrono::milliseconds> limits = socialLimits();
    // One call for each click: six cases give six limits, and a silent second try would make the
    // count too high.
    ASSERT_EQ(limits.size(), qsizetype(graphCases().size()));
    // Compared with the highest limit the settings allow, not with the 500 ms of this fixture, so
    // the app outwaits any permitted configuration.
    for (const std::chrono::milliseconds limit : limits)
        EXPECT_GT(limit, std::chrono::milliseconds(backend::Settings::kMaxSocialTimeLimitMs))
            << "the app waits longer than the service may wait on the graph API";
}

TEST_F(AdminSocialServiceTest, ACheckWaitingOnASlowGraphSaysWhatItWaitsFor)
{
    open(1200, AdminSection::social);
    QAbstractButton *check = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        check = find<QAbstractButton>(QStringLiteral("socialCheck"));
        return check && check->isVisible() && check->isEnabled();
    }));
    EXPECT_EQ(find<QWidget>(QStringLiteral("socialWaiting")), nullptr);
    // Held back, so the check is still under way when the waiting text is looked for.
    graph.setReply({200, R"({"name":"Drita","username":"drita"})", 0, true});
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([this] {
        auto *waiting = find<QWidget>(QStringLiteral("socialWaiting"));
        return waiting && waiting->isVisible();
    }));
    EXPECT_EQ(text(QStringLiteral("socialWaiting")),
              QStringLiteral("Po presim përgjigjen e Metës; kontrolli mund të zgjasë deri në një minutë."));
    // The service's half second runs meanwhile, so the check may end by its time limit or by this
    // answer. The test asks only that the waiting text goes.
    graph.release();
    EXPECT_TRUE(waitUntil(
        [this] {
            auto *waiting = find<QWidget>(QStringLiteral("socialWaiting"));
            return !waiting || !waiting->isVisible();
        },
        20000));
}

TEST_F(AdminSocialServiceTest, PostNowAndRetryShowWhatTheServiceStoredAtOnceInTheScreensWords)
{
    for (const GraphCase &c : graphCases()) {
        SCOPED_TRACE(c.name);
        // Puts the post back to planned without results; otherwise the failure left by the
        // previous case would still be stored when the next one starts.
        onStore([](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("social_posts"),
                                Json{{"status", "planned"},
                                     {"fb_state", nullptr},
                                     {"fb_error", nullptr},
                                     {"ig_state", nullptr},
                                     {"ig_error", nullptr}},
                                QStringLiteral("id = ?"), {QStringLiteral("p-1")});
            return Json();
        });
        graph.setReply(c.reply);
        // Makes socialLimits() count from zero for each case.
        m_net.clearRequests();
        open(1200, AdminSection::social);
        openDetail();
        // One arg() call fills both places, since QString::arg replaces each occurrence of the
        // lowest marker. Both networks meet the same reply and so give the same reason.
        const QString said = QStringLiteral("Nuk u postua: Facebook: %1 · Instagram: %1").arg(c.words);
        // The order matters: the failed publish leaves the post in the state that offers the retry
        // button.
        for (const char *button : {"socialPublish", "socialRetry"}) {
            SCOPED_TRACE(button);
            // Publish and retry end in the same message, so an old toast still showing would
            // satisfy the wait below before the retry was answered.
            ASSERT_TRUE(waitUntil([this] { return shownToast().isEmpty(); }));
            const qsizetype before = socialLimits().size();
            tapInDetail(QLatin1String(button));
            ASSERT_TRUE(waitUntil([&] { return socialLimits().size() == before + 1; }));
            // The answer came, and with it the post as stored: failed, each network with its reason.
            EXPECT_TRUE(waitUntil(
                [&] {
                    auto *retry = find<QAbstractButton>(QStringLiteral("socialRetry"));
                    return shownToast() == said && retry && retry->isEnabled();
                },
                20000))
                << shownToast().toStdString();
            EXPECT_EQ(detailChip(), QStringLiteral("Dështoi"));
            EXPECT_EQ(text(QStringLiteral("socialResult_fb")), QStringLiteral("Dështoi: ") + c.words);
            EXPECT_EQ(text(QStringLiteral("socialResult_ig")), QStringLiteral("Dështoi: ") + c.words);
            // Read from the store itself, so the chip and the stored status are checked apart from
            // each other.
            EXPECT_EQ(onStore([](backend::Store &store) {
                          return backend::selectRowBy(store, QStringLiteral("social_posts"),
                                                      QStringLiteral("id"), "p-1")["status"];
                      }),
                      "failed");
        }
        for (const std::chrono::milliseconds limit : socialLimits())
            EXPECT_GT(limit, std::chrono::milliseconds(backend::Settings::kMaxSocialTimeLimitMs));
        // Lookups by name would otherwise find the detail of this case while the next one is
        // running.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (auto *dialog : top->findChildren<shared::MDialog *>())
                dialog->reject();
        QTest::qWait(20);
    }
}

} // namespace
} // namespace mirovel::features::back_office
