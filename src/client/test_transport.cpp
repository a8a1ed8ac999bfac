/*
 * Puts scripted faults in front of another transport. Each call is recorded, then checked against
 * the offline flag, refusals, canned answers, delays and stalls in that order; the first that
 * applies decides the outcome, and the later ones are not used up. A call that none of them claims
 * goes to the inner transport unchanged.
 */
#include "client/test_transport.h"

#include "client/errors.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace mirovel::client {

namespace {

const QString offlineText = QStringLiteral("Connection refused (the test transport is offline)");

/** A realtime connection that fails as soon as the event loop runs. */
class RefusedSocket : public RealtimeSocket
{
public:
    RefusedSocket()
    {
        // Closing from the event loop gives the caller time to connect to the signal after
        // openRealtime returns.
        QTimer::singleShot(0, this, [this] { emit closed(offlineText); });
    }
    void send(const Json &) override {}
    bool isOpen() const override { return false; }
};

} // namespace

TestTransport::TestTransport(Transport &inner) : m_inner(inner) {}

void TestTransport::setOffline(bool offline)
{
    m_offline = offline;
}

void TestTransport::stallNext(int calls)
{
    // Adds to the stalls still pending: stallNext(1) followed by stallNext(2) stalls three calls.
    m_stalls += calls;
}

void TestTransport::refuse(int status, const QString &code, int calls, const QString &pathPart,
                           const QString &message)
{
    const QString text = message.isEmpty() ? QStringLiteral("Refused by the test transport") : message;
    answer(status,
           Json{{"code", code.toStdString()},
                {"message", text.toStdString()},
                {"details", nullptr},
                {"hint", nullptr}},
           calls, pathPart);
}

void TestTransport::answer(int status, Json body, int calls, const QString &pathPart)
{
    m_refusals.append({calls, status, std::move(body), pathPart});
}

void TestTransport::delayNext(std::chrono::milliseconds delay, int calls, const QString &pathPart)
{
    m_delays.append({calls, delay, pathPart});
}

void TestTransport::answer(const QString &pathPart, Json body, int calls, std::chrono::milliseconds delay)
{
    // Written once: an answer given to every call of a page's benchmark is a megabyte of text.
    m_answers.append({calls, pathPart, backend::Response::json(200, body), delay});
}

void TestTransport::reset()
{
    // The offline flag and the recorded requests and limits stay as they are.
    m_stalls = 0;
    m_refusals.clear();
    m_delays.clear();
    m_answers.clear();
}

QCoro::Task<backend::Response> TestTransport::send(backend::Request request, std::chrono::milliseconds limit)
{
    // Recorded before any fault is applied, so offline and refused calls appear in the lists too.
    // This function is no coroutine: recording and choosing happen at the call, not when the task
    // is awaited.
    m_requests.append(request);
    m_limits.append(limit);
    if (m_offline)
        throw NetworkError(offlineText);
    // Entries are tried in the order they were added, and an empty pathPart matches every path.
    for (auto it = m_refusals.begin(); it != m_refusals.end(); ++it) {
        if (!request.path.contains(it->pathPart))
            continue;
        // Built before the entry may be erased, since erasing invalidates the iterator.
        const auto answer = backend::Response::json(it->status, it->body);
        // A count of 2 goes to 1, then 0, and the entry is erased; a negative count is never
        // lowered and lasts until reset.
        if (it->remaining > 0 && --it->remaining == 0)
            m_refusals.erase(it);
        // The answer is passed as a parameter because the coroutine keeps its own copy of it; a
        // capture would die with the temporary lambda.
        return [](backend::Response answer) -> QCoro::Task<backend::Response> { co_return answer; }(answer);
    }
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        if (!request.path.contains(it->pathPart))
            continue;
        backend::Response reply = it->reply;
        const std::chrono::milliseconds delay = it->delay;
        if (it->remaining > 0 && --it->remaining == 0)
            m_answers.erase(it);
        return answered(std::move(reply), limit, delay);
    }
    for (auto it = m_delays.begin(); it != m_delays.end(); ++it) {
        if (!request.path.contains(it->pathPart))
            continue;
        const std::chrono::milliseconds delay = it->delay;
        // Unlike refusals and answers, a delay has no endless form: a negative count is erased
        // after one call.
        if (--it->remaining <= 0)
            m_delays.erase(it);
        return delayed(std::move(request), limit, delay);
    }
    if (m_stalls > 0) {
        --m_stalls;
        return stalled(std::move(request), limit);
    }
    return m_inner.send(std::move(request), limit);
}

QCoro::Task<backend::Response> TestTransport::delayed(backend::Request request,
                                                      std::chrono::milliseconds limit,
                                                      std::chrono::milliseconds delay)
{
    // The limit covers only the inner call; the delay comes on top of it.
    backend::Response answer = co_await m_inner.send(std::move(request), limit);
    co_await QCoro::sleepFor(delay);
    co_return answer;
}

QCoro::Task<backend::Response> TestTransport::answered(backend::Response reply,
                                                       std::chrono::milliseconds limit,
                                                       std::chrono::milliseconds delay)
{
    // A delay equal to the limit already times out: with both at 100 ms, the caller waits 100 ms
    // and gets the error.
    if (delay >= limit) {
        co_await QCoro::sleepFor(limit);
        throw TimeoutError(limit);
    }
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
    co_return reply;
}

QCoro::Task<backend::Response> TestTransport::stalled(backend::Request request,
                                                      std::chrono::milliseconds limit)
{
    QTimer expiry;
    expiry.setSingleShot(true);
    // Started before the inner call, so the time that call takes counts towards the limit: if it
    // needs 30 of 100 ms, 70 remain to wait.
    expiry.start(limit);
    co_await m_inner.send(std::move(request), limit); // carried out; its answer is dropped
    // A single-shot timer is inactive once it has fired, so nothing is left to wait for then.
    if (expiry.isActive())
        co_await expiry;
    throw TimeoutError(limit);
}

std::unique_ptr<RealtimeSocket> TestTransport::openRealtime()
{
    if (m_offline)
        return std::make_unique<RefusedSocket>();
    return m_inner.openRealtime();
}

} // namespace mirovel::client
