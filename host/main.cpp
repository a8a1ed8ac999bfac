// The desktop host: creates the application and the main window, loads the
// app library from the "data" folder beside the program and runs the event loop.

#include "main.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QScreen>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirovel"));
    QApplication::setOrganizationName(QStringLiteral("Mirovel"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Mirovel"));
    // 1440 × 900 logical pixels at 40, 40; Qt scales logical pixels by the screen's DPI.
    window.setGeometry(40, 40, 1440, 900);

    QLibrary appLibrary(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app")));
    if (!appLibrary.load()) {
        std::fprintf(stderr, "mirovel: cannot load the app library: %s\n",
                     qPrintable(appLibrary.errorString()));
        return 1;
    }
    auto start = reinterpret_cast<MirovelAppStart>(appLibrary.resolve(kMirovelAppStartSymbol));
    if (!start) {
        std::fprintf(stderr, "mirovel: the app library has no entry point\n");
        return 1;
    }
    if (int code = start(&window, argc, argv); code != 0)
        return code;

    window.show();
    return application.exec();
}
