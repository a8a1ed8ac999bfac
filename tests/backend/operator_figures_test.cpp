#include "backend/rows.h"
#include "engine/rounding.h"
#include "migration_steps.h"
#include "procedures_fixture.h"
#include "shared_store.h"

#include <QDate>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace kept_operator_figures {

std::string text(const QString &value)
{
    return value.toStdString();
}

/** A company's quotes: how many, and what they total. */
struct Quoted
{
    qint64 quotes = 0;
    double quoted = 0;
};

/** A stored total as every sum counts it: at the bound when past it. */
double counted(const QVariant &value)
{
    const double amount = value.isNull() ? 0.0 : value.toDouble();
    return std::isnan(amount) ? 1e9 : std::clamp(amount, -1e9, 1e9);
}

/** A stored day (a date on PostgreSQL, its text on SQLite) in ISO form. */
QString dayText(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
}

/** Every quote counted again into its company. */
std::map<QString, Quoted> recountedQuotes(Store &store)
{
    std::map<QString, Quoted> companies;
    StoreQuery rows = store.exec(QStringLiteral("SELECT company_id, total FROM quotes"));
    while (rows.next()) {
        Quoted &company = companies[rows.value(0).toString()];
        ++company.quotes;
        company.quoted += counted(rows.value(1));
    }
    return companies;
}

