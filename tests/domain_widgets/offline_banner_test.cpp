/*
 * Tests the offline banner that sits above a page, and the list of changes the service refused,
 * from the text functions up to the shown dialog. State comes from an OfflineSource, backed by
 * FakeOffline, by a real data::Offline or by plain lambdas; the banner reads it again when its
 * listener is called. RefusedChangesTest queues operations, syncs them through a sender that
 * throws for the marked ones, and follows each refusal through toast, strip and dialog until it is
 * dismissed. The screen language is one value for the whole process, so tests that change it put
 * Albanian back when they end.
 */
#include "client/errors.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "domain_widgets/offline_banner.h"
#include "domain_widgets/refused_changes.h"
#include "engine/design.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"
#include "shared/toast.h"
#include "theme/theme.h"
#include "wait_for.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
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
    // Online with nothing waiting is the state in which the banner hides its strip, so a test
    // starts with the page alone.
    bool online = true;
    int waiting = 0;
    int syncs = 0;
    // Each listener is kept with the object it belongs to. The QPointer turns null when that
    // object is destroyed, and set() then skips the listener instead of calling into a dead
    // banner.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;

    // Both values are in place before the first listener runs, so a banner that reads them from
    // its listener sees the new pair and not half of it.
    void set(bool isOnline, int count)
    {
        online = isOnline;
        waiting = count;
        for (auto &[context, listener] : listeners)
            if (context)
                listener();
    }

    // The functions hold a pointer to this object, so it must outlive the banner and stay where it
    // is. They answer, in order: is it online, how many changes wait, sync now, and tell me about
    // changes. The members for refused changes are left at their defaults.
    OfflineSource source()
    {
        return {
            [this] { return online; },
            [this] { return waiting; },
            [this] { ++syncs; },
            [this](QObject *context, std::function<void()> listener) {
                // There is no Qt signal behind this, so an empty connection is returned; the
                // QPointer kept beside the listener does the work of disconnecting.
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
        // Handed to the banner below; the fixture keeps a plain pointer to measure it and does not
        // delete it.
        page = new QLabel(QStringLiteral("Quotes page"));
        page->setObjectName(QStringLiteral("page"));
        banner = std::make_unique<OfflineBanner>(offline.source(), page);
        banner->resize(900, 600);
        banner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(banner.get()));
    }
    // The banner goes first, so that no widget is left to take up the change of language.
    void TearDown() override
    {
        banner.reset();
        StringsScope::instance().setS(S(Lang::sq));
    }

    QWidget *strip() const { return banner->findChild<QWidget *>(QStringLiteral("offlineStrip")); }
    // Empty while the strip is hidden, whatever the label still holds, so a test sees what the
    // user sees.
    QString text() const
    {
        return strip()->isVisible() ? banner->findChild<QLabel *>(QStringLiteral("offlineText"))->text()
                                    : QString();
    }
    QAbstractButton *tryNow() const
    {
        return banner->findChild<QAbstractButton *>(QStringLiteral("offlineTryNow"));
    }

    // Declared before the banner, so destroyed after it: the banner's source points into this
    // object.
    FakeOffline offline;
    QLabel *page = nullptr;
    std::unique_ptr<OfflineBanner> banner;
};

TEST_F(OfflineBannerTest, OnlineWithNothingWaitingShowsOnlyThePage)
{
    EXPECT_FALSE(strip()->isVisible());
    // Lets the event loop run once, so that pending layout work is done before the page is
    // measured.
    QTest::qWait(1);
    EXPECT_EQ(page->geometry(), banner->rect()) << "the page takes the full height";
}

TEST_F(OfflineBannerTest, StatesAndTheirTexts)
{
    // Online with changes waiting means they are being sent, and there is no button. Offline
    // offers "Try now" even when nothing waits, and with 0 changes the bracket with the count is
    // left out. Counts of 1 and 12 pin singular and plural.
    const struct
    {
        bool online;
        int waiting;
        const char *text;
        bool tryNow;
    } cases[] = {
        {true, 1, "Sending 1 change made offline…", false},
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
        // The page moves down for the strip; it is not covered by it.
        EXPECT_GT(page->geometry().top(), 0) << "the strip sits above the page";
    }
}

TEST_F(OfflineBannerTest, TryNowAsksForASyncAndNothingElse)
{
    offline.set(false, 2);
    ASSERT_TRUE(tryNow()->isVisible());
    EXPECT_EQ(tryNow()->text(), QStringLiteral("Try now"));
    // The fake counts the request and calls no listener, so the state does not change. The banner
    // must not guess a new one: it keeps "(2 changes waiting)" until it is told otherwise.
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
    // The last change has been sent while online, so nothing is left to say and the strip gives up
    // its space.
    offline.set(true, 0);
    EXPECT_FALSE(strip()->isVisible());
    QTest::qWait(1);
    EXPECT_EQ(page->geometry(), banner->rect());
}

