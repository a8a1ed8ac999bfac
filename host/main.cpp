// The desktop host program: the application, the main window, and the app library from the "data"
// folder beside the program, started with the user's arguments.

#include "host/host.h"
#include "host/host_rules.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include "host/win32/process.h"
#include "host/win32/text.h"
#include "host/win32/theme.h"

#include <QAbstractNativeEventFilter>
#include <memory>
#include <objbase.h>
#include <windows.h>

namespace {

/** Sets the title bar's look again whenever the user changes the system's colours. */
class TitleBarThemeFilter : public QAbstractNativeEventFilter
{
public:
    explicit TitleBarThemeFilter(HWND window) : m_window(window) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (eventType == "windows_generic_MSG" && msg->hwnd == m_window &&
            msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
            mirovel::host::win32::applyTitleBarTheme(m_window);
        return false; // Qt goes on handling the message
    }

private:
    HWND m_window;
};

} // namespace
#endif

namespace {

int run(int argc, char **argv)
{
    using namespace mirovel::host;
    // Qt takes its own options (-platform, -style, ...) out of argc and argv.
    QApplication application(argc, argv);
    nameApplication();
    HostSeams seams = HostSeams::standard();
#ifdef Q_OS_WIN
    // The command line in UTF-16, not argv's code page, so that every name survives.
    const std::vector<std::string> arguments = win32::utf8Arguments(GetCommandLineW());
    std::unique_ptr<TitleBarThemeFilter> themeFilter;
    seams.beforeShow = [&](QWidget &window) {
        const auto handle = reinterpret_cast<HWND>(window.winId());
        win32::placeWindow(handle, kWindowOrigin, kWindowSize, kWindowMinimumWidth);
        win32::applyTitleBarTheme(handle);
        themeFilter = std::make_unique<TitleBarThemeFilter>(handle);
        application.installNativeEventFilter(themeFilter.get());
    };
#else
    const std::vector<std::string> arguments = decodeArguments(argc, argv);
#endif
    HostWindow window;
    return runHost(window, arguments, seams);
}

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    mirovel::host::win32::attachConsole();
    mirovel::host::win32::excludeCurrentFolderFromDllSearch();
    // The main thread is a single-threaded apartment, as the window and the system dialogs need.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = run(argc, argv);
    if (SUCCEEDED(com))
        CoUninitialize();
    return code;
#else
    return run(argc, argv);
#endif
}
