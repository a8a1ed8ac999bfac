#include "main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

/** The app library as the host loads it, with the user's folders in a temporary one: the settings
 *  file there names the embedded database, so nothing is written to the real home folder. */
class AppLibrary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_home = std::make_unique<QTemporaryDir>();
        // Before the first use of QSettings and QStandardPaths, which take these as they start.
        qputenv("XDG_CONFIG_HOME", s_home->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", s_home->filePath(QStringLiteral("data")).toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("MirovelHostTest"));
        QCoreApplication::setApplicationName(QStringLiteral("Mirovel"));
        ASSERT_TRUE(QDir().mkpath(s_home->filePath(QStringLiteral("config/MirovelHostTest"))));
        QFile settings(s_home->filePath(QStringLiteral("config/MirovelHostTest/Mirovel.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("db = sqlite:" + database().toUtf8() +
                       "\nmail_drop_dir = " + s_home->filePath(QStringLiteral("mail")).toUtf8() + "\n");
    }

    static void TearDownTestSuite() { s_home.reset(); }

    static QString database() { return s_home->filePath(QStringLiteral("company/mirovel.db")); }

    static MirovelAppStart load()
    {
        static QLibrary library(QDir(QStringLiteral(MIROVEL_APP_DIR)).filePath(QStringLiteral("app")));
        if (!library.load()) {
            ADD_FAILURE() << library.errorString().toStdString();
            return nullptr;
        }
        return reinterpret_cast<MirovelAppStart>(library.resolve(kMirovelAppStartSymbol));
    }

    static inline std::unique_ptr<QTemporaryDir> s_home;
};

} // namespace

// The host finds the app only through its exported entry point; a build that
// hides the symbol or moves the library breaks the program at start.
TEST_F(AppLibrary, LoadsFromDataFolderAndFillsTheWindow)
{
    auto start = load();
    ASSERT_NE(start, nullptr);

    QWidget window;
    EXPECT_EQ(start(&window, 0, nullptr), 0);
    EXPECT_FALSE(window.findChildren<QWidget *>().isEmpty());
    // The embedded service opens the database that the user's settings file names.
    EXPECT_TRUE(QTest::qWaitFor([] { return QFile::exists(database()); }, 10000)) << database().toStdString();
    // Nobody is signed in: the first screen is the sign-in page.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.findChild<QWidget *>(QStringLiteral("signInPage")); }, 10000));
    EXPECT_FALSE(window.findChild<QLabel *>(QStringLiteral("placeholder")));
}

TEST_F(AppLibrary, ShowsASettingItCannotUseInsteadOfStopping)
{
    auto start = load();
    ASSERT_NE(start, nullptr);

    qputenv("MIROVEL_BACKEND_URL", "ftp://files.example");
    QWidget window;
    EXPECT_EQ(start(&window, 0, nullptr), 0);
    qunsetenv("MIROVEL_BACKEND_URL");
    auto *placeholder = window.findChild<QLabel *>(QStringLiteral("placeholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->text().contains(QStringLiteral("setting backend_url:")))
        << placeholder->text().toStdString();
}

TEST_F(AppLibrary, RefusesToStartWithoutAWindow)
{
    auto start = load();
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start(nullptr, 0, nullptr), 0);
}
