#include "backend/settings.h"

#include <QDir>
#include <QStandardPaths>

namespace mirovel::backend {

Settings Settings::embedded()
{
    Settings settings;
    settings.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    settings.db = QStringLiteral("sqlite:") + QDir(settings.dataDir).filePath(QStringLiteral("mirovel.db"));
    settings.mailDropDir = QDir(settings.dataDir).filePath(QStringLiteral("mail"));
    return settings;
}

Settings Settings::forTests()
{
    Settings settings;
    settings.db = QStringLiteral("sqlite::memory:");
    settings.autoconfirm = true;
    return settings;
}

} // namespace mirovel::backend
