// The Windows layer of the host, cross-built and run under wine: text and command-line conversion
// (also through a real process started with a given command line), the title bar's theme, the
// registry read, and the resources the program carries (this test program links the same .rc).

#include "host/win32/text.h"
#include "host/win32/theme.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace mirovel::host::win32;

namespace {

/** Set for a child started by ChildProcess: it prints its arguments instead of running the tests. */
constexpr const wchar_t *kChildVariable = L"MIROVEL_PRINT_ARGUMENTS";

// Two digits a byte, the high half first: "b c" becomes 622063. The text holds only 0-9 and a-f,
// so an argument with a line break or bytes beyond ASCII cannot upset the one-argument-a-line
// format between child and parent.
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Taken as unsigned char, so that 0xC3 indexes the digits with 12 and 3; a negative char would
    // index before the array.
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

/** The child's work: each argument of its own command line as UTF-8, in hex, one a line. */
int printArguments()
{
    for (const std::string &argument : utf8Arguments(GetCommandLineW()))
        std::printf("%s\n", hex(argument).c_str());
    std::fflush(stdout);
    return 0;
}

/** Starts this program again with `commandLine` and returns the arguments it got, in hex. */
std::vector<std::string> childArguments(std::wstring commandLine)
{
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) {
        ADD_FAILURE() << "no module file name";
        return {};
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    // The pipe's two ends are created inheritable. The child needs only the write end, so the read
    // end is kept back for the parent.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // The child receives a copy of this process's environment, so the variable is set only around
    // the start and removed again whether or not the start succeeded.
    SetEnvironmentVariableW(kChildVariable, L"1");
    // self chooses the program, so the first word of the command line is merely what the child
    // sees as its own name. CreateProcessW may write into the text, hence the by-value parameter
    // and data().
    const BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    // Must come before the read loop: ReadFile reports the end of the pipe only when no write
    // handle is left open, so with the parent's own still open the loop would wait for ever.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return {};
    }
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    // Drains the pipe before waiting for the child. The other way round, a child blocked on a full
    // pipe and a parent waiting for its end would hold each other up.
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(readEnd);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::vector<std::string> lines;
    std::string line;
    // Text-mode output ends a line with \r\n, so \r is skipped: 61\r\n\r\n gives "61" and "".
    // Empty lines are kept, because they are empty arguments.
    for (const char c : output) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

/** The resource `id` of `type` in this program, as bytes. */
std::string resource(LPCWSTR type, LPCWSTR id)
{
    HRSRC found = FindResourceW(nullptr, id, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char *>(data), SizeofResource(nullptr, found))
                : std::string();
}

/** A version string of this program's version block, in its English (United States) Unicode table. */
std::wstring versionString(const wchar_t *name)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(self, &unused);
    // Failures come back as texts in brackets, so the caller's comparison fails and prints which
    // step went wrong.
    if (size == 0)
        return L"(no version block)";
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(self, 0, size, block.data()))
        return L"(unreadable version block)";
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return L"(missing)";
    return std::wstring(static_cast<const wchar_t *>(value));
}

} // namespace

