// The crash test's child: a salesperson's session on quotes and positions, online and
// offline, against the embedded service on a SQLite file that outlives the process.
//
//   data_crash_child <folder> setup            signs up, makes the company (template)
//   data_crash_child <folder> work <killAt>    the scripted session; killAt > 0 raises
//                                              SIGKILL at that numbered event, 0 counts
//   data_crash_child <folder> recover          a restart: goes on working offline on
//                                              what it sees, then syncs everything
//
// Events are the moments a crash matters: just before each key-value store commit,
// before each request leaves and after each answer arrives. The outbox goes in runs of
// three; the events of those batches (request, answer, the commit that settles it) are
// listed after a counting run, so the test kills at every one of them. Every change the session
// makes is journaled ("<folder>/journal.jsonl") as "begin" before the call and "done"
// once the call returned, each line in one write(2), so the journal survives SIGKILL
// exactly as far as the session had been told. Every co_await takes only named values:
// GCC 12 mishandles temporaries with destructors inside co_await expressions.

#include "backend/settings.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/outbox_sender.h"
#include "data/repo.h"
#include "engine/design.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <qcoro/qcorotimer.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace mirovel;
using namespace std::chrono_literals;

const QString kEmail = QStringLiteral("ana@example.com");
const QString kPassword = QStringLiteral("secret-pass-1");

int g_killAt = 0;
int g_events = 0;
bool g_armed = false;
// The events of a batch: before its request leaves, after its answer, and the store commit
// that settles it (the first one after the answer).
std::vector<int> g_batchEvents;
bool g_batchAnswered = false;

void event(bool ofBatch = false)
{
    if (!g_armed)
        return;
    if (++g_events == g_killAt)
        ::raise(SIGKILL);
    if (ofBatch)
        g_batchEvents.push_back(g_events);
}

void commitEvent()
{
    event(std::exchange(g_batchAnswered, false));
}

/** Passes requests on, with an event before each leaves and after each answer. */
class KillPoints : public client::Transport
{
public:
    explicit KillPoints(client::Transport &inner) : m_inner(inner) {}

    QCoro::Task<backend::Response> send(backend::Request request, std::chrono::milliseconds limit) override
    {
        const bool batch = request.path.endsWith(QLatin1String("/apply_quote_changes"));
        event(batch);
        backend::Response response = co_await m_inner.send(std::move(request), limit);
        event(batch);
        g_batchAnswered = batch;
        co_return response;
    }

    std::unique_ptr<client::RealtimeSocket> openRealtime() override { return m_inner.openRealtime(); }

private:
    client::Transport &m_inner;
};

std::string text(const QString &value)
{
    return value.toStdString();
}

class Session
{
public:
    explicit Session(const QString &folder)
        : m_folder(folder), m_service(backend::Settings::forTests(folder)), m_faulty(m_service),
          m_killPoints(m_faulty), m_client(m_killPoints, nullptr, [] {
              client::ClientOptions options;
              options.retryPauses = {1ms};
              return options;
          }())
    {
        m_journal = ::open(QDir(folder).filePath(QStringLiteral("journal.jsonl")).toLocal8Bit().constData(),
                           O_WRONLY | O_CREAT | O_APPEND, 0600);
    }

    ~Session()
    {
        if (m_journal >= 0)
            ::close(m_journal);
    }

    QCoro::Task<int> setup()
    {
        co_await m_client.signUp(kEmail, kPassword);
        if (!m_client.session())
            co_await m_client.signInWithPassword(kEmail, kPassword);
        const QString name = QStringLiteral("create_company");
        const Json params = {{"p_name", "Dritare"}, {"p_city", nullptr}, {"p_phone", nullptr}};
        const Json id = co_await m_client.rpc(name, params);
        QFile file(QDir(m_folder).filePath(QStringLiteral("company.txt")));
        if (!file.open(QIODevice::WriteOnly))
            co_return 2;
        file.write(QByteArray::fromStdString(id.get<std::string>()));
        co_return 0;
    }