TEST_F(OfflineBannerTest, GroundFollowsTheStateWithTheThemeColours)
{
    const auto &colors = theme::Theme::colors();
    offline.set(false, 0);
    // The ground reaches its colour over time, so the picture is taken again until it matches. The
    // pixel at 2, 2 lies in the empty spacing at the strip's left, clear of icon and text.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return strip()->grab().toImage().pixelColor(2, 2) == colors.warnSoft; }));
    offline.set(true, 4);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return strip()->grab().toImage().pixelColor(2, 2) == colors.infoSoft;
    })) << "the ground moves to the sending colour";
}

TEST_F(OfflineBannerTest, TheIconStandsInsideTheStripsSpacingBeforeItsText)
{
    offline.set(false, 0);
    // The scan below counts a pixel as drawn when it differs at all from the final ground colour,
    // so a picture taken while the colour still moves would look inked from edge to edge.
    QTest::qWait(300); // the ground takes its colour
    const QImage picture = strip()->grab().toImage();
    const QColor ground = theme::Theme::colors().warnSoft;
    // Looks through the columns from `from` up to but not including `to`, over the full height of
    // the strip.
    const auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixelColor(x, y) != ground)
                    return true;
        return false;
    };
    // Columns 0 to 15 are spacing, and the icon has to leave a mark somewhere in columns 16 to 31.
    // An icon pushed to the edge fails the first check, a missing one the second.
    EXPECT_FALSE(inked(0, 16)) << "nothing in the strip's spacing at its left";
    EXPECT_TRUE(inked(16, 32)) << "the icon after it";
}

TEST_F(OfflineBannerTest, TextsFollowTheLanguage)
{
    offline.set(false, 1);
    // The state is set once, above the loop: a change of language alone has to rewrite the text
    // and the button. For German the banner is expected to show the English texts.
    const struct
    {
        Lang lang;
        const char *text;
        const char *button;
    } cases[] = {
        {Lang::sq,
         "Pa internet · ofertat ruhen në këtë pajisje (1 ndryshim pret) dhe dërgohen vetë kur të kthehet "
         "interneti",
         "Provo tani"},
        {Lang::sr,
         "Bez interneta · ponude se čuvaju na uređaju (1 izmena čeka) i šalju se kad se internet vrati",
         "Pokušaj"},
        {Lang::de,
         "Offline · quotes are kept on this device (1 change waiting) and sent by themselves when the "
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
    // The same banner over the real outbox instead of the fake, to show that OfflineSource::of()
    // joins the two.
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
    // The store counts as online here, so the waiting operation appears as "Sending" and not under
    // "Offline".
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }));
    EXPECT_EQ(banner.findChild<QLabel *>(QStringLiteral("offlineText"))->text(),
              QStringLiteral("Sending 1 change made offline…"));
    StringsScope::instance().setS(S(Lang::sq));
}

/** The app's offline store over a temporary file, sending through a sender the test controls, with the
 *  banner over a page in a shown window. */
class RefusedChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StringsScope::instance().setS(S(Lang::en));
        // A minute is longer than a test needs, so a toast is still there when it is read and the
        // second one stays in the queue to be counted. TearDown sets four seconds again, as the
        // time holds for the whole process.
        shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(60000));
        store = data::KeyValueStore::open(folder.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        // Sends nothing. An operation with "refuse" set fails with the error of a service that
        // turns the change down, and one without it counts as sent. The mark travels inside the
        // operation, so one sync can mix both outcomes.
        offline->setSender([this](const Json &operation) -> QCoro::Task<void> {
            if (operation.value("refuse", false))
                throw client::BackendError(409, QStringLiteral("quote_converted"),
                                           QStringLiteral("the quote is converted"));
            // Makes the lambda a coroutine; without it the throw would leave an ordinary function
            // that returns no task.
            co_return;
        });
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the banner, so the fixture holds a plain pointer that is valid until the
        // window is reset.
        banner =
            new OfflineBanner(OfflineSource::of(*offline), new QLabel(QStringLiteral("page")), window.get());
        layout->addWidget(banner);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        shared::DialogSeam::reset();
        // The banner and any open list read from the offline store, so the window is destroyed
        // while that store still exists.
        window.reset();
        shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(4000));
        StringsScope::instance().setS(S(Lang::sq));
    }

    /** A change of the cached quote `id` (number, title) to `values` that the service refuses when
     *  `refuse`. */
    void change(const char *id, const char *number, const char *title, bool refuse,
                const Json &values = Json::object())
    {
        // The quote is put into the cache under "quote." and its id before the change is queued.
        // The operation carries just the id, so this is where the number and title in the refusal
        // texts come from.
        offline->put(QStringLiteral("quote.") + QLatin1String(id),
                     Json{{"id", id}, {"number", number}, {"title", title}});
        offline->enqueue(Json{{"op", "update_quote"}, {"quote", id}, {"values", values}, {"refuse", refuse}});
    }
    QString toast() const { return shared::ToastOverlay::of(window.get())->currentMessage(); }
    QString text(const QString &name) const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *label = top->findChild<QLabel *>(name))
                return label->text();
        return QStringLiteral("<none>");
    }
    // The same search for a widget of any type. Null means that it does not exist, which the tests
    // use to wait for a row to appear or for the dialog to go.
    template <typename T = QWidget> T *anywhere(const QString &name) const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (T *found = top->findChild<T *>(name))
                return found;
        return nullptr;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the offline store, that before the database it writes to, and the folder
    // with the file last.
    QTemporaryDir folder;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<QWidget> window;
    OfflineBanner *banner = nullptr;
};

