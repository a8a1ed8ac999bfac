#pragma once

#include "data/time_limit.h"
#include "engine/json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QTimer;

namespace mirovel::data {

class KeyValueStore;

/** The offline store of the app: a cache of the last successful reads, the online
 *  flag, and the outbox of quote and position changes that wait for the service.
 *
 *  Store layout (one row per entry, so an append writes one row):
 *  - "mv.c.<cache key>": the JSON text of a cached value;
 *  - "mv.outbox.<12-digit sequence>": one waiting operation; key order is send order;
 *  - "mv.failed.<12-digit sequence>": one operation the service refused for good,
 *    {"operation", "error", "status", "code", "failed_at"}, kept until the user
 *    dismisses it.
 *
 *  Runs on the UI thread; emits changed() whenever the online flag, the outbox or
 *  the failed list changes. */
class Offline : public QObject
{
    Q_OBJECT
public:
    /** Sends one outbox operation to the service; throws what the service or the
     *  network threw. */
    using Sender = std::function<QCoro::Task<void>(const Json &operation)>;
    /** Sends a run of outbox operations, oldest first, in one call: one outcome per operation,
     *  in order, null where the service carried it out, else its refusal. Throws when the call
     *  as a whole failed (the network, a pause, or the call itself refused). */
    using BatchSender =
        std::function<QCoro::Task<std::vector<std::exception_ptr>>(std::vector<Json> operations)>;

