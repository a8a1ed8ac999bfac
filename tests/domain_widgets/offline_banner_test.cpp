#include "data/key_value_store.h"
#include "data/offline.h"
#include "domain_widgets/offline_banner.h"
#include "l10n/strings_scope.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace mirovel::domain_widgets {
namespace {

using l10n::Lang;
using l10n::S;
using l10n::StringsScope;

/** Stands in for the offline store: its state is set by the test, which counts the sync requests. */
struct FakeOffline
{
    bool online = true;
    int waiting = 0;
    int syncs = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;

    void set(bool isOnline, int count)
    {
        online = isOnline;
        waiting = count;
        for (auto &[context, listener] : listeners)
            if (context)
                listener();
    }

    OfflineSource source()
    {
        return {
            [this] { return online; },
            [this] { return waiting; },
            [this] { ++syncs; },
            [this](QObject *context, std::function<void()> listener) {
                listeners.emplace_back(context, std::move(listener));
                return QMetaObject::Connection();
            },
        };
    }
};

class OfflineBannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StringsScope::instance().setS(S(Lang::en));
        page = new QLabel(QStringLiteral("Quotes page"));
        page->setObjectName(QStringLiteral("page"));
        banner = std::make_unique<OfflineBanner>(offline.source(), page);
        banner->resize(900, 600);
        banner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(banner.get()));
    }
    void TearDown() override
    {
        banner.reset();
        StringsScope::instance().setS(S(Lang::sq));
    }

    QWidget *strip() const { return banner->findChild<QWidget *>(QStringLiteral("offlineStrip")); }
    QString text() const
    {
        return strip()->isVisible() ? banner->findChild<QLabel *>(QStringLiteral("offlineText"))->text()
                                    : QString();
    }
    QAbstractButton *tryNow() const
    {
        return banner->findChild<QAbstractButton *>(QStringLiteral("offlineTryNow"));
    }

    FakeOffline offline;
    QLabel *page = nullptr;
    std::unique_ptr<OfflineBanner> banner;
};

TEST_F(OfflineBannerTest, OnlineWithNothingWaitingShowsOnlyThePage)
{
    EXPECT_FALSE(strip()->isVisible());
    QTest::qWait(1);
    EXPECT_EQ(page->geometry(), banner->rect()) << "the page takes the full height";
}

TEST_F(OfflineBannerTest, StatesAndTheirTexts)
{
    const struct
    {
        bool online;
        int waiting;
        const char *text;
        bool tryNow;
    } cases[] = {
        {true, 1, "Sending 1 changes made offline…", false},
        {true, 12, "Sending 12 changes made offline…", false},
        {false, 0,
         "Offline · quotes are kept on this device and sent by themselves when the internet is back", true},
        {false, 3,
         "Offline · quotes are kept on this device (3 changes waiting) and sent by themselves when the "
         "internet is "
         "back",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        offline.set(c.online, c.waiting);
        EXPECT_TRUE(strip()->isVisible());
        EXPECT_EQ(text(), QString::fromUtf8(c.text));
        EXPECT_EQ(tryNow()->isVisible(), c.tryNow);
        EXPECT_EQ(banner->isOfflineState(), !c.online);
        EXPECT_GT(page->geometry().top(), 0) << "the strip sits above the page";
    }
}

TEST_F(OfflineBannerTest, TryNowAsksForASyncAndNothingElse)
{
    offline.set(false, 2);
    ASSERT_TRUE(tryNow()->isVisible());
    EXPECT_EQ(tryNow()->text(), QStringLiteral("Try now"));
    QTest::mouseClick(tryNow(), Qt::LeftButton);
    EXPECT_EQ(offline.syncs, 1);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_TRUE(text().contains(QStringLiteral("(2 changes waiting)")))
        << "the banner changes only on notice";
}

TEST_F(OfflineBannerTest, EmptiedOutboxGivesThePageItsHeightBack)
{
    offline.set(true, 2);
    EXPECT_TRUE(strip()->isVisible());
    offline.set(true, 0);
    EXPECT_FALSE(strip()->isVisible());
    QTest::qWait(1);
    EXPECT_EQ(page->geometry(), banner->rect());
}

TEST_F(OfflineBannerTest, GroundFollowsTheStateWithTheThemeColours)
{
    const auto &colors = theme::Theme::colors();
    offline.set(false, 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return strip()->grab().toImage().pixelColor(2, 2) == colors.warnSoft; }));
    offline.set(true, 4);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return strip()->grab().toImage().pixelColor(2, 2) == colors.infoSoft;
    })) << "the ground moves to the sending colour";
}

TEST_F(OfflineBannerTest, TextsFollowTheLanguage)
{
    offline.set(false, 1);
    const struct
    {
        Lang lang;
        const char *text;
        const char *button;
    } cases[] = {
        {Lang::sq,
         "Pa internet · ofertat ruhen në këtë pajisje (1 ndryshime presin) dhe dërgohen vetë kur të kthehet "
         "interneti",
         "Provo tani"},
        {Lang::sr,
         "Bez interneta · ponude se čuvaju na uređaju (1 izmena čeka) i šalju se kad se internet vrati",
         "Pokušaj"},
        {Lang::de,
         "Offline · quotes are kept on this device (1 changes waiting) and sent by themselves when the "
         "internet is back",
         "Try now"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.lang));
        StringsScope::instance().setS(S(c.lang));
        EXPECT_EQ(text(), QString::fromUtf8(c.text));
        EXPECT_EQ(tryNow()->text(), QString::fromUtf8(c.button));
    }
}

TEST(OfflineBannerOfTheStore, FollowsTheOutboxOfOffline)
{
    StringsScope::instance().setS(S(Lang::en));
    QTemporaryDir folder;
    const auto store = data::KeyValueStore::open(folder.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    auto *page = new QLabel(QStringLiteral("page"));
    OfflineBanner banner(OfflineSource::of(offline), page);
    banner.resize(800, 400);
    banner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
    auto *strip = banner.findChild<QWidget *>(QStringLiteral("offlineStrip"));
    EXPECT_FALSE(strip->isVisible());

    // Without a sender the operation waits in the outbox, and the banner says so.
    offline.enqueue(Json{{"op", "update_quote"}, {"quote", "q1"}, {"values", Json::object()}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }));
    EXPECT_EQ(banner.findChild<QLabel *>(QStringLiteral("offlineText"))->text(),
              QStringLiteral("Sending 1 changes made offline…"));
    StringsScope::instance().setS(S(Lang::sq));
}

TEST(OfflineBannerText, SendingInAlbanian)
{
    EXPECT_EQ(offlineBannerText(S(Lang::sq), true, 1),
              QStringLiteral("Po dërgohen 1 ndryshime të bëra pa internet…"));
    EXPECT_EQ(offlineBannerText(S(Lang::sr), true, 5),
              QStringLiteral("Šalje se 5 izmena napravljenih bez interneta…"));
    EXPECT_EQ(offlineBannerText(S(Lang::en), true, 0), QString());
}

} // namespace
} // namespace mirovel::domain_widgets
