/*
 * Checks the building blocks of a page: the header's padding and wrapping, the empty state's
 * visibility and sizes, and the loader's whole life from first display to deletion. The loader
 * tests replace the real read with one that stays open until the test ends it, so they decide when
 * and in which order loads finish. LoaderFixture starts such a read for every load and turns each
 * value into a label; the tests end a read by its index and wait for the label, the spinner or the
 * failure to show. Texts come from the shared language setting, which the wording test changes as
 * it runs.
 */
#include "../backend/log_capture.h"
#include "../support/grab_on_failure.h"
#include "client/errors.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/page.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace mirovel::shared;
namespace client = mirovel::client;
namespace l10n = mirovel::l10n;

namespace {

/** A read that ends when the test says so, with a value or a failure. */
class PendingRead : public QObject
{
    Q_OBJECT
public:
    // The value is stored before the signal goes out, because the waiting coroutine reads it once
    // it resumes. The signal is not remembered: run() must already be waiting, or it would wait
    // for another one.
    void succeed(std::optional<int> value)
    {
        m_value = value;
        emit finished();
    }
    void fail(const QString &text)
    {
        failWith(std::make_exception_ptr(std::runtime_error(text.toStdString())));
    }
    // Takes any exception type, so a test can choose the kind of failure; fail() is the short form
    // for a std::runtime_error.
    void failWith(std::exception_ptr failure)
    {
        m_failure = std::move(failure);
        emit finished();
    }

    QCoro::Task<std::optional<int>> run()
    {
        ++calls;
        QPointer<PendingRead> self(this);
        // Suspends here until succeed() or failWith() emits. A stored failure is thrown into the
        // awaiting loader and goes before any value.
        co_await qCoro(this, &PendingRead::finished);
        if (m_failure)
            std::rethrow_exception(m_failure);
        co_return m_value;
    }

    int calls = 0;

signals:
    // The class is declared in a .cpp file, so the body of this signal comes from the .moc file
    // included at the end.
    void finished();

private:
    std::optional<int> m_value;
    std::exception_ptr m_failure;
};

/** The loader of a list page; each load waits on its own PendingRead. */
struct LoaderFixture
{
    // Held by pointer because each running coroutine keeps the address of its read, which must not
    // change when the vector grows. Declared before the loader, so the loader is destroyed first.
    std::vector<std::unique_ptr<PendingRead>> reads;
    std::unique_ptr<Loader<std::optional<int>>> loader;
    int built = 0;

    // Both lambdas hold the fixture's address, so it must stay where it was built;
    // LoaderGoneBeforeItsReadEndsIsLeftAlone keeps it on the heap for that test.
    LoaderFixture()
    {
        loader = std::make_unique<Loader<std::optional<int>>>(
            [this]() {
                reads.push_back(std::make_unique<PendingRead>());
                return reads.back()->run();
            },
            [this](const std::optional<int> &value, auto) {
                // Counts the builds, so a test can tell that a result was dropped and not merely
                // covered by a newer one. The dereference below needs a value: the loader must not
                // call this for an empty optional, which NoValueKeepsTheSpinner checks.
                ++built;
                auto *label = new QLabel(QString::number(*value));
                label->setObjectName(QStringLiteral("content"));
                return label;
            });
        loader->resize(300, 200);
    }

    // Empty when there is no content, when it is not a label, or when it is hidden, so one
    // comparison covers both presence and visibility.
    QString shownText() const
    {
        auto *label = loader->content() ? qobject_cast<QLabel *>(loader->content()) : nullptr;
        return label && label->isVisible() ? label->text() : QString();
    }
    // The spinner is looked up without a null check: it has to exist as a child even while it is
    // hidden. The same holds for the failure block below.
    bool spinnerShown() const
    {
        return loader->findChild<QWidget *>(QStringLiteral("loaderSpinner"))->isVisible();
    }
    bool failureShown() const
    {
        return loader->findChild<QWidget *>(QStringLiteral("loaderFailure"))->isVisible();
    }
};

} // namespace

