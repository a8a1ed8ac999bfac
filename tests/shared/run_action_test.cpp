/*
 * Runs runAction, orNothing and succeeded on real coroutines with short sleeps, then checks what
 * the user would see. The fixture puts a page with one button in the kit window and records the
 * busy callback's values, so each test can compare the task's result, the button, those values and
 * the toast. The toast overlay is looked up under the window, not the page, so it can still be
 * read after a page is deleted. Table-driven tests share one window, so they clear or delete what
 * a case left before the next one starts.
 */
#include "client/errors.h"
#include "kit_test_support.h"
#include "l10n/strings.h"
#include "shared/error_text.h"
#include "shared/m_button.h"
#include "shared/run_action.h"
#include "shared/standing.h"
#include "shared/toast.h"

#include <QCoro/QCoroTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mirovel::shared {
namespace {

using namespace std::chrono_literals;

class RunActionTest : public test::EnglishKitWindowTest
{
protected:
    void SetUp() override
    {
        EnglishKitWindowTest::SetUp();
        // Long enough that no toast expires before its test reads it. The setting belongs to the
        // class, not to one overlay, so TearDown has to set it again.
        ToastOverlay::setDisplayTime(10s);
        // The window owns the page and the page owns the button, so neither is deleted by hand.
        page = new QWidget(window.get());
        page->setObjectName(QStringLiteral("page"));
        button = new MButton(QStringLiteral("Save"), MButtonKind::primary, page);
        button->setObjectName(QStringLiteral("saveButton"));
    }
    void TearDown() override
    {
        // Without this the ten seconds from SetUp would carry over into later tests in the same
        // process.
        ToastOverlay::setDisplayTime(4000ms);
        EnglishKitWindowTest::TearDown();
    }

    /** The toast on screen: its text and whether it is an error; empty when none shows. */
    std::pair<QString, bool> toast() const
    {
        // A missing overlay counts as no toast. That matters after a case has deleted the overlay
        // and the next one shows nothing.
        ToastOverlay *overlay = window->findChild<ToastOverlay *>();
        if (!overlay || overlay->currentMessage().isEmpty())
            return {QString(), false};
        return {overlay->currentMessage(), overlay->currentIsError()};
    }

