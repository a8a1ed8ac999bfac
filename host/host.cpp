#include "host/host.h"

#include "host/host_rules.h"
#include "host/product_icon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace mirovel::host {

HostSeams HostSeams::standard()
{
    HostSeams seams;
    seams.libraryPath = appLibraryPath(QCoreApplication::applicationDirPath());
    seams.shotsLibraryPath = host::shotsLibraryPath(QCoreApplication::applicationDirPath());
    seams.load = loadAppLibrary;
    return seams;
}

namespace {

/** The library `name` in the "data" folder of `programFolder`, by absolute path. */
QString dataLibraryPath(const QString &programFolder, const QString &name)
{
    return QDir(QDir(programFolder).absoluteFilePath(QStringLiteral("data"))).absoluteFilePath(name);
}

} // namespace

QString appLibraryPath(const QString &programFolder)
{
    return dataLibraryPath(programFolder, QStringLiteral("app"));
}

QString shotsLibraryPath(const QString &programFolder)
{
    return dataLibraryPath(programFolder, QStringLiteral("shots"));
}

AppEntry loadAppLibrary(const QString &libraryPath)
{
    if (!QDir::isAbsolutePath(libraryPath))
        return {nullptr, QStringLiteral("%1 is not an absolute path").arg(libraryPath)};
    // Never unloaded: the app's code runs until the process ends (QLibrary's destructor keeps it).
    QLibrary library(libraryPath);
    if (!library.load())
        return {nullptr, QStringLiteral("cannot load the app library: %1").arg(library.errorString())};
    auto start = reinterpret_cast<MirovelAppStart>(library.resolve(kMirovelAppStartSymbol));
    if (!start)
        return {nullptr, QStringLiteral("the app library %1 has no entry point %2")
                             .arg(library.fileName(), QLatin1String(kMirovelAppStartSymbol))};
    return {start, QString()};
}

void nameApplication()
{
    QApplication::setApplicationName(QStringLiteral("Mirovel"));
    QApplication::setOrganizationName(QStringLiteral("Mirovel"));
}

HostWindow::HostWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hostWindow"));
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    setWindowIcon(productIcon());
    setMinimumWidth(kWindowMinimumWidth);
    setGeometry(kWindowOrigin.x, kWindowOrigin.y, kWindowSize.width, kWindowSize.height);
    fitOnScreen();
}

void HostWindow::fitOnScreen()
{
    // The offscreen platform's windows stand on no real screen: tests and the shots picture them
    // at the size they ask for.
    const QScreen *screen = this->screen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QRect frame = frameGeometry();
    const QRect area = screen->availableGeometry();
    if (area.contains(frame))
        return;
    // Qt places the window by its inside; the window manager's frame goes around it.
    const QRect inside = geometry();
    const QMargins border(inside.left() - frame.left(), inside.top() - frame.top(),
                          frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const Rect fitted = fitInside(Rect{frame.x(), frame.y(), frame.width(), frame.height()},
                                  Rect{area.x(), area.y(), area.width(), area.height()},
                                  minimumWidth() + border.left() + border.right());
    setGeometry(QRect(fitted.x, fitted.y, fitted.width, fitted.height).marginsRemoved(border));
}

void HostWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        focusContent();
}

void HostWindow::focusContent()
{
    // Keep the focus where the user left it; only a window without any takes the first control.
    QWidget *focused = focusWidget();
    if (focused && focused != this && isAncestorOf(focused))
        return;
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) && next->isVisibleTo(this) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void HostWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The platform window exists now; its first exposure paints the first frame.
    if (!m_watchingFrames && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_watchingFrames = true;
    }
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_painted && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_painted = true;
        // The window manager's frame is known once the window is on the screen: the whole window,
        // frame included, goes on the screen's free part.
        fitOnScreen();
        // Handling the exposure paints and flushes the frame; the signal follows once it is done.
        QTimer::singleShot(0, this, &HostWindow::firstFramePainted);
    }
    return QWidget::eventFilter(watched, event);
}

int runHost(HostWindow &window, const std::vector<std::string> &arguments, const HostSeams &seams)
{
    const QString &library = asksForShots(arguments) && !seams.shotsLibraryPath.isEmpty()
                                 ? seams.shotsLibraryPath
                                 : seams.libraryPath;
    const AppEntry entry = seams.load ? seams.load(library)
                                      : AppEntry{nullptr, QStringLiteral("no way to load the app library")};
    if (!entry.start) {
        std::fprintf(stderr, "mirovel: %s\n", qPrintable(entry.error));
        return 1;
    }
    const std::vector<const char *> pointers = argumentPointers(arguments);
    if (const int code = entry.start(&window, static_cast<int>(pointers.size()), pointers.data());
        code != 0) {
        std::fprintf(stderr, "mirovel: the app did not start (exit code %d)\n", code);
        return code;
    }
    if (seams.beforeShow)
        seams.beforeShow(window);
    // Closing the main window ends the run even while another window of the app is open.
    const QMetaObject::Connection quit =
        QObject::connect(&window, &HostWindow::closed, qApp, [] { QCoreApplication::exit(0); });
    window.show();
    const int code = QApplication::exec();
    QObject::disconnect(quit);
    return code;
}

} // namespace mirovel::host
