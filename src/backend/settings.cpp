#include "backend/settings.h"

#include "backend/crypto.h"

#include <QAtomicInt>
#include <QDir>
#include <QStandardPaths>

namespace mirovel::backend {

Settings Settings::embedded()
{
    return embeddedIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

Settings Settings::forTests(const QString &sharedFolder)
{
    Settings settings;
    settings.db = sharedFolder.isEmpty() ? QStringLiteral("sqlite::memory:") : embeddedIn(sharedFolder).db;
    // A run against PostgreSQL names its database here; each call gets a schema of its own, as each
    // in-memory SQLite database is a database of its own.
    static QAtomicInt s_schemas;
    if (const QString postgres = qEnvironmentVariable("MIROVEL_TEST_POSTGRES"); !postgres.isEmpty())
        settings.db = postgres + QStringLiteral("?schema=t%1").arg(s_schemas.fetchAndAddRelaxed(1));
    settings.autoconfirm = true;
    // Test programs ask for the lightest password hashes (their main sets this); benchmarks keep
    // the real cost, so their sign-ins time what users wait for.
    if (qEnvironmentVariableIsSet("MIROVEL_TEST_LIGHT_HASHING"))
        crypto::setPasswordHashCost(crypto::PasswordHashCost::lightest());
    return settings;
}

Settings Settings::embeddedIn(const QString &dataDir)
{
    Settings settings;
    settings.dataDir = dataDir;
    settings.db = QStringLiteral("sqlite:") + QDir(settings.dataDir).filePath(QStringLiteral("mirovel.db"));
    settings.mailDropDir = QDir(settings.dataDir).filePath(QStringLiteral("mail"));
    return settings;
}

} // namespace mirovel::backend
