#pragma once

#include "backend/caller.h"
#include "backend/roles.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

namespace mirovel::backend {

/** Access tokens resolved to their sessions, and users' active memberships, kept for a short while
 *  so that a request on a warm token reads neither. Shared by every store of the process on the same
 *  database (the service threads of a server).
 *
 *  What is kept stays good while Store::accessGeneration() is the number it was read under: any
 *  committed write to sessions, accounts, memberships or companies through this process changes it,
 *  so a sign-out, a revoked session or a removed member takes effect here at once. Another server on
 *  the same database notices within kKeepSeconds. */
class SessionCache
{
public:
    static constexpr qint64 kKeepSeconds = 30;
    // Past this many entries the cache starts afresh, bounding its memory whatever the traffic.
    static constexpr qsizetype kMaxEntries = 20000;

    /** What an access token resolves to. */
    struct Session
    {
        Caller caller; // isRecoverySession as of the read; recomputed from the two fields below
        bool recovery = false;
        QDateTime sessionCreated;
        QDateTime expiresAt;
    };

    /** One active membership: the role's bit and whether the company is suspended. */
    struct Membership
    {
        RoleSet role = roles::None;
        bool suspended = false;

        /** The membership of a stored role name in a company of a stored status. */
        static Membership of(const QString &role, const QString &companyStatus)
        {
            return {roles::fromName(role), companyStatus == QLatin1String("suspended")};
        }
    };
    using Memberships = QHash<QString, Membership>; // by company id

    /** The cache of the database that the key names (see Store::databaseKey()). */
    static SessionCache &of(const QString &databaseKey);

    std::optional<Session> session(const QString &tokenHash, const QDateTime &now);
    /** Keeps a session read under `generation` (taken before the read). */
    void keepSession(const QString &tokenHash, const Session &session, quint64 generation,
                     const QDateTime &now);

    /** The user of a token whose session was read before (however long ago, whatever changed since;
     *  a token never changes hands): for telling callers apart when sharing threads out, never for
     *  access. */
    std::optional<QString> userOf(const QString &tokenHash);

    /** Notes the user of a token as it is issued, so that its first request is already told apart
     *  by its user (see userOf()). */
    void noteTokenUser(const QString &tokenHash, const QString &userId);

    /** The companies a user was last seen a member of (however long ago, whatever changed since): for
     *  sharing threads out between companies, never for access. Nothing when never seen. */
    std::optional<QStringList> companiesOf(const QString &userId);
    /** Notes the companies of a user as read from the store. */
    void noteCompanies(const QString &userId, const QStringList &companies);

    std::optional<Memberships> memberships(const QString &userId, const QDateTime &now);
    void keepMemberships(const QString &userId, const Memberships &memberships, quint64 generation,
                         const QDateTime &now);

private:
    template <typename T> struct Kept
    {
        T value;
        quint64 generation = 0;
        QDateTime keptAt;
    };

    template <typename T>
    std::optional<T> find(QHash<QString, Kept<T>> &map, const QString &key, const QDateTime &now);
    template <typename T>
    void keep(QHash<QString, Kept<T>> &map, const QString &key, const T &value, quint64 generation,
              const QDateTime &now);
    /** What is kept past its freshness (for sharing threads out only), within kMaxEntries. */
    template <typename T> void note(QHash<QString, T> &map, const QString &key, const T &value);
    template <typename T> std::optional<T> noted(const QHash<QString, T> &map, const QString &key);

    std::mutex m_mutex;
    QHash<QString, Kept<Session>> m_sessions;        // by token hash
    QHash<QString, Kept<Memberships>> m_memberships; // by user id
    QHash<QString, QString> m_users;                 // token hash → user id, kept past the sessions
    QHash<QString, QStringList> m_companies;         // user id → company ids, kept past the memberships
};

} // namespace mirovel::backend