    QWidget *page = nullptr;
    MButton *button = nullptr;
    // The values given to the busy callback, in order: {true, false} is a run that ended with its
    // page alive, {true} alone one whose page was deleted.
    std::vector<bool> busyCalls;
};

TEST_F(RunActionTest, SuccessShowsItsToastAndClearsTheBusyState)
{
    bool busyDuringStep = false;
    auto task = runAction(page,
                          [&](ActionScope &scope) -> QCoro::Task<> {
                              co_await scope.wait(QCoro::sleepFor(10ms));
                              // Read after the wait, so it proves that the button stays busy while
                              // the work is suspended, not just when it starts.
                              busyDuringStep = button->isBusy();
                          },
                          {.button = button,
                           .busy = [&](bool busy) { busyCalls.push_back(busy); },
                           .success = QStringLiteral("Saved")});
    // The lambdas hold references to locals of the test, so the task has to finish before the test
    // returns.
    EXPECT_TRUE(mirovel::test::waitFor(task));
    EXPECT_TRUE(busyDuringStep);
    EXPECT_FALSE(button->isBusy());
    EXPECT_EQ(busyCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(toast(), std::make_pair(QStringLiteral("Saved"), false));
}

TEST_F(RunActionTest, EveryFailureReachesTheUserAsAnErrorToast)
{
    // The expected texts come from the English strings because the fixture shows its window in
    // English.
    const l10n::S s(l10n::Lang::en);
    struct Case
    {
        const char *name;
        std::function<void()> fail;
        // Left empty, the choice of words stays with runAction; when set, its result becomes the
        // toast.
        std::function<QString(const std::exception &)> failureText;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"service refusal",
         [] {
             // The refusal's own words, "Internal error", must not reach the user: the expected
             // toast is the general sentence.
             throw client::BackendError(500, QStringLiteral("internal"), QStringLiteral("Internal error"));
         },
         {},
         s.somethingWrong()},
        {"a refusal with words of its own",
         [] { throw client::BackendError(403, QStringLiteral("42501"), QStringLiteral("denied")); },
         {},
         refusalText(s, QStringLiteral("42501"))},
        {"network failure",
         [] { throw client::NetworkError(QStringLiteral("unreachable")); },
         {},
         errorText(s, client::NetworkError(QStringLiteral("x")))},
        {"not a std::exception", [] { throw 42; }, {}, s.somethingWrong()},
        {"the page's own text", [] { throw std::runtime_error("transfer_ownership_first"); },
         [](const std::exception &error) { return QString::fromUtf8(error.what()).toUpper(); },
         QStringLiteral("TRANSFER_OWNERSHIP_FIRST")},
        {"a failing text function", [] { throw std::runtime_error("x"); },
         [](const std::exception &) -> QString { throw std::logic_error("no text"); }, s.somethingWrong()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The vector belongs to the fixture, so values from the case before would otherwise be
        // counted here.
        busyCalls.clear();
        bool stepAfterFailure = false;
        auto task = runAction(page,
                              [&](ActionScope &scope) -> QCoro::Task<> {
                                  co_await scope.wait(QCoro::sleepFor(1ms));
                                  // Throws in every case, so the flag on the next line stays false
                                  // unless the failure was swallowed.
                                  c.fail();
                                  stepAfterFailure = true;
                              },
                              {.button = button,
                               .busy = [&](bool busy) { busyCalls.push_back(busy); },
                               .success = QStringLiteral("Saved"),
                               .failureText = c.failureText});
        // Starts as true so that the check for false below also fails if waitFor throws before
        // assigning it.
        bool done = true;
        EXPECT_NO_THROW(done = mirovel::test::waitFor(task));
        EXPECT_FALSE(done);
        EXPECT_FALSE(stepAfterFailure);
        EXPECT_FALSE(button->isBusy()) << "the button works again";
        EXPECT_EQ(busyCalls, (std::vector<bool>{true, false}));
        EXPECT_EQ(toast(), std::make_pair(c.expected, true));
        // The next case's toast must not queue behind this one.
        delete window->findChild<ToastOverlay *>();
    }
}

TEST_F(RunActionTest, ARefusalTheMembersStandingMayExplainIsLeftToTheAppWhenItToldIt)
{
    const l10n::S s(l10n::Lang::en);
    int asked = 0;
    bool changed = false;
    // A scope guard, not an owner: the deleter frees nothing and only clears the standing check.
    // The check refers to asked and changed, so the guard is declared after them and therefore
    // runs before they go, even if the test leaves early.
    const std::unique_ptr<int, void (*)(int *)> cleared(&asked, [](int *) { setStandingCheck({}); });
    setStandingCheck([&]() -> QCoro::Task<bool> {
        // Counted before the wait, so a check that was started is seen even if its answer were
        // ignored.
        ++asked;
        co_await QCoro::sleepFor(5ms);
        co_return changed;
    });
    // Only 403 with 42501 and 404 with not_found ask the check. If it answers true the page shows
    // no toast, if false the usual refusal text appears. The 409 row sets the answer to true but
    // expects no question, so its text must appear regardless.
    const struct
    {
        const char *name;
        int status;
        const char *code;
        // The answer the check gives when asked: true means the app has dealt with the refusal
        // itself.
        bool standingChanged;
        int asks;         // whether the app's check is asked
        QString expected; // the page's toast
    } cases[] = {
        {"no right, standing changed", 403, "42501", true, 1, QString()},
        {"no row, standing changed", 404, "not_found", true, 1, QString()},
        {"no right, standing holds", 403, "42501", false, 1, refusalText(s, QStringLiteral("42501"))},
        {"no row, standing holds", 404, "not_found", false, 1, refusalText(s, QStringLiteral("not_found"))},
        {"another refusal", 409, "quote_converted", true, 0,
         refusalText(s, QStringLiteral("quote_converted"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        // Must be set before the action starts, because the check reads it by reference when the
        // refusal arrives.
        changed = c.standingChanged;
        auto task = runAction(page, [&c](ActionScope &) -> QCoro::Task<> {
            co_await QCoro::sleepFor(1ms);
            throw client::BackendError(c.status, QString::fromLatin1(c.code), QStringLiteral("refused"));
        });
        // The result is false even when the check explains the refusal; only the toast is held
        // back.
        EXPECT_FALSE(mirovel::test::waitFor(task));
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(toast().first, c.expected);
        delete window->findChild<ToastOverlay *>();
    }
}

TEST_F(RunActionTest, APageDeletedDuringAWaitIsNotTouchedAgain)
{
    struct Case
    {
        const char *name;
        // With false the wait ends normally after its page is gone, with true it ends in an
        // exception; both must leave the same trace.
        bool failAfterWait; // the step that ends the wait fails as well
    };
    for (const Case c : {Case{"step succeeds", false}, Case{"step fails", true}}) {
        SCOPED_TRACE(c.name);
        busyCalls.clear();
        // Each case needs a page of its own, since the fixture's page must survive and this one is
        // deleted midway.
        auto *doomed = new QWidget(window.get());
        auto *doomedButton = new MButton(QStringLiteral("Save"), MButtonKind::primary, doomed);
        bool stepAfterWait = false;
        auto task = runAction(doomed,
                              [&](ActionScope &scope) -> QCoro::Task<> {
                                  // The inner lambda is called at once, but its closure lives
                                  // until the whole co_await expression ends, so its references
                                  // hold during the sleep.
                                  co_await scope.wait([&]() -> QCoro::Task<> {
                                      co_await QCoro::sleepFor(30ms);
                                      if (c.failAfterWait)
                                          throw client::NetworkError(QStringLiteral("unreachable"));
                                  }());
                                  // Must stay unset even when the wait itself succeeds: once the
                                  // page is gone, scope.wait does not let the step carry on.
                                  stepAfterWait = true;
                              },
                              {.button = doomedButton,
                               .busy = [&](bool busy) { busyCalls.push_back(busy); },
                               .success = QStringLiteral("Saved")});
        // The task has already started and is inside its 30 ms sleep here. Deleting the page takes
        // its child button along, so anything that touched either afterwards would use freed
        // memory.
        delete doomed;
        bool done = true;
        EXPECT_NO_THROW(done = mirovel::test::waitFor(task));
        EXPECT_FALSE(done);
        EXPECT_FALSE(stepAfterWait);
        EXPECT_EQ(busyCalls, std::vector<bool>{true}) << "nothing reaches the deleted page";
        EXPECT_EQ(toast().first, QString()) << "nobody is left to tell";
    }
}

TEST_F(RunActionTest, ABusyButtonDoesNotStartItsActionTwice)
{
    int runs = 0;
    // Counts before its wait, so a run shows in the count as soon as it starts.
    auto slow = [&](ActionScope &scope) -> QCoro::Task<> {
        ++runs;
        co_await scope.wait(QCoro::sleepFor(20ms));
    };
    // Runs up to its first wait before returning, so the button is already busy when the second
    // call is made.
    auto first = runAction(page, slow, {.button = button});
    auto second = runAction(page, slow, {.button = button});
    // The second call ends as false without running its step, leaving runs at 1.
    EXPECT_FALSE(mirovel::test::waitFor(second));
    EXPECT_TRUE(mirovel::test::waitFor(first));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(mirovel::test::waitFor(runAction(page, slow, {.button = button}))) << "free again afterwards";
    EXPECT_EQ(runs, 2);
}

TEST_F(RunActionTest, ActionsWithoutAButtonRunSideBySide)
{
    int runs = 0;
    auto slow = [&](ActionScope &scope) -> QCoro::Task<> {
        ++runs;
        co_await scope.wait(QCoro::sleepFor(10ms));
    };
    // Without a button there is no busy state to refuse the second call, so both steps start and
    // wait at the same time.
    auto first = runAction(page, slow);
    auto second = runAction(page, slow);
    EXPECT_TRUE(mirovel::test::waitFor(first));
    EXPECT_TRUE(mirovel::test::waitFor(second));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(toast().first, QString()) << "no success text, no toast";
}

TEST_F(RunActionTest, TheAfterStepRunsOnSuccessAndWhenThePageWentButNotAfterAFailureOrAStop)
{
    // How a run ends: normally, with its page deleted during the wait, by an exception from the
    // work, by the work calling stop, or by an exception from the after-step.
    enum class End { success, pageGone, failure, stop, afterFails };
    struct Case
    {
        const char *name;
        End end;
        bool afterRuns;
        // Done is expected only after full success: a deleted page or a failing after-step skips
        // it, although the after-step itself did run.
        bool doneCalled;
        std::pair<QString, bool> toast;
    };
    const l10n::S s(l10n::Lang::en);
    const std::vector<Case> cases = {
        {"success", End::success, true, true, {QStringLiteral("Saved"), false}},
        {"page gone during the work", End::pageGone, true, false, {QString(), false}},
        {"failure", End::failure, false, false, {s.somethingWrong(), true}},
        {"stopped by the work", End::stop, false, false, {QString(), false}},
        {"the after-step fails",
         End::afterFails,
         true,
         false,
         {errorText(s, client::NetworkError(QStringLiteral("x"))), true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        busyCalls.clear();
        auto *target = new QWidget(window.get());
        int afterRuns = 0;
        int doneCalls = 0;
        auto task = runAction(target,
                              [&](ActionScope &scope) -> QCoro::Task<> {
                                  co_await scope.wait(QCoro::sleepFor(10ms));
                                  if (c.end == End::failure)
                                      throw std::runtime_error("refused");
                                  // Ends the work from inside without counting as a failure: no
                                  // toast and no after-step, but the task gives false and the busy
                                  // callback still gets its closing false.
                                  if (c.end == End::stop)
                                      ActionScope::stop();
                              },
                              {.busy = [&](bool busy) { busyCalls.push_back(busy); },
                               .success = QStringLiteral("Saved"),
                               .after = [&]() -> QCoro::Task<> {
                                   // Touches only locals of the test, never the page, because this
                                   // step also runs when the page has been deleted.
                                   ++afterRuns;
                                   co_await QCoro::sleepFor(1ms);
                                   if (c.end == End::afterFails)
                                       throw client::NetworkError(QStringLiteral("reload failed"));
                               },
                               .done = [&] { ++doneCalls; }});
        // Deleted while the work is still in its 10 ms sleep, so the page is gone before the step
        // continues.
        if (c.end == End::pageGone)
            delete target;
        bool done = false;
        EXPECT_NO_THROW(done = mirovel::test::waitFor(task));
        EXPECT_EQ(done, c.end == End::success);
        EXPECT_EQ(afterRuns, c.afterRuns ? 1 : 0);
        EXPECT_EQ(doneCalls, c.doneCalled ? 1 : 0);
        // A deleted page gets no closing false; the other four endings, failures included, do.
        const std::vector<bool> busy =
            c.end == End::pageGone ? std::vector<bool>{true} : std::vector<bool>{true, false};
        EXPECT_EQ(busyCalls, busy);
        EXPECT_EQ(toast(), c.toast);
        delete window->findChild<ToastOverlay *>();
        // In the pageGone case the page was deleted above, and a second delete would free it
        // twice.
        if (c.end != End::pageGone)
            delete target;
    }
}

TEST_F(RunActionTest, AFailureCanBeShownInThePagesOwnPlaceInsteadOfAToast)
{
    QString shown;
    auto task =
        runAction(page,
                  [](ActionScope &) -> QCoro::Task<> {
                      throw std::runtime_error("wrong password");
                      // Never reached, but it makes the lambda a coroutine, so the exception
                      // travels in its task instead of leaving the call directly.
                      co_return;
                  },
                  {.failureText = [](const std::exception &error) { return QString::fromUtf8(error.what()); },
                   .showFailure = [&](const QString &failure) { shown = failure; }});
    // Showing the failure elsewhere does not change the result: the task still gives false, and
    // the toast stays empty.
    EXPECT_FALSE(mirovel::test::waitFor(task));
    EXPECT_EQ(shown, QStringLiteral("wrong password"));
    EXPECT_EQ(toast().first, QString());
}

TEST_F(RunActionTest, QuietStepsGiveTheirValueOrNothing)
{
    // The flag is taken by value, so it is kept in the coroutine and survives the sleep.
    const auto value = [](bool fail) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(1ms);
        if (fail)
            throw client::NetworkError(QStringLiteral("unreachable"));
        co_return 7;
    };
    const auto step = [](bool fail) -> QCoro::Task<> {
        co_await QCoro::sleepFor(1ms);
        // An int, not a std::exception, so succeeded has to catch anything that is thrown.
        if (fail)
            throw 42;
    };
    // A value of 7 comes back wrapped in an optional; the same step failing gives nullopt on the
    // next line, with no exception reaching the test.
    EXPECT_EQ(mirovel::test::waitFor(orNothing(value(false))), std::optional<int>(7));
    EXPECT_EQ(mirovel::test::waitFor(orNothing(value(true))), std::nullopt);
    EXPECT_TRUE(mirovel::test::waitFor(succeeded(step(false))));
    EXPECT_FALSE(mirovel::test::waitFor(succeeded(step(true))));
}

} // namespace
} // namespace mirovel::shared
