#include "host/win32/text.h"

#include <climits>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

namespace mirovel::host::win32 {

std::string toUtf8(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int wideLength = static_cast<int>(text.size());
    // With WC_ERR_INVALID_CHARS a lone surrogate fails the conversion instead of becoming U+FFFD.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string converted(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, converted.data(), length,
                            nullptr, nullptr) != length)
        return {};
    return converted;
}

std::string toUtf8(const wchar_t *text)
{
    return text ? toUtf8(std::wstring_view(text)) : std::string();
}

std::vector<std::string> utf8Arguments(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    // An empty command line would make the system put this program's path in as the only argument.
    if (!commandLine || !*commandLine)
        return arguments;
    int count = 0;
    LPWSTR *split = CommandLineToArgvW(commandLine, &count);
    if (!split)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(split[i]));
    LocalFree(split);
    return arguments;
}

} // namespace mirovel::host::win32
