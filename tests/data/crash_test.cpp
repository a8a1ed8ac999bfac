// The app killed (SIGKILL) at many moments of a session of quote and position changes,
// online and offline, then restarted, working on, and synced: the service must hold
// everything the session had been told was done, once, in order, with right totals.
// The child (crash_child.cpp) runs the session; the service's SQLite file is shared.

#include "backend/rows.h"
#include "backend/store.h"
#include "engine/quote_totals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace mirovel::data::test {
namespace {

const QString kChild = QStringLiteral(MIROVEL_CRASH_CHILD);

struct ChildRun
{
    bool killed = false;
    int exitCode = -1;
    QString output;
};

/** Runs the child to its end, or kills it after `killAfter` milliseconds when given. */
ChildRun runChild(const QString &folder, const QStringList &args, int killAfter = -1)
{
    QProcess process;
    process.setProgram(kChild);
    process.setArguments(QStringList{folder} + args);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    EXPECT_TRUE(process.waitForStarted(30000)) << process.errorString().toStdString();
    if (killAfter >= 0 && !process.waitForFinished(killAfter))
        process.kill();
    // A child that ended before its kill time has finished already, and waiting again says false.
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(120000))
        << "child did not end";
    ChildRun run;
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

/** What the journal says the session was told, and what was under way at the kill. */
struct Told
{
    struct Item
    {
        std::string quote;
        std::string name;
        double price = 0;
        int qty = 0;
        bool deleted = false;
        int order = 0;
    };
    std::map<std::string, std::string> quotes; // id → title
    std::map<std::string, Item> items;
    std::map<std::string, double> discounts;
    std::map<std::string, double> untoldPrices; // prices set later on a position made untold
    std::vector<Json> interrupted;              // begun, never done
    std::optional<Json> recovered;

    static Told read(const QString &path)
    {
        Told told;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        std::optional<Json> open;
        int order = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const Json step = Json::parse(line.toStdString());
            const std::string phase = step["phase"].get<std::string>();
            if (phase == "recovered") {
                told.recovered = step;
            } else if (phase == "begin") {
                if (open)
                    told.interrupted.push_back(*open);
                open = step;
            } else {
                open.reset();
                told.apply(step, order++);
            }
        }
        if (open)
            told.interrupted.push_back(*open);
        return told;
    }

    void apply(const Json &step, int order)
    {
        const std::string op = step["op"].get<std::string>();
        const std::string quote = step["quote"].get<std::string>();
        const std::string item = step.value("item", std::string());
        if (op == "quote")
            quotes[quote] = step["title"].get<std::string>();
        else if (op == "item")
            items[item] = Item{quote,
                               step["name"].get<std::string>(),
                               step["price"].get<double>(),
                               step["qty"].get<int>(),
                               false,
                               order};
        else if (!item.empty() && !items.count(item)) {
            // A change to the position the interrupted step made.
            if (op == "price")
                untoldPrices[item] = step["price"].get<double>();
        } else if (op == "price")
            items[item].price = step["price"].get<double>();
        else if (op == "name")
            items[item].name = step["name"].get<std::string>();
        else if (op == "delete")
            items[item].deleted = true;
        else if (op == "discount")
            discounts[quote] = step["discount"].get<double>();
    }

    /** The interrupted step of kind `op` naming `key` = `value` (any when key is null). */
    const Json *interruptedStep(const char *op, const char *key = nullptr,
                                const std::string &value = {}) const
    {
        for (const Json &step : interrupted) {
            if (step["op"] == op && (!key || step.value(key, std::string()) == value))
                return &step;
        }
        return nullptr;
    }
};

std::string str(const Json &row, const char *key)
{
    return row.value(key, Json()).is_string() ? row[key].get<std::string>() : std::string();
}

