#pragma once

#include <QString>
#include <initializer_list>
#include <optional>

namespace mirovel::backend {

class Store;

/** Sliding-window counters kept in the store (so several server instances
 *  share them): each event is recorded with its time under a key. */
class RateLimit
{
public:
    /** At most `limit` events in the last `seconds`. */
    struct Window
    {
        int seconds;
        int limit;
    };

    /** Events recorded under `key` in the last `seconds`. */
    static int count(Store &store, const QString &key, int seconds);
    /** Records `events` events now, and drops this key's events older than `keepSeconds`; the time
     *  they are recorded under. */
    static QString record(Store &store, const QString &key, int keepSeconds, int events = 1);

    /** Records one event under `key` when every window still has room for it; its time (for
     *  giveBack()) or nothing when a window is full. Concurrent takes of one key, from any connection,
     *  never pass a limit together: the count and the record are one step, held until the
     *  transaction ends (the caller's, or one of its own). So a request takes its place before the
     *  slow work it guards, not after. */
    static std::optional<QString> take(Store &store, const QString &key,
                                       std::initializer_list<Window> windows);
    /** Removes one event that take() recorded, when what it guarded turned out not to count. */
    static void giveBack(Store &store, const QString &key, const QString &at);
};

} // namespace mirovel::backend