    QCoro::Task<int> work()
    {
        co_await open(false);
        g_armed = true;
        const QString q1 = co_await createQuote("Q1");
        const QString a = co_await addItem(q1, "A", 100, 1);
        const QString b = co_await addItem(q1, "B", 50, 2);

        m_faulty.setOffline(true);
        const QString c = co_await addItem(q1, "C", 70, 1);
        co_await setPrice(q1, a, 110);
        const QString q2 = co_await createQuote("Q2");
        const QString d = co_await addItem(q2, "D", 30, 3);
        co_await remove(q1, b);
        co_await rename(q1, c, "C2");

        m_faulty.setOffline(false);
        co_await drain();
        const QString e = co_await addItem(q1, "E", 20, 1);
        co_await discount(q1, 10);
        co_await addItem(q2, "F", 40, 1);
        co_await remove(q1, a);

        m_faulty.setOffline(true);
        co_await addItem(q1, "G", 15, 2);
        co_await setPrice(q1, e, 25);
        co_await setPrice(q2, d, 35);

        m_faulty.setOffline(false);
        co_await drain();
        g_armed = false;
        std::printf("events %d\n", g_events);
        std::printf("batch events");
        for (int batchEvent : g_batchEvents)
            std::printf(" %d", batchEvent);
        std::printf("\n");
        co_return 0;
    }

    QCoro::Task<int> recover()
    {
        // The app starts without a connection and the user goes on with what it shows.
        co_await open(true);
        const std::optional<QString> everyCustomer;
        const std::vector<data::QuoteRow> quotes = co_await m_repo->quotes(everyCustomer);
        for (const data::QuoteRow &quote : quotes) {
            const std::vector<data::QuoteItem> items = co_await m_repo->items(quote.id);
            if (!items.empty())
                co_await setPrice(quote.id, items.back().id, 77);
            co_await addItem(quote.id, "R", 5, 1);
        }
        m_faulty.setOffline(false);
        co_await drain();
        journal(Json{{"phase", "recovered"},
                     {"failed", m_offline->failed().size()},
                     {"pending", m_offline->pendingCount()}});
        co_return 0;
    }

private:
    /** Signs in (the session is not what this test is about), then opens the app's store. */
    QCoro::Task<void> open(bool offline)
    {
        co_await m_client.signInWithPassword(kEmail, kPassword);
        m_faulty.setOffline(offline);
        QFile file(QDir(m_folder).filePath(QStringLiteral("company.txt")));
        file.open(QIODevice::ReadOnly);
        const QString companyId = QString::fromUtf8(file.readAll());
        m_store = data::KeyValueStore::open(QDir(m_folder).filePath(QStringLiteral("store.sqlite")));
        m_store->setCommitHook(commitEvent);
        m_offline = std::make_unique<data::Offline>(*m_store);
        m_offline->setTimeLimits(10s, 10s);
        m_repo = std::make_unique<data::Repo>(m_client, *m_offline, companyId);
        // Short runs, so that one offline stretch is sent in several batches.
        m_offline->setBatchSender(data::outboxSender(m_client), 3);
        m_offline->init();
    }

    /** Sends the outbox until it is empty (the service is there). */
    QCoro::Task<void> drain()
    {
        for (int i = 0; i < 1000 && (m_offline->pendingCount() > 0 || m_offline->busy()); ++i) {
            co_await m_offline->sync();
            if (m_offline->pendingCount() > 0)
                co_await QCoro::sleepFor(10ms);
        }
    }

