#pragma once

// UTF-16 texts of the Windows API to the UTF-8 the app takes.

#include <string>
#include <string_view>
#include <vector>

namespace mirovel::host::win32 {

/** `text` as UTF-8; empty when it is empty or not valid UTF-16 (a lone surrogate), never a text
 *  with replacement characters or cut short. */
std::string toUtf8(std::wstring_view text);
std::string toUtf8(const wchar_t *text);

/** The arguments of a Windows command line (as `GetCommandLineW` gives it) after the program's name,
 *  split by the system's rules for quotes and backslashes, each as UTF-8; one that is not valid
 *  UTF-16 is empty at its place. A command line the system cannot split gives no arguments. */
std::vector<std::string> utf8Arguments(const wchar_t *commandLine);

} // namespace mirovel::host::win32
