/*
 * Runs the database layer against real databases and checks what comes back: layout changes,
 * transactions, timed and paged reads, and the conversion of values between JSON and columns.
 * Tests that give an SQLite address stay on SQLite, while those that take theirs from
 * Settings::forTests() may meet SQLite or PostgreSQL and branch or skip on what the store reports
 * about itself. Each test that needs a database opens its own store, writes through exec or
 * insertRow, and reads back through exec, execPage or eachRow, in places through several of them
 * so that the paths must agree. For timed reads the order matters: a RequestDeadline has to be
 * alive when readWithinTime is called, and later statements on the same connection show what the
 * read left behind.
 */
#include "backend/api_error.h"
#include "backend/json_text.h"
#include "backend/postgres_time_text.h"
#include "backend/request_deadline.h"
#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "query_plan.h"
#include "rest_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

// Opens an in-memory SQLite database and brings it to the newest layout. The caller owns the
// connection, and the data goes with it when the pointer is destroyed, so nothing needs cleaning
// up between tests.
std::unique_ptr<Store> migratedMemoryStore()
{
    auto store = Store::open(QStringLiteral("sqlite::memory:"));
    store->migrate(migrations());
    return store;
}

// Counts through the store's own connection, so it also sees rows of a transaction still open
// there. The table name is quoted into the text because SQL cannot bind a name as a value. The -1
// for a query without a row cannot be mistaken for an empty table, which gives 0.
int countRows(Store &store, const QString &table)
{
    StoreQuery query = store.exec(QStringLiteral("SELECT COUNT(*) FROM ") + store.dialect().quote(table));
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

TEST(StoreTest, MigrationsCreateEveryDeclaredTableAndRecordTheVersion)
{
    auto store = migratedMemoryStore();
    // The version is read from the end of the list, so the list must stay in ascending order for
    // this to be the newest one.
    EXPECT_EQ(store->version(), migrations().last().version);
    // Walks the declared schema instead of a list written here: a table that is declared but
    // created by no migration makes the count throw.
    for (const Table &table : Schema::instance().tables()) {
        SCOPED_TRACE(table.name.toStdString());
        // The social publisher's account has its one row from the start.
        EXPECT_EQ(countRows(*store, table.name), table.name == QLatin1String("social_account") ? 1 : 0);
    }
    // A second run finds nothing to do.
    store->migrate(migrations());
    EXPECT_EQ(store->version(), migrations().last().version);
}

TEST(StoreTest, FileStoreKeepsItsDataAndUsesWriteAheadLogging)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "sub" does not exist yet. SQLite creates a missing file but not a missing folder,
    // so opening the store has to make it.
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("sub/mirovel.db"));
    {
        // The inner scope closes this store before the file is opened again, so the count at the
        // end can come only from what was written to disk.
        auto store = Store::open(url);
        store->migrate(migrations());
        store->exec(
            QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES (?, ?, ?)"),
            {QStringLiteral("c1"), QStringLiteral("Acme"), QStringLiteral("2026-01-01T00:00:00.000Z")});
        StoreQuery mode = store->exec(QStringLiteral("PRAGMA journal_mode"));
        ASSERT_TRUE(mode.next());
        EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    }
    // Not migrated this time: both the table and its row have to be found in the file.
    auto reopened = Store::open(url);
    EXPECT_EQ(countRows(*reopened, QStringLiteral("companies")), 1);
}

TEST(StoreTest, TheLogOfAFileIsCopiedBackAsItGrows)
{
    // The store copies the log into the file itself (after the write turn, not inside the commit):
    // 40 MiB written in 20 transactions leave a log of a few MiB, not all of it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.db"));
    auto store = Store::open(QStringLiteral("sqlite:") + path);
    store->exec(QStringLiteral("CREATE TABLE filler (text TEXT)"));
    // 100 KiB a row and 20 rows a transaction make about 2 MiB for each commit, so the log has
    // many chances to be copied back on the way to 400 rows.
    const QString text(100 * 1024, QLatin1Char('x'));
    for (int t = 0; t < 20; ++t) {
        store->transaction([&] {
            for (int r = 0; r < 20; ++r)
                store->exec(QStringLiteral("INSERT INTO filler (text) VALUES (?)"), {text});
        });
    }
    EXPECT_EQ(countRows(*store, QStringLiteral("filler")), 400);
    // SQLite keeps the log beside the database under the same name with "-wal" added. It is
    // measured while the store is still open, since closing the last connection normally removes
    // the log and the size would then read as 0.
    const qint64 logBytes = QFileInfo(path + QStringLiteral("-wal")).size();
    EXPECT_GT(logBytes, 0);
    // The limit lies well above the few MiB expected and well below the 40 MiB written, so it
    // tells the two apart without depending on when exactly a copy happens.
    EXPECT_LT(logBytes, 16 * 1024 * 1024);
}

TEST(StoreTest, TimestampTextsAreUtcToTheMillisecondWithAZ)
{
    // Chosen for where date arithmetic goes wrong: a leap day, the epoch, an instant 999 ms before
    // it (a negative count, where rounding towards zero lands on the wrong day), a year far before
    // it, the last year of four digits, and zones on both sides of UTC.
    const QList<QDateTime> times{
        QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7, 250), Qt::UTC),
        QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 1), Qt::UTC),
        QDateTime(QDate(1600, 3, 1), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2026, 12, 13), QTime(0, 30), QTimeZone("Europe/Tirane")),
        QDateTime(QDate(2026, 7, 1), QTime(1, 15), QTimeZone(-5 * 3600)),
    };
    for (const QDateTime &time : times) {
        SCOPED_TRACE(time.toString(Qt::ISODateWithMs).toStdString());
        // Qt's own formatting is the reference here, so timestampText may build its text in
        // another way but has to give the same characters.
        EXPECT_EQ(Store::timestampText(time),
                  time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
    }
    // A fixed text that does not rest on Qt's formatting: Tirana is one hour ahead of UTC in
    // winter, so 00:30 on the 13th is 23:30 on the 12th.
    EXPECT_EQ(Store::timestampText(QDateTime(QDate(2026, 12, 13), QTime(0, 30), QTimeZone("Europe/Tirane"))),
              QStringLiteral("2026-12-12T23:30:00.000Z"));
}

