#pragma once

#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "engine/json.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <type_traits>

namespace mirovel::backend {

class Store;

/** One numbered step of the database's layout; applied once, in order, inside a transaction. */
struct Migration {
    int version = 0;
    QString description;
    std::function<void(Store &)> apply;
};

/** One database connection, owned by the thread that opened it; every value goes in as a bound parameter. */
class Store {
public:
    /** Opens "sqlite:<path>" (the folder is created), "sqlite::memory:" (a private database) or
     *  "postgresql://user@host:port/db[?schema=name]" (the schema is created when missing).
     *  Throws std::runtime_error for an address it cannot open. */
    static std::unique_ptr<Store> open(const QString &dbUrl);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const SqlDialect &dialect() const { return m_dialect; }

    /** Runs one statement. A failure throws the service's error for it (duplicate key → 409 23505, …). */
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});

    /** Runs work in a transaction: commit on return, rollback on any exception, which is rethrown.
     *  Nested calls become savepoints, so an inner failure undoes only the inner part when caught. */
    template <typename F>
    auto transaction(F &&work) -> std::invoke_result_t<F &>
    {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F &>>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return m_depth > 0; }

    /** Calls onMessage with the payload of every message sent on the channel by another connection,
     *  from this thread's event loop; false where the store has no such messages (SQLite). */
    bool listen(const QString &channel, std::function<void(const QString &payload)> onMessage);
    /** Sends a message on the channel to every other connection listening to it, once the current
     *  transaction (if any) commits; nothing where the store has no such messages. */
    void notify(const QString &channel, const QString &payload);

    /** Applies the migrations above the stored version; the version row records the last one. */
    void migrate(const QList<Migration> &migrations);
    int version();

    /** The server clock every stored time comes from; tests may set their own. */
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /** A time in its wire and stored form: UTC with milliseconds, "2026-03-07T09:05:00.123Z". */
    static QString timestampText(const QDateTime &time);

    /** A JSON value of the column's kind as the value to bind; throws 400 22P02 when it does not convert. */
    QVariant toSql(const Column &column, const Json &value) const;
    /** A boolean as this store binds it. */
    QVariant boolValue(bool value) const;
    /** A stored value as the column's JSON form. */
    Json fromSql(const Column &column, const QVariant &value) const;

private:
    Store(QSqlDatabase database, SqlDialect dialect, QString connectionName);
    static std::unique_ptr<Store> openPostgres(const QString &dbUrl);
    static std::unique_ptr<Store> finishOpen(QSqlDatabase db, SqlDialect dialect, const QString &name,
                                             const QString &schema);
    void begin();
    void commit();
    void rollback();

    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QString m_connectionName;
    int m_depth = 0;
    std::function<QDateTime()> m_clock;
};

/** The service's migrations, oldest first. */
const QList<Migration> &migrations();

} // namespace mirovel::backend