TEST(PageHeaderTest, PaddingFollowsTheWindowWidth)
{
    struct Case
    {
        int window, left, right;
    };
    // The widths stand on both sides of each change: the left padding goes from 16 to 24 between
    // 690 and 700, the right one from 56 to 24 between 730 and 760.
    for (const Case &c :
         std::vector<Case>{{730, 24, 56}, {690, 16, 56}, {800, 24, 24}, {700, 24, 56}, {760, 24, 24}}) {
        SCOPED_TRACE(c.window);
        QWidget window;
        auto *header = new PageHeader(QStringLiteral("Quotes"), &window);
        window.resize(c.window, 200);
        header->resize(c.window, 64);
        window.show();
        const QMargins m = PageHeader::paddingFor(c.window);
        EXPECT_EQ(m.left(), c.left);
        EXPECT_EQ(m.right(), c.right);
        EXPECT_EQ(m.top(), 12);
        EXPECT_EQ(header->layout()->contentsMargins(), m);
    }
}

TEST(PageHeaderTest, WrapsActionsOntoASecondLineWhenNarrow)
{
    QWidget window;
    auto *header = new PageHeader(QStringLiteral("Customers"), &window);
    header->setSubtitle(QStringLiteral("128"));
    header->addAction(new MButton(QStringLiteral("PDF"), MButtonKind::secondary));
    header->addAction(new MButton(QStringLiteral("New customer"), MButtonKind::primary));
    window.resize(900, 200);
    // The window has no layout, so the test does a layout's work and gives the header the height
    // it asks for at that width.
    header->setGeometry(0, 0, 900, header->layout()->heightForWidth(900));
    window.show();
    mirovel::test::GrabOnFailure shot(&window);
    // Layout requests are posted events; without this the line count could still be that of an
    // earlier size.
    QApplication::processEvents();
    EXPECT_EQ(header->lineCount(), 1);
    EXPECT_GE(header->height(), 64);
    auto *subtitle = header->findChild<QLabel *>(QStringLiteral("pageSubtitle"));
    EXPECT_TRUE(subtitle->isVisible());

    // At 260 the title and both buttons no longer fit on one line, so the height asked for must
    // grow along with the line count.
    const int narrowHeight = header->layout()->heightForWidth(260);
    header->setGeometry(0, 0, 260, narrowHeight);
    QApplication::processEvents();
    EXPECT_EQ(header->lineCount(), 2);
    EXPECT_GT(narrowHeight, header->layout()->heightForWidth(900));
}

TEST(EmptyStateTest, ShowsOnlyIconAndTitleWithoutBodyOrAction)
{
    EmptyState empty(kitIcon(KitIcon::inbox), QStringLiteral("No orders yet"));
    empty.resize(500, 400);
    empty.show();
    mirovel::test::GrabOnFailure shot(&empty);
    EXPECT_TRUE(empty.findChild<QLabel *>(QStringLiteral("emptyTitle"))->isVisible());
    EXPECT_FALSE(empty.findChild<QLabel *>(QStringLiteral("emptyBody"))->isVisible());
    // The body label exists from the start and is only hidden, while a button exists only once
    // setAction() has passed one in.
    EXPECT_EQ(empty.findChild<MButton *>(), nullptr);

    empty.setBody(QStringLiteral("When a customer accepts a quote, send it to production in one click."));
    auto *action = new MButton(QStringLiteral("New quote"), MButtonKind::primary);
    empty.setAction(action);
    QApplication::processEvents();
    auto *body = empty.findChild<QLabel *>(QStringLiteral("emptyBody"));
    EXPECT_TRUE(body->isVisible());
    // The state is 500 wide, so 360 is the body's own limit and not the room it has.
    EXPECT_LE(body->width(), 360);
    EXPECT_TRUE(action->isVisible());
    EXPECT_GT(action->y(), body->geometry().bottom());
}