TEST(StoreTest, TimestampTextsAndOtherIsoTimesAreReadBackAsTheirInstant)
{
    const QDateTime instant(QDate(2026, 12, 12), QTime(23, 30, 0, 125), Qt::UTC);
    // Writing and reading back must lose nothing at millisecond precision; the 125 ms make a
    // dropped fraction visible.
    EXPECT_EQ(Store::timestampFrom(Store::timestampText(instant)), instant);
    // The same instant written with an offset: 00:30 on the 13th less one hour is 23:30 on the
    // 12th.
    EXPECT_EQ(Store::timestampFrom(QStringLiteral("2026-12-13T00:30:00.125+01:00")), instant);
    // A text without a fraction means zero milliseconds, which is 125 ms before the instant.
    EXPECT_EQ(Store::timestampFrom(QStringLiteral("2026-12-12T23:30:00Z")), instant.addMSecs(-125));
    // Empty text, a word and a thirteenth month give an invalid time instead of an exception, so a
    // caller has to ask isValid() before using the result.
    for (const QString &text :
         {QString(), QStringLiteral("yesterday"), QStringLiteral("2026-13-01T00:00:00Z")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(Store::timestampFrom(text).isValid());
    }
}

TEST(StoreTest, TwoMemoryStoresAreSeparateDatabases)
{
    // Both come from the same address, yet a row written to one must not show in the other; tests
    // could otherwise disturb each other through a shared memory database.
    auto first = migratedMemoryStore();
    auto second = migratedMemoryStore();
    first->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c1', 'A', 'x')"));
    EXPECT_EQ(countRows(*first, QStringLiteral("companies")), 1);
    EXPECT_EQ(countRows(*second, QStringLiteral("companies")), 0);
}

TEST(StoreTest, TransactionRollsBackEverythingWhenWorkThrows)
{
    auto store = migratedMemoryStore();
    // The second insert repeats the primary key c1 and fails. The error has to pass out through
    // transaction(), and the first insert, good in itself, has to go with it.
    EXPECT_THROW(store->transaction([&] {
        store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c1', 'A', 'x')"));
        store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c1', 'B', 'x')"));
    }),
                 ApiError);
    EXPECT_EQ(countRows(*store, QStringLiteral("companies")), 0);
    EXPECT_FALSE(store->inTransaction());

    // transaction() hands on what its work returns, here 7. The inner call fails after writing c3,
    // and because its error is caught within the outer work, the outer transaction still commits
    // c2; an error that left the outer work would undo that too.
    const int value = store->transaction([&] {
        store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c2', 'A', 'x')"));
        // An inner failure that is caught undoes only the inner part.
        try {
            store->transaction([&] {
                store->exec(
                    QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c3', 'A', 'x')"));
                throw ApiError::internal();
            });
        } catch (const ApiError &) {
        }
        return 7;
    });
    EXPECT_EQ(value, 7);
    // One row: c2 from the outer work. c1 went with the first transaction and c3 with the inner
    // one.
    EXPECT_EQ(countRows(*store, QStringLiteral("companies")), 1);
}

TEST(StoreTest, AStatementRunInsideTheRowsOfTheSameStatementKeepsBothApart)
{
    auto store = migratedMemoryStore();
    for (const char *id : {"c1", "c2", "c3"})
        store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES (?, ?, 'x')"),
                    {QString::fromLatin1(id), QStringLiteral("Name ") + QLatin1String(id)});
    const QString byId = QStringLiteral("SELECT id, name FROM companies WHERE id >= ? ORDER BY id");
    // Starts at c1 and therefore has three rows to give. Each inner query starts at the outer's
    // current id, so its first row is the row the outer query stands on.
    StoreQuery outer = store->exec(byId, {QStringLiteral("c1")});
    QStringList seen;
    // If the inner call took the very prepared statement the outer one is stepping through, the
    // outer rows would be reset and lose their place. Three different names in order show that
    // this does not happen.
    while (outer.next()) {
        // The same text again while the outer rows are still being read.
        StoreQuery inner = store->exec(byId, {outer.value(0).toString()});
        ASSERT_TRUE(inner.next());
        EXPECT_EQ(inner.value(0), outer.value(0));
        seen << outer.value(1).toString();
    }
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("Name c1"), QStringLiteral("Name c2"), QStringLiteral("Name c3")}));

    // Run again with other values, a prepared statement reads the new values, not the old ones.
    StoreQuery again = store->exec(byId, {QStringLiteral("c3")});
    // With c1 still bound from the earlier run the first row would be c1; with c3 bound there is
    // exactly one row.
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toString(), QStringLiteral("c3"));
    EXPECT_FALSE(again.next());
}

TEST(StoreTest, AFailedCommitLeavesTheStoreReadyForTheNextTransaction)
{
    QTemporaryDir dir;
    auto store = Store::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("m.db")));
    store->migrate(migrations());
    // With references checked at commit, the commit itself is what fails.
    store->exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    // The customer names a company that does not exist. SQLite leaves a transaction open when its
    // COMMIT is refused over a foreign key, so the store has to roll back itself; without that,
    // inTransaction() and the count below would still show the failed work.
    EXPECT_THROW(store->transaction([&] {
        store->exec(QStringLiteral(
            "INSERT INTO customers (id, company_id, name, created_at) VALUES ('k1', 'nowhere', 'A', 'x')"));
    }),
                 ApiError);
    EXPECT_FALSE(store->inTransaction());
    EXPECT_EQ(countRows(*store, QStringLiteral("customers")), 0);

    // The next transaction starts afresh (not as a savepoint of a dead one) and gets the write lock.
    store->transaction([&] {
        store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c1', 'A', 'x')"));
    });
    EXPECT_EQ(countRows(*store, QStringLiteral("companies")), 1);
    // A second connection to the same file can write only once the first has let go of the write
    // lock. The count of 2, read through the first connection, shows that it also sees the other's
    // committed row and does not hold on to an old view.
    auto other = Store::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("m.db")));
    other->transaction([&] {
        other->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c2', 'B', 'x')"));
    });
    EXPECT_EQ(countRows(*store, QStringLiteral("companies")), 2);
}

TEST(StoreTest, AStatementOfARequestPastItsTimeIsCutInsideTheStore)
{
    auto store = Store::open(Settings::forTests().db);
    const bool postgres = store->dialect().kind() == SqlDialect::Kind::Postgres;
    // One slow statement and the way it is run. PostgreSQL is tried only through readWithinTime,
    // SQLite both with and without it.
    struct Case
    {
        const char *name;
        QString sql; // runs for many seconds inside the store before its one row comes out
        bool asRead; // run as a read of the service runs (Store::readWithinTime)
    };
    std::vector<Case> cases;
    if (postgres) {
        cases = {{"a count over a long series",
                  QStringLiteral("SELECT COUNT(*) FROM generate_series(1, 2000000000)"), true},
                 {"a wait", QStringLiteral("SELECT pg_sleep(60)"), true}};
    } else {
        // The recursion counts up to two billion, one step at a time. The aggregate gives its row
        // only at the end, so the statement has to be interrupted while it works, not between two
        // rows.
        const QString series = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
                                              "c WHERE x < 2000000000) SELECT COUNT(*) FROM c");
        // SQLite's statements check the time as they run, whoever runs them.
        cases = {{"a count over a long series", series, true}, {"the same outside a read", series, false}};
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The deadline is passed to no call: the store has to find it while the object is
            // alive. Declared inside the try block, it is gone by the time the checks after the
            // block run, which is why SELECT 1 there has no time limit of its own.
            const RequestDeadline deadline(std::chrono::milliseconds(300));
            const auto run = [&] {
                StoreQuery rows = store->exec(c.sql);
                // Fetching the row belongs to the timed part, because a statement may do its work
                // in exec or only when the first row is asked for. The cut may come from either
                // call.
                rows.next();
            };
            if (c.asRead)
                store->readWithinTime(run);
            else
                run();
            // Records the failure without leaving the test, so the checks on the state of the
            // store and the remaining cases still run.
            ADD_FAILURE() << "the statement ran to its end";
        } catch (const ApiError &error) {
            // The cut is reported as 503, a passing condition, and not as the 500 that a faulty
            // statement gets.
            EXPECT_EQ(error.status(), 503);
            EXPECT_EQ(error.code(), QStringLiteral("unavailable"));
            EXPECT_EQ(error.message(), QStringLiteral("query took too long"));
        }
        EXPECT_FALSE(store->inTransaction());
        // The store serves the next statement, with no time of its own.
        StoreQuery one = store->exec(QStringLiteral("SELECT 1"));
        ASSERT_TRUE(one.next());
        EXPECT_EQ(one.value(0).toInt(), 1);
    }
}

