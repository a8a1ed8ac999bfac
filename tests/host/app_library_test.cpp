#include "main.h"

#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

// The host finds the app only through its exported entry point; a build that
// hides the symbol or moves the library breaks the program at start.
TEST(AppLibrary, LoadsFromDataFolderAndFillsTheWindow)
{
    QLibrary library(QDir(QStringLiteral(MIROVEL_APP_DIR)).filePath(QStringLiteral("app")));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto start = reinterpret_cast<MirovelAppStart>(library.resolve(kMirovelAppStartSymbol));
    ASSERT_NE(start, nullptr);

    QWidget window;
    char program[] = "mirovel";
    char *argv[] = {program, nullptr};
    EXPECT_EQ(start(&window, 1, argv), 0);
    EXPECT_FALSE(window.findChildren<QWidget *>().isEmpty());
}

TEST(AppLibrary, RefusesToStartWithoutAWindow)
{
    QLibrary library(QDir(QStringLiteral(MIROVEL_APP_DIR)).filePath(QStringLiteral("app")));
    ASSERT_TRUE(library.load());
    auto start = reinterpret_cast<MirovelAppStart>(library.resolve(kMirovelAppStartSymbol));
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start(nullptr, 0, nullptr), 0);
}
