#pragma once

#include <QDeadlineTimer>
#include <chrono>

namespace mirovel::backend {

/** The time the request served on this thread may still run. Every statement and every long loop over
 *  rows checks it, so one request cannot hold a service thread (or the write lock) past its time. */
class RequestDeadline
{
public:
    /** Each request's time, the same as a PostgreSQL statement's. */
    static constexpr std::chrono::milliseconds limit{30'000};

    /** Starts the clock for the request now served on this thread, until the scope ends (nested scopes
     *  restore the outer one). */
    explicit RequestDeadline(std::chrono::milliseconds timeLimit = limit);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline &) = delete;
    RequestDeadline &operator=(const RequestDeadline &) = delete;

    /** Throws 503 unavailable once this thread's request is past its time; outside a request (start-up,
     *  realtime deliveries) there is nothing to check. */
    static void check();
    /** True once this thread's request is past its time; for code that cannot throw (SQLite's callbacks). */
    static bool expired();

private:
    QDeadlineTimer m_outer;
};

} // namespace mirovel::backend
