#include "data/cache_writes.h"

namespace mirovel::data {

std::optional<Json> CacheWrites::get(const QString &key) const
{
    for (const auto &[gathered, value] : m_values) {
        if (gathered == key)
            return value;
    }
    return m_offline->get(key);
}

void CacheWrites::put(const QString &key, Json value)
{
    set(key, std::move(value));
}

void CacheWrites::remove(const QString &key)
{
    set(key, std::nullopt);
}

void CacheWrites::set(const QString &key, std::optional<Json> value)
{
    // One entry per key: the store applies a batch in order, but a key written twice
    // would only cost a second row write.
    for (auto &[gathered, current] : m_values) {
        if (gathered == key) {
            current = std::move(value);
            return;
        }
    }
    m_values.emplace_back(key, std::move(value));
}

} // namespace mirovel::data
