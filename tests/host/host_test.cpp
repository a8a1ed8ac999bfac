// The host: its window, its start in the test's own process through the seams, and the real
// program started in a temporary folder with a stand-in app library in "data".

#include "host/host.h"
#include "host/host_rules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace mirovel::host;

namespace {

/** Counts the show events a widget receives. */
class ShowCounter : public QObject
{
public:
    // Tests declare the counter after the window, so it is destroyed first and never outlives the
    // widget it watches.
    explicit ShowCounter(QWidget &widget) { widget.installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // False passes the event on to the widget. True would swallow it and change the behaviour
        // under test.
        return false;
    }
};

/** What the app does in these tests: a label and a line edit. */
QLineEdit *fill(QWidget *window)
{
    // A layout built with the window as parent installs itself there. The window owns everything
    // added here, so callers delete nothing.
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(QStringLiteral("Stub"), window));
    auto *edit = new QLineEdit(window);
    // The beforeShow check looks the edit up by this name.
    edit->setObjectName(QStringLiteral("stubEdit"));
    layout->addWidget(edit);
    return edit;
}

// Entry points are plain function pointers and cannot capture anything, so they report through
// these two variables. A test that reads them resets them before its run.
std::vector<std::string> s_received;
int s_starts = 0;

/** An entry point that fills the window, keeps its arguments and closes the window once shown. */
int closingEntry(QWidget *window, int count, const char *const *args)
{
    ++s_starts;
    // The text is copied into strings, so the test can compare it after runHost has returned and
    // the caller's pointers may be gone.
    s_received.assign(args, args + count);
    fill(window);
    // As a child of the window the timer goes away with it and cannot fire on a destroyed window.
    auto *timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer] {
        // The window is still hidden when the entry runs, and it may have no native handle yet.
        // Polling until it is exposed makes sure it really was on screen before it closes.
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            // Stopped first, so that the window is closed only once.
            timer->stop();
            window->close();
        }
    });
    timer->start(5);
    return 0;
}

// Fills the window before it fails, so a window that stays hidden is due to the exit code and not
// to missing content. The 7 differs from the 1 that a missing library gives.
int failingEntry(QWidget *window, int, const char *const *)
{
    ++s_starts;
    fill(window);
    return 7;
}

HostSeams seamsWith(MirovelAppStart start)
{
    HostSeams seams;
    seams.libraryPath = QStringLiteral("/nowhere/data/app");
    // The path is ignored and the error left empty, as after a successful load, so no library file
    // has to exist.
    seams.load = [start](const QString &) { return AppEntry{start, QString()}; };
    return seams;
}

/** Ends a run that went wrong instead of letting the test hang; stopped when it goes out of scope. */
class LoopGuard
{
public:
    LoopGuard()
    {
        m_timer.setSingleShot(true);
        // Leaving the event loop with 99 makes runHost return a code that the test does not
        // expect, so a hang shows up as a failure after 20 seconds.
        QObject::connect(&m_timer, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        m_timer.start(20000);
    }

private:
    QTimer m_timer;
};

} // namespace

TEST(HostWindow, IsTheResizableMirovelWindowAndFocusesTheContentOnActivation)
{
    HostWindow window;
    QLineEdit *edit = fill(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mirovel"));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.size(), QSize(1440, 900));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(40, 40));

    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The test never sets the focus itself. The window has to hand it to the edit when it becomes
    // active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));

    window.resize(1000, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(1000, 700); }, 5000));
    // The native window must follow too, not just the widget's own idea of its size.
    EXPECT_EQ(window.windowHandle()->size(), QSize(1000, 700));
    // Narrower than every page can hold its figures it does not go.
    window.resize(120, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(kWindowMinimumWidth, 700); }, 5000))
        << window.width();
    EXPECT_EQ(window.minimumWidth(), kWindowMinimumWidth);
}

TEST(HostWindow, SaysWhenItsFirstFrameIsPainted)
{
    HostWindow window;
    fill(&window);
    int frames = 0;
    QObject::connect(&window, &HostWindow::firstFramePainted, [&] { ++frames; });
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames == 1; }, 5000));
    // Showing the window again paints it again, but the signal belongs to the first frame alone.
    window.hide();
    window.show();
    // That no second signal comes cannot be waited for as a condition, so a fixed pause gives the
    // repaint time to happen.
    QTest::qWait(50);
    EXPECT_EQ(frames, 1);
}

