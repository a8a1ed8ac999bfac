/*
 * Reads the user's light or dark choice from the registry and passes it to one window's title bar.
 * The one-argument applyTitleBarTheme plugs the registry and the window manager into the
 * three-argument form, which makes the decision and reaches the system only through the two
 * functions it is given.
 */
#include "host/win32/theme.h"

#include "host/host_rules.h"

#include <dwmapi.h>

namespace mirovel::host::win32 {

std::optional<std::uint32_t> readAppsUseLightTheme(HKEY root, const wchar_t *subKey)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD: a value of another type fails the read rather than being taken as a number.
    if (RegGetValueW(root, subKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void applyTitleBarTheme(HWND window, const ThemeReader &reader, const WindowAttributeSetter &setter)
{
    const std::optional<bool> dark = darkTitleBar(reader ? reader() : std::nullopt);
    if (!dark || !setter)
        return;
    // The attribute takes a four-byte BOOL; a C++ bool would give sizeof the wrong size.
    const BOOL value = *dark ? TRUE : FALSE;
    setter(window, kDarkModeAttribute, &value, sizeof(value));
}

void applyTitleBarTheme(HWND window)
{
    applyTitleBarTheme(
        window, [] { return readAppsUseLightTheme(); },
        [](HWND target, DWORD attribute, const void *value, DWORD size) {
            return DwmSetWindowAttribute(target, attribute, value, size);
        });
}

} // namespace mirovel::host::win32