TEST_F(RefusedChangesTest, ARefusalAtSyncIsToldByNameAndReasonAndListedUntilDismissed)
{
    // The change carries two values, but "updated_at" is bookkeeping and is not named: the toast
    // speaks of the discount alone.
    change("q1", "Q-2026-007", "Kitchen", true,
           Json{{"discount_pct", 5}, {"updated_at", "2026-12-15T10:30:00.000Z"}});
    change("q2", "Q-2026-008", "Office", false);
    // "OFFLINE" as the number marks a quote that has not been given one yet; it is shown as "Quote
    // without a number". This change has no values, so further down it is called just "Quote
    // changed".
    change("q3", "OFFLINE", "Garage", true);
    offline->sync();
    // A refused change leaves the queue just as a sent one does, so the pending count reaches 0
    // even though two of the three failed. The refusals are then found in failed().
    ASSERT_TRUE(QTest::qWaitFor([this] { return offline->pendingCount() == 0 && !offline->busy(); }));
    ASSERT_EQ(offline->failed().size(), 2u);

    // Told at the sync: which change, of which quote, and why in words.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(),
              QStringLiteral("Refused: Discount 5 % · Quote Q-2026-007 · Kitchen. The quote has already "
                             "gone to production and can no longer change."));
    // Toasts show one after another: the first refusal is on screen while the other waits.
    EXPECT_EQ(shared::ToastOverlay::of(window.get())->waiting(), 1) << "the second refusal follows";
    EXPECT_TRUE(shared::ToastOverlay::of(window.get())->currentIsError());

    // Listed in the strip until dismissed, with the way to the list.
    auto *strip = banner->findChild<QWidget *>(QStringLiteral("offlineStrip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }));
    EXPECT_EQ(text(QStringLiteral("offlineText")), QStringLiteral("Refused by the service: 2 changes"));
    auto *see = banner->findChild<QAbstractButton *>(QStringLiteral("offlineRefused"));
    ASSERT_TRUE(see && see->isVisible());
    EXPECT_EQ(see->text(), QStringLiteral("See"));
    QTest::mouseClick(see, Qt::LeftButton);
    // Rows are numbered from 0 in the order of the refusals, so once refused_1 exists both rows
    // are there.
    ASSERT_TRUE(QTest::qWaitFor([this] { return anywhere(QStringLiteral("refused_1")) != nullptr; }));
    EXPECT_EQ(text(QStringLiteral("refusedWhat_0")), QStringLiteral("Discount 5 %"));
    EXPECT_EQ(text(QStringLiteral("refusedWhat_1")), QStringLiteral("Quote changed"))
        << "it carried nothing to name";
    EXPECT_EQ(text(QStringLiteral("refusedQuote_0")), QStringLiteral("Quote Q-2026-007 · Kitchen"));
    EXPECT_EQ(text(QStringLiteral("refusedWhy_0")),
              QStringLiteral("The quote has already gone to production and can no longer change."));
    EXPECT_EQ(text(QStringLiteral("refusedQuote_1")), QStringLiteral("Quote without a number · Garage"));
    EXPECT_FALSE(text(QStringLiteral("refusedWhen_1")).isEmpty());

    // Dismissed: gone from the list and, for good, from the store.
    QTest::mouseClick(anywhere<QAbstractButton>(QStringLiteral("refusedDismiss_0")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return offline->failed().size() == 1u; }));
    // The rows are numbered anew after a dismissal: Garage was row 1 and is now row 0. That is
    // also why the last tap below uses refusedDismiss_0 again.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return text(QStringLiteral("refusedQuote_0")) == QStringLiteral("Quote without a number · Garage");
    }));
    // A second Offline over the same database stands for the next start of the app. What init()
    // loads shows that the dismissal was written down and not just dropped from memory.
    data::Offline reopened(*store);
    reopened.init();
    ASSERT_EQ(reopened.failed().size(), 1u) << "the dismissal is stored";
    EXPECT_EQ(reopened.failed()[0]["operation"]["quote"], "q3");
    EXPECT_EQ(text(QStringLiteral("offlineText")), QStringLiteral("Refused by the service: 1 change"));
    QTest::mouseClick(anywhere<QAbstractButton>(QStringLiteral("refusedDismiss_0")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return offline->failed().empty(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !strip->isVisible(); })) << "nothing left to show";
    // The dialog stays open when its last row goes and shows a note in place of the list.
    EXPECT_TRUE(anywhere(QStringLiteral("refusedEmpty"))->isVisible());
}