TEST(RunHost, WithoutTheAppLibraryEndsWithOneAndNeverShowsTheWindow)
{
    QTemporaryDir folder;
    HostWindow window;
    // Counting show events also catches a window that was shown briefly and hidden again, which
    // isVisible() at the end would miss.
    ShowCounter counter(window);
    // The real loader stays in place. Only the path is turned to an empty folder.
    HostSeams seams = HostSeams::standard();
    seams.libraryPath = appLibraryPath(folder.path());
    EXPECT_TRUE(seams.libraryPath.startsWith(folder.path()));
    // The path has no prefix or suffix, while addStubApp stores the file as data/libapp.so.
    // Completing the name is left to the loading step.
    EXPECT_TRUE(seams.libraryPath.endsWith(QStringLiteral("/data/app")));

    EXPECT_EQ(runHost(window, {"a"}, seams), 1);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_FALSE(window.isVisible());
}

TEST(RunHost, LoadsOnlyByAbsolutePathAndOnlyALibraryWithTheEntryPoint)
{
    const AppEntry relative = loadAppLibrary(QStringLiteral("data/app"));
    EXPECT_EQ(relative.start, nullptr);
    // The text is checked as well, because a file that is merely not found would also give a null
    // start.
    EXPECT_TRUE(relative.error.contains(QStringLiteral("absolute"))) << relative.error.toStdString();

    // A real library without the entry point: Qt's own core library.
    const QString qtCore =
        QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    const AppEntry withoutEntry = loadAppLibrary(qtCore);
    EXPECT_EQ(withoutEntry.start, nullptr);
    // The message must name the missing entry point, so that a wrong library is not mistaken for
    // one that failed to load.
    EXPECT_TRUE(withoutEntry.error.contains(QStringLiteral("has no entry point")))
        << withoutEntry.error.toStdString();

    const AppEntry stub = loadAppLibrary(QStringLiteral(MIROVEL_STUB_APP));
    EXPECT_NE(stub.start, nullptr) << stub.error.toStdString();
}

TEST(RunHost, StartsTheShotsLibraryInTheAppsPlaceForTheShotsCommand)
{
    EXPECT_TRUE(HostSeams::standard().shotsLibraryPath.endsWith(QStringLiteral("/data/shots")));
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
        QString shotsLibrary;
        QString loaded;
    };
    // The shots path is taken only when the arguments ask for it and the path is not empty. With
    // an empty path the same command falls back to the app library.
    const std::vector<Case> cases{
        {"the app's arguments",
         {"a"},
         QStringLiteral("/nowhere/data/shots"),
         QStringLiteral("/nowhere/data/app")},
        {"the shots command",
         {"--shots", "pictures"},
         QStringLiteral("/nowhere/data/shots"),
         QStringLiteral("/nowhere/data/shots")},
        {"no shots library", {"--shots", "pictures"}, QString(), QStringLiteral("/nowhere/data/app")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostWindow window;
        HostSeams seams = seamsWith(failingEntry);
        seams.shotsLibraryPath = c.shotsLibrary;
        QString loaded;
        // Replaces the loader from seamsWith with one that notes the path it was asked for. The
        // failing entry ends the run before a window is shown, so no guard is needed.
        seams.load = [&loaded](const QString &path) {
            loaded = path;
            return AppEntry{failingEntry, QString()};
        };
        EXPECT_EQ(runHost(window, c.arguments, seams), 7);
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST(RunHost, AnswersTheEntrysFailureAndNeverShowsTheWindow)
{
    s_starts = 0;
    HostWindow window;
    ShowCounter counter(window);
    EXPECT_EQ(runHost(window, {}, seamsWith(failingEntry)), 7);
    // A failed start is not tried a second time.
    EXPECT_EQ(s_starts, 1);
    EXPECT_EQ(counter.shows, 0);
}

TEST(RunHost, ShowsTheFilledWindowAndEndsWithZeroWhenItIsClosed)
{
    s_starts = 0;
    s_received.clear();
    HostWindow window;
    ShowCounter counter(window);
    bool filledBeforeShow = false;
    HostSeams seams = seamsWith(closingEntry);
    // Runs between the entry and the show. It is true only if the edit is already there and the
    // window is still hidden, which proves the order of both steps.
    seams.beforeShow = [&](QWidget &shown) {
        filledBeforeShow = shown.findChild<QLineEdit *>(QStringLiteral("stubEdit")) && !shown.isVisible();
    };
    // Must exist before runHost, which does not return until the window is closed.
    LoopGuard guard;
    EXPECT_EQ(runHost(window, {"a", "b c", ""}, seams), 0);
    EXPECT_EQ(s_starts, 1);
    EXPECT_TRUE(filledBeforeShow);
    EXPECT_EQ(counter.shows, 1);
    // The empty argument at the end has to arrive too, not be dropped.
    EXPECT_EQ(s_received, (std::vector<std::string>{"a", "b c", ""}));
}

namespace {

/** The real host program copied into a temporary folder, with the stand-in app in "data" when asked. */
class HostProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_program = m_folder.filePath(QStringLiteral("mirovel"));
        // QFile::copy carries the permissions over, so the copy can be run. Without addStubApp
        // there is no "data" folder beside it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIROVEL_HOST_PROGRAM), m_program));
    }

    void addStubApp()
    {
        // The folder comes first, because QFile::copy does not create missing folders.
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MIROVEL_STUB_APP),
                                m_folder.filePath(QStringLiteral("data/libapp.so"))));
    }

    /** Runs the program to its end; returns its exit code (-1 when it did not end in 30 s). */
    int run(const QStringList &arguments, const QMap<QString, QString> &environment = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Inserted last, so a test can replace any variable, even the platform chosen above.
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        // Started from another folder: the library is found beside the program, not in the current one.
        process.setWorkingDirectory(QDir::tempPath());
        process.start(m_program, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            // Waits for the killed process to be gone before the QProcess object is destroyed.
            process.waitForFinished();
            return -1;
        }
        m_errors = QString::fromLocal8Bit(process.readAllStandardError());
        // An exit code means something only after a normal exit, so a crash is reported as -1 as
        // well.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened reads the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    QString m_program;
    QString m_errors;
};

} // namespace

