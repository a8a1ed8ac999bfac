// mirovel-server: the backend service over HTTP(S) for a team on several machines.

#include "server/access_log.h"
#include "server/server.h"
#include "server/server_commands.h"
#include "server/server_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace mirovel;

namespace {

int s_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the pipe and shuts down.
    [[maybe_unused]] const auto written = ::write(s_signalPipe[1], &byte, 1);
}

void say(const QString &text)
{
    std::fprintf(stderr, "mirovel-server: %s\n", qPrintable(text));
}

/** Keeps the memory a request frees for the next one. glibc hands the top of a thread's heap back to
 *  the system once 128 KiB of it are free, and a page's rows (a PostgreSQL result, the answer's JSON)
 *  are more: every read grew the heap and gave it back, and paid for it in page faults, nearly half
 *  of the server's time with three servers on one machine. Each heap now keeps up to 16 MiB, as the
 *  PostgreSQL it reads from is advised to; settings given in the environment are left as they are. */
void keepFreedMemory()
{
#if defined(__GLIBC__)
    for (const char *given :
         {"GLIBC_TUNABLES", "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_", "MALLOC_MMAP_THRESHOLD_"})
        if (!qEnvironmentVariableIsEmpty(given))
            return;
    constexpr int mib = 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, 16 * mib);
    mallopt(M_TOP_PAD, 4 * mib);
    mallopt(M_MMAP_THRESHOLD, 16 * mib);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemory();
    // The customer page draws and prints with Qt GUI, which needs an application of its own; nothing is
    // ever shown, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirovel-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Mirovel backend service over HTTP and WebSocket."));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("The settings file (INI, key = value)."),
                                          QStringLiteral("path"));
    parser.addOption(configOption);
    const QCommandLineOption importOption(
        QStringLiteral("import"),
        QStringLiteral(
            "Inserts the JSON array of rows of FILE.json into leads, site_contacts or social_posts "
            "in one transaction, and exits."),
        QStringLiteral("table"));
    parser.addOption(importOption);
    const QCommandLineOption suppressOption(
        QStringLiteral("suppress-email"),
        QStringLiteral("Lists an address that operator mails never reach again, and exits."),
        QStringLiteral("address"));
    parser.addOption(suppressOption);
    parser.addPositionalArgument(QStringLiteral("FILE.json"), QStringLiteral("The rows of --import."),
                                 QStringLiteral("[FILE.json]"));
    parser.process(app);

    server::ServerSettings settings;
    try {
        settings = server::loadServerSettings(parser.value(configOption),
                                              QProcessEnvironment::systemEnvironment(), QDir::currentPath());
    } catch (const std::exception &error) {
        say(QString::fromUtf8(error.what()));
        return 2;
    }
    for (const QString &warning : settings.warnings)
        say(QStringLiteral("warning: ") + warning);

    // The store's driver reads the database password from the environment, never from the address.
    if (!settings.service.dbPassword.isEmpty())
        qputenv("PGPASSWORD", settings.service.dbPassword.toUtf8());

    // The one-off commands run against the configured store and exit.
    if (parser.isSet(importOption) || parser.isSet(suppressOption)) {
        const QStringList files = parser.positionalArguments();
        server::CommandOutcome outcome;
        if (parser.isSet(importOption) && parser.isSet(suppressOption))
            outcome = {1, QStringLiteral("--import and --suppress-email run one at a time")};
        else if (parser.isSet(suppressOption))
            outcome = files.isEmpty()
                          ? server::suppressAddress(settings.service, parser.value(suppressOption))
                          : server::CommandOutcome{1, QStringLiteral("--suppress-email takes no file")};
        else
            outcome = files.size() == 1
                          ? server::importFile(settings.service, parser.value(importOption), files.front())
                          : server::CommandOutcome{1, QStringLiteral("--import takes one FILE.json")};
        if (outcome.status == 0)
            std::fprintf(stdout, "mirovel-server: %s\n", qPrintable(outcome.line));
        else
            say(outcome.line);
        return outcome.status;
    }

    const server::AccessLog log;
    std::unique_ptr<server::Server> running;
    try {
        running = std::make_unique<server::Server>(settings, log);
    } catch (const std::exception &error) {
        say(QStringLiteral("cannot start the service: ") + QString::fromUtf8(error.what()));
        return 1;
    }
    if (!running->listen()) {
        say(QStringLiteral("cannot listen on %1: %2").arg(settings.service.listen, running->errorString()));
        return 1;
    }
    say(QStringLiteral("listening on %1://%2:%3 with %4 service thread(s)")
            .arg(settings.tls ? QStringLiteral("https") : QStringLiteral("http"), settings.address.toString())
            .arg(running->port())
            .arg(settings.workers));

    if (::pipe(s_signalPipe) != 0) {
        say(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(s_signalPipe[0], &byte, 1);
        signalNotifier.setEnabled(false);
        say(QStringLiteral("stopping: answering the requests in hand"));
        QObject::connect(running.get(), &server::Server::stopped, &app, &QCoreApplication::quit);
        running->stop();
        // A request stuck on the store is not waited for past the statement limit.
        QTimer::singleShot(35 * 1000, &app, &QCoreApplication::quit);
    });

    const int code = app.exec();
    say(QStringLiteral("stopped"));
    return code;
}
