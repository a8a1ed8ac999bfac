#include "../support/wait_for.h"
#include "data/run_off_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace mirovel::data {
namespace {

using namespace std::chrono_literals;

TEST(RunOffThread, WorksOnAnotherThreadWhileTheUiThreadGoesOn)
{
    QThread *const uiThread = QThread::currentThread();
    // The work can only finish when a timer of the UI thread has fired meanwhile, so the
    // event loop must keep running while the work runs.
    auto released = std::make_shared<std::promise<void>>();
    QTimer::singleShot(20ms, [released] { released->set_value(); });
    auto task = runOffThread([uiThread, done = released->get_future().share()] {
        const bool freed = done.wait_for(10s) == std::future_status::ready;
        return std::make_pair(QThread::currentThread() != uiThread, freed);
    });
    const auto [elsewhere, freed] = mirovel::test::waitFor(task);
    EXPECT_TRUE(elsewhere);
    EXPECT_TRUE(freed) << "the UI thread's timer fired while the work ran";
}

TEST(RunOffThread, ResultsAndFailuresComeBackToTheCaller)
{
    EXPECT_EQ(mirovel::test::waitFor(runOffThread([] { return QStringLiteral("digest"); })),
              QStringLiteral("digest"));
    auto owned = mirovel::test::waitFor(runOffThread([] { return std::make_unique<int>(7); }));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(*owned, 7) << "a result that can only be moved";

    int ran = 0;
    mirovel::test::waitFor(runOffThread([&ran] { ++ran; }));
    EXPECT_EQ(ran, 1);

    EXPECT_THROW(
        mirovel::test::waitFor(runOffThread([]() -> int { throw std::invalid_argument("bad pin"); })),
        std::invalid_argument)
        << "the work's own exception type";
    EXPECT_THROW(mirovel::test::waitFor(runOffThread([] { throw 42; })), int);
}

TEST(RunOffThread, AWorkThatEndsAtOnceIsHeardOfEveryTime)
{
    // A work this short may end before its caller waits for it; each of these once could be missed,
    // about one in three thousand on a busy machine, and its caller then waited for ever.
    int lost = 0;
    for (int i = 0; i < 5000; ++i) {
        try {
            mirovel::test::waitFor(runOffThread([i] { return i; }), 2s);
        } catch (const std::runtime_error &) {
            ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
}

} // namespace
} // namespace mirovel::data