TEST(StoreTest, APostgreSqlReadsTimeAndPlansStayWithReads)
{
    auto store = Store::open(Settings::forTests().db);
    if (store->dialect().kind() != SqlDialect::Kind::Postgres)
        GTEST_SKIP() << "SQLite has no such settings";
    // The time limit and the plan choice that statements see, as "300ms force_custom_plan".
    const auto settings = [&] {
        // SHOW goes through exec, so it reports what a statement run at this point would meet, be
        // that in a read, in a transaction or outside both. The lambda returns a value, so it has
        // to use EXPECT, as ASSERT works only in functions that return nothing.
        StoreQuery timeout = store->exec(QStringLiteral("SHOW statement_timeout"));
        EXPECT_TRUE(timeout.next());
        const QString limit = timeout.value(0).toString();
        StoreQuery plans = store->exec(QStringLiteral("SHOW plan_cache_mode"));
        EXPECT_TRUE(plans.next());
        return (limit + QLatin1Char(' ') + plans.value(0).toString()).toStdString();
    };
    // Ties one deadline to one read. The deadline ends with the lambda, so whatever the test runs
    // next has no time of its own.
    const auto read = [&](std::chrono::milliseconds time, const std::function<void()> &work) {
        const RequestDeadline deadline(time);
        store->readWithinTime(work);
    };
    // What the connection has when no read is at work: a limit of 30 seconds and PostgreSQL's
    // default way of choosing plans. PostgreSQL prints a time in the largest unit that divides it
    // evenly, so 30000 ms shows as "30s" while 1200 ms stays "1200ms".
    const std::string standing = "30s auto";
    std::string seen;
    // The second round starts on a connection that has already been through all these steps, so a
    // setting left over from the first round shows up.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Reads keep their settings on the connection; what comes between them runs under the
        // standing ones, in a transaction or not.
        read(std::chrono::milliseconds(300), [&] { seen = settings(); });
        EXPECT_EQ(seen, "300ms force_custom_plan");
        store->transaction([&] { seen = settings(); });
        EXPECT_EQ(seen, standing);
        read(std::chrono::milliseconds(300), [&] { seen = settings(); });
        EXPECT_EQ(seen, "300ms force_custom_plan");
        // Another time right after a read of 300 ms: the store may keep a read's settings on the
        // connection, but has to replace them when the time differs.
        read(std::chrono::milliseconds(1200), [&] { seen = settings(); });
        EXPECT_EQ(seen, "1200ms force_custom_plan");
        EXPECT_EQ(settings(), standing);
        // Inside a transaction a read takes the transaction's own.
        store->transaction([&] { read(std::chrono::milliseconds(300), [&] { seen = settings(); }); });
        EXPECT_EQ(seen, standing);
        // A statement of a read whose plan is kept runs under the kept plans, the next one planned
        // for its values again, under the same time.
        read(std::chrono::milliseconds(300), [&] {
            // Asks for the kept plan for this one statement only. The settings() call after it
            // goes through exec within the same read, and has to find force_custom_plan and the
            // 300 ms again.
            StoreQuery kept =
                store->execPage(QStringLiteral("SHOW plan_cache_mode"), {}, Store::PlanChoice::kept);
            ASSERT_TRUE(kept.next());
            EXPECT_EQ(kept.value(0).toString(), QStringLiteral("force_generic_plan"));
            seen = settings();
        });
        EXPECT_EQ(seen, "300ms force_custom_plan");
        EXPECT_EQ(settings(), standing);
    }
    // After a read cut at its time, neither a statement nor a transaction of the connection is cut at it.
    EXPECT_THROW(read(std::chrono::milliseconds(200),
                      [&] { store->exec(QStringLiteral("SELECT pg_sleep(5)")).next(); }),
                 ApiError);
    // 0.4 s is longer than the 200 ms of the read just cut and far shorter than the standing 30 s,
    // so this fails only if the read's limit is still on the connection.
    EXPECT_NO_THROW(store->exec(QStringLiteral("SELECT pg_sleep(0.4)")).next());
    // Cuts a second read on purpose: the plain statement before may already have put the settings
    // back, and the transaction has to be the first thing to follow a cut.
    EXPECT_THROW(read(std::chrono::milliseconds(200),
                      [&] { store->exec(QStringLiteral("SELECT pg_sleep(5)")).next(); }),
                 ApiError);
    EXPECT_NO_THROW(store->transaction([&] { store->exec(QStringLiteral("SELECT pg_sleep(0.4)")).next(); }));
    EXPECT_EQ(settings(), standing);
}

