#pragma once

// The host's rules that need no window system, so that the Linux and the Windows host (and their
// tests, natively and cross-built) share one implementation: the window's place and size for a
// screen's DPI, the title bar's look for the user's theme setting, and the app's arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirovel::host {

struct Point
{
    int x = 0;
    int y = 0;
};

struct Size
{
    int width = 0;
    int height = 0;
};

/** A rectangle in device pixels. */
struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const Rect &, const Rect &) = default;
};

/** The window's title: the product's name. */
inline constexpr const char *kWindowTitle = "Mirovel";
/** Where the main window opens, and how large, in logical pixels (96 per inch). */
inline constexpr Point kWindowOrigin{40, 40};
inline constexpr Size kWindowSize{1440, 900};
/** The least width of the main window, in logical pixels: the narrowest at which every page and
 *  dialog keeps its figures in reach, in every screen language. The configurator sets it: it opens
 *  in its editing layout (the drawing's controls beside its 380 px column) before it settles in its
 *  narrow one, and would widen a narrower window to that. */
inline constexpr int kWindowMinimumWidth = 580;

/** The logical origin and size in device pixels of a screen of `dpi` dots per inch: each value
 *  times dpi / 96, cut toward zero (128 dpi turns 40 into 53, not 53.33 rounded). */
Rect scaleRect(Point origin, Size size, int dpi);

/** Where a window that asks for `wanted` stands on a screen whose free part is `area`: as asked when
 *  it fits, else no larger than the area and moved only as far as it must to lie inside it. A window
 *  opened past the screen's edge hides its messages and the rail's foot, and a screen smaller than
 *  the opening size is common (a laptop's 1366 × 768). It stays at least `minimumWidth` wide: on an
 *  area narrower than that it stands at the area's left edge. An empty area changes nothing. */
Rect fitInside(Rect wanted, Rect area, int minimumWidth = 0);

/** Whether the title bar is to be dark for the user's "apps use light theme" setting: dark for 0,
 *  light for any other value, and nothing (keep the system's default look) when it is missing. */
std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme);

/** Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong form,
 *  no encoded surrogate, nothing above U+10FFFF. */
bool isValidUtf8(std::string_view text);

/** The app's arguments from a program's `argv`: every one after the program's name, in order. One
 *  that is not valid UTF-8 becomes an empty string at its place, so the others keep their
 *  positions and the app never sees a cut text or replacement characters. */
std::vector<std::string> decodeArguments(int argc, const char *const *argv);

/** Pointers to the texts of `arguments`, as the app's entry point takes them; valid while
 *  `arguments` is unchanged. */
std::vector<const char *> argumentPointers(const std::vector<std::string> &arguments);

/** Whether the arguments ask for the shots command: "--shots" followed by a folder. The host then
 *  starts the shots library in the app's place. */
bool asksForShots(const std::vector<std::string> &arguments);

} // namespace mirovel::host
