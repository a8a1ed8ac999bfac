// The entry point of the shots library, which the host starts in the app library's place when the
// arguments ask for pictures of every screen: the app library itself carries no tour.

#include "main.h"
#include "theme/theme.h"
#include "tour/tour.h"

#include <QString>
#include <QWidget>
#include <cstring>

#ifdef _WIN32
#define MIROVEL_SHOTS_EXPORT __declspec(dllexport)
#else
#define MIROVEL_SHOTS_EXPORT __attribute__((visibility("default")))
#endif

extern "C" MIROVEL_SHOTS_EXPORT int mirovel_app_start(QWidget *mainWindow, int count,
                                                      const char *const *utf8Args)
{
    if (!mainWindow)
        return 1;
    mirovel::theme::Theme::loadFonts();
    for (int i = 0; i + 1 < count; ++i) {
        if (utf8Args[i] && utf8Args[i + 1] && std::strcmp(utf8Args[i], "--shots") == 0) {
            mirovel::startShots(mainWindow, QString::fromUtf8(utf8Args[i + 1]));
            return 0;
        }
    }
    // Without a folder there is nothing to do: the host only starts this library for one.
    return 2;
}