std::map<QString, Quoted> keptQuotes(Store &store)
{
    std::map<QString, Quoted> companies;
    StoreQuery rows = store.exec(
        QStringLiteral("SELECT company_id, quotes, quoted_cents, quoted_subcents FROM company_quotes"));
    while (rows.next())
        companies[rows.value(0).toString()] = {
            rows.value(1).toLongLong(), (rows.value(2).toDouble() + rows.value(3).toDouble() / 10'000) / 100};
    return companies;
}

/** Every day of user_days counted again. */
std::map<QString, qint64> recountedDays(Store &store)
{
    std::map<QString, qint64> days;
    StoreQuery rows = store.exec(QStringLiteral("SELECT day FROM user_days"));
    while (rows.next())
        ++days[dayText(rows.value(0))];
    return days;
}

std::map<QString, qint64> keptDays(Store &store)
{
    std::map<QString, qint64> days;
    StoreQuery rows = store.exec(QStringLiteral("SELECT day, people FROM active_days"));
    while (rows.next())
        days[dayText(rows.value(0))] = rows.value(1).toLongLong();
    return days;
}

/** What the store keeps is what every row counted again gives (a key without rows keeps nothing,
 *  or zero). */
void expectKeptIsRecount(Store &store)
{
    const std::map<QString, Quoted> recounted = recountedQuotes(store);
    const std::map<QString, Quoted> kept = keptQuotes(store);
    std::map<QString, int> companies;
    for (const auto &entry : recounted)
        companies[entry.first] = 0;
    for (const auto &entry : kept)
        companies[entry.first] = 0;
    for (const auto &entry : companies) {
        SCOPED_TRACE(text(entry.first));
        const auto found = recounted.find(entry.first);
        const auto held = kept.find(entry.first);
        const Quoted expected = found == recounted.end() ? Quoted{} : found->second;
        const Quoted actual = held == kept.end() ? Quoted{} : held->second;
        EXPECT_EQ(actual.quotes, expected.quotes);
        EXPECT_NEAR(actual.quoted, expected.quoted, 1e-6);
    }
    const std::map<QString, qint64> days = recountedDays(store);
    const std::map<QString, qint64> keptCounts = keptDays(store);
    std::map<QString, int> keys;
    for (const auto &entry : days)
        keys[entry.first] = 0;
    for (const auto &entry : keptCounts)
        keys[entry.first] = 0;
    for (const auto &entry : keys) {
        SCOPED_TRACE(text(entry.first));
        const auto found = days.find(entry.first);
        const auto held = keptCounts.find(entry.first);
        EXPECT_EQ(held == keptCounts.end() ? 0 : held->second, found == days.end() ? 0 : found->second);
    }
}

/** Quotes and active days written straight into a store, as a change by hand or an import would. */
class Rows
{
public:
    explicit Rows(Store &store) : m_store(store) {}

    QString quote(const QString &company, double total)
    {
        const Json row = insertRow(m_store, QStringLiteral("quotes"),
                                   Json{{"company_id", text(company)}, {"total", total}});
        return QString::fromStdString(row["id"].get<std::string>());
    }

    static Json quoteRow(const QString &company, double total)
    {
        return Json{{"company_id", text(company)}, {"total", total}};
    }

    void active(const QString &user, const char *day)
    {
        m_store.exec(QStringLiteral("INSERT INTO user_days (user_id, day, created_at) VALUES (?, ?, ?) "
                                    "ON CONFLICT (user_id, day) DO NOTHING"),
                     {user, QLatin1String(day), Store::timestampText(m_store.now())});
    }

    void exec(const QString &sql, const QVariantList &binds = {}) { m_store.exec(sql, binds); }

private:
    Store &m_store;
};

/** The back office's figures against a recount. */
class OperatorFiguresTest : public OperatorProceduresTest
{
protected:
    /** The overview's figures of every company, as the operator reads them. */
    std::map<QString, Quoted> overviewQuotes()
    {
        const Response answer = rpc(QStringLiteral("admin_overview"), Json::object(), boss);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        std::map<QString, Quoted> companies;
        for (const Json &row : answer.bodyJson()["companies"])
            companies[QString::fromStdString(row["id"].get<std::string>())] = {row["quotes"].get<qint64>(),
                                                                               row["quoted"].get<double>()};
        return companies;
    }

    /** The overview counts every company's quotes as the rows stand, each sum rounded to cents. */
    void expectOverviewIsRecount()
    {
        const std::map<QString, Quoted> recounted = recountedQuotes(store());
        for (const auto &[id, figures] : overviewQuotes()) {
            SCOPED_TRACE(text(id));
            const auto found = recounted.find(id);
            const Quoted expected = found == recounted.end() ? Quoted{} : found->second;
            EXPECT_EQ(figures.quotes, expected.quotes);
            EXPECT_DOUBLE_EQ(figures.quoted, engine::round2(expected.quoted));
        }
    }
};

TEST_F(OperatorFiguresTest, EveryWriteOfQuotesAndActiveDaysKeepsTheCounts)
{
    const TestUser otherOwner = confirmedUser(QStringLiteral("other@c.co"));
    const QString other = companyOf(otherOwner, QStringLiteral("Xham"));
    const QString third = companyOf(otherOwner, QStringLiteral("Dyer"));
    Rows rows(store());

    // Through the service: quotes made by the procedure and priced by their positions.
    const QString priced = newQuote();
    addItem(priced, Json{{"qty", 3}, {"unit_price", 120.5}});
    ASSERT_EQ(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", text(priced)}}, owner).status, 200);
    const QString empty = newQuote(QStringLiteral("Bosh"));
    expectKeptIsRecount(store());
    EXPECT_GT(keptQuotes(store())[company].quoted, 0);

    // Straight into the store: an array of many quotes across companies, totals changed, quotes
    // moved to another company, a total past the bound, deletions of one and of many.
    QList<Json> many;
    for (int i = 0; i < 40; ++i)
        many.append(Rows::quoteRow(i % 3 == 0 ? company : (i % 3 == 1 ? other : third), 10.01 * i));
    insertRows(store(), QStringLiteral("quotes"), many);
    const QString moved = rows.quote(company, 250.25);
    const QString huge = rows.quote(other, 75);
    expectKeptIsRecount(store());
    expectOverviewIsRecount();
    setQuote(empty, Json{{"total", 99.99}});
    rows.exec(QStringLiteral("UPDATE quotes SET company_id = ? WHERE id = ?"), {other, moved});
    rows.exec(QStringLiteral("UPDATE quotes SET total = 5000000000 WHERE id = ?"), {huge});
    rows.exec(QStringLiteral("UPDATE quotes SET total = total + 1 WHERE company_id = ?"), {third});
    // A column the counts do not read, on every quote: nothing changes.
    rows.exec(QStringLiteral("UPDATE quotes SET title = 'Ndryshuar'"));
    expectKeptIsRecount(store());
    expectOverviewIsRecount();
    rows.exec(QStringLiteral("UPDATE quotes SET company_id = ?, total = 12.5 WHERE id = ?"), {third, huge});
    rows.exec(QStringLiteral("DELETE FROM quotes WHERE id = ?"), {priced});
    rows.exec(QStringLiteral("DELETE FROM quotes WHERE company_id = ? AND total < 200"), {other});
    expectKeptIsRecount(store());
    expectOverviewIsRecount();

    // Who was active each day: the same person twice a day counts once, days changed and deleted.
    const QStringList people{owner.id, otherOwner.id, boss.id};
    for (const QString &person : people)
        for (const char *day : {"2026-03-01", "2026-03-02", "2026-03-02"})
            rows.active(person, day);
    rows.active(owner.id, "2026-03-05");
    expectKeptIsRecount(store());
    rows.exec(QStringLiteral("UPDATE user_days SET day = ? WHERE user_id = ? AND day = ?"),
              {QStringLiteral("2026-03-04"), boss.id, QStringLiteral("2026-03-01")});
    rows.exec(QStringLiteral("DELETE FROM user_days WHERE day = ?"), {QStringLiteral("2026-03-02")});
    expectKeptIsRecount(store());

    // A company deleted with everything it wrote.
    rows.exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {other});
    expectKeptIsRecount(store());
    expectOverviewIsRecount();
}

TEST_F(OperatorFiguresTest, TheInsightsCountWhoWasActiveEachDayAsTheRowsStand)
{
    // The service's own record of each day a person was seen, and rows written straight.
    Rows rows(store());
    const QDate today = store().now().date();
    for (int d = 0; d < 35; d += 3)
        for (int person = 0; person <= d % 4; ++person)
            rows.active(QStringLiteral("person-%1").arg(person),
                        qPrintable(today.addDays(-d).toString(Qt::ISODate)));
    rows.exec(QStringLiteral("DELETE FROM user_days WHERE user_id = 'person-1'"));
    const Response answer = rpc(QStringLiteral("admin_insights"), Json::object(), boss);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // Counted after the call, whose caller was seen today too.
    const std::map<QString, qint64> recounted = recountedDays(store());
    const Json signups = answer.bodyJson()["signups"];
    ASSERT_EQ(signups.size(), 30u);
    for (const Json &day : signups) {
        SCOPED_TRACE(day.dump());
        const auto found = recounted.find(QString::fromStdString(day["day"].get<std::string>()));
        EXPECT_EQ(day["active"].get<qint64>(), found == recounted.end() ? 0 : found->second);
    }
}

TEST(OperatorFiguresMigrationTest, TheStepCountsTheRowsThereAre)
{
    // A store at the step before, holding two companies' quotes and some active days, then brought
    // up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("back office's counts"));
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    Rows rows(*store);
    const QStringList companies = companiesNamed(*store, {"Dritare", "Dyer", "Bosh"});
    for (int i = 0; i < 12; ++i)
        rows.quote(companies[i % 2], 100.1 * i);
    rows.exec(QStringLiteral("UPDATE quotes SET total = 3000000000 WHERE total > 1000"));
    for (const char *person : {"a", "b", "c"})
        for (const char *day : {"2026-02-27", "2026-02-28"})
            rows.active(QLatin1String(person), day);

    // Run twice, as a store whose record of its steps was lost runs them again: the same counts.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        expectKeptIsRecount(*store);
        const std::map<QString, Quoted> kept = keptQuotes(*store);
        EXPECT_EQ(kept.at(companies[0]).quotes, 6);
        EXPECT_NEAR(kept.at(companies[1]).quoted, 100.1 + 300.3 + 500.5 + 700.7 + 900.9 + 1e9, 1e-6);
        EXPECT_EQ(kept.count(companies[2]), 0u);
        EXPECT_EQ(keptDays(*store)[QStringLiteral("2026-02-28")], 3);
    }
    // The triggers made again keep the counts.
    rows.quote(companies[2], 42);
    rows.active(QStringLiteral("d"), "2026-02-28");
    rows.exec(QStringLiteral("DELETE FROM quotes WHERE company_id = ?"), {companies[0]});
    expectKeptIsRecount(*store);
}

TEST(OperatorFiguresTogetherTest, ConnectionsWritingOneCompanysQuotesAtOnceKeepItsCount)
{
    // Several connections of one database, as a server's threads are, add, change, move and delete
    // quotes of the same two companies at the same time: each write adds to the kept row under its
    // lock, so none is lost to another's.
    SharedStore shared;
    const QStringList companies = companiesNamed(shared.store(), {"Dritare", "Dyer"});

    constexpr int writers = 6;
    constexpr int rounds = 25;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            try {
                auto connection = shared.connect();
                Rows rows(*connection);
                for (int r = 0; r < rounds; ++r) {
                    connection->transaction([&] {
                        // Two quotes of one company in one transaction, then one of them changed.
                        const QString first = rows.quote(companies[0], 10.5 * (w + 1));
                        const QString second = rows.quote(companies[0], r + 0.25);
                        rows.exec(QStringLiteral("UPDATE quotes SET total = total + 1 WHERE id = ?"),
                                  {second});
                        if (r % 3 == 0)
                            rows.exec(QStringLiteral("UPDATE quotes SET company_id = ? WHERE id = ?"),
                                      {companies[1], first});
                        else if (r % 3 == 1)
                            rows.exec(QStringLiteral("DELETE FROM quotes WHERE id = ?"), {first});
                    });
                }
            } catch (const std::exception &error) {
                ++failures;
                ADD_FAILURE() << "writer " << w << ": " << error.what();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    expectKeptIsRecount(shared.store());
    const std::map<QString, Quoted> kept = keptQuotes(shared.store());
    // Per writer and round: two quotes, of which one in three rounds moved and one in three deleted.
    const qint64 moved = writers * ((rounds + 2) / 3);
    const qint64 deleted = writers * ((rounds + 1) / 3);
    EXPECT_EQ(kept.at(companies[0]).quotes, qint64(writers) * rounds * 2 - moved - deleted);
    EXPECT_EQ(kept.at(companies[1]).quotes, moved);
}

} // namespace kept_operator_figures