TEST(StoreTest, APostgreSqlPageRunsUnderItsReadsSettingsWhateverTheConnectionRanBefore)
{
    auto store = Store::open(Settings::forTests().db);
    if (store->dialect().kind() != SqlDialect::Kind::Postgres)
        GTEST_SKIP() << "SQLite has no such settings";
    // What a page's statement sees (its values sent with it, as every page's are): "300ms
    // force_generic_plan".
    const auto pageSettings = [&](Store::PlanChoice plans) {
        StoreQuery row = store->execPage(QStringLiteral("SELECT current_setting('statement_timeout'), "
                                                        "current_setting('plan_cache_mode') WHERE 1 = ?"),
                                         {1}, plans);
        EXPECT_TRUE(row.next());
        return (row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString()).toStdString();
    };
    const auto read = [&](std::chrono::milliseconds time, const std::function<void()> &work) {
        const RequestDeadline deadline(time);
        store->readWithinTime(work);
    };
    // A state to put the connection in before the same checks are run on it.
    struct Case
    {
        const char *name;
        std::function<void()> before; // another request's statements on the connection
    };
    // The entries differ in what the connection last saw: nothing, another time with the other
    // plan choice, exactly the settings wanted next, a transaction, a lone statement, and a failed
    // read. A store that remembers what it set has to be right after each of them.
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"a read of another time planned for each run",
         [&] { read(std::chrono::milliseconds(1200), [&] { pageSettings(Store::PlanChoice::eachRun); }); }},
        {"a read of the same time",
         [&] { read(std::chrono::milliseconds(300), [&] { pageSettings(Store::PlanChoice::kept); }); }},
        {"a transaction",
         [&] { store->transaction([&] { store->exec(QStringLiteral("SELECT 1")).next(); }); }},
        {"a statement outside any read", [&] { store->exec(QStringLiteral("SELECT 1")).next(); }},
        {"a read cut at its time",
         [&] {
             // The sleep of 30 s against a limit of 100 ms makes sure the read ends in an error,
             // which has to be expected here so that it does not leave the lambda.
             EXPECT_THROW(read(std::chrono::milliseconds(100),
                               [&] { store->execPage(QStringLiteral("SELECT pg_sleep(?)"), {30}).next(); }),
                          ApiError);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside any read, so the first read below is the one that has to move the
        // connection from this state to its own settings.
        c.before();
        std::string seen;
        read(std::chrono::milliseconds(300), [&] { seen = pageSettings(Store::PlanChoice::kept); });
        EXPECT_EQ(seen, "300ms force_generic_plan");
        // The time is the same as in the read before and only the plan choice differs, so a change
        // of that alone has to reach the server as well.
        read(std::chrono::milliseconds(300), [&] { seen = pageSettings(Store::PlanChoice::eachRun); });
        EXPECT_EQ(seen, "300ms force_custom_plan");
        // Its time is PostgreSQL's limit too: the page is cut there, not when it would have ended.
        QElapsedTimer cut;
        cut.start();
        EXPECT_THROW(read(std::chrono::milliseconds(200),
                          [&] { store->execPage(QStringLiteral("SELECT pg_sleep(?)"), {30}).next(); }),
                     ApiError);
        // The bound sits far from both the 200 ms limit and the 30 s sleep, so a slow machine does
        // not fail the test, while a statement that ran to its end would.
        EXPECT_LT(cut.elapsed(), 10000);
        // Statements outside reads, in a transaction or not, and a transaction inside a read, run
        // under the standing settings however the reads left the connection.
        EXPECT_EQ(pageSettings(Store::PlanChoice::kept), "30s auto");
        // A read that runs no statement at all; the transaction after it still has to see the
        // standing settings.
        read(std::chrono::milliseconds(300), [&] {});
        store->transaction([&] { seen = pageSettings(Store::PlanChoice::kept); });
        EXPECT_EQ(seen, "30s auto");
        // This time the read does run a page, and so leaves settings of its own behind it, before
        // the same transaction is tried again.
        read(std::chrono::milliseconds(300), [&] { pageSettings(Store::PlanChoice::kept); });
        store->transaction([&] { seen = pageSettings(Store::PlanChoice::kept); });
        EXPECT_EQ(seen, "30s auto");
    }
}

