#include "host/win32/process.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <shellscalingapi.h>

namespace mirovel::host::win32 {

namespace {

/** Whether the C runtime's `stream` already writes somewhere (a file or pipe the parent gave). */
bool isConnected(FILE *stream)
{
    const int descriptor = _fileno(stream);
    return descriptor >= 0 && _get_osfhandle(descriptor) != -1;
}

/** Reopens the unconnected standard streams on the console; one that fails takes stdout's descriptor. */
void reopenOnConsole(bool outputConnected, bool errorConnected)
{
    if (!outputConnected && !std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!errorConnected && !std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    // The iostream objects follow the C streams again.
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
}

} // namespace

void attachConsoleForOutput()
{
    if (!AllocConsole())
        return;
    reopenOnConsole(false, false);
}

void attachConsole()
{
    const bool outputConnected = isConnected(stdout);
    const bool errorConnected = isConnected(stderr);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        reopenOnConsole(outputConnected, errorConnected);
        return;
    }
    if (IsDebuggerPresent())
        attachConsoleForOutput();
}

void excludeCurrentFolderFromDllSearch()
{
    // The program's folder and System32 stay; the app library is loaded by its absolute path.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetDllDirectoryW(L"");
}

void placeWindow(HWND window, Point origin, Size size, int minimumWidth)
{
    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = USER_DEFAULT_SCREEN_DPI, dpiY = USER_DEFAULT_SCREEN_DPI;
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        dpiX = USER_DEFAULT_SCREEN_DPI;
    Rect rect = scaleRect(origin, size, static_cast<int>(dpiX));
    // The monitor's work area leaves out the task bar; the whole window, frame included, goes in it.
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfoW(monitor, &info))
        rect = fitInside(rect,
                         Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
                              info.rcWork.bottom - info.rcWork.top},
                         scaleRect({}, {minimumWidth, 0}, static_cast<int>(dpiX)).width);
    SetWindowPos(window, nullptr, rect.x, rect.y, rect.width, rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace mirovel::host::win32