// One unpaired surrogate empties the whole result: a, 0xD800, b does not give "ab".
TEST(Win32Text, ConvertsUtf16ToUtf8AndInvalidTextToEmpty)
{
    struct Row
    {
        const char *name;
        std::wstring text;
        std::string expected;
    };
    // The pair 0xD83D, 0xDE00 is U+1F600: 0x10000 + 0x3D * 0x400 + 0x200. Swapped, the same units
    // are two unpaired surrogates.
    const Row rows[] = {
        {"empty", L"", ""},
        {"ASCII", L"b c", "b c"},
        {"letter beyond ASCII", L"Prishtin\u00eb", "Prishtin\xc3\xab"},
        {"surrogate pair", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xf0\x9f\x98\x80"},
        {"lone high surrogate", std::wstring{L'a', wchar_t(0xD800), L'b'}, ""},
        {"lone low surrogate", std::wstring{wchar_t(0xDC00)}, ""},
        {"pair the wrong way round", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toUtf8(row.text), row.expected);
    }
    EXPECT_EQ(toUtf8(static_cast<const wchar_t *>(nullptr)), "");
}

TEST(Win32Text, SplitsACommandLineAfterTheProgramsName)
{
    struct Row
    {
        const char *name;
        const wchar_t *commandLine;
        std::vector<std::string> expected;
    };
    // Without the C++ escapes, the escaped-quote row reads mirovel.exe "x\"y" z: the backslash
    // keeps the inner quote as text, giving x"y and z.
    const Row rows[] = {
        {"two arguments, one quoted", L"mirovel.exe a \"b c\"", {"a", "b c"}},
        {"program name only", L"mirovel.exe", {}},
        {"quoted program path",
         L"\"C:\\Program Files\\Mirovel\\mirovel.exe\" --shots \"C:\\Shots dir\"",
         {"--shots", "C:\\Shots dir"}},
        {"escaped quote", L"mirovel.exe \"x\\\"y\" z", {"x\"y", "z"}},
        {"empty quoted argument keeps its place", L"mirovel.exe \"\" last", {"", "last"}},
        {"empty command line", L"", {}},
        {"no command line", nullptr, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utf8Arguments(row.commandLine), row.expected);
    }
}

TEST(Win32Text, AStartedProgramGetsItsArgumentsWithoutItsName)
{
    EXPECT_EQ(childArguments(L"mirovel.exe a \"b c\""), (std::vector<std::string>{hex("a"), hex("b c")}));

    std::wstring commandLine = L"mirovel.exe first ";
    commandLine += wchar_t(0xD800); // lone high surrogate
    commandLine += L" middle ";
    commandLine += wchar_t(0xDC00); // lone low surrogate
    commandLine += L' ';
    commandLine += wchar_t(0xD83D); // a valid pair: U+1F600
    commandLine += wchar_t(0xDE00);
    // An argument that cannot be converted arrives as an empty one and is not dropped, so "middle"
    // stays third and the valid pair fifth.
    EXPECT_EQ(childArguments(commandLine),
              (std::vector<std::string>{hex("first"), "", hex("middle"), "", hex("\xf0\x9f\x98\x80")}));
}

TEST(Win32Theme, SetsTheDarkModeAttributeFromTheReadersValue)
{
    struct Call
    {
        HWND window;
        DWORD attribute;
        BOOL value;
        DWORD size;
    };
    struct Row
    {
        const char *name;
        std::optional<std::uint32_t> setting;
        // No value here means that the attribute must not be set at all, which differs from
        // setting it to FALSE.
        std::optional<BOOL> expected;
    };
    // The setting says that apps use the light theme, so the attribute is its opposite. Only 0
    // gives TRUE; 7 counts as light.
    const Row rows[] = {
        {"apps use the dark theme", 0u, TRUE},
        {"apps use the light theme", 1u, FALSE},
        {"an unknown value", 7u, FALSE},
        {"no value", std::nullopt, std::nullopt},
    };
    // No real window is needed: the reader and the setter are both passed in, and the setter only
    // records this handle.
    const HWND window = reinterpret_cast<HWND>(0x1234);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Call> calls;
        applyTitleBarTheme(
            window, [&] { return row.setting; },
            [&](HWND target, DWORD attribute, const void *value, DWORD size) {
                calls.push_back({target, attribute, *static_cast<const BOOL *>(value), size});
                return S_OK;
            });
        if (!row.expected) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].window, window);
        EXPECT_EQ(calls[0].attribute, 20u);
        EXPECT_EQ(calls[0].value, *row.expected);
        EXPECT_EQ(calls[0].size, 4u);
    }
}

