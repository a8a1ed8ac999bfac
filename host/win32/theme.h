#pragma once

// The title bar in the user's light or dark look: Windows draws a dark title bar only for a window
// that asks for it, so the host reads the user's setting and asks for it.

#include <cstdint>
#include <functional>
#include <optional>
#include <windows.h>

namespace mirovel::host::win32 {

/** DWMWA_USE_IMMERSIVE_DARK_MODE: a 4-byte BOOL, true for a dark title bar. */
inline constexpr DWORD kDarkModeAttribute = 20;

/** Where Windows keeps the user's colour choices, under HKEY_CURRENT_USER. */
inline constexpr const wchar_t *kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

/** The DWORD "AppsUseLightTheme" under `subKey` of `root`; nothing when the key or the value is
 *  missing or the value is of another type. */
std::optional<std::uint32_t> readAppsUseLightTheme(HKEY root = HKEY_CURRENT_USER,
                                                   const wchar_t *subKey = kPersonalizeKey);

using ThemeReader = std::function<std::optional<std::uint32_t>()>;
/** Sets a window attribute as DwmSetWindowAttribute does: window, attribute, value, value size. */
using WindowAttributeSetter = std::function<HRESULT(HWND, DWORD, const void *, DWORD)>;

/** Makes the title bar of `window` dark or light as the reader's value says; changes nothing when
 *  the reader finds no value. */
void applyTitleBarTheme(HWND window, const ThemeReader &reader, const WindowAttributeSetter &setter);

/** The same with the user's setting and the window manager itself. */
void applyTitleBarTheme(HWND window);

} // namespace mirovel::host::win32
