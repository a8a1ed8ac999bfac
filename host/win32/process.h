#pragma once

// What the Windows host does to its process before the application starts, and the window's place.

#include "host/host_rules.h"

#include <windows.h>

namespace mirovel::host::win32 {

/** Opens a console of the program's own and points the standard output and error streams at it;
 *  a stream that cannot be reopened on the console takes the standard output's descriptor, and
 *  when no console can be opened nothing changes. */
void attachConsoleForOutput();

/** The console for diagnostic output at start: the one of the command prompt that started the
 *  program, or under a debugger without one a new console; otherwise none (a program started from
 *  the desktop opens no console window). A stream already redirected to a file or pipe stays so. */
void attachConsole();

/** Leaves the current folder (and PATH) out of the search for libraries this process loads, so a
 *  library planted beside a document cannot be loaded in place of a system one. */
void excludeCurrentFolderFromDllSearch();

/** Places `window` at `origin` with `size` in logical pixels, scaled by the DPI of the monitor under
 *  the origin (the nearest when none contains it), and kept inside that monitor's work area, no
 *  narrower than `minimumWidth` logical pixels. */
void placeWindow(HWND window, Point origin, Size size, int minimumWidth);

} // namespace mirovel::host::win32
