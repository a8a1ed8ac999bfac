#include "backend/write_gate.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace mirovel::backend;
using namespace std::chrono_literals;

namespace {

/** Waits (without a time limit of its own) until `count` transactions wait at the gate. */
void untilWaiting(WriteGate &gate, int count)
{
    while (gate.waiting() < count)
        std::this_thread::yield();
}

} // namespace

TEST(WriteGateTest, TurnsGoToTheWaitingWriterWhoseLastTurnIsOldest)
{
    struct Case
    {
        const char *name;
        QString holder;       // writes first; the others arrive while it does
        QStringList arriving; // in order of arrival
        QStringList turns;    // the order they write in
    };
    const std::vector<Case> cases{
        {"a writer's second write waits behind another writer", "a", {"a", "b"}, {"b", "a"}},
        {"writers never served go first, in order of arrival",
         "a",
         {"a", "b", "c", "b"},
         {"b", "c", "a", "b"}},
        {"one writer alone keeps its order", "a", {"a", "a", "a"}, {"a", "a", "a"}},
        {"unnamed writers (start-up) take turns like the others", "", {"", "x"}, {"x", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteGate gate;
        {
            const WriteGate::Writer holder(c.holder);
            ASSERT_TRUE(gate.acquire(0ms));
        }
        std::mutex lock;
        QStringList turns;
        std::vector<std::thread> writers;
        for (const QString &name : c.arriving) {
            const int before = gate.waiting();
            writers.emplace_back([&, name] {
                const WriteGate::Writer writer(name);
                if (!gate.acquire(60s))
                    return;
                {
                    const std::lock_guard guard(lock);
                    turns.append(name);
                }
                gate.release();
            });
            untilWaiting(gate, before + 1);
        }
        gate.release();
        for (std::thread &writer : writers)
            writer.join();
        EXPECT_EQ(turns, c.turns);
    }
}

TEST(WriteGateTest, AWaitThatEndsLeavesTheLineAndTheTurnGoesOn)
{
    WriteGate gate;
    ASSERT_TRUE(gate.acquire(0ms));
    // Held elsewhere: the wait ends unserved.
    EXPECT_FALSE(gate.acquire(20ms));
    EXPECT_EQ(gate.waiting(), 0);
    gate.release();
    // Nobody is left holding a turn that was never taken.
    EXPECT_TRUE(gate.acquire(0ms));
    gate.release();
}