TEST_F(HostProgram, WithoutTheAppLibraryExitsWithOneAndSaysWhy)
{
    EXPECT_EQ(run({}), 1);
    EXPECT_TRUE(m_errors.contains(QStringLiteral("mirovel: cannot load the app library")))
        << m_errors.toStdString();
}

TEST_F(HostProgram, HandsTheAppExactlyTheUsersArguments)
{
    addStubApp();
    struct Row
    {
        const char *name;
        QStringList arguments;
        QByteArray received;
    };
    // The stub's file holds each argument followed by a zero byte. The lengths are given because a
    // plain literal would end at its first zero: "a" and "b c" take 2 + 4 = 6 bytes. In the last
    // row 8 letters, 2 bytes for ë and 2 zeros make 12.
    const Row rows[] = {
        {"two arguments, one with a space",
         {QStringLiteral("a"), QStringLiteral("b c")},
         QByteArray("a\0b c\0", 6)},
        {"Qt's own options are taken out",
         {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a")},
         QByteArray("a\0", 2)},
        {"none", {}, QByteArray()},
        {"letters beyond ASCII and an empty one",
         {QStringLiteral("Prishtinë"), QString()},
         QByteArray("Prishtin\xc3\xab\0\0", 12)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("arguments"));
        // Removes the previous row's file, so old bytes cannot pass for this run's result.
        QFile::remove(file);
        EXPECT_EQ(run(row.arguments, {{QStringLiteral("MIROVEL_STUB_ARGS"), file}}), 0)
            << m_errors.toStdString();
        EXPECT_EQ(read(file), row.received);
    }
}

TEST_F(HostProgram, ExitsWithTheAppsCodeWhenTheAppCannotStart)
{
    addStubApp();
    // The app's own code passes through the whole program unchanged and is also named on standard
    // error.
    EXPECT_EQ(run({}, {{QStringLiteral("MIROVEL_STUB_EXIT"), QStringLiteral("4")}}), 4);
    EXPECT_TRUE(m_errors.contains(QStringLiteral("exit code 4"))) << m_errors.toStdString();
}

TEST_F(HostProgram, ScalesTheFirstFrameWithTheScreen)
{
    addStubApp();
    const QString file = path(QStringLiteral("frame"));
    EXPECT_EQ(run({}, {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25")},
                       {QStringLiteral("MIROVEL_STUB_GRAB"), file}}),
              0)
        << m_errors.toStdString();
    // 1440 × 1.25 = 1800 and 900 × 1.25 = 1125, so the frame is measured in device pixels and not
    // in the window's logical size.
    EXPECT_EQ(read(file), QByteArray("1800 1125"));
}
