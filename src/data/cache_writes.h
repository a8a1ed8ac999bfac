#pragma once

#include "data/offline.h"
#include "engine/json.h"

#include <QString>
#include <optional>

namespace mirovel::data {

/** The cache entries one local change writes, gathered so that they are stored in one
 *  commit (with the change's outbox operation). Reads see what was gathered first,
 *  then the stored cache. */
class CacheWrites
{
public:
    explicit CacheWrites(const Offline &offline) : m_offline(&offline) {}

    std::optional<Json> get(const QString &key) const;
    void put(const QString &key, Json value);
    /** The entry is forgotten. */
    void remove(const QString &key);

    const Offline::CacheValues &values() const { return m_values; }

private:
    void set(const QString &key, std::optional<Json> value);

    const Offline *m_offline;
    Offline::CacheValues m_values;
};

} // namespace mirovel::data
