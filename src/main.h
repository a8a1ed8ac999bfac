#pragma once

class QWidget;

// The one entry point of the app library. The host has created the
// QApplication and the (still hidden) main window; the app fills the window
// and returns 0, or a non-zero exit code when it cannot start.
extern "C" int mirovel_app_start(QWidget *mainWindow, int argc, char **argv);

using MirovelAppStart = int (*)(QWidget *, int, char **);

inline constexpr const char *kMirovelAppStartSymbol = "mirovel_app_start";
