#pragma once

#include <chrono>
#include <optional>

namespace mirovel::backend {

/** The time the request served on this thread may still run. Every statement and every long loop over
 *  rows checks it, so one request cannot hold a service thread (or the write lock) past its time. */
class RequestDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    /** Each request's time, the same as a PostgreSQL statement's. */
    static constexpr std::chrono::milliseconds limit{30'000};

    /** Starts the clock for the request now served on this thread: it may run `timeLimit` from
     *  `since` (when it reached the server, so that its wait for a thread counts; now when not given),
     *  until the scope ends (nested scopes restore the outer one). */
    explicit RequestDeadline(std::chrono::milliseconds timeLimit = limit,
                             std::optional<Clock::time_point> since = std::nullopt);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline &) = delete;
    RequestDeadline &operator=(const RequestDeadline &) = delete;

    /** Shortens the time of this thread's request to at most `timeLimit` from now (never lengthens
     *  it), until the scope ends. */
    static RequestDeadline within(std::chrono::milliseconds timeLimit);

    /** Throws 503 unavailable ("query took too long") once this thread's request is past its time;
     *  outside a request (start-up, realtime deliveries) there is nothing to check. */
    static void check();
    /** True once this thread's request is past its time; for code that cannot throw (SQLite's callbacks). */
    static bool expired();
    /** The time this thread's request has left (zero once past it); none outside a request. */
    static std::optional<std::chrono::milliseconds> remaining();

private:
    struct Shorten
    {
    };
    RequestDeadline(Shorten, std::chrono::milliseconds timeLimit);

    Clock::time_point m_outer;
};

} // namespace mirovel::backend