/** Compares the service's rows in `folder` with what the journal told. */
void verify(const QString &folder)
{
    const Told told = Told::read(QDir(folder).filePath(QStringLiteral("journal.jsonl")));
    ASSERT_TRUE(told.recovered) << "the restarted app did not finish its sync";
    EXPECT_EQ((*told.recovered)["failed"], 0) << "changes refused by the service";
    EXPECT_EQ((*told.recovered)["pending"], 0);
    EXPECT_LE(told.interrupted.size(), 1u);

    auto store =
        backend::Store::open(QStringLiteral("sqlite:") + QDir(folder).filePath(QStringLiteral("mirovel.db")));
    const QList<Json> quotes = backend::selectRows(*store, QStringLiteral("quotes"), QStringLiteral("1 = 1"));
    // Nothing lost, nothing twice: every told quote once, at most one more when a
    // creation was under way.
    std::map<std::string, int> titles;
    std::set<std::string> quoteIds;
    for (const Json &quote : quotes) {
        ++titles[str(quote, "title")];
        quoteIds.insert(str(quote, "id"));
    }
    for (const auto &[id, title] : told.quotes) {
        EXPECT_TRUE(quoteIds.count(id)) << "lost quote " << title;
        EXPECT_EQ(titles[title], 1) << "quote " << title;
    }
    EXPECT_LE(quotes.size(), told.quotes.size() + (told.interruptedStep("quote") ? 1 : 0));

    std::set<std::string> stored;
    for (const Json &quote : quotes) {
        const std::string quoteId = str(quote, "id");
        SCOPED_TRACE("quote " + str(quote, "title"));
        QList<Json> rows =
            backend::selectRows(*store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                                {QString::fromStdString(quoteId)}, QStringLiteral("sort, created_at, id"));
        Json items = Json::array();
        std::vector<int> toldOrder;
        int untold = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Json &row = rows[i];
            const std::string id = str(row, "id");
            stored.insert(id);
            items.push_back(row);
            // Numbered right: labels and places follow the list without repeats or gaps.
            EXPECT_EQ(str(row, "position"), "P" + std::to_string(i + 1)) << str(row, "name");
            EXPECT_EQ(row["sort"], i) << str(row, "name");
            EXPECT_EQ(backend::selectRows(*store, QStringLiteral("quote_item_costs"),
                                          QStringLiteral("item_id = ?"), {QString::fromStdString(id)})
                          .size(),
                      1)
                << "position without its cost row: " << str(row, "name");
            const auto found = told.items.find(id);
            if (found == told.items.end()) {
                ++untold;
                EXPECT_TRUE(told.interruptedStep("item", "name", str(row, "name")))
                    << "a position nobody made: " << str(row, "name");
                if (const auto price = told.untoldPrices.find(id); price != told.untoldPrices.end())
                    EXPECT_EQ(row["unit_price"], price->second) << str(row, "name");
                continue;
            }
            const Told::Item &item = found->second;
            toldOrder.push_back(item.order);
            EXPECT_FALSE(item.deleted && !told.interruptedStep("delete", "item", id))
                << "deleted position back: " << item.name;
            EXPECT_EQ(item.quote, quoteId);
            const Json *renaming = told.interruptedStep("name", "item", id);
            EXPECT_TRUE(str(row, "name") == item.name || (renaming && (*renaming)["name"] == row["name"]))
                << item.name << " is " << str(row, "name");
            const Json *repricing = told.interruptedStep("price", "item", id);
            EXPECT_TRUE(row["unit_price"] == item.price ||
                        (repricing && (*repricing)["price"] == row["unit_price"]))
                << item.name << " costs " << row["unit_price"].dump();
            EXPECT_EQ(row["qty"], item.qty);
        }
        EXPECT_LE(untold, 1);
        // Order kept: the positions stand in the order they were made.
        EXPECT_TRUE(std::is_sorted(toldOrder.begin(), toldOrder.end()));

        // Totals equal the sum of their rows, as the app computes them.
        Json recomputed = items;
        const Json totals = engine::recalcQuoteTotals(quote, recomputed);
        double sum = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]["line_total"], recomputed[i]["line_total"]) << str(items[i], "name");
            sum += items[i]["line_total"].get<double>();
        }
        EXPECT_NEAR(quote["subtotal"].get<double>(), sum, 0.005);
        for (const char *key : {"subtotal", "discount", "vat", "total"})
            EXPECT_EQ(quote[key], totals[key]) << key;
        const auto discount = told.discounts.find(quoteId);
        if (discount != told.discounts.end())
            EXPECT_EQ(quote["discount_pct"], discount->second);
    }
    for (const auto &[id, item] : told.items) {
        if (!item.deleted && !told.interruptedStep("delete", "item", id))
            EXPECT_TRUE(stored.count(id)) << "lost position " << item.name;
    }
}

class CrashTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_template = new QTemporaryDir;
        const ChildRun setup = runChild(s_template->path(), {QStringLiteral("setup")});
        ASSERT_EQ(setup.exitCode, 0) << setup.output.toStdString();
    }

    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

    /** A fresh folder holding the template's service (a user and a company) and nothing else. */
    static QString freshFolder(QTemporaryDir &dir)
    {
        for (const QString &name : QDir(s_template->path()).entryList(QDir::Files))
            QFile::copy(QDir(s_template->path()).filePath(name), dir.filePath(name));
        return dir.path();
    }

    /** One session killed as asked, restarted and checked. */
    static void crashAndCheck(const QStringList &work, int killAfter = -1)
    {
        QTemporaryDir dir;
        const QString folder = freshFolder(dir);
        const ChildRun crashed = runChild(folder, work, killAfter);
        EXPECT_TRUE(crashed.killed || crashed.exitCode == 0) << crashed.output.toStdString();
        const ChildRun recovered = runChild(folder, {QStringLiteral("recover")});
        ASSERT_EQ(recovered.exitCode, 0) << recovered.output.toStdString();
        verify(folder);
    }

    static QTemporaryDir *s_template;
};

QTemporaryDir *CrashTest::s_template = nullptr;

TEST_F(CrashTest, KilledAnywhereNothingIsLostDoubledOrReordered)
{
    // A whole session first: it counts the moments where a kill can fall.
    QTemporaryDir whole;
    const QString folder = freshFolder(whole);
    QElapsedTimer clock;
    clock.start();
    const ChildRun counted = runChild(folder, {QStringLiteral("work"), QStringLiteral("0")});
    const qint64 duration = clock.elapsed();
    ASSERT_EQ(counted.exitCode, 0) << counted.output.toStdString();
    const qsizetype at = counted.output.indexOf(QStringLiteral("events "));
    ASSERT_GE(at, 0) << counted.output.toStdString();
    const int events = counted.output.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GT(events, 20);
    ASSERT_EQ(runChild(folder, {QStringLiteral("recover")}).exitCode, 0);
    verify(folder);

    const qsizetype listed = counted.output.indexOf(QStringLiteral("batch events"));
    ASSERT_GE(listed, 0) << counted.output.toStdString();
    std::set<int> batchEvents;
    for (const QString &number : counted.output.mid(listed + 12)
                                     .section(QLatin1Char('\n'), 0, 0)
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts))
        batchEvents.insert(number.toInt());
    // Each batch has its request, its answer and the commit that settles it.
    ASSERT_GE(batchEvents.size(), 6u) << counted.output.toStdString();

    // Kills at numbered moments across the whole session, at every moment of a batch ...
    const int stride = std::max(1, events / 40);
    std::set<int> moments = batchEvents;
    for (int killAt = 1; killAt <= events; killAt += stride)
        moments.insert(killAt);
    for (int killAt : moments) {
        SCOPED_TRACE("killed at event " + std::to_string(killAt) + " of " + std::to_string(events) +
                     (batchEvents.count(killAt) ? " (a batch's)" : ""));
        crashAndCheck({QStringLiteral("work"), QString::number(killAt)});
    }
    // ... and at moments nobody chose.
    for (int i = 0; i < 6; ++i) {
        const int after = int(QRandomGenerator::global()->bounded(qMax<qint64>(duration, 50)));
        SCOPED_TRACE("killed after " + std::to_string(after) + " ms");
        crashAndCheck({QStringLiteral("work"), QStringLiteral("0")}, after);
    }
}

} // namespace
} // namespace mirovel::data::test
