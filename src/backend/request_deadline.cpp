#include "backend/request_deadline.h"

#include "backend/api_error.h"

namespace mirovel::backend {

namespace {

// Forever when no request is being served on the thread.
thread_local QDeadlineTimer t_deadline(QDeadlineTimer::Forever);

} // namespace

RequestDeadline::RequestDeadline(std::chrono::milliseconds timeLimit) : m_outer(t_deadline)
{
    t_deadline = QDeadlineTimer(timeLimit);
}

RequestDeadline::~RequestDeadline()
{
    t_deadline = m_outer;
}

void RequestDeadline::check()
{
    if (expired())
        throw ApiError::unavailable();
}

bool RequestDeadline::expired()
{
    return t_deadline.hasExpired();
}

} // namespace mirovel::backend
