#pragma once

class QWidget;

// The one entry point of the app library. The host has created the QApplication and the (still
// hidden) main window; the app fills the window and returns 0, or a non-zero exit code when it
// cannot start. `utf8Args` holds the user's `count` arguments, without the program's name and
// without the options Qt took for itself, each as UTF-8 (one that was not valid arrives empty).
extern "C" int mirovel_app_start(QWidget *mainWindow, int count, const char *const *utf8Args);

using MirovelAppStart = int (*)(QWidget *, int, const char *const *);

inline constexpr const char *kMirovelAppStartSymbol = "mirovel_app_start";
