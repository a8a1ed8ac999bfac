#include "postgres_cluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace mirovel::test {

namespace {

const QString user = QStringLiteral("mirovel");

QString findBinaries()
{
    if (const QString given = qEnvironmentVariable("MIROVEL_PG_BIN"); !given.isEmpty())
        return QFileInfo::exists(given + QStringLiteral("/initdb")) ? given : QString();
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Newest first: "15" before "13".
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) &&
            QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

/** The environment of the cluster's programs. glibc hands the top of a process's heap back to the
 *  system as soon as 128 KiB of it are free and maps each block of 128 KiB or more on its own: a
 *  backend that plans a wide statement grows its heap and gives it back at every run, and most of its
 *  time goes to page faults. Kept, as a server's operator is told to keep it (docs/team-server.md),
 *  unless MIROVEL_PG_MALLOC=shipped asks for PostgreSQL as the system ships it. */
QProcessEnvironment clusterEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.value(QStringLiteral("MIROVEL_PG_MALLOC")) == QLatin1String("shipped"))
        return environment;
    // Up to 16 MiB kept free at the top of the heap, 4 MiB more taken at each growth, and blocks up to
    // 16 MiB (a memory context's largest is 8 MiB) from the heap instead of a mapping of their own.
    const std::pair<const char *, const char *> settings[] = {
        {"MALLOC_TRIM_THRESHOLD_", "16777216"},
        {"MALLOC_TOP_PAD_", "4194304"},
        {"MALLOC_MMAP_THRESHOLD_", "16777216"},
    };
    for (const auto &[name, value] : settings) {
        if (!environment.contains(QLatin1String(name)))
            environment.insert(QLatin1String(name), QLatin1String(value));
    }
    return environment;
}

QString &reasonStore()
{
    static QString reason;
    return reason;
}

} // namespace

PostgresCluster *PostgresCluster::shared()
{
    static bool tried = false;
    static std::unique_ptr<PostgresCluster> cluster;
    if (!tried) {
        tried = true;
        cluster = start(reasonStore());
    }
    return cluster.get();
}

QString PostgresCluster::unavailableReason()
{
    return reasonStore();
}

QString PostgresCluster::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(clusterEnvironment());
    const QStringList command = asOwner(program, arguments);
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        throw std::runtime_error((program + QStringLiteral(" did not finish in time")).toStdString());
    }
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (QFileInfo(program).fileName() + QStringLiteral(" failed: ") + output).toStdString());
    return output;
}

QStringList PostgresCluster::asOwner(const QString &program, const QStringList &arguments) const
{
    // PostgreSQL refuses to run as root: the server's programs then run as the postgres user.
    if (m_owner.isEmpty())
        return QStringList{program} + arguments;
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), m_owner, QStringLiteral("--"),
                       program} +
           arguments;
}

std::unique_ptr<PostgresCluster> PostgresCluster::start(QString &reason)
{
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster);
    cluster->m_bin = findBinaries();
    if (cluster->m_bin.isEmpty()) {
        reason = QStringLiteral("PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin; "
                                "scripts/setup installs it)");
        return nullptr;
    }
    if (::geteuid() == 0)
        cluster->m_owner = QStringLiteral("postgres");

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mirovel-pg-XXXXXX"));
    if (!folder.isValid()) {
        reason = QStringLiteral("cannot create a folder for the cluster");
        return nullptr;
    }
    folder.setAutoRemove(false); // removed by the destructor, after the server has stopped
    cluster->m_folder = folder.path();
    try {
        if (!cluster->m_owner.isEmpty()) {
            QProcess chown;
            chown.start(QStringLiteral("chown"), {cluster->m_owner, cluster->m_folder});
            if (!chown.waitForFinished(10000) || chown.exitCode() != 0)
                throw std::runtime_error("cannot hand the cluster folder to the postgres user");
        }
        const QString data = cluster->m_folder + QStringLiteral("/data");
        cluster->run(cluster->m_bin + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), data, QStringLiteral("-U"), user, QStringLiteral("--auth=trust"),
                      QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                      QStringLiteral("--no-sync")},
                     120000);
        // A port can be taken between the probe and the start; a few tries settle it.
        for (int attempt = 0; attempt < 5 && cluster->m_port == 0; ++attempt) {
            const quint16 port = freeLoopbackPort();
            const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                                   "-c synchronous_commit=off -c full_page_writes=off "
                                                   "-c max_connections=200")
                                        .arg(port)
                                        .arg(cluster->m_folder);
            try {
                cluster->run(cluster->m_bin + QStringLiteral("/pg_ctl"),
                             {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                              cluster->logFile(), QStringLiteral("-w"), QStringLiteral("-t"),
                              QStringLiteral("60"), QStringLiteral("start")},
                             90000);
                cluster->m_port = port;
            } catch (const std::exception &) {
                if (attempt == 4)
                    throw;
            }
        }
    } catch (const std::exception &error) {
        reason =
            QStringLiteral("cannot start a private PostgreSQL server: ") + QString::fromUtf8(error.what());
        return nullptr; // the destructor stops whatever started and removes the folder
    }
    return cluster;
}

PostgresCluster::~PostgresCluster()
{
    if (m_port != 0) {
        try {
            run(m_bin + QStringLiteral("/pg_ctl"),
                {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                60000);
        } catch (const std::exception &) {
            // Nothing more to do at exit; the folder goes anyway.
        }
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QString PostgresCluster::psql(const QString &database, const QString &sql) const
{
    return run(m_bin + QStringLiteral("/psql"),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(m_port), QStringLiteral("-U"), user, QStringLiteral("-d"), database,
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-At"),
                QStringLiteral("-c"), sql},
               60000);
}

QString PostgresCluster::createDatabase()
{
    const QString name = QStringLiteral("t%1_%2").arg(::getpid()).arg(++m_databases);
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(name);
}

} // namespace mirovel::test
