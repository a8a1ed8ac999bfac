#pragma once

#include "client/transport.h"
#include "engine/json.h"

#include <QList>
#include <QString>
#include <chrono>

namespace mirovel::client {

/** A Transport for tests that wraps a real one and misbehaves on demand: offline, a call that
 *  outlasts its limit, refused calls; it records every request it is given. */
class TestTransport : public Transport
{
public:
    explicit TestTransport(Transport &inner);

    /** While offline every call and every realtime connection fails with NetworkError. */
    void setOffline(bool offline);
    bool offline() const { return m_offline; }
    /** The next calls reach the service (which carries them out), but their answers come only
     *  after their limit: the caller gets NetworkError at the limit. */
    void stallNext(int calls = 1);
    /** Answers the next `calls` calls whose path contains pathPart (every path when empty) with
     *  status and an error body {code, message}, without passing them on. calls < 0: every such call. */
    void refuse(int status, const QString &code, int calls = 1, const QString &pathPart = {},
                const QString &message = {});
    /** Answers the next `calls` such calls with status and `body` as given, without passing them on:
     *  a reply the service would not give, for the pages that must cope with one. */
    void answer(int status, Json body, int calls = 1, const QString &pathPart = {});
    /** The next `calls` calls whose path contains pathPart (every path when empty) are carried
     *  out at once, but their answers come `delay` later: a slow answer that may arrive after a
     *  newer call's. */
    void delayNext(std::chrono::milliseconds delay, int calls = 1, const QString &pathPart = {});
    /** Answers the next `calls` calls whose path contains pathPart with 200 and `body`, `delay`
     *  later, without passing them on (calls < 0: every such call); a delay past the call's limit
     *  ends in NetworkError at the limit. For outside services a test has no server for. */
    void answer(const QString &pathPart, Json body, int calls = 1,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    /** Ends every pending refusal, stall, delay and answer. */
    void reset();

    /** Every request given to send, in order, as the client built it. */
    const QList<backend::Request> &requests() const { return m_requests; }
    /** The time limit each of those requests was given, in the same order. */
    const QList<std::chrono::milliseconds> &limits() const { return m_limits; }
    void clearRequests()
    {
        m_requests.clear();
        m_limits.clear();
    }

    QCoro::Task<backend::Response> send(backend::Request request, std::chrono::milliseconds limit) override;
    std::unique_ptr<RealtimeSocket> openRealtime() override;

private:
    struct Refusal
    {
        int remaining;
        int status;
        Json body;
        QString pathPart;
    };

    struct Answer
    {
        int remaining;
        QString pathPart;
        backend::Response reply;
        std::chrono::milliseconds delay;
    };

    struct Delay
    {
        int remaining;
        std::chrono::milliseconds delay;
        QString pathPart;
    };

    QCoro::Task<backend::Response> delayed(backend::Request request, std::chrono::milliseconds limit,
                                           std::chrono::milliseconds delay);
    static QCoro::Task<backend::Response> answered(backend::Response reply, std::chrono::milliseconds limit,
                                                   std::chrono::milliseconds delay);
    QCoro::Task<backend::Response> stalled(backend::Request request, std::chrono::milliseconds limit);

    Transport &m_inner;
    bool m_offline = false;
    int m_stalls = 0;
    QList<Refusal> m_refusals;
    QList<Delay> m_delays;
    QList<Answer> m_answers;
    QList<backend::Request> m_requests;
    QList<std::chrono::milliseconds> m_limits;
};

} // namespace mirovel::client