TEST(EmptyStateTest, AWideStateWithoutABodyAsksForNoNegativeSize)
{
    // Sized before it is first shown, as a list's empty state is, and never given a body.
    mirovel::backend::test::LogCapture log;
    // Built after the log capture, so a warning from construction, resizing or showing is caught
    // as well.
    EmptyState empty(kitIcon(KitIcon::inbox), QStringLiteral("Nothing below minimum"));
    empty.resize(700, 400);
    empty.show();
    mirovel::test::GrabOnFailure shot(&empty);
    QApplication::processEvents();
    EXPECT_EQ(log.lines().filter(QStringLiteral("Negative sizes")), QStringList());
    EXPECT_EQ(empty.findChild<QLabel *>(QStringLiteral("emptyBody"))->minimumHeight(), 0);
    // The title's positive height shows that sizing did take place, so the body's 0 is not just
    // the starting value.
    EXPECT_GT(empty.findChild<QLabel *>(QStringLiteral("emptyTitle"))->minimumHeight(), 0);
}

TEST(EmptyStateTest, ShrinksAgainInANarrowerPageAfterAWideOne)
{
    // A window made narrower after a wide start: the block follows instead of holding the page wide.
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *empty = new EmptyState(kitIcon(KitIcon::inbox), QStringLiteral("No quotes yet"), &page);
    empty->setBody(QStringLiteral("Draw the first window and the price follows."));
    column->addWidget(empty);
    page.resize(1200, 500);
    page.show();
    mirovel::test::GrabOnFailure shot(&page);
    // The wide layout has to take hold first. Without this step the page would go straight to 600,
    // and a width kept from the 1200 layout would never show up.
    QApplication::processEvents();
    page.resize(600, 500);
    QApplication::processEvents();
    EXPECT_LE(page.minimumSizeHint().width(), 600);
    EXPECT_LE(empty->width(), 600);
    EXPECT_LE(empty->findChild<QLabel *>(QStringLiteral("emptyTitle"))->width(), 600);
}

TEST(LoaderTest, LoadsAtFirstDisplayAndBuildsTheValue)
{
    LoaderFixture f;
    EXPECT_TRUE(f.reads.empty()) << "nothing loads before the loader is shown";
    f.loader->show();
    // The read begins inside show() itself, with no event loop turn in between.
    ASSERT_EQ(f.reads.size(), 1u);
    EXPECT_TRUE(f.spinnerShown());
    f.reads[0]->succeed(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shownText() == QStringLiteral("7"); }, 2000));
    EXPECT_FALSE(f.spinnerShown());
    f.loader->hide();
    f.loader->show();
    EXPECT_EQ(f.reads.size(), 1u) << "showing again does not load again";
}

TEST(LoaderTest, FailureShowsItsWordsAndRetryLoadsAgain)
{
    LoaderFixture f;
    f.loader->show();
    mirovel::test::GrabOnFailure shot(f.loader.get());
    // The exception's own text must not reach the user: a plain std::runtime_error gets the same
    // wording as a lost connection.
    f.reads[0]->fail(QStringLiteral("Connection refused\nat socket 3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.failureShown(); }, 2000));
    EXPECT_EQ(f.loader->failureText(),
              l10n::currentS().t("Kjo kërkon internet. Provoni kur të keni lidhje.",
                                 "This needs the internet. Try again when you are online.",
                                 "Ovo traži internet. Pokušajte kad budete na mreži."));

    QTest::mouseClick(f.loader->findChild<MButton *>(QStringLiteral("loaderRetry")), Qt::LeftButton);
    ASSERT_EQ(f.reads.size(), 2u);
    // Retry keeps the failure on screen and does not clear it first; only the second read's value
    // takes its place.
    EXPECT_TRUE(f.failureShown()) << "the failure stays until the new load ends";
    f.reads[1]->succeed(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shownText() == QStringLiteral("3"); }, 2000));
    EXPECT_FALSE(f.failureShown());
}