TEST_F(RefusedChangesTest, TheWindowUnderTheListShowsTheStripAsItStandsAndTheEmptiedListItsCloseWhole)
{
    change("q1", "Q-2026-007", "Kitchen", true, Json{{"discount_pct", 5}});
    change("q2", "Q-2026-008", "Office", true, Json{{"vat_rate", 8}});
    change("q3", "Q-2026-009", "Garage", true, Json{{"vat_rate", 0}});
    offline->sync();
    ASSERT_TRUE(QTest::qWaitFor([this] { return offline->failed().size() == 3u && !offline->busy(); }));
    auto *strip = banner->findChild<QWidget *>(QStringLiteral("offlineStrip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }));
    // The comparison below is exact to the pixel, so the strip must have stopped changing colour
    // first.
    QTest::qWait(300); // the strip's ground takes its colour
    QTest::mouseClick(banner->findChild<QAbstractButton *>(QStringLiteral("offlineRefused")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return anywhere(QStringLiteral("refused_1")) != nullptr; }));
    auto *dialog = shared::MDialog::of(anywhere(QStringLiteral("refused_1")));
    ASSERT_TRUE(dialog);
    // What the dialog shows of the window around its card: the window as it is now, under the scrim.
    const auto stripAsShown = [&] {
        // Compares two pictures of the strip's place: what the dialog shows there, and the window
        // drawn afresh under the same dimming. If the dialog kept an old picture of the window,
        // they would differ after the first dismissal.
        QImage shown = dialog->grab().toImage();
        const QRect place(strip->mapTo(window.get(), QPoint(0, 0)), strip->size());
        // Takes the format of the other picture, because images of different formats do not
        // compare as equal.
        QImage now(window->size(), shown.format());
        QPainter painter(&now);
        painter.drawPixmap(0, 0, window->grab());
        // The scrim is black with an alpha of 96 out of 255, so a white pixel comes out at 159.
        painter.fillRect(now.rect(), QColor(0, 0, 0, 96));
        // The painter has to finish before the image it draws on is read.
        painter.end();
        return shown.copy(place) == now.copy(place);
    };
    EXPECT_TRUE(stripAsShown());
    // What the strip says after each of the three dismissals. The last entry is just a label for
    // the trace, since by then the strip is hidden and has no text to compare.
    for (const char *left :
         {"Refused by the service: 2 changes", "Refused by the service: 1 change", "nothing: no strip"}) {
        SCOPED_TRACE(left);
        QAbstractButton *dismiss = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Dismissing a row rebuilds the list, and a button of the old rows can still exist
            // under the same name. One that is visible and has a height is a button that can be
            // clicked.
            for (auto *button : dialog->findChildren<QAbstractButton *>(QStringLiteral("refusedDismiss_0")))
                if (button->isVisible() && button->height() > 0)
                    dismiss = button;
            return dismiss != nullptr;
        }));
        QTest::mouseClick(dismiss, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // While the strip is visible its text must have reached the new count. Once it is
            // hidden the wait ends only if no refusal is left, so a strip that vanished too early
            // does not pass.
            return strip->isVisible() ? text(QStringLiteral("offlineText")) == QLatin1String(left)
                                      : !offline->failed().size();
        }));
        EXPECT_TRUE(QTest::qWaitFor(stripAsShown)) << "the strip under the scrim as it is now";
    }
    // Emptied: the list says so, and its card holds its close button whole.
    auto *close = anywhere<QAbstractButton>(QStringLiteral("refusedClose"));
    ASSERT_TRUE(close && anywhere(QStringLiteral("refusedEmpty"))->isVisible());
    QTest::qWait(50);
    auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
    ASSERT_TRUE(card);
    // Climbs from the button to the dialog and checks at each step that the button lies wholly
    // inside, since any widget on the way could cut it off.
    for (QWidget *holder = close->parentWidget(); holder != dialog; holder = holder->parentWidget()) {
        const QRect within(close->mapTo(holder, QPoint(0, 0)), close->size());
        EXPECT_TRUE(holder->rect().contains(within))
            << holder->objectName().toStdString() << ": " << within.y() << "+" << within.height() << " in "
            << holder->height();
    }
    // Being inside is not enough: a button squeezed to a few pixels would pass the loop above, so
    // it must also have the height it asks for.
    EXPECT_GE(close->height(), close->sizeHint().height());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !anywhere(QStringLiteral("refusedEmpty")); }));
}

