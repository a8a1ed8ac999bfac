#pragma once

#include <QString>

namespace mirovel::backend {

class Store;

/** Sliding-window counters kept in the store (so several server instances
 *  share them): each event is recorded with its time under a key. */
class RateLimit
{
public:
    /** Events recorded under `key` in the last `seconds`. */
    static int count(Store &store, const QString &key, int seconds);
    /** Records `events` events now, and drops this key's events older than `keepSeconds`. */
    static void record(Store &store, const QString &key, int keepSeconds, int events = 1);
};

} // namespace mirovel::backend
