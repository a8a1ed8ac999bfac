#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace mirovel::test {

/** Permissions of a settings file that holds secrets as it should be kept. */
inline constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

/** Writes a settings file with the given permissions; its path back. */
inline QString writeSettingsFile(const QString &path, const QByteArray &text,
                                 QFileDevice::Permissions permissions = ownerOnly)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
    file.close();
    file.setPermissions(permissions);
    return path;
}

} // namespace mirovel::test
