#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace mirovel::test {

/** A private PostgreSQL server for one test program: its own folder, a free loopback port, removed at the
 * end. */
class PostgresCluster
{
public:
    /** The program's one cluster, started on first use and stopped at exit; null when it cannot run,
     *  with the reason in unavailableReason(). */
    static PostgresCluster *shared();
    /** Why there is no cluster: the PostgreSQL programs are not installed, or starting failed. */
    static QString unavailableReason();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    quint16 port() const { return m_port; }
    /** A new, empty database; its address "postgresql://mirovel@127.0.0.1:<port>/<name>". */
    QString createDatabase();
    /** The server's log: what a session with log_statement set writes of its statements, each line
     *  after the time and the backend's process id, "… [<pid>] LOG:  statement: …". */
    QString logFile() const { return m_folder + QStringLiteral("/server.log"); }
    /** Runs one SQL statement in the named database through psql; throws std::runtime_error on failure. */
    QString psql(const QString &database, const QString &sql) const;

private:
    PostgresCluster() = default;
    static std::unique_ptr<PostgresCluster> start(QString &reason);
    QStringList asOwner(const QString &program, const QStringList &arguments) const;
    QString run(const QString &program, const QStringList &arguments, int timeoutMs) const;

    QString m_bin;    // folder of initdb, pg_ctl, psql
    QString m_folder; // the cluster's data, socket and log; removed at the end
    QString m_owner;  // the user that runs the server when the tests run as root; empty otherwise
    quint16 m_port = 0;
    int m_databases = 0;
};

} // namespace mirovel::test
