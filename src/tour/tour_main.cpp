// The entry point of the shots library, which the host starts in the app library's place when the
// arguments ask for pictures of every screen: the app library itself carries no tour.

#include "main.h"
#include "theme/theme.h"
#include "tour/tour.h"

#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <optional>

#ifdef _WIN32
#define MIROVEL_SHOTS_EXPORT __declspec(dllexport)
#else
#define MIROVEL_SHOTS_EXPORT __attribute__((visibility("default")))
#endif

namespace {

/** The text after the argument `name`, if there is one. */
std::optional<QString> valueOf(const char *name, int count, const char *const *utf8Args)
{
    for (int i = 0; i + 1 < count; ++i)
        if (utf8Args[i] && utf8Args[i + 1] && std::strcmp(utf8Args[i], name) == 0)
            return QString::fromUtf8(utf8Args[i + 1]);
    return std::nullopt;
}

} // namespace

extern "C" MIROVEL_SHOTS_EXPORT int mirovel_app_start(QWidget *mainWindow, int count,
                                                      const char *const *utf8Args)
{
    if (!mainWindow)
        return 1;
    // Without a folder there is nothing to do: the host only starts this library for one.
    const std::optional<QString> folder = valueOf("--shots", count, utf8Args);
    if (!folder)
        return 2;
    // "--part NAME" takes one part of the tour, for runs side by side.
    std::optional<mirovel::ShotsPart> part = mirovel::wholeTour();
    if (const std::optional<QString> name = valueOf("--part", count, utf8Args)) {
        part = mirovel::shotsPart(*name);
        if (!part) {
            std::fprintf(stderr, "mirovel --shots: no part \"%s\" (documents, light, dark, sq, en or sr)\n",
                         qPrintable(*name));
            return 2;
        }
    }
    mirovel::theme::Theme::loadFonts();
    mirovel::startShots(mainWindow, *folder, *part);
    return 0;
}