TEST(RefusedChangeText, EachKindOfChangeAndItsReasonInTheScreensLanguage)
{
    // A refusal in the form in which the outbox keeps it. The operation has no "was", and the
    // lookup below knows no positions, so the text can say no more than "Position deleted".
    const Json entry{{"operation", {{"op", "delete_item"}, {"quote", "q1"}, {"item", "i1"}}},
                     {"error", "409 quote_converted: the quote is converted"},
                     {"status", 409},
                     {"code", "quote_converted"},
                     {"failed_at", "2026-12-15T10:30:00.000Z"}};
    // Stands in for the cache and knows a single key, the quote. An empty answer means "not known
    // on this device".
    const auto cached = [](const QString &key) -> std::optional<Json> {
        if (key == QStringLiteral("quote.q1"))
            return Json{{"number", "Q-7"}, {"title", "Kuzhina"}};
        return std::nullopt;
    };
    const struct
    {
        Lang lang;
        const char *toast;
    } cases[] = {
        {Lang::sq, "Nuk u pranua: Pozicioni u fshi · Oferta Q-7 · Kuzhina. Oferta është dërguar tashmë në "
                   "prodhim dhe nuk ndryshon më."},
        {Lang::en,
         "Refused: Position deleted · Quote Q-7 · Kuzhina. The quote has already gone to production and "
         "can no longer change."},
        {Lang::sr,
         "Odbijeno: Pozicija obrisana · Ponuda Q-7 · Kuzhina. Ponuda je već poslata u proizvodnju i više "
         "se ne menja."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang.code().toStdString());
        const S s(c.lang);
        EXPECT_EQ(refusalToastText(s, describeRefusal(s, entry, cached)), QString::fromUtf8(c.toast));
    }
    // A code without a sentence of its own gets the general one. The quote q9 is not in the cache,
    // so its title is taken from the operation itself, and the missing number is put into words.
    Json other = entry;
    other["code"] = "internal";
    other["operation"] = Json{{"op", "create_quote"}, {"quote", "q9"}, {"title", "Banja"}};
    const RefusedChange change = describeRefusal(S(Lang::en), other, cached);
    EXPECT_EQ(change.what, QStringLiteral("Quote created"));
    EXPECT_EQ(change.quote, QStringLiteral("Quote without a number · Banja"));
    EXPECT_EQ(change.why, S(Lang::en).somethingWrong()) << "the service's own text never shows";
}

