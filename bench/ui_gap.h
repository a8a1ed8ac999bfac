#pragma once

// Heavy work off the UI thread, watched from the UI thread: the widest pause between the ticks of a
// 1 ms timer there while the work runs is what a user would feel as a stall.

#include "../tests/support/wait_for.h"
#include "data/run_off_thread.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace mirovel::bench {

/** The work's result and the widest pause of the UI thread while it ran, in milliseconds. */
template <typename Work>
auto offThreadWatchingUi(Work work) -> std::pair<std::invoke_result_t<Work &>, double>
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 widest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        widest = std::max(widest, now - last);
        last = now;
    });
    tick.start();
    auto running = data::runOffThread(std::move(work));
    auto result = test::waitFor(running);
    widest = std::max(widest, clock.nsecsElapsed() - last);
    tick.stop();
    return {std::move(result), double(widest) / 1e6};
}

} // namespace mirovel::bench
