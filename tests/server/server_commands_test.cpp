#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "qt_printers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirovel;

namespace {

/** What one run of the program said and how it ended. */
struct CommandRun
{
    int status = -1;
    QString out;
    QString err;
};

/** mirovel-server's one-off commands against a store of the test's own (a SQLite file, or a schema of
 *  the PostgreSQL run), as an operator runs them. */
class ServerCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = backend::Settings::forTests(m_dir.path()).db;
    }

    CommandRun run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIROVEL_DB"), m_db);
        environment.insert(QStringLiteral("MIROVEL_DATA_DIR"), m_dir.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(MIROVEL_SERVER_BIN), arguments);
        CommandRun result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the command did not end";
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString file(const char *name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }

    qint64 count(const QString &sql)
    {
        const std::unique_ptr<backend::Store> store = backend::Store::open(m_db);
        backend::StoreQuery query = store->exec(sql);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    QTemporaryDir m_dir;
    QString m_db;
};

TEST_F(ServerCommandsTest, AnImportStoresTheWholeFileOrNothing)
{
    const QString good = file("leads.json", R"([{"uin": "L1", "name": "Dyer Plus"}, {"uin": "L2"}])");
    const CommandRun imported = run({QStringLiteral("--import"), QStringLiteral("leads"), good});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out.trimmed(), QStringLiteral("mirovel-server: imported 2 row(s) into leads"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM leads")), 2);

    const QString bad =
        file("more.json", R"([{"uin": "L3", "name": "Fine"}, {"uin": "L4", "employees": "secret-many"}])");
    const CommandRun refused = run({QStringLiteral("--import"), QStringLiteral("leads"), bad});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(
        refused.err.contains(QStringLiteral("row 2: a value of the wrong kind in column \"employees\"")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("nothing was stored"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("secret"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM leads")), 2) << "L3 was not kept";

    const struct
    {
        const char *name;
        QStringList arguments;
        const char *said;
    } mistakes[] = {
        {"a table of the app",
         {QStringLiteral("--import"), QStringLiteral("customers"), good},
         "--import takes"},
        {"no file", {QStringLiteral("--import"), QStringLiteral("leads")}, "one FILE.json"},
        {"a missing file",
         {QStringLiteral("--import"), QStringLiteral("site_contacts"),
          m_dir.filePath(QStringLiteral("none.json"))},
         "cannot be read"},
    };
    for (const auto &m : mistakes) {
        SCOPED_TRACE(m.name);
        const CommandRun wrong = run(m.arguments);
        EXPECT_EQ(wrong.status, 1);
        EXPECT_TRUE(wrong.err.contains(QLatin1String(m.said))) << wrong.err.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM site_contacts")), 0);
}

TEST_F(ServerCommandsTest, SuppressingAnAddressListsItOnceAndSaysNothingOfABadOne)
{
    const CommandRun listed = run({QStringLiteral("--suppress-email"), QStringLiteral("Sara@B.co")});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("suppressed"))) << listed.out.toStdString();
    const CommandRun again = run({QStringLiteral("--suppress-email"), QStringLiteral("sara@b.co")});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("already"))) << again.out.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_suppressions WHERE email = 'sara@b.co'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'suppression' "
                                   "AND user_id IS NULL")),
              1);

    const CommandRun bad = run({QStringLiteral("--suppress-email"), QStringLiteral("secret-not-an-address")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.contains(QStringLiteral("secret"))) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--suppress-email takes"))) << bad.err.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_suppressions")), 1);
}

} // namespace
