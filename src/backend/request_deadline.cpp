/*
 * Keeps one deadline per thread in a thread-local variable, which a RequestDeadline object
 * replaces while it lives and puts back when it ends. Nested objects must therefore end in the
 * reverse order of their making, as scopes do. The static functions only read the deadline now in
 * force and need no object.
 */
#include "backend/request_deadline.h"

#include "backend/api_error.h"

#include <algorithm>

namespace mirovel::backend {

namespace {

constexpr RequestDeadline::Clock::time_point never = RequestDeadline::Clock::time_point::max();

// Never when no request is being served on the thread.
thread_local RequestDeadline::Clock::time_point t_deadline = never;

} // namespace

RequestDeadline::RequestDeadline(std::chrono::milliseconds timeLimit, std::optional<Clock::time_point> since)
    : m_outer(t_deadline)
{
    t_deadline = since.value_or(Clock::now()) + timeLimit;
}

RequestDeadline::RequestDeadline(Shorten, std::chrono::milliseconds timeLimit) : m_outer(t_deadline)
{
    // Outside a request the old deadline is the maximum, so the new limit applies as it is.
    t_deadline = std::min(t_deadline, Clock::now() + timeLimit);
}

RequestDeadline RequestDeadline::within(std::chrono::milliseconds timeLimit)
{
    return RequestDeadline(Shorten{}, timeLimit);
}

RequestDeadline::~RequestDeadline()
{
    t_deadline = m_outer;
}

void RequestDeadline::check()
{
    if (expired())
        throw ApiError::tookTooLong();
}

bool RequestDeadline::expired()
{
    return t_deadline != never && Clock::now() >= t_deadline;
}

std::optional<std::chrono::milliseconds> RequestDeadline::remaining()
{
    if (t_deadline == never)
        return std::nullopt;
    // Rounded up, so that 0.4 ms left is told as 1 ms and zero comes only once the time is used
    // up.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t_deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

} // namespace mirovel::backend
