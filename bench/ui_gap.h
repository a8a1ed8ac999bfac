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

/** Watches the UI thread from its construction: a 1 ms timer ticks on the thread's event loop, and the
 *  widest gap between two ticks (or since the last one) is the figure. */
class UiGapMeter
{
public:
    UiGapMeter()
    {
        m_clock.start();
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_widest = std::max(m_widest, now - m_last);
            m_last = now;
        });
        m_tick.start();
    }

    /** The widest pause so far, in milliseconds; the ticking stops. */
    double stop()
    {
        m_widest = std::max(m_widest, m_clock.nsecsElapsed() - m_last);
        m_tick.stop();
        return double(m_widest) / 1e6;
    }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_widest = 0;
};

/** The work's result and the widest pause of the UI thread while it ran, in milliseconds. */
template <typename Work>
auto offThreadWatchingUi(Work work) -> std::pair<std::invoke_result_t<Work &>, double>
{
    UiGapMeter gap;
    auto running = data::runOffThread(std::move(work));
    auto result = test::waitFor(running);
    return {std::move(result), gap.stop()};
}

} // namespace mirovel::bench