    void journal(const Json &line)
    {
        const std::string bytes = line.dump() + "\n";
        if (::write(m_journal, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            std::abort();
    }

    /** Journals `step` before and after `action`, with what the action answered. */
    QCoro::Task<Json> told(Json step, std::function<QCoro::Task<Json>()> action)
    {
        step["phase"] = "begin";
        journal(step);
        const Json answer = co_await action();
        step["phase"] = "done";
        for (const auto &[key, value] : answer.items())
            step[key] = value;
        journal(step);
        co_return step;
    }

    QCoro::Task<QString> createQuote(const char *title)
    {
        const Json step = {{"op", "quote"}, {"title", title}};
        const std::function<QCoro::Task<Json>()> action = [this, title]() -> QCoro::Task<Json> {
            const std::optional<QString> customer;
            const std::optional<QString> name = QString::fromLatin1(title);
            const QString id = co_await m_repo->createQuote(customer, name);
            co_return Json{{"quote", text(id)}};
        };
        const Json done = co_await told(step, action);
        co_return QString::fromStdString(done["quote"].get<std::string>());
    }

    QCoro::Task<QString> addItem(QString quoteId, const char *name, double price, int qty)
    {
        const Json step = {
            {"op", "item"}, {"quote", text(quoteId)}, {"name", name}, {"price", price}, {"qty", qty}};
        const std::function<QCoro::Task<Json>()> action = [this, quoteId, name, price,
                                                           qty]() -> QCoro::Task<Json> {
            data::Repo::ItemInput input{
                .design = engine::Design::single(1200, 1400),
                .meta =
                    data::ItemMeta{
                        QStringLiteral("sys1"), QStringLiteral("g1"), {}, {}, QStringLiteral("window")},
                .name = QString::fromLatin1(name),
                .qty = qty,
                .quoteId = quoteId,
                .unitPrice = price,
                .itemId = std::nullopt,
                .manual = false,
                .notes = std::nullopt,
                .unitCost = price / 2,
                .extras = {},
                .bom = Json::array()};
            const QString id = co_await m_repo->saveItem(std::move(input));
            co_return Json{{"item", text(id)}};
        };
        const Json done = co_await told(step, action);
        co_return QString::fromStdString(done["item"].get<std::string>());
    }

    QCoro::Task<void> setPrice(QString quoteId, QString itemId, double price)
    {
        const Json step = {
            {"op", "price"}, {"quote", text(quoteId)}, {"item", text(itemId)}, {"price", price}};
        const std::function<QCoro::Task<Json>()> action = [this, quoteId, itemId,
                                                           price]() -> QCoro::Task<Json> {
            co_await m_repo->setItemPrice(quoteId, itemId, price);
            co_return Json::object();
        };
        co_await told(step, action);
    }

    QCoro::Task<void> rename(QString quoteId, QString itemId, const char *name)
    {
        const Json step = {{"op", "name"}, {"quote", text(quoteId)}, {"item", text(itemId)}, {"name", name}};
        const std::function<QCoro::Task<Json>()> action = [this, quoteId, itemId,
                                                           name]() -> QCoro::Task<Json> {
            const QString newName = QString::fromLatin1(name);
            co_await m_repo->setItemName(quoteId, itemId, newName);
            co_return Json::object();
        };
        co_await told(step, action);
    }

    QCoro::Task<void> remove(QString quoteId, QString itemId)
    {
        const Json step = {{"op", "delete"}, {"quote", text(quoteId)}, {"item", text(itemId)}};
        const std::function<QCoro::Task<Json>()> action = [this, quoteId, itemId]() -> QCoro::Task<Json> {
            co_await m_repo->deleteItem(quoteId, itemId);
            co_return Json::object();
        };
        co_await told(step, action);
    }

    QCoro::Task<void> discount(QString quoteId, double percent)
    {
        const Json step = {{"op", "discount"}, {"quote", text(quoteId)}, {"discount", percent}};
        const std::function<QCoro::Task<Json>()> action = [this, quoteId, percent]() -> QCoro::Task<Json> {
            const Json values = {{"discount_pct", percent}};
            co_await m_repo->updateQuote(quoteId, values);
            co_return Json::object();
        };
        co_await told(step, action);
    }

    QString m_folder;
    client::InProcessTransport m_service;
    client::TestTransport m_faulty;
    KillPoints m_killPoints;
    client::Client m_client;
    std::unique_ptr<data::KeyValueStore> m_store;
    std::unique_ptr<data::Offline> m_offline;
    std::unique_ptr<data::Repo> m_repo;
    int m_journal = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: data_crash_child <folder> setup|work <killAt>|recover\n");
        return 2;
    }
    const QString mode = args[2];
    if (mode == QLatin1String("work") && args.size() > 3)
        g_killAt = args[3].toInt();
    Session session(args[1]);
    int code = 3;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if (mode == QLatin1String("setup"))
                code = co_await session.setup();
            else if (mode == QLatin1String("work"))
                code = co_await session.work();
            else if (mode == QLatin1String("recover"))
                code = co_await session.recover();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    QTimer::singleShot(0, [&] { run(); });
    app.exec();
    return code;
}
