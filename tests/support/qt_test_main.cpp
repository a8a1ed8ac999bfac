// main() for the test programs that need Qt: one QApplication for the whole
// run, on the offscreen platform unless the caller chose another.
// With MIROVEL_TEST_STORE=postgresql the same suite runs against a private
// PostgreSQL server: every store the tests open gets a schema of its own there.

#include "postgres_cluster.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

/** Skips every test, with the reason, when the PostgreSQL run has no server. */
class NoPostgres : public ::testing::Environment
{
public:
    explicit NoPostgres(std::string reason) : m_reason(std::move(reason)) {}
    void SetUp() override { GTEST_SKIP() << m_reason; }

private:
    std::string m_reason;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Services made for tests hash passwords at the lightest cost: at the real one, hashing took most
    // of the service suites' time. What the hashes protect is the same either way.
    qputenv("MIROVEL_TEST_LIGHT_HASHING", "1");
    // Every store in memory starts as a copy of the first one migrated: the same tables, without
    // running each migration step again for each test.
    qputenv("MIROVEL_TEST_MIGRATED_COPIES", "1");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariable("MIROVEL_TEST_STORE") == QLatin1String("postgresql")) {
        if (mirovel::test::PostgresCluster *cluster = mirovel::test::PostgresCluster::shared()) {
            qputenv("MIROVEL_TEST_POSTGRES", cluster->createDatabase().toUtf8());
        } else {
            const std::string reason = mirovel::test::PostgresCluster::unavailableReason().toStdString();
            std::fprintf(stderr, "skipping the PostgreSQL run: %s\n", reason.c_str());
            ::testing::AddGlobalTestEnvironment(new NoPostgres(reason));
        }
    }
    return RUN_ALL_TESTS();
}
