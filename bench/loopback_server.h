#pragma once

// mirovel-server on loopback for a benchmark, on a thread of its own, over PostgreSQL (the
// database in MIROVEL_BENCH_DB, else a fresh database on the tests' private cluster) or on a new
// SQLite file. The run is skipped (error() says why) when there is no PostgreSQL or the server does
// not start.

#include "../tests/support/postgres_cluster.h"
#include "../tests/support/wait_for.h"
#include "backend/settings.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "server/server.h"

#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace mirovel::bench {

/** Where a LoopbackServer keeps its rows. */
enum class LoopbackStore { postgresql, sqliteFile };

class LoopbackServer
{
public:
    /** On PostgreSQL; `adjust` changes the service's settings before the server starts (a mail
     *  server, say). */
    explicit LoopbackServer(const std::function<void(backend::Settings &)> &adjust = {})
        : LoopbackServer(LoopbackStore::postgresql, adjust)
    {}

    /** On that store; a SQLite file is made in the server's own folder. */
    explicit LoopbackServer(LoopbackStore store, const std::function<void(backend::Settings &)> &adjust = {})
    {
        if (store == LoopbackStore::sqliteFile)
            m_database = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("store.db"));
        else
            m_database = qEnvironmentVariable("MIROVEL_BENCH_DB");
        if (m_database.isEmpty()) {
            test::PostgresCluster *cluster = test::PostgresCluster::shared();
            if (!cluster) {
                m_error = QStringLiteral("no PostgreSQL: ") + test::PostgresCluster::unavailableReason();
                return;
            }
            m_database = cluster->createDatabase();
        }
        server::ServerSettings settings;
        settings.service = backend::Settings::forTests();
        settings.service.autoconfirm = true;
        settings.service.db = m_database;
        settings.service.dataDir = m_dir.path();
        settings.service.mailDropDir = m_dir.filePath(QStringLiteral("mail"));
        if (adjust)
            adjust(settings.service);
        settings.workers = server::defaultWorkers();
        settings.port = 0;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context,
            [&] {
                m_server = std::make_unique<server::Server>(settings, m_log);
                if (m_server->listen())
                    m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
        if (m_port == 0)
            m_error = QStringLiteral("the server did not start");
    }

    ~LoopbackServer()
    {
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
            m_context->deleteLater();
            m_thread.quit();
            m_thread.wait();
        } else {
            delete m_context;
        }
    }

    /** Why the benchmark cannot run; empty when the server listens. */
    const QString &error() const { return m_error; }
    const QString &database() const { return m_database; }
    quint16 port() const { return m_port; }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    QString m_database;
    QString m_error;
    QTemporaryDir m_dir;
    QThread m_thread;
    QObject *m_context = new QObject; // lives on m_thread once it runs
    server::AccessLog m_log{[](const QByteArray &) {}};
    std::unique_ptr<server::Server> m_server;
    quint16 m_port = 0;
};

/** A signed-up owner of a new company talking to a LoopbackServer over HTTP, with the company's Repo. */
struct ServerCompany
{
    QTemporaryDir dir;
    client::HttpTransport transport;
    client::Client client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;

    explicit ServerCompany(const LoopbackServer &server)
        : transport(server.url(), QString()), client(transport, nullptr),
          store(data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")))),
          offline(std::make_unique<data::Offline>(*store))
    {
        test::waitFor(client.signUp(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
        const Json id = test::waitFor(
            client.rpc(QStringLiteral("create_company"),
                       Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
        repo = std::make_unique<data::Repo>(client, *offline, QString::fromStdString(id.get<std::string>()));
    }
};

} // namespace mirovel::bench