    static constexpr std::chrono::milliseconds kReadLimit{12'000};
    static constexpr std::chrono::milliseconds kSendLimit{20'000};
    static constexpr std::chrono::milliseconds kSyncInterval{20'000};
    /** The most operations one call carries (what the service takes in one batch). */
    static constexpr int kBatchLimit = 200;
    /** Operation text one call carries at most, well inside the service's 16 MiB body; a
     *  larger operation still goes, alone. */
    static constexpr qsizetype kBatchBytes = 4 * 1024 * 1024;

    /** `store` is not owned and must outlive this object. */
    explicit Offline(KeyValueStore &store, QObject *parent = nullptr);
    ~Offline() override;

    /** The app's one instance, on KeyValueStore::appStore(), created on first use. */
    static Offline &instance();

    /** A seam for tests: shorter limits than the 12 s of a read and 20 s of a send. */
    void setTimeLimits(std::chrono::milliseconds read, std::chrono::milliseconds send);

    /** How operations reach the service, one per call. Without a sender, sync() sends
     *  nothing and the outbox waits. */
    void setSender(Sender sender);
    /** How operations reach the service, runs of up to `limit` oldest first per call. */
    void setBatchSender(BatchSender sender, int limit = kBatchLimit);
    /** How the store asks whether the service answers again: any answer, a refusal included,
     *  means it does; a network failure means it does not. */
    using Probe = std::function<QCoro::Task<void>()>;
    /** The probe the sync timer asks while the app is offline with nothing waiting to be sent,
     *  so the app goes online again when the connection returns even when nothing is read or
     *  sent meanwhile. Without one, only a read or a send that succeeds switches it online. */
    void setProbe(Probe probe);
    /** Asks the probe within the read limit when offline with nothing waiting; switches online
     *  when the service answered. Does nothing otherwise. */
    QCoro::Task<void> probe();

    /** Loads the stored outbox and failed list, starts the 20-second sync timer, and
     *  starts a sync when anything waits. */
    void init();

    bool online() const { return m_online; }
    bool busy() const { return m_busy; }
    /** The waiting operations, oldest first (a copy: later changes do not touch it). */
    std::vector<Json> outbox() const;
    int pendingCount() const { return int(m_outbox.size()); }
    /** True when any waiting operation names `quoteId` as its "quote". */
    bool hasPending(const QString &quoteId) const;

    /** The changes the service refused for good, oldest first, each
     *  {"operation", "error", "status", "code", "failed_at"}. */
    std::vector<Json> failed() const;
    /** Forgets the failed change at `index` of failed() (the user has seen it). */
    void dismissFailed(int index);

    /** The cached value of `key`, or nullopt when nothing (or unreadable text) is stored. */
    std::optional<Json> get(const QString &key) const;
    /** Caches `value` under `key`. A store failure is logged and ignored: the cached
     *  copy then stays as it was. */
    void put(const QString &key, const Json &value);
    /** The keys (without the store's prefix) of the cached values whose key starts with `prefix`. */
    QStringList cachedKeys(const QString &prefix) const;
    /** Removes the cached value of `key`. A store failure is logged and ignored. */
    void forget(const QString &key);

    /** Cache entries written in one commit with an outbox change: key (without the
     *  "mv.c." prefix) → value, or nullopt to forget the entry. */
    using CacheValues = std::vector<std::pair<QString, std::optional<Json>>>;

    /** Stores `values` in one commit. A store failure is logged and ignored, as in put(). */
    void putAll(const CacheValues &values);

    /** Appends an operation to the outbox and stores it together with `cache` in one
     *  commit, so that after a crash either the local change and its operation are both
     *  there or neither is; then notifies and starts a sync. Throws KeyValueStoreError
     *  when it cannot be stored; the outbox and the cache are then unchanged. */
    void enqueue(const Json &operation, const CacheValues &cache = {});

    /** The online write: the operation is queued with its cache values as by enqueue()
     *  (durable before it leaves), then, when it is the only waiting change, sent at once.
     *  - sent: removed from the outbox, as any sent change;
     *  - a network failure or a pause: it stays queued, as if written offline;
     *  - refused for good: it leaves the outbox in the same commit as the cache values
     *    `undo` gives at that moment, and the refusal is thrown to the caller (it does
     *    not join failed()).
     *  With other changes waiting it is only queued behind them. */
    QCoro::Task<void> submit(Json operation, CacheValues cache, std::function<CacheValues()> undo);

    /** Sends the outbox oldest first, a run of operations per call (see setBatchSender()).
     *  Single flight: a call while a run is under way returns at once, and the running
     *  loop picks up what was appended. Of a call as a whole:
     *  - a network failure or time-out: offline, the whole run stays first, to be sent
     *    again whole (the service takes a change again harmlessly: the app made its ids);
     *  - a pause the service asks for (401 after the client's refresh, 408, 429, 5xx):
     *    the run stays first and the sync ends, to be retried later;
     *  - any other refusal of a call of several operations: the rest of the sync sends
     *    them one at a time (an older service, a call too large).
     *  Of each operation, in order:
     *  - carried out, or "create_quote" answered with 409 23505 (the quote exists): sent;
     *  - refused for good: it moves to failed();
     *  - a pause: it and those after it stay, and the sync ends.
     *  The sent ones leave the outbox and the refused ones join failed() in one commit. */
    QCoro::Task<void> sync();

    /** Reads through `fetch` within 12 seconds. On a network failure (the time limit
     *  included) the app goes offline and the answer comes from `fallback`; when the
     *  fallback has nothing, the fetch's error is passed on. Other failures pass
     *  unchanged. A success switches the app online. */
    template <typename T>
    QCoro::Task<T> read(std::function<QCoro::Task<T>()> fetch, std::function<std::optional<T>()> fallback);

    /** The one shared test of a network failure (see client::isNetworkError). */
    static bool isNetworkError(const std::exception &error);
    static bool isNetworkError(const std::exception_ptr &error);

signals:
    void changed();

private:
    struct Entry
    {
        qint64 sequence;
        Json operation;
    };

    /** The change submit() is sending and how it ended when refused. */
    struct DirectWrite
    {
        qint64 sequence;
        std::function<CacheValues()> undo;
        std::exception_ptr refusal;
    };

    void setOnline(bool value);
    void startSync();
    /** The sync timer: sends what waits, or while offline with nothing waiting asks the probe. */
    void tick();
    void loadOutbox();
    void loadFailed();
    qint64 append(const Json &operation, const CacheValues &cache);
    /** The oldest operations, at most `limit` of them and kBatchBytes of text (one at least). */
    std::vector<Json> nextRun(int limit) const;
    /** Settles the first outcomes.size() operations as their outcomes say, in one store
     *  commit; true when one of them asks to wait, which ends the sync. */
    bool settle(const std::vector<std::exception_ptr> &outcomes);
    /** The service answered: online again (without a nested sync, as the run is under way). */
    void answered();

    KeyValueStore &m_store;
    BatchSender m_sender;
    Probe m_probe;
    bool m_probing = false;
    int m_batchLimit = 1;
    std::chrono::milliseconds m_readLimit = kReadLimit;
    std::chrono::milliseconds m_sendLimit = kSendLimit;
    QTimer *m_timer = nullptr;
    bool m_busy = false;
    bool m_online = true;
    std::vector<Entry> m_outbox;
    std::vector<Entry> m_failed;
    std::shared_ptr<DirectWrite> m_direct;
    qint64 m_nextSequence = 1;
    qint64 m_nextFailedSequence = 1;
};

template <typename T>
QCoro::Task<T> Offline::read(std::function<QCoro::Task<T>()> fetch,
                             std::function<std::optional<T>()> fallback)
{
    std::exception_ptr failure;
    try {
        T value = co_await withTimeLimit<T>(fetch, m_readLimit);
        setOnline(true);
        co_return value;
    } catch (const std::exception &error) {
        if (!isNetworkError(error))
            throw;
        failure = std::current_exception();
    }
    setOnline(false);
    if (std::optional<T> cached = fallback())
        co_return std::move(*cached);
    std::rethrow_exception(failure);
}

} // namespace mirovel::data
