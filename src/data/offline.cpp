/*
 * Keeps a cache of JSON values and a queue of changes in the key-value store, and sends the queue
 * in order while the service can be reached. enqueue() and submit() store a change through
 * append(); sync() then sends runs from the head, and settle() removes what was answered,
 * recording refusals as failed or handing them back to submit(). init() reloads the lists and
 * starts the timer behind tick(). m_busy admits one sync() at a time. append(), settle() and
 * dismissFailed() write the store before changing the lists in memory.
 */
#include "data/offline.h"

#include "client/network_failure.h"
#include "data/key_value_store.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace mirovel::data {

namespace {

// The prefixes divide one store into cache, outbox and failed list, and each part is listed by its
// prefix. Changing one would orphan the entries already stored under it.
const QString kCachePrefix = QStringLiteral("mv.c.");
const QString kOutboxPrefix = QStringLiteral("mv.outbox.");
const QString kFailedPrefix = QStringLiteral("mv.failed.");

// Sequence 42 in the outbox gets the key "mv.outbox.000000000042"; unpadded, 10 would sort before
// 9.
QString sequenceKey(const QString &prefix, qint64 sequence)
{
    // Zero-padded so that the store's key order is the order of the sequence.
    return prefix + QString::number(sequence).rightJustified(12, QLatin1Char('0'));
}

QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// A cache value that is absent becomes the removal of its key. The extra reserved place is for the
// outbox entry that append() adds to the same batch.
std::vector<KeyValueStore::Change> storeChanges(const Offline::CacheValues &values)
{
    std::vector<KeyValueStore::Change> changes;
    changes.reserve(values.size() + 1);
    for (const auto &[key, value] : values)
        changes.push_back(
            {kCachePrefix + key, value ? std::optional<QString>(jsonText(*value)) : std::nullopt});
    return changes;
}

// Parses with exceptions switched off, so malformed text gives none. The text "null" is valid JSON
// and gives a value that is null.
std::optional<Json> parseJson(const QString &text)
{
    Json value = Json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QString opName(const Json &operation)
{
    const auto it = operation.find("op");
    if (it == operation.end())
        return QStringLiteral("null");
    return it->is_string() ? QString::fromStdString(it->get<std::string>())
                           : QString::fromStdString(it->dump());
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

/** What a failed send means for the operation at the head of the outbox. */
enum class Outcome { sent, network, later, refused };

// Decides whether a change stays queued or leaves the outbox. Network failures and statuses such
// as 401 or 503 keep it; another backend status, such as 400, refuses it. An exception that is
// neither a backend nor a network error is also a refusal, so it can't block the queue forever.
Outcome classify(const Json &operation, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const client::BackendError &e) {
        if (client::isNetworkError(e))
            return Outcome::network;
        const int status = e.status();
        // The client has already refreshed the session or paused once for these; they
        // say "not now", never "not this change", so the change waits in its place.
        if (status == 401 || status == 408 || status == 429 || status >= 500)
            return Outcome::later;
        // A quote whose creation timed out earlier and was carried out anyway.
        if (status == 409 && e.code() == QLatin1String("23505") &&
            opName(operation) == QLatin1String("create_quote"))
            return Outcome::sent;
        return Outcome::refused;
    } catch (const std::exception &e) {
        return client::isNetworkError(e) ? Outcome::network : Outcome::refused;
    } catch (...) {
        return Outcome::refused;
    }
}

/** The failed list's record of an operation the service refused. */
Json failedRecord(const Json &operation, const std::exception_ptr &error)
{
    // Both stay null when the failure is not a BackendError and so has no status or code to
    // record.
    Json status = nullptr;
    Json code = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const client::BackendError &e) {
        status = e.status();
        code = e.code().toStdString();
    } catch (...) {
    }
    return {{"operation", operation},
            {"error", errorText(error).toStdString()},
            {"status", status},
            {"code", code},
            {"failed_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}};
}

/** A run of one through a sender of single operations. */
QCoro::Task<std::vector<std::exception_ptr>> sendAlone(Offline::Sender sender, std::vector<Json> operations)
{
    // An exception leaves through here and reaches sync() as the failure of the whole run, which
    // is right for a run of one. A normal return yields a single null pointer, meaning sent.
    co_await sender(operations.front());
    co_return std::vector<std::exception_ptr>(1);
}

} // namespace

// The store is held by reference and must outlive this object.
Offline::Offline(KeyValueStore &store, QObject *parent) : QObject(parent), m_store(store) {}

Offline::~Offline() = default;

Offline &Offline::instance()
{
    // Lives until the program ends, like the timer it owns.
    static Offline *offline = new Offline(KeyValueStore::appStore());
    return *offline;
}

void Offline::setTimeLimits(std::chrono::milliseconds read, std::chrono::milliseconds send)
{
    m_readLimit = read;
    m_sendLimit = send;
}

void Offline::setSender(Sender sender)
{
    // Cleared first so that an empty sender leaves m_sender empty, which sync() takes as a reason
    // not to send. Wrapping an empty one would make it look set. The limit of 1 matters because
    // sendAlone() passes on just the first operation.
    m_sender = {};
    if (sender)
        m_sender = [sender](std::vector<Json> operations) {
            return sendAlone(sender, std::move(operations));
        };
    m_batchLimit = 1;
}

void Offline::setBatchSender(BatchSender sender, int limit)
{
    m_sender = std::move(sender);
    // A limit of 0 would make nextRun() return an empty run, and sync() needs a first element.
    m_batchLimit = std::max(1, limit);
}

void Offline::setProbe(Probe probe)
{
    m_probe = std::move(probe);
}

// Finds out whether the service is back while nothing waits to be sent. With changes waiting,
// sending them is the test, so this returns at once, as it does when already online, without a
// probe, or while another probe runs.
QCoro::Task<void> Offline::probe()
{
    if (m_online || !m_outbox.empty() || !m_probe || m_probing)
        co_return;
    m_probing = true;
    QPointer<Offline> self(this);
    bool answered = true;
    try {
        co_await withTimeLimit<void>(m_probe, m_readLimit);
    } catch (const std::exception &error) {
        // A failure that is not a network error still came from a service that was reached, so it
        // counts as an answer.
        answered = !isNetworkError(error);
    } catch (...) {
        answered = false;
    }
    // The object may have been destroyed while the coroutine was suspended, so no member may be
    // touched before this check.
    if (!self)
        co_return;
    m_probing = false;
    if (answered)
        setOnline(true);
}

void Offline::tick()
{
    if (!m_online && m_outbox.empty())
        probe(); // runs on by itself; a failure leaves the app offline
    else
        startSync();
}

void Offline::init()
{
    // Failed changes first: unreadable outbox entries join them after the last one.
    loadFailed();
    loadOutbox();
    // Made once, so a repeated init() reloads the lists without adding a second timer.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kSyncInterval);
        connect(m_timer, &QTimer::timeout, this, &Offline::tick);
        m_timer->start();
    }
    emit changed();
    if (!m_outbox.empty())
        startSync();
}

void Offline::loadOutbox()
{
    m_outbox.clear();
    std::vector<KeyValueStore::Change> unreadable;
    for (const auto &[key, text] : m_store.entries(kOutboxPrefix)) {
        bool ok = false;
        const qint64 sequence = key.mid(kOutboxPrefix.size()).toLongLong(&ok);
        std::optional<Json> operation = parseJson(text);
        // Done before the content is judged, so the number of an unreadable entry isn't given out
        // again: after an unreadable entry 7, the next change gets at least 8.
        if (ok)
            m_nextSequence = std::max(m_nextSequence, sequence + 1);
        if (ok && operation && operation->is_object()) {
            m_outbox.push_back({sequence, std::move(*operation)});
            continue;
        }
        // Never written by this app; kept among the failed changes rather than lost.
        qWarning().noquote() << "OFFLINE unreadable stored change" << key;
        Json failedEntry = {
            {"operation", text.toStdString()},
            {"error", "unreadable stored change"},
            {"status", nullptr},
            {"code", nullptr},
            {"failed_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}};
        const qint64 failedSequence = m_nextFailedSequence++;
        // The removal from the outbox and the new failed record go into the same batch, so a crash
        // can't lose the text or leave it in both lists.
        unreadable.push_back({key, std::nullopt});
        unreadable.push_back({sequenceKey(kFailedPrefix, failedSequence), jsonText(failedEntry)});
        m_failed.push_back({failedSequence, std::move(failedEntry)});
    }
    if (!unreadable.empty())
        m_store.write(unreadable);
}

void Offline::loadFailed()
{
    m_failed.clear();
    for (const auto &[key, text] : m_store.entries(kFailedPrefix)) {
        bool ok = false;
        const qint64 sequence = key.mid(kFailedPrefix.size()).toLongLong(&ok);
        // A key without a numeric tail is passed over and stays in the store.
        if (!ok)
            continue;
        m_nextFailedSequence = std::max(m_nextFailedSequence, sequence + 1);
        std::optional<Json> entry = parseJson(text);
        // A record that can't be read is still listed, with its raw text as the operation, so that
        // it can be dismissed.
        m_failed.push_back({sequence, entry && entry->is_object() ? std::move(*entry)
                                                                  : Json{{"operation", text.toStdString()}}});
    }
}

std::vector<Json> Offline::outbox() const
{
    std::vector<Json> list;
    list.reserve(m_outbox.size());
    for (const Entry &entry : m_outbox)
        list.push_back(entry.operation);
    return list;
}

bool Offline::hasPending(const QString &quoteId) const
{
    const std::string id = quoteId.toStdString();
    for (const Entry &entry : m_outbox) {
        const auto it = entry.operation.find("quote");
        if (it != entry.operation.end() && it->is_string() && it->get_ref<const std::string &>() == id)
            return true;
    }
    return false;
}

std::vector<Json> Offline::failed() const
{
    std::vector<Json> list;
    list.reserve(m_failed.size());
    for (const Entry &entry : m_failed)
        list.push_back(entry.operation);
    return list;
}

void Offline::dismissFailed(int index)
{
    // The index is a position in the list failed() returns; one outside it is ignored.
    if (index < 0 || index >= int(m_failed.size()))
        return;
    m_store.remove(sequenceKey(kFailedPrefix, m_failed[index].sequence));
    m_failed.erase(m_failed.begin() + index);
    emit changed();
}

// A store failure or unreadable text looks like a missing entry to the caller. The cache methods
// log such failures, whereas append() lets them through, because a queued change must not vanish
// silently.
std::optional<Json> Offline::get(const QString &key) const
{
    try {
        if (std::optional<QString> text = m_store.value(kCachePrefix + key))
            return parseJson(*text);
    } catch (const std::exception &error) {
        qWarning().noquote() << "OFFLINE cache read failed:" << error.what();
    }
    return std::nullopt;
}

void Offline::put(const QString &key, const Json &value)
{
    putAll({{key, value}});
}

void Offline::putAll(const CacheValues &values)
{
    try {
        m_store.write(storeChanges(values));
    } catch (const std::exception &error) {
        qWarning().noquote() << "OFFLINE cache write failed:" << error.what();
    }
}

QStringList Offline::cachedKeys(const QString &prefix) const
{
    QStringList keys;
    try {
        // The cache prefix is cut off again, so the returned keys can be passed straight to get()
        // or forget().
        for (const auto &[key, value] : m_store.entries(kCachePrefix + prefix))
            keys.append(key.mid(kCachePrefix.size()));
    } catch (const std::exception &error) {
        qWarning().noquote() << "OFFLINE cache read failed:" << error.what();
    }
    return keys;
}

void Offline::forget(const QString &key)
{
    try {
        m_store.remove(kCachePrefix + key);
    } catch (const std::exception &error) {
        qWarning().noquote() << "OFFLINE cache removal failed:" << error.what();
    }
}

// Stores the change and its cache values in one commit, so the local copy never shows a change
// that isn't queued. If the write throws, the counter and the list in memory are unchanged and
// changed() is not emitted.
qint64 Offline::append(const Json &operation, const CacheValues &cache)
{
    const qint64 sequence = m_nextSequence;
    std::vector<KeyValueStore::Change> changes = storeChanges(cache);
    changes.push_back({sequenceKey(kOutboxPrefix, sequence), jsonText(operation)});
    m_store.write(changes);
    m_nextSequence = sequence + 1;
    m_outbox.push_back({sequence, operation});
    emit changed();
    return sequence;
}

void Offline::enqueue(const Json &operation, const CacheValues &cache)
{
    append(operation, cache);
    startSync();
}

QCoro::Task<void> Offline::submit(Json operation, CacheValues cache, std::function<CacheValues()> undo)
{
    // The caller can wait for its own answer only when nothing is ahead of the change and it can
    // be sent now. Otherwise submit() behaves like enqueue(), and a later refusal ends up in the
    // failed list.
    const bool alone = m_outbox.empty() && !m_busy && m_online && m_sender;
    const qint64 sequence = append(operation, cache);
    if (!alone) {
        startSync();
        co_return;
    }
    // Shared, so the refusal can still be read below after settle() has reset m_direct or this
    // object is gone.
    auto direct = std::make_shared<DirectWrite>(DirectWrite{sequence, std::move(undo), nullptr});
    m_direct = direct;
    QPointer<Offline> self(this);
    co_await sync();
    // Without an answer the change stays queued and submit() ends normally. Dropping the record
    // sends a later refusal to the failed list. The comparison spares a record that another
    // submit() may have set meanwhile.
    if (self && m_direct == direct)
        m_direct.reset();
    if (direct->refusal)
        std::rethrow_exception(direct->refusal);
}

// Copies changes from the head without removing them; settle() does that once they are answered.
// The first is taken whatever its size, so a large change can't stall the queue. With a byte limit
// of 100, changes of 60, 30 and 20 bytes give a run of two.
std::vector<Json> Offline::nextRun(int limit) const
{
    std::vector<Json> run;
    qsizetype bytes = 0;
    for (const Entry &entry : m_outbox) {
        if (int(run.size()) == limit)
            break;
        bytes += qsizetype(entry.operation.dump().size());
        if (!run.empty() && bytes > kBatchBytes)
            break;
        run.push_back(entry.operation);
    }
    return run;
}

// outcomes[i] must belong to m_outbox[i], which holds because new changes join at the end and
// sync() alone removes sent ones. For the outcomes sent, refused, later, the loop stops with done
// at 2: two entries leave, the third stays and the result is true, telling sync() to stop.
bool Offline::settle(const std::vector<std::exception_ptr> &outcomes)
{
    std::vector<KeyValueStore::Change> changes;
    std::vector<Entry> failedEntries;
    // Counted in a local copy, so a failed write leaves the member as it was.
    qint64 nextFailed = m_nextFailedSequence;
    std::exception_ptr directRefusal;
    size_t done = 0;
    bool wait = false;
    for (; done < outcomes.size(); ++done) {
        const Entry &entry = m_outbox[done];
        const std::exception_ptr &error = outcomes[done];
        const Outcome outcome = error ? classify(entry.operation, error) : Outcome::sent;
        if (outcome == Outcome::network || outcome == Outcome::later) {
            // Not now for this one: it and the rest keep their places, to be sent again.
            qDebug().noquote() << "OFFLINE later"
                               << opName(entry.operation) + QStringLiteral(": ") + errorText(error);
            wait = true;
            break;
        }
        if (outcome == Outcome::refused && m_direct && m_direct->sequence == entry.sequence) {
            // The online write's caller gets the refusal; its local change goes back with it.
            CacheValues restored;
            try {
                restored = m_direct->undo ? m_direct->undo() : CacheValues{};
            } catch (const std::exception &failure) {
                // The change still leaves the outbox; the local copy is then refreshed by the
                // next read, since nothing of its quote waits any more.
                qWarning().noquote() << "OFFLINE undo failed:" << failure.what();
            }
            // The restored cache values join the batch that removes the change from the outbox, so
            // both happen or neither does.
            for (KeyValueStore::Change &change : storeChanges(restored))
                changes.push_back(std::move(change));
            directRefusal = error;
        } else if (outcome == Outcome::refused) {
            qDebug().noquote() << "OFFLINE drop"
                               << opName(entry.operation) + QStringLiteral(": ") + errorText(error);
            Json record = failedRecord(entry.operation, error);
            changes.push_back({sequenceKey(kFailedPrefix, nextFailed), jsonText(record)});
            failedEntries.push_back({nextFailed++, std::move(record)});
        }
        // Reached by sent and refused changes alike; a waiting one has left the loop before this.
        changes.push_back({sequenceKey(kOutboxPrefix, entry.sequence), std::nullopt});
    }
    // One commit for the whole run: a crash before it leaves the run waiting, to be sent again
    // whole; after it, nothing of the run is sent twice, and no refused change is lost.
    if (!changes.empty())
        m_store.write(changes);
    // Comes after the write, so a store failure leaves the list in memory matching the stored one.
    m_outbox.erase(m_outbox.begin(), m_outbox.begin() + qsizetype(done));
    m_nextFailedSequence = nextFailed;
    for (Entry &entry : failedEntries)
        m_failed.push_back(std::move(entry));
    if (directRefusal) {
        // submit() holds the same record and rethrows the refusal from it once sync() returns.
        m_direct->refusal = directRefusal;
        m_direct.reset();
    }
    return wait;
}

void Offline::answered()
{
    if (m_online)
        return;
    // The nested sync() that setOnline() would start returns at once: busy is set.
    m_online = true;
    emit changed();
}

void Offline::setOnline(bool value)
{
    if (value == m_online)
        return;
    m_online = value;
    emit changed();
    if (value)
        startSync();
}

// The guard is a parameter of the lambda, not a capture: a coroutine copies its parameters into
// its frame, while captures would die with the temporary lambda at the first suspension.
void Offline::startSync()
{
    // Not awaited: a failure of the run (the store, for instance) is logged here.
    [](QPointer<Offline> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        try {
            co_await self->sync();
        } catch (const std::exception &error) {
            qWarning().noquote() << "OFFLINE sync failed:" << error.what();
        }
    }(this);
}

QCoro::Task<void> Offline::sync()
{
    // Returning while another run is busy loses nothing, since that run's loop checks the outbox
    // again and picks up changes added meanwhile.
    if (m_busy || m_outbox.empty() || !m_sender)
        co_return;
    m_busy = true;
    QPointer<Offline> self(this);
    bool oneByOne = false;
    try {
        while (!m_outbox.empty()) {
            const std::vector<Json> run = nextRun(oneByOne ? 1 : m_batchLimit);
            // Holds copies of the sender and the run, so a new sender or a growing outbox doesn't
            // affect the call under way.
            const std::function<QCoro::Task<std::vector<std::exception_ptr>>()> send =
                [sender = m_sender, run] { return sender(run); };
            std::vector<std::exception_ptr> outcomes;
            std::exception_ptr error;
            try {
                outcomes = co_await withTimeLimit<std::vector<std::exception_ptr>>(send, m_sendLimit);
            } catch (...) {
                error = std::current_exception();
            }
            if (!self)
                co_return;
            // With a different number of results, none can be matched to its change, so the whole
            // call is treated as failed.
            if (!error && outcomes.size() != run.size())
                error = std::make_exception_ptr(
                    std::runtime_error("the service answered " + std::to_string(outcomes.size()) +
                                       " results for " + std::to_string(run.size()) + " changes"));
            if (error) {
                const Outcome outcome = classify(run.front(), error);
                if (outcome == Outcome::network) {
                    // The changes stay queued, and the timer's next tick() tries them again.
                    setOnline(false);
                    m_busy = false;
                    co_return;
                }
                answered();
                if (outcome == Outcome::later) {
                    qDebug().noquote()
                        << "OFFLINE later" << opName(run.front()) + QStringLiteral(": ") + errorText(error);
                    m_busy = false;
                    co_return;
                }
                if (run.size() > 1) {
                    // The call, not a change, was refused: each change then goes on its own.
                    qDebug().noquote() << "OFFLINE run refused, sending one by one:" << errorText(error);
                    // Stays set until this sync() ends; the next one starts with full runs again.
                    oneByOne = true;
                    continue;
                }
                // For a run of one, the failure of the call is the outcome of its change, and
                // settle() classifies it like any other.
                outcomes = {error};
            }
            answered();
            const bool wait = settle(outcomes);
            emit changed();
            if (wait) {
                m_busy = false;
                co_return;
            }
        }
    } catch (...) {
        // Without this, a store failure would leave m_busy set and no later sync() would send
        // anything.
        if (self)
            m_busy = false;
        throw;
    }
    m_busy = false;
}

bool Offline::isNetworkError(const std::exception &error)
{
    return client::isNetworkError(error);
}

bool Offline::isNetworkError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return client::isNetworkError(e);
    } catch (...) {
        return false;
    }
}

} // namespace mirovel::data