TEST(LoaderTest, AFailureIsWordedInTheScreensLanguageWithTheMarkOfItsKind)
{
    const struct
    {
        const char *name;
        std::exception_ptr failure;
        const char *sq;
        const char *en;
        bool offline;
    } cases[] = {
        {"a suspended company",
         std::make_exception_ptr(client::BackendError(403, "company_suspended", "The company is suspended")),
         "Kompania është pezulluar.", "The company is suspended.", false},
        {"a role without the right",
         std::make_exception_ptr(client::BackendError(403, "42501", "permission denied for table quotes")),
         "Roli juaj nuk e lejon këtë.", "Your role does not allow this.", false},
        {"any other refusal",
         std::make_exception_ptr(client::BackendError(500, "internal", "Internal error")),
         "Diçka shkoi keq. Provoni përsëri.", "Something went wrong. Please try again.", false},
        {"the network", std::make_exception_ptr(client::NetworkError(QStringLiteral("unreachable"))),
         "Kjo kërkon internet. Provoni kur të keni lidhje.",
         "This needs the internet. Try again when you are online.", true},
    };
    // Two of the cases share status 403 and differ in their code, so the status alone cannot
    // choose the words. The loader starts in Albanian each time, since the case before left
    // English set.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
        LoaderFixture f;
        f.loader->show();
        f.reads[0]->failWith(c.failure);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.failureShown(); }, 2000));
        EXPECT_EQ(f.loader->failureText(), QString::fromUtf8(c.sq));
        EXPECT_EQ(f.loader->failedOffline(), c.offline) << "the no-network mark only for the network";
        // No reload happens in between, so the loader must keep the failure itself and word it
        // when asked, not store a finished text.
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        EXPECT_EQ(f.loader->failureText(), QString::fromUtf8(c.en)) << "worded again in the new language";
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

TEST(LoaderTest, NewestLoadDecidesAndReloadKeepsTheLastValue)
{
    LoaderFixture f;
    f.loader->show();
    f.reads[0]->succeed(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shownText() == QStringLiteral("1"); }, 2000));

    // Each reload starts a read at once, even with one still running, so reads 1 and 2 are open
    // together. Read 2 ends first and wins.
    f.loader->reload();
    f.loader->reload();
    ASSERT_EQ(f.reads.size(), 3u);
    EXPECT_EQ(f.shownText(), QStringLiteral("1")) << "the last value stays while reloading";
    f.reads[2]->succeed(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shownText() == QStringLiteral("30"); }, 2000));
    f.reads[1]->succeed(20); // an older load ending late is ignored
    QApplication::processEvents();
    EXPECT_EQ(f.shownText(), QStringLiteral("30"));
    // One build for 1 and one for 30; the late 20 was never built.
    EXPECT_EQ(f.built, 2);
}

TEST(LoaderTest, NoValueKeepsTheSpinner)
{
    LoaderFixture f;
    f.loader->show();
    // The read ends without an error but has nothing to show yet, so the loader goes on as if it
    // were still loading.
    f.reads[0]->succeed(std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(f.spinnerShown());
    EXPECT_EQ(f.built, 0);
}

TEST(LoaderTest, LoaderGoneBeforeItsReadEndsIsLeftAlone)
{
    auto f = std::make_unique<LoaderFixture>();
    f->loader->show();
    // Taken out of the fixture so that the test owns it and can end it after the loader is gone.
    // The fixture itself stays alive, because the build counter is read at the end.
    auto read = std::move(f->reads[0]);
    f->loader.reset();
    read->succeed(5); // must not touch the deleted loader
    QApplication::processEvents();
    EXPECT_EQ(f->built, 0);
}

#include "page_test.moc"