TEST(Win32Theme, ReadsOnlyADwordFromTheRegistry)
{
    // A key of the test's own keeps the user's real theme setting out of the test.
    const std::wstring key =
        L"Software\\MirovelHostTest\\Personalize" + std::to_wstring(GetCurrentProcessId());
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    auto setDword = [&](DWORD value) {
        return RegSetValueExW(handle, L"AppsUseLightTheme", 0, REG_DWORD,
                              reinterpret_cast<const BYTE *>(&value), sizeof(value));
    };

    EXPECT_EQ(readAppsUseLightTheme(HKEY_CURRENT_USER, key.c_str()), std::nullopt) << "missing value";
    ASSERT_EQ(setDword(0), ERROR_SUCCESS);
    EXPECT_EQ(readAppsUseLightTheme(HKEY_CURRENT_USER, key.c_str()), std::optional<std::uint32_t>(0));
    ASSERT_EQ(setDword(1), ERROR_SUCCESS);
    EXPECT_EQ(readAppsUseLightTheme(HKEY_CURRENT_USER, key.c_str()), std::optional<std::uint32_t>(1));
    // The digit and its NUL take two bytes each, so this text is exactly as long as a DWORD. A
    // reader that checked only the size would accept it; the type has to be checked too.
    const wchar_t text[] = L"0";
    ASSERT_EQ(RegSetValueExW(handle, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                             sizeof(text)),
              ERROR_SUCCESS);
    EXPECT_EQ(readAppsUseLightTheme(HKEY_CURRENT_USER, key.c_str()), std::nullopt) << "a text value";
    const std::wstring missingKey = key + L"\\Nowhere";
    EXPECT_EQ(readAppsUseLightTheme(HKEY_CURRENT_USER, missingKey.c_str()), std::nullopt) << "missing key";

    RegCloseKey(handle);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MirovelHostTest");
}

TEST(Win32Resources, CarriesTheVersionBlock)
{
    struct Row
    {
        const wchar_t *name;
        const wchar_t *expected;
    };
    // These literals repeat the program's version block, so a new version there has to be entered
    // here as well.
    const Row rows[] = {
        {L"FileVersion", L"1.0.1+9"},  {L"ProductVersion", L"1.0.1+9"}, {L"OriginalFilename", L"mirovel.exe"},
        {L"InternalName", L"mirovel"}, {L"CompanyName", L"Mirovel"},    {L"FileDescription", L"Mirovel"},
        {L"ProductName", L"Mirovel"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toUtf8(row.name));
        EXPECT_EQ(toUtf8(versionString(row.name)), toUtf8(row.expected));
    }
}

TEST(Win32Resources, CarriesTheManifest)
{
    const std::string manifest = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos); // Windows 10
}

TEST(Win32Resources, CarriesIconGroup101InSevenSizesAt32Bits)
{
    const std::string group = resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(101)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // Little-endian: the bytes 07 00 give 7. It does not check its range, so the size assertions
    // around it have to come before the reads they cover.
    auto u16 = [&](std::size_t at) {
        return unsigned(static_cast<unsigned char>(group[at])) |
               unsigned(static_cast<unsigned char>(group[at + 1])) << 8;
    };
    EXPECT_EQ(u16(2), 1u); // an icon, not a cursor
    const unsigned count = u16(4);
    ASSERT_EQ(count, 7u);
    // A header of 6 bytes and 14 for each entry: seven entries make 104 bytes.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    const unsigned sizes[] = {16, 24, 32, 48, 64, 128, 256};
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 14 * i;
        // One byte cannot hold 256, so the icon format writes that size as 0.
        const unsigned width = static_cast<unsigned char>(group[entry]);
        const unsigned height = static_cast<unsigned char>(group[entry + 1]);
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(width == 0 ? 256u : width, sizes[i]);
        EXPECT_EQ(height == 0 ? 256u : height, sizes[i]);
        EXPECT_EQ(u16(entry + 6), 32u); // bits per pixel
        // Each entry names an icon image that the program carries.
        EXPECT_FALSE(resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(u16(entry + 12))).empty()); // RT_ICON
    }
}

int main(int argc, char **argv)
{
    // Checked before GoogleTest starts, whose output would mix with the hex lines; a child that
    // ran the tests would also start children of its own. Without a buffer the call returns the
    // size needed, 2 for "1" and its NUL, and 0 when the variable is not set.
    if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0)
        return printArguments();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