TEST(StoreTest, APostgreSqlConnectionHoldsABoundedNumberOfPagesStatements)
{
    auto store = Store::open(Settings::forTests().db);
    if (store->dialect().kind() != SqlDialect::Kind::Postgres)
        GTEST_SKIP() << "SQLite's statements are the driver's";
    // pg_prepared_statements lists the statements of the asking session only, so the count has to
    // go through the same store. from_sql is false for those prepared through the driver's
    // protocol and true for those made with a PREPARE command.
    const auto held = [&] {
        StoreQuery count =
            store->exec(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE NOT from_sql"));
        EXPECT_TRUE(count.next());
        return count.value(0).toInt();
    };
    // Each text is prepared once and run again as it is; past a few hundred texts the session's
    // statements go and the next ones are prepared anew, however many texts come.
    for (int text = 0; text < 600; ++text) {
        StoreQuery page = store->execPage(QStringLiteral("SELECT ? + %1").arg(text % 300), {1});
        // Each text comes up twice, 300 runs apart: runs 0 and 300 both ask for "SELECT ? + 0". By
        // the second time its statement may have been dropped, and the right sum shows that it was
        // then prepared again and not taken for another; run 599 gives 1 + 299 = 300.
        ASSERT_TRUE(page.next());
        EXPECT_EQ(page.value(0).toInt(), 1 + text % 300);
    }
    // More than none shows that pages do keep prepared statements.
    EXPECT_GT(held(), 0);
    // There were 300 different texts, so a count below that shows that some have been let go.
    EXPECT_LT(held(), 300);
}

TEST(StoreTest, AMessageThatArrivedWhileAPageRanReachesItsListener)
{
    const QString db = Settings::forTests().db;
    auto listener = Store::open(db);
    // Asks the store what it can do instead of which dialect it has, since messages are what this
    // test depends on.
    if (!listener->hasMessages())
        GTEST_SKIP() << "SQLite has no messages between connections";
    // A separate connection, so the message has to travel through the server to reach the
    // listener.
    auto sender = Store::open(db);
    QStringList heard;
    ASSERT_TRUE(
        listener->listen(QStringLiteral("test_channel"), [&](const QString &payload) { heard << payload; }));
    // The driver's own look for messages after its LISTEN, as in a server long since started.
    QCoreApplication::processEvents();
    sender->notify(QStringLiteral("test_channel"), QStringLiteral("signed out"));
    // The message waits on the listener's connection, unread, until a page's statement reads it with
    // the page's rows: it is handed on all the same (a sign-out elsewhere must not wait for a
    // statement of another kind on this connection).
    QThread::msleep(300);
    // The thread has slept without running the event loop, so the driver has had no chance to read
    // the message first. This call is the first to touch the listener's connection since the
    // message was sent.
    StoreQuery page = listener->execPage(QStringLiteral("SELECT 1 WHERE 1 = ?"), {1});
    ASSERT_TRUE(page.next());
    // Runs the event loop for up to 3 seconds, so the handler may be called from the loop just as
    // well as from within execPage.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 3000));
    // Joining the payloads also catches a double delivery, which would read "signed out|signed
    // out".
    EXPECT_EQ(heard.join(QLatin1Char('|')).toStdString(), "signed out");
}

TEST(StoreTest, APostgreSqlReadPlansEachRunForItsValues)
{
    auto store = Store::open(Settings::forTests().db);
    if (store->dialect().kind() != SqlDialect::Kind::Postgres)
        GTEST_SKIP() << "SQLite plans every run";
    store->migrate(migrations());
    insertRow(*store, QStringLiteral("companies"), Json{{"id", "c1"}, {"name", "Dritare"}});
    // PostgreSQL keeps one generic plan of a prepared statement after its fifth run, unless told
    // otherwise: a plan sized for an average company, where a large one needs its own.
    const auto plans = [&](const QString &column, bool asRead) {
        const QString sql =
            QStringLiteral("SELECT %1 FROM companies WHERE id = ?").arg(store->dialect().quote(column));
        // Eight runs go past the five after which PostgreSQL may change to a generic plan.
        for (int run = 0; run < 8; ++run) {
            // Both ways of running have a deadline, so the one difference between them is
            // readWithinTime.
            const RequestDeadline deadline(std::chrono::seconds(5));
            const auto read = [&] {
                StoreQuery row = store->exec(sql, {QStringLiteral("c1")});
                EXPECT_TRUE(row.next());
            };
            if (asRead)
                store->readWithinTime(read);
            else
                read();
        }
        // Looks the statement up by its text in the session's list, so it has to use the same
        // connection. The pattern is bound as a value and so is not part of this query's own text,
        // which therefore does not match itself.
        StoreQuery counted = store->exec(
            QStringLiteral("SELECT generic_plans, custom_plans FROM pg_prepared_statements WHERE statement "
                           "LIKE ?"),
            {QStringLiteral("%SELECT %1 FROM companies WHERE%").arg(store->dialect().quote(column))});
        EXPECT_TRUE(counted.next());
        return std::pair{counted.value(0).toInt(), counted.value(1).toInt()};
    };
    // Eight custom plans and no generic one: each of the eight runs was planned for its own value.
    EXPECT_EQ(plans(QStringLiteral("name"), true), std::pair(0, 8));
    EXPECT_GT(plans(QStringLiteral("status"), false).first, 0) << "outside a read the server's own choice";
}

TEST(StoreTest, StoreFailuresBecomeServiceErrors)
{
    auto store = migratedMemoryStore();
    store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c1', 'A', 'x')"));
    try {
        store->exec(QStringLiteral("INSERT INTO companies (id, name, created_at) VALUES ('c1', 'A', 'x')"));
        FAIL() << "duplicate accepted";
    } catch (const ApiError &error) {
        // This store is SQLite, yet the error carries PostgreSQL's code for a duplicate key and
        // PostgreSQL's name for the primary key constraint. Callers can thus treat the failure
        // alike on both databases.
        EXPECT_EQ(error.status(), 409);
        EXPECT_EQ(error.code(), QStringLiteral("23505"));
        EXPECT_TRUE(error.message().contains(QStringLiteral("duplicate")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("companies_pkey")));
    }
    try {
        store->exec(QStringLiteral("SELECT nonsense FROM nowhere"));
        FAIL() << "bad statement accepted";
    } catch (const ApiError &error) {
        EXPECT_EQ(error.status(), 500);
        EXPECT_EQ(error.code(), QStringLiteral("internal"));
        EXPECT_FALSE(error.message().contains(QStringLiteral("nowhere"))); // store text stays in the log
    }
}

// One value on its way through a column. If accepted is false, toSql has to refuse the input and
// out is not looked at; those cases set it to null.
struct ValueCase
{
    const char *name;
    ColumnKind kind;
    Json in;
    bool accepted;
    Json out; // the value read back
};

// Has no state of its own; it exists to hand each test its ValueCase through GetParam().
class StoreValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(StoreValueTest, ConvertsWireValuesByColumnKind)
{
    const ValueCase &c = GetParam();
    auto store = Store::open(Settings::forTests().db);
    // The column belongs to no declared table: a name and a kind are all that is set before the
    // conversions are called.
    Column column;
    column.name = QStringLiteral("c");
    column.kind = c.kind;
    if (!c.accepted) {
        try {
            // The refusal has to come from the conversion itself, before any statement is run. It
            // is a 400 with PostgreSQL's code for a value in the wrong form, as the fault lies
            // with the input.
            store->toSql(column, c.in);
            FAIL() << "accepted " << c.in.dump();
        } catch (const ApiError &error) {
            EXPECT_EQ(error.status(), 400);
            EXPECT_EQ(error.code(), QStringLiteral("22P02"));
        }
        return;
    }
    const QVariant bound = store->toSql(column, c.in);
    // The column gets the type the dialect gives this kind, so the value passes through real
    // storage. The table is created without a check for an older one, so the database must not
    // hold a table t yet.
    store->exec(QStringLiteral("CREATE TABLE t (c %1)").arg(store->dialect().columnType(c.kind)));
    store->exec(QStringLiteral("INSERT INTO t (c) VALUES (?)"), {bound});
    StoreQuery query = store->exec(QStringLiteral("SELECT c FROM t"));
    ASSERT_TRUE(query.next());
    // Compared as written text, because dump() keeps 12 and 12.0 apart where a comparison of
    // numbers would call them equal.
    EXPECT_EQ(store->fromSql(column, query.value(0)).dump(), c.out.dump());
    EXPECT_EQ(query.json(column, 0).dump(), c.out.dump());
    // A page's rows, read in place on PostgreSQL: the column as the row reader selects it, and as it
    // is stored (a time then in the server's own form, which the driver's value reads).
    for (const QString &selected :
         {store->dialect().selectValue(QStringLiteral("c"), c.kind), QStringLiteral("c")}) {
        SCOPED_TRACE(selected.toStdString());
        StoreQuery page = store->execPage(QStringLiteral("SELECT %1 FROM t LIMIT ?").arg(selected), {1});
        ASSERT_TRUE(page.next());
        EXPECT_EQ(page.isNull(0), c.out.is_null());
        EXPECT_EQ(page.json(column, 0).dump(), c.out.dump());
        std::string text;
        page.appendJson(text, column, 0);
        // appendJson writes straight into the text, and has to give the same characters as turning
        // the finished value into JSON.
        EXPECT_EQ(text, jsonText(c.out).toStdString());
        EXPECT_FALSE(page.next());
        // The same rows read in place one by one, on either store.
        int rows = 0;
        store->eachRow(QStringLiteral("SELECT %1 FROM t").arg(selected), {}, [&](const StoreRow &row) {
            ++rows;
            EXPECT_EQ(row.isNull(0), c.out.is_null());
            // Integers are read as real numbers here too. A value too large to be exact as a
            // double is rounded on both sides of the comparison.
            if (c.out.is_number()) {
                EXPECT_EQ(row.real(0), c.out.get<double>());
            } else if (c.kind == ColumnKind::Text || c.kind == ColumnKind::Date) {
                // A null reads as empty text, so text() alone cannot tell the two apart; isNull()
                // above is what does.
                EXPECT_EQ(row.text(0), c.out.is_null() ? std::string() : c.out.get<std::string>());
            }
        });
        EXPECT_EQ(rows, 1);
    }
    // A page's values reach the store as every other statement's: the value bound finds the row
    // written with it.
    if (!c.out.is_null()) {
        // PostgreSQL's JSON type has no equality operator, so a JSON column is compared by its
        // text. Null cases are left out because a comparison with null is not true and would find
        // no row.
        const QString stored =
            c.kind == ColumnKind::Json ? QStringLiteral("CAST(c AS TEXT)") : QStringLiteral("c");
        StoreQuery found =
            store->execPage(QStringLiteral("SELECT COUNT(*) FROM t WHERE %1 = ?").arg(stored), {bound});
        ASSERT_TRUE(found.next());
        EXPECT_EQ(found.value(0).toInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreValueTest,
    ::testing::Values(
        ValueCase{"text", ColumnKind::Text, "Zoë", true, "Zoë"},
        ValueCase{"text_of_quotes_lines_and_signs", ColumnKind::Text, "\"a\"\n'b' \\ 🚪 Ђ", true,
                  "\"a\"\n'b' \\ 🚪 Ђ"},
        ValueCase{"text_empty", ColumnKind::Text, "", true, ""},
        ValueCase{"text_refuses_number", ColumnKind::Text, 5, false, nullptr},
        ValueCase{"integer", ColumnKind::Integer, 12, true, 12},
        ValueCase{"integer_from_whole_real", ColumnKind::Integer, 12.0, true, 12},
        ValueCase{"integer_negative_large", ColumnKind::Integer, -9007199254740993LL, true,
                  -9007199254740993LL},
        ValueCase{"integer_refuses_fraction", ColumnKind::Integer, 12.5, false, nullptr},
        ValueCase{"integer_refuses_text", ColumnKind::Integer, "12", false, nullptr},
        ValueCase{"integer_refuses_bool", ColumnKind::Integer, true, false, nullptr},
        ValueCase{"real", ColumnKind::Real, 12.25, true, 12.25},
        ValueCase{"real_whole", ColumnKind::Real, 12, true, 12.0},
        ValueCase{"real_tenth", ColumnKind::Real, 0.1, true, 0.1},
        ValueCase{"real_tiny_negative", ColumnKind::Real, -1.2345678901234567e-300, true,
                  -1.2345678901234567e-300},
        ValueCase{"bool", ColumnKind::Bool, true, true, true},
        ValueCase{"bool_false", ColumnKind::Bool, false, true, false},
        ValueCase{"bool_refuses_number", ColumnKind::Bool, 1, false, nullptr},
        ValueCase{"json_keeps_key_order", ColumnKind::Json, Json::parse(R"({"z":1,"a":[1.5,2]})"), true,
                  Json::parse(R"({"z":1,"a":[1.5,2]})")},
        ValueCase{"timestamp_z", ColumnKind::Timestamp, "2026-03-07T09:05:00.123Z", true,
                  "2026-03-07T09:05:00.123Z"},
        ValueCase{"timestamp_offset_to_utc", ColumnKind::Timestamp, "2026-03-07T10:05:00+01:00", true,
                  "2026-03-07T09:05:00.000Z"},
        ValueCase{"timestamp_micros_cut", ColumnKind::Timestamp, "2026-03-07T09:05:00.123999Z", true,
                  "2026-03-07T09:05:00.123Z"},
        ValueCase{"timestamp_refuses_no_zone", ColumnKind::Timestamp, "2026-03-07T09:05:00", false, nullptr},
        ValueCase{"timestamp_refuses_text", ColumnKind::Timestamp, "soon", false, nullptr},
        ValueCase{"date", ColumnKind::Date, "2026-02-28", true, "2026-02-28"},
        ValueCase{"date_refuses_impossible", ColumnKind::Date, "2026-02-30", false, nullptr},
        ValueCase{"json_text", ColumnKind::Json, "Zoë", true, "Zoë"},
        ValueCase{"null", ColumnKind::Integer, nullptr, true, nullptr},
        ValueCase{"null_text", ColumnKind::Text, nullptr, true, nullptr},
        ValueCase{"null_time", ColumnKind::Timestamp, nullptr, true, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StoreTest, PostgreSqlTimeTextsBecomeTheWireFormInUtcCutToTheMillisecond)
{
    struct Case
    {
        const char *text;
        // Empty when the function is expected to decline the text.
        std::optional<std::string_view> wire;
    };
    // The offset is taken away from the local time: 14:50 at +05:45 is 09:05, and 20:30 at -03:30
    // is midnight of the next day, here also the next year. With seconds in the offset, 00:00:00
    // less 00:19:32 is 23:40:28 of the day before. The first hour of year 1 at +01 is declined
    // because its UTC time falls before that year.
    const Case cases[] = {
        {"2026-03-07 09:05:00+00", "2026-03-07T09:05:00.000Z"},
        {"2026-03-07 09:05:00.5+00", "2026-03-07T09:05:00.500Z"},
        {"2026-03-07 09:05:00.12+00", "2026-03-07T09:05:00.120Z"},
        {"2026-03-07 09:05:00.123999+00", "2026-03-07T09:05:00.123Z"},
        {"2026-03-07 10:05:00.123+01", "2026-03-07T09:05:00.123Z"},
        {"2026-03-07 14:50:00+05:45", "2026-03-07T09:05:00.000Z"},
        // Across the day, the month and the year, both ways; a leap day.
        {"2027-01-01 01:29:59.999999+02", "2026-12-31T23:29:59.999Z"},
        {"2026-12-31 20:30:00-03:30", "2027-01-01T00:00:00.000Z"},
        {"2028-03-01 00:10:00+01", "2028-02-29T23:10:00.000Z"},
        // A zone of local mean time, before standard time: an offset with seconds.
        {"1890-01-01 00:00:00+00:19:32", "1889-12-31T23:40:28.000Z"},
        {"0099-06-01 12:00:00+00", "0099-06-01T12:00:00.000Z"},
        // Not PostgreSQL's ISO text of a time, or outside the wire form: left to the driver.
        {"2026-03-07T09:05:00.123Z", std::nullopt},
        {"2026-03-07 09:05:00", std::nullopt},
        {"2026-03-07 09:05:00.+00", std::nullopt},
        {"2026-03-07 09:05:00.1234567+00", std::nullopt},
        {"2026-02-30 09:05:00+00", std::nullopt},
        {"2026-03-07 24:00:00+00", std::nullopt},
        {"0001-01-01 00:30:00+01", std::nullopt},
        {"12026-03-07 09:05:00+00", std::nullopt},
        {"0044-03-15 12:00:00+00 BC", std::nullopt},
        {"infinity", std::nullopt},
        {"Sat Mar 07 09:05:00 2026 UTC", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<WireTime> wire = wireTimeFromPostgresText(c.text);
        // The view points into the characters held by wire and copies nothing, so wire has to
        // outlive the comparison. Comparing optionals covers both outcomes: declined texts have to
        // be empty on both sides.
        EXPECT_EQ(wire ? std::optional<std::string_view>(std::string_view(wire->data(), wire->size()))
                       : std::nullopt,
                  c.wire);
    }
}

TEST(StoreTest, APagesTimesReadAsTheOtherReadsGiveThemInEverySessionZone)
{
    auto store = Store::open(Settings::forTests().db);
    const bool postgres = store->dialect().kind() == SqlDialect::Kind::Postgres;
    // As in the value tests, the table must not exist beforehand. Its time column has the
    // dialect's own type.
    store->exec(QStringLiteral("CREATE TABLE t (n INTEGER, at %1)")
                    .arg(store->dialect().columnType(ColumnKind::Timestamp)));
    // Times the service writes itself (a default of now()) carry microseconds on PostgreSQL.
    const QStringList times{QStringLiteral("2026-12-31T23:59:59.999999Z"),
                            QStringLiteral("2026-03-29T00:59:59.5Z"), QStringLiteral("1890-01-01T00:00:00Z"),
                            QStringLiteral("2026-06-15T12:00:00.001Z")};
    const std::vector<std::string> expected{"2026-12-31T23:59:59.999Z", "2026-03-29T00:59:59.500Z",
                                            "1890-01-01T00:00:00.000Z", "2026-06-15T12:00:00.001Z"};
    // PostgreSQL gets the full text and parses it with a cast, which keeps the microseconds.
    // SQLite gets the expected wire text as its stored value, so there the test checks the reading
    // and not the cutting.
    for (int n = 0; n < int(times.size()); ++n)
        store->exec(postgres ? QStringLiteral("INSERT INTO t (n, at) VALUES (?, CAST(? AS timestamptz))")
                             : QStringLiteral("INSERT INTO t (n, at) VALUES (?, ?)"),
                    {n, postgres ? times[n] : QString::fromStdString(expected[size_t(n)])});
    Column column;
    column.name = QStringLiteral("at");
    column.kind = ColumnKind::Timestamp;
    // The zones bring in offsets that are not whole hours, such as 5:45 in Kathmandu, and, for the
    // year 1890, offsets with seconds. On SQLite the session has no zone to set and the same reads
    // are simply repeated.
    for (const char *zone :
         {"UTC", "Europe/Tirane", "Asia/Kathmandu", "America/St_Johns", "Africa/Monrovia"}) {
        SCOPED_TRACE(zone);
        if (postgres)
            store->exec(QStringLiteral("SET TimeZone = '%1'").arg(QLatin1String(zone)));
        // Reads all four rows either as a page or by a plain statement, ordered by n so that they
        // line up with the expected list.
        const auto read = [&](const QString &select, bool page) {
            const QString sql =
                QStringLiteral("SELECT %1 FROM t WHERE n >= ? ORDER BY n LIMIT ?").arg(select);
            StoreQuery rows = page ? store->execPage(sql, {0, 10}) : store->exec(sql, {0, 10});
            std::vector<std::string> seen;
            while (rows.next()) {
                std::string text;
                rows.appendJson(text, column, 0);
                // Both ways of getting JSON out of the same row have to agree before the value is
                // kept.
                EXPECT_EQ(text, jsonText(rows.json(column, 0)).toStdString());
                seen.push_back(rows.json(column, 0).get<std::string>());
            }
            return seen;
        };
        // The two reads use different select expressions, one for plain statements and one for
        // pages. Both have to give the same UTC texts whatever zone the session is in.
        EXPECT_EQ(read(store->dialect().selectValue(QStringLiteral("at"), ColumnKind::Timestamp), false),
                  expected);
        EXPECT_EQ(read(store->dialect().selectPageValue(QStringLiteral("at"), ColumnKind::Timestamp), true),
                  expected);
    }
}

TEST(StoreTest, EachRowHandsEveryRowInOrderReadInPlace)
{
    auto store = Store::open(Settings::forTests().db);
    store->exec(QStringLiteral("CREATE TABLE t (n INTEGER, name TEXT, amount %1)")
                    .arg(store->dialect().columnType(ColumnKind::Real)));
    // The second entry is a null of text type and the third an empty text; the two have to stay
    // apart through binding, storing and reading.
    const QVariantList names{QStringLiteral("Zoë"), QVariant(QMetaType(QMetaType::QString)),
                             QStringLiteral(""), QStringLiteral("Ђорђе \"🚪\"")};
    for (int n = 0; n < int(names.size()); ++n)
        store->exec(QStringLiteral("INSERT INTO t (n, name, amount) VALUES (?, ?, ?)"),
                    {n, names[n], n + 0.1});
    // Twice, as a statement kept prepared runs again.
    for (int run = 0; run < 2; ++run) {
        std::vector<std::string> seen;
        store->eachRow(QStringLiteral("SELECT name, amount FROM t WHERE n >= ? ORDER BY n"), {0},
                       [&](const StoreRow &row) {
                           // The text is copied into a string of the test's own inside the
                           // callback, so nothing refers to the row after the callback returns.
                           seen.push_back((row.isNull(0) ? std::string("null") : std::string(row.text(0))) +
                                          " " + std::to_string(row.real(1)));
                       });
        // The null row reads "null 1.100000", and the row with empty text begins with the
        // separating space, " 2.100000".
        EXPECT_EQ(seen, (std::vector<std::string>{"Zoë 0.100000", "null 1.100000", " 2.100000",
                                                  "Ђорђе \"🚪\" 3.100000"}));
    }
}

TEST(StoreTest, PostgreSqlLayoutAddsReferencesAfterEveryTable)
{
    // Built without a store, so PostgreSQL's statements are checked as text on any machine,
    // whichever database the tests use.
    const SqlDialect postgres(SqlDialect::Kind::Postgres);
    const Table &quotes = *Schema::instance().find(QStringLiteral("quotes"));
    const QString create = postgres.createTable(quotes).join(QLatin1Char('\n'));
    // A table's CREATE statement names no other table, so tables can be created in any order; the
    // references follow as ALTER TABLE statements once all of them exist.
    EXPECT_FALSE(create.contains(QStringLiteral("REFERENCES")));
    EXPECT_TRUE(create.contains(QStringLiteral("\"vat_rate\" DOUBLE PRECISION NOT NULL DEFAULT 18")));
    EXPECT_TRUE(create.contains(QStringLiteral("\"services\" JSON NOT NULL DEFAULT '[]'")));
    const QStringList references = postgres.addReferences(quotes);
    ASSERT_EQ(references.size(), 2);
    EXPECT_EQ(references[1],
              QStringLiteral("ALTER TABLE \"quotes\" ADD CONSTRAINT \"quotes_customer_id_fkey\" FOREIGN KEY "
                             "(\"customer_id\") REFERENCES \"customers\"(\"id\") ON DELETE SET NULL"));
    // SQLite cannot add a foreign key to a table that already exists, so there are no such
    // statements for it.
    EXPECT_TRUE(SqlDialect(SqlDialect::Kind::Sqlite).addReferences(quotes).isEmpty());
}

TEST(StoreTest, ListReadsOfAnOwnersRowsWalkAnIndexInsteadOfSorting)
{
    // The statement of a page of a company's (or a user's) rows, written as the row reader writes
    // it: the owner's condition twice (access rule and filter), the list's order, empties last, the
    // primary key breaking ties, a limit. Sorting instead of walking an index costs every page a
    // sort of all of the owner's rows.
    auto store = Store::open(Settings::forTests().db);
    store->migrate(migrations());
    const SqlDialect &sql = store->dialect();
    const bool postgres = sql.kind() == SqlDialect::Kind::Postgres;
    if (postgres) {
        // Empty tables: without this the planner may scan and sort, which is cheap on no rows.
        store->exec(QStringLiteral("SET enable_sort = off"));
        // These settings do not forbid a sort or a full scan but make the planner count them as
        // very costly. If a sort still turns up in the plan, no index can give the order.
        store->exec(QStringLiteral("SET enable_seqscan = off"));
    }
    // A table, the column its list is ordered by, and the direction.
    struct Case
    {
        const char *table;
        const char *column;
        bool ascending;
    };
    const std::vector<Case> cases = {
        {"quotes", "created_at", false},
        {"customers", "created_at", false},
        {"orders", "created_at", false},
        {"invoices", "created_at", false},
        {"notifications", "created_at", false},
        {"offcuts", "length_mm", false},
        {"expenses", "spent_at", false},
        // SQLite puts empties first in an ascending index, so only PostgreSQL walks these.
        {"suppliers", "name", true},
        {"articles", "code", true},
        {"visits", "starts_at", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        if (c.ascending && !postgres)
            continue;
        const Table &table = *Schema::instance().find(QLatin1String(c.table));
        // Names the column together with its table, both quoted by the dialect.
        const auto column = [&](const QString &name) {
            return sql.quote(table.name) + QLatin1Char('.') + sql.quote(name);
        };
        const QString owner = column(table.ownerColumn);
        const QString key = table.primaryKey.first();
        // For quotes the order comes out as created_at descending with nulls last, then the
        // primary key ascending. An index can be walked only if it has the same expressions in the
        // same directions, so byteOrder has to match what the index was made with.
        const QString statement =
            QStringLiteral("SELECT ") + column(key) + QStringLiteral(" FROM ") + sql.quote(table.name) +
            QStringLiteral(" WHERE ") + owner + QStringLiteral(" IN ('o1') AND (") + owner +
            QStringLiteral(" = 'o1') ORDER BY ") +
            sql.byteOrder(column(QLatin1String(c.column)), table.column(QLatin1String(c.column))->kind) +
            (c.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) +
            QStringLiteral(" NULLS LAST, ") + sql.byteOrder(column(key), table.column(key)->kind) +
            QStringLiteral(" ASC LIMIT 50");
        const QString text = test::queryPlan(*store, statement);
        // The index names follow a pattern, for instance "quotes_list_created_at_idx". An index
        // renamed away from it fails here even if the plan is good.
        const QString index =
            table.name + QStringLiteral("_list_") + QLatin1String(c.column) + QStringLiteral("_idx");
        EXPECT_TRUE(text.contains(index)) << text.toStdString();
        // PostgreSQL names the step "Sort", which also catches "Incremental Sort"; SQLite reports
        // a temporary B-tree for the ordering. Using the right index is not enough if a sort still
        // follows it.
        EXPECT_FALSE(text.contains(postgres ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE")))
            << text.toStdString();
    }
}

TEST(StoreTest, ADatabaseFromBeforeTheSocialClaimsGainsTheirColumnsAndTheAccountRow)
{
    auto store = Store::open(QStringLiteral("sqlite::memory:"));
    // Stops after the first six migrations. On a new database these already make the two columns
    // dropped below, so the later migrations have to cope with tables that have the columns as
    // well as with tables that lack them.
    store->migrate(migrations().mid(0, 6));
    // The layout of that time: the posts without the publisher's two columns, no account row.
    store->exec(QStringLiteral("ALTER TABLE social_posts DROP COLUMN publishing_since"));
    store->exec(QStringLiteral("ALTER TABLE social_posts DROP COLUMN ig_container"));
    // A post written before the remaining migrations run, to show that existing rows survive the
    // change.
    store->exec(QStringLiteral("INSERT INTO social_posts (id, due_at, created_at) VALUES ('p1', ?, ?)"),
                {QStringLiteral("2026-03-07T09:00:00.000Z"), QStringLiteral("2026-03-01T09:00:00.000Z")});
    // Continues from the recorded version, so only the migrations after the sixth are run.
    store->migrate(migrations());
    EXPECT_EQ(store->version(), migrations().last().version);
    StoreQuery post =
        store->exec(QStringLiteral("SELECT status, publishing_since, ig_container FROM social_posts"));
    ASSERT_TRUE(post.next());
    // The insert gave no status, so "planned" is the column's default. The column added to the
    // existing row has to be null, meaning that nobody is publishing the post.
    EXPECT_EQ(post.value(0).toString(), QStringLiteral("planned"));
    EXPECT_TRUE(post.value(1).isNull());
    EXPECT_EQ(countRows(*store, QStringLiteral("social_account")), 1);
}

TEST(StoreTest, AStoreHoldingStockPastItsBoundCountsItAtTheBoundOnceMigrated)
{
    auto store = Store::open(Settings::forTests().db);
    // Stops after the first eleven migrations, so that the rows below are already stored when the
    // later ones run.
    store->migrate(migrations().mid(0, 11));
    // The layout of that time: the stock levels added up every quantity as stored, and a job's kept
    // material cost was whatever that sum came to.
    store->execAll({QStringLiteral("DROP VIEW stock_levels"),
                    QStringLiteral("CREATE VIEW stock_levels AS SELECT company_id, article_id, SUM(qty) AS "
                                   "on_hand FROM stock_moves GROUP BY company_id, article_id")});
    const QString created = QStringLiteral("2026-01-01T00:00:00.000Z");
    // Takes the row by value, so it can add the creation time that each of these tables asks for
    // and then move the row on.
    const auto insert = [&](const char *table, Json row) {
        row["created_at"] = created.toStdString();
        insertRow(*store, QLatin1String(table), std::move(row));
    };
    insert("companies", {{"id", "c1"}, {"name", "Acme"}});
    insert("articles", test::articleRow("a1", "c1"));
    insert("article_costs", {{"article_id", "a1"}, {"company_id", "c1"}, {"cost_price", 2.5}});
    insert("orders", {{"id", "o1"}, {"company_id", "c1"}, {"status", "new"}});
    // Each quantity fits in a double, but their sum of 2e308 does not: added up as stored, the
    // level would be infinite.
    for (double qty : {1e308, 1e308})
        insert("stock_moves", {{"company_id", "c1"}, {"article_id", "a1"}, {"kind", "adjust"}, {"qty", qty}});
    insert("stock_moves", {{"company_id", "c1"},
                           {"article_id", "a1"},
                           {"kind", "consume"},
                           {"qty", -1e200},
                           {"order_id", "o1"}});
    // The cost as the old sum gave it: 1e200 consumed at a cost price of 2.5.
    store->exec(QStringLiteral("UPDATE orders SET material_cost = 2.5e200 WHERE id = 'o1'"));

    // Has to replace the view and also put right the cost already stored with the order, which a
    // new view alone would leave as it was.
    store->migrate(migrations());
    StoreQuery level =
        store->exec(QStringLiteral("SELECT on_hand FROM stock_levels WHERE article_id = 'a1'"));
    ASSERT_TRUE(level.next());
    // Each quantity counts for at most 10^6 in either direction, so the level is 10^6 + 10^6 -
    // 10^6. Bounding the total instead of each move would lose the consumed part.
    EXPECT_DOUBLE_EQ(level.value(0).toDouble(), 1e6); // 2 × 10^6 adjusted, 10^6 consumed
    StoreQuery material = store->exec(QStringLiteral("SELECT material_cost FROM orders WHERE id = 'o1'"));
    ASSERT_TRUE(material.next());
    // The one consuming move counts as 10^6, and at a cost price of 2.5 that makes 2.5e6.
    EXPECT_DOUBLE_EQ(material.value(0).toDouble(), 2.5e6);
}
