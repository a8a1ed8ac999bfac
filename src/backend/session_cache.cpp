/*
 * Remembers, per database and process, what earlier requests learned about callers. Sessions and
 * memberships go through find and keep, which tie an entry to the access generation and to an age
 * limit. The user of a token and the companies of a user go through note and noted, which check
 * neither, so those answers may be out of date. Both pairs lock m_mutex for the whole lookup or
 * insert.
 */
#include "backend/session_cache.h"

#include "backend/store.h"

#include <map>
#include <memory>

namespace mirovel::backend {

SessionCache &SessionCache::of(const QString &databaseKey)
{
    // Caches live as long as the process: a database has one, whatever stores come and go.
    static std::mutex registryLock;
    static std::map<QString, std::unique_ptr<SessionCache>> caches;
    const std::lock_guard guard(registryLock);
    // A new key starts as a null pointer and is filled under the same lock, so two threads cannot
    // create two caches for one database.
    std::unique_ptr<SessionCache> &cache = caches[databaseKey];
    if (!cache)
        cache = std::make_unique<SessionCache>();
    return *cache;
}

template <typename T>
std::optional<T> SessionCache::find(QHash<QString, Kept<T>> &map, const QString &key, const QDateTime &now)
{
    const std::lock_guard guard(m_mutex);
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    // A clock set back (tests do) makes the entry as stale as one too old.
    const qint64 age = it->keptAt.secsTo(now);
    // An entry exactly kKeepSeconds old is already out; one kept at 12:00:05 and asked for at
    // 12:00:00 has age -5 and goes too.
    if (it->generation != Store::accessGeneration() || age < 0 || age >= kKeepSeconds) {
        map.erase(it);
        return std::nullopt;
    }
    // Copied out under the lock, so a later erase or clear cannot touch the caller's value.
    return it->value;
}

// The generation must be taken before the store is read: taken as 7 and now 8, the value is
// dropped.
template <typename T>
void SessionCache::keep(QHash<QString, Kept<T>> &map, const QString &key, const T &value, quint64 generation,
                        const QDateTime &now)
{
    const std::lock_guard guard(m_mutex);
    // Read before a change committed: keeping it would hide the change.
    if (generation != Store::accessGeneration())
        return;
    // A full map is emptied whole, even when the key is already in it.
    if (map.size() >= kMaxEntries)
        map.clear();
    map.insert(key, Kept<T>{value, generation, now});
}

std::optional<SessionCache::Session> SessionCache::session(const QString &tokenHash, const QDateTime &now)
{
    return find(m_sessions, tokenHash, now);
}

void SessionCache::keepSession(const QString &tokenHash, const Session &session, quint64 generation,
                               const QDateTime &now)
{
    // This note stays even when keep then refuses the session.
    noteTokenUser(tokenHash, session.caller.userId);
    keep(m_sessions, tokenHash, session, generation, now);
}

template <typename T> void SessionCache::note(QHash<QString, T> &map, const QString &key, const T &value)
{
    const std::lock_guard guard(m_mutex);
    if (map.size() >= kMaxEntries)
        map.clear();
    map.insert(key, value);
}

template <typename T> std::optional<T> SessionCache::noted(const QHash<QString, T> &map, const QString &key)
{
    const std::lock_guard guard(m_mutex);
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

void SessionCache::noteTokenUser(const QString &tokenHash, const QString &userId)
{
    note(m_users, tokenHash, userId);
}

std::optional<QString> SessionCache::userOf(const QString &tokenHash)
{
    return noted(m_users, tokenHash);
}

void SessionCache::noteCompanies(const QString &userId, const QStringList &companies)
{
    note(m_companies, userId, companies);
}

std::optional<QStringList> SessionCache::companiesOf(const QString &userId)
{
    return noted(m_companies, userId);
}

std::optional<SessionCache::Memberships> SessionCache::memberships(const QString &userId,
                                                                   const QDateTime &now)
{
    return find(m_memberships, userId, now);
}

void SessionCache::keepMemberships(const QString &userId, const Memberships &memberships, quint64 generation,
                                   const QDateTime &now)
{
    keep(m_memberships, userId, memberships, generation, now);
}

} // namespace mirovel::backend
