#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>

class QThreadPool;

namespace mirovel::backend {

struct Settings;

/** Hands committed notifications to the push gateway of the `push_url` setting, which delivers them
 *  beyond the app: one POST of {"user_ids","title","body","data"} with the `push_key` as its bearer
 *  for every push, off the caller's thread and within a time limit. Without a usable `push_url`
 *  (https, or plain http towards this machine only, since the key goes with it) it sends nothing.
 *  A gateway that fails, stalls or cannot be reached is logged without the address, the key or the
 *  push's words, and changes nothing else: the notifications are already stored and delivered in
 *  the app. */
class PushGateway
{
public:
    explicit PushGateway(const Settings &settings);
    /** Drops what has not started and waits for the posts under way (each ends within the limit). */
    ~PushGateway();
    PushGateway(const PushGateway &) = delete;
    PushGateway &operator=(const PushGateway &) = delete;

    static constexpr std::chrono::milliseconds defaultTimeLimit{10'000};
    /** Posts waiting or under way beyond which a new push is not sent but logged as dropped: a gateway
     *  that stalls must not make the service keep an ever longer queue. */
    static constexpr int maxWaiting = 1000;

    bool enabled() const { return m_url.isValid(); }

    /** Sends the rows of one committed write: rows with the same title, body and data are one push to
     *  all their recipients, in the order first met. Returns at once. */
    void send(const QList<Json> &notificationRows);

    /** The time each POST may take (tests shorten it). */
    void setTimeLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    /** Posts waiting or under way. */
    int pending() const { return m_pending.load(); }
    /** Waits until every post handed over has ended. */
    void waitForDone();

private:
    void post(QByteArray body);

    QUrl m_url; // invalid: nothing is sent
    QByteArray m_key;
    std::chrono::milliseconds m_limit = defaultTimeLimit;
    std::atomic<int> m_pending = 0;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace mirovel::backend