TEST(RefusedChangeText, EachOutboxOperationIsNamedByWhatItChangedInEveryScreenLanguage)
{
    using engine::Design;
    using engine::Opening;
    // A design of two columns. It is what the automatic position name, such as "Window · 2
    // fields", can be built from again in another language.
    const Json twoFields = Design::columns({Opening::tiltTurnLeft, Opening::fixed}, 1800, 1400).toJson();
    // What this machine last read: the quote, its positions and its company's customers.
    const auto cached = [&twoFields](const QString &key) -> std::optional<Json> {
        if (key == QLatin1String("quote.q1"))
            return Json{{"number", "Q-7"}, {"title", "Kuzhina"}, {"company_id", "c1"}};
        if (key == QLatin1String("items.q1"))
            return Json::array({Json{{"id", "i1"},
                                     {"position", "P1"},
                                     {"kind", "window"},
                                     {"name", "Dritare · 2 fusha"},
                                     {"design", twoFields}},
                                Json{{"id", "i2"}, {"position", "P2"}, {"kind", "door"}, {"name", "Hyrja"}}});
        if (key == QLatin1String("customers.c1"))
            return Json::array({Json{{"id", "k1"}, {"name", "Besa Gashi"}}});
        return std::nullopt;
    };
    // The name is empty, so the text has to build one from the kind and the design. The "added"
    // mark is what separates "Position added" from "Position saved"; the copy below drops it and
    // has a name of its own.
    const Json added{
        {"op", "upsert_item"},
        {"quote", "q1"},
        {"added", true},
        {"row", {{"id", "i3"}, {"position", "P3"}, {"kind", "window"}, {"name", ""}, {"design", twoFields}}}};
    Json saved = added;
    saved.erase("added");
    saved["row"]["name"] = "Dritarja e kuzhinës";
    // A quantity changed, as the app queues the change: the quantity the position had beside it.
    Json recounted = saved;
    // The row holds 3 and "was" holds 2, so the text ends in "(quantity 3)". Without "was" there
    // is nothing to compare with, and the quantity is not mentioned.
    recounted["row"]["qty"] = 3;
    recounted["was"] = Json{{"qty", 2}};
    // Service lines as stored: automatic names in the language they were made in, or a name of its own.
    const Json transport{{"kind", "transport"}, {"name", "Transporti"}, {"qty", 1}, {"price", 50}};
    // The stored name is the automatic one in English, yet the Albanian text says "Montimi": an
    // automatic name is recognised whatever language it was stored in. "Skela" is a name of its
    // own and stays as it is.
    const Json fitting{{"kind", "montim"}, {"name", "Installation"}, {"qty", 1}, {"price", 80}};
    const Json scaffold{{"kind", "other"}, {"name", "Skela"}, {"qty", 2}};
    const Json scaffoldOnce{{"kind", "other"}, {"name", "Skela"}, {"qty", 1}};
    // Service lists are compared with "was". When Skela goes from 1 to 2 while transport is new,
    // that is one change and one addition; when fitting gives way to Skela in a list of the same
    // length, it is told as one change, not as a removal and an addition. A price of 1234.5 reads
    // "1.234,50 €" in all three languages, and a renamed position is called by its number, with
    // the new name in brackets.
    const struct
    {
        const char *name;
        Json operation;
        const char *sq;
        const char *en;
        const char *sr;
    } cases[] = {
        {"a discount",
         Json{
             {"op", "update_quote"}, {"quote", "q1"}, {"values", {{"discount_pct", 5}, {"updated_at", "x"}}}},
         "Zbritja 5 %", "Discount 5 %", "Popust 5 %"},
        {"a language with its texts and rate",
         Json{{"op", "update_quote"},
              {"quote", "q1"},
              {"values", {{"language", "de"}, {"intro_text", "…"}, {"notes", "…"}, {"vat_rate", 19}}}},
         "Gjuha Deutsch, Teksti sipër pozicioneve, Teksti poshtë pozicioneve, TVSH 19 %",
         "Language Deutsch, Text above the positions, Text below the positions, VAT 19 %",
         "Jezik Deutsch, Tekst iznad pozicija, Tekst ispod pozicija, PDV 19 %"},
        {"no VAT, a part discount",
         Json{{"op", "update_quote"}, {"quote", "q1"}, {"values", {{"vat_rate", 0}, {"discount_pct", 2.5}}}},
         "Pa TVSH, Zbritja 2,5 %", "No VAT, Discount 2,5 %", "Bez PDV, Popust 2,5 %"},
        {"a customer known here",
         Json{{"op", "update_quote"}, {"quote", "q1"}, {"values", {{"customer_id", "k1"}}}},
         "Klienti Besa Gashi", "Customer Besa Gashi", "Kupac Besa Gashi"},
        {"a customer not known here, the design, the services",
         Json{{"op", "update_quote"},
              {"quote", "q1"},
              {"values", {{"customer_id", "k9"}, {"template", "classic"}, {"services", Json::array()}}}},
         "Klienti u ndryshua, Dizajni i PDF-së, Shërbimet", "Customer changed, PDF design, Services",
         "Kupac promenjen, Dizajn PDF-a, Usluge"},
        {"a service added, named in the screen's language",
         Json{{"op", "update_quote"},
              {"quote", "q1"},
              {"values", {{"services", Json::array({transport, fitting})}}},
              {"was", {{"services", Json::array({transport})}}}},
         "Shërbimi u shtua: Montimi", "Service added: Installation", "Usluga dodata: Montaža"},
        {"a service removed",
         Json{{"op", "update_quote"},
              {"quote", "q1"},
              {"values", {{"services", Json::array({fitting})}}},
              {"was", {{"services", Json::array({transport, fitting})}}}},
         "Shërbimi u hoq: Transporti", "Service removed: Transport", "Usluga uklonjena: Transport"},
        {"a service of its own changed, another added",
         Json{{"op", "update_quote"},
              {"quote", "q1"},
              {"values", {{"services", Json::array({scaffold, transport})}}},
              {"was", {{"services", Json::array({scaffoldOnce})}}}},
         "Shërbimi u ndryshua: Skela, Shërbimi u shtua: Transporti",
         "Service changed: Skela, Service added: Transport",
         "Usluga izmenjena: Skela, Usluga dodata: Transport"},
        {"a service renamed",
         Json{{"op", "update_quote"},
              {"quote", "q1"},
              {"values", {{"services", Json::array({transport, scaffold})}}},
              {"was", {{"services", Json::array({transport, fitting})}}}},
         "Shërbimi u ndryshua: Skela", "Service changed: Skela", "Usluga izmenjena: Skela"},
        {"no customer", Json{{"op", "update_quote"}, {"quote", "q1"}, {"values", {{"customer_id", nullptr}}}},
         "Pa klient", "No customer", "Bez kupca"},
        {"nothing to name", Json{{"op", "update_quote"}, {"quote", "q1"}, {"values", {{"updated_at", "x"}}}},
         "Oferta u ndryshua", "Quote changed", "Ponuda izmenjena"},
        {"a position added, its automatic name in the screen's language", added,
         "Pozicioni u shtua: P3 Dritare · 2 fusha", "Position added: P3 Window · 2 fields",
         "Pozicija dodata: P3 Prozor · 2 polja"},
        {"a position saved, its own name", saved, "Pozicioni u ruajt: P3 Dritarja e kuzhinës",
         "Position saved: P3 Dritarja e kuzhinës", "Pozicija sačuvana: P3 Dritarja e kuzhinës"},
        {"a position's quantity", recounted, "Pozicioni u ruajt: P3 Dritarja e kuzhinës (sasia 3)",
         "Position saved: P3 Dritarja e kuzhinës (quantity 3)",
         "Pozicija sačuvana: P3 Dritarja e kuzhinës (količina 3)"},
        {"a position deleted, as it was",
         Json{{"op", "delete_item"},
              {"quote", "q1"},
              {"item", "i1"},
              {"was",
               {{"position", "P1"},
                {"kind", "window"},
                {"name", "Window · 2 fields"},
                {"design", twoFields}}}},
         "Pozicioni u fshi: P1 Dritare · 2 fusha", "Position deleted: P1 Window · 2 fields",
         "Pozicija obrisana: P1 Prozor · 2 polja"},
        {"a position deleted, queued by an earlier version",
         Json{{"op", "delete_item"}, {"quote", "q1"}, {"item", "i2"}}, "Pozicioni u fshi: P2 Hyrja",
         "Position deleted: P2 Hyrja", "Pozicija obrisana: P2 Hyrja"},
        {"a price",
         Json{{"op", "item_values"},
              {"quote", "q1"},
              {"item", "i1"},
              {"values", {{"unit_price", 1234.5}, {"manual_price", true}}}},
         "Pozicioni u ndryshua: P1 Dritare · 2 fusha (çmimi 1.234,50 €)",
         "Position changed: P1 Window · 2 fields (price 1.234,50 €)",
         "Pozicija izmenjena: P1 Prozor · 2 polja (cena 1.234,50 €)"},
        {"a new name",
         Json{{"op", "item_values"},
              {"quote", "q1"},
              {"item", "i2"},
              {"values", {{"name", "Dera e oborrit"}}}},
         "Pozicioni u ndryshua: P2 (emri „Dera e oborrit“)", "Position changed: P2 (name “Dera e oborrit”)",
         "Pozicija izmenjena: P2 (naziv „Dera e oborrit“)"},
        {"a quote made offline", Json{{"op", "create_quote"}, {"quote", "q9"}}, "Oferta u krijua",
         "Quote created", "Ponuda kreirana"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The code is the same throughout, since only the naming of the change is compared here.
        // The language is passed in directly, so StringsScope is not touched.
        const Json entry{{"operation", c.operation}, {"code", "quote_converted"}};
        EXPECT_EQ(describeRefusal(S(Lang::sq), entry, cached).what, QString::fromUtf8(c.sq));
        EXPECT_EQ(describeRefusal(S(Lang::en), entry, cached).what, QString::fromUtf8(c.en));
        EXPECT_EQ(describeRefusal(S(Lang::sr), entry, cached).what, QString::fromUtf8(c.sr));
    }
}

TEST(RefusedChangesDialog, TwoRefusalsFitTheirDialogInEveryScreenLanguageWithoutScrolling)
{
    QWidget window;
    window.resize(1440, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The longest a change is named by: a language with its texts and rate, a position by its own name.
    const std::vector<Json> entries{
        Json{{"operation",
              {{"op", "update_quote"},
               {"quote", "q1"},
               {"values", {{"language", "de"}, {"intro_text", "…"}, {"notes", "…"}, {"vat_rate", 19}}}}},
             {"code", "quote_converted"}},
        Json{{"operation",
              {{"op", "delete_item"},
               {"quote", "q2"},
               {"item", "i1"},
               {"was", {{"position", "P12"}, {"kind", "door"}, {"name", "Dera e ballkonit me roletë"}}}}},
             {"code", "not_found"}}};
    // A source without a store. After the four functions for the banner come the list of refusals,
    // the dismissal of one by its index, and the lookup in the cache. The entries are captured by
    // value, so the source does not depend on the vector above.
    OfflineSource source{
        [] { return true; },
        [] { return 0; },
        [] {},
        [](QObject *, std::function<void()>) { return QMetaObject::Connection(); },
        [entries] { return entries; },
        [](int) {},
        [](const QString &key) -> std::optional<Json> {
            // The first quote has a number and a long title; the other has none, so its line
            // starts with "Quote without a number". Both make the rows as long as they get in use.
            if (key == QLatin1String("quote.q1"))
                return Json{{"number", "2026-0012"}, {"title", "Dritaret e kuzhinës dhe dera e ballkonit"}};
            return Json{{"number", "OFFLINE"}, {"title", "Vila Berisha, kati i dytë"}};
        }};
    for (const Lang lang : {Lang::sq, Lang::en, Lang::sr}) {
        SCOPED_TRACE(lang.code().toStdString());
        StringsScope::instance().setS(S(lang));
        // The task must be kept while the dialog is open; the dialog is part of a coroutine that
        // is still running.
        auto task = showRefusedChanges(&window, source);
        shared::MDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // A dialog of the language before may still be a child of the window, so the visible
            // one is picked.
            for (shared::MDialog *shown : window.findChildren<shared::MDialog *>())
                if (shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        }));
        // Gives the layout time to settle, as the scroll bar is shown or hidden by the final
        // height of the rows.
        QTest::qWait(50);
        auto *body = dialog->findChild<QAbstractScrollArea *>(QStringLiteral("dialogBody"));
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->verticalScrollBar()->isVisible()) << "the whole list shows at once";
        // Ends the dialog, and the wait lets its coroutine finish before the next language opens a
        // new one.
        dialog->reject();
        mirovel::test::waitFor(task);
    }
    StringsScope::instance().setS(S(Lang::sq));
}

