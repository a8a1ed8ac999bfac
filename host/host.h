#pragma once

// The desktop host on Qt Widgets: the main window, and the start that loads the app library into
// it. The host never links the app; it finds the entry point in the library at run time.

#include "main.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace mirovel::host {

/** What loading the app library gave: its entry point, or why there is none. */
struct AppEntry
{
    MirovelAppStart start = nullptr;
    QString error; ///< why `start` is null
};

/** How the host finds and loads the app, and what it does to the window before its first show;
 *  tests and the start-up benchmark replace parts of it. */
struct HostSeams
{
    /** The app library's absolute path without the platform's prefix and suffix (".../data/app"). */
    QString libraryPath;
    /** The same of the shots command's library (".../data/shots"), started in the app's place when
     *  the arguments ask for pictures of every screen; empty: the app library answers them too. */
    QString shotsLibraryPath;
    /** Loads the library at that path and resolves the entry point; the library stays loaded for
     *  the rest of the process. */
    std::function<AppEntry(const QString &libraryPath)> load;
    /** Runs once the app has filled the window, before it is first shown; may be empty. */
    std::function<void(QWidget &window)> beforeShow;

    /** The app library in the "data" folder beside the program, loaded with QLibrary. */
    static HostSeams standard();
};

/** The absolute path of the app library in the "data" folder of `programFolder`. Never a relative
 *  one, so that the library search of the system (the current folder among others) plays no part. */
QString appLibraryPath(const QString &programFolder);

/** The absolute path of the shots command's library in the "data" folder of `programFolder`. */
QString shotsLibraryPath(const QString &programFolder);

/** Loads the app library at the absolute `libraryPath` and resolves `mirovel_app_start`. */
AppEntry loadAppLibrary(const QString &libraryPath);

/** Names the application and its organisation "Mirovel", which place the user's settings and data. */
void nameApplication();

/** The main window: "Mirovel", 1440 × 900 logical pixels at 40, 40 (Qt scales both by the screen's
 *  DPI), or as much of that as the free part of its screen holds, frame included; resizable down to
 *  kWindowMinimumWidth wide, with the product's icon. The app fills it; each activation that finds no focus
 *  inside it puts the focus into the app's first control. */
class HostWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HostWindow(QWidget *parent = nullptr);

signals:
    /** The window's first frame is on the screen: emitted once, after that frame was painted. */
    void firstFramePainted();
    /** The user (or the app) closed the window. */
    void closed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusContent();
    /** Moves and shrinks the window, frame included, as far as it must to stand whole on the free
     *  part of its screen; nothing when it does already. */
    void fitOnScreen();

    bool m_watchingFrames = false;
    bool m_painted = false;
};

/** Starts the app in `window` and runs the event loop. The library comes from `seams` (the shots
 *  library's path when the arguments ask for the shots command and the seams name one); when it or
 *  its entry point is missing the answer is 1, and when the entry answers a non-zero code that code,
 *  each with a line on standard error and the window never shown. Otherwise the window shows once
 *  the entry has returned, and closing it ends the loop with 0 (or the code the app exits with). */
int runHost(HostWindow &window, const std::vector<std::string> &arguments, const HostSeams &seams);

} // namespace mirovel::host