TEST(OfflineBannerText, EveryCountTakesItsLanguagesFormWaitingAndSending)
{
    struct Case
    {
        Lang lang;
        bool online;
        int waiting;
        const char *expected;
    };
    // Serbian has three forms, which is why 1, 2, 5 and 21 are all tried: 2 takes "izmene
    // napravljene" and 5 takes "izmena napravljenih", while 21 goes with 1 as "izmena
    // napravljena". The verb changes too, "Šalju" for 2 and "Šalje" for the others. Albanian and
    // English need one and many.
    const std::vector<Case> cases{
        {Lang::sq, true, 1, "Po dërgohet 1 ndryshim i bërë pa internet…"},
        {Lang::sq, true, 2, "Po dërgohen 2 ndryshime të bëra pa internet…"},
        {Lang::en, true, 1, "Sending 1 change made offline…"},
        {Lang::en, true, 3, "Sending 3 changes made offline…"},
        {Lang::sr, true, 1, "Šalje se 1 izmena napravljena bez interneta…"},
        {Lang::sr, true, 2, "Šalju se 2 izmene napravljene bez interneta…"},
        {Lang::sr, true, 5, "Šalje se 5 izmena napravljenih bez interneta…"},
        {Lang::sr, true, 21, "Šalje se 21 izmena napravljena bez interneta…"},
        {Lang::en, false, 1,
         "Offline · quotes are kept on this device (1 change waiting) and sent by themselves when the "
         "internet is back"},
        {Lang::en, false, 2,
         "Offline · quotes are kept on this device (2 changes waiting) and sent by themselves when the "
         "internet is back"},
        {Lang::sq, false, 1,
         "Pa internet · ofertat ruhen në këtë pajisje (1 ndryshim pret) dhe dërgohen vetë kur të kthehet "
         "interneti"},
        {Lang::sr, false, 2,
         "Bez interneta · ponude se čuvaju na uređaju (2 izmene čekaju) i šalju se kad se internet vrati"},
        {Lang::sr, false, 5,
         "Bez interneta · ponude se čuvaju na uređaju (5 izmena čeka) i šalju se kad se internet vrati"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(offlineBannerText(S(c.lang), c.online, c.waiting), QString::fromUtf8(c.expected));
    }
    // Online with nothing waiting has no text; it is the state in which the strip is hidden.
    EXPECT_EQ(offlineBannerText(S(Lang::en), true, 0), QString());
}

} // namespace
} // namespace mirovel::domain_widgets
