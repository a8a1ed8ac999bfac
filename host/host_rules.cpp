/*
 * Works out window rectangles, the title bar's look and the program's arguments from plain values,
 * keeping no state between calls. Arguments pass through in a fixed order: decodeArguments makes
 * checked copies, asksForShots lets runHost choose the library, and argumentPointers exposes the
 * same copies to the entry point.
 */
#include "host/host_rules.h"

#include <algorithm>

namespace mirovel::host {

namespace {

/** `value` × dpi / 96 in 64 bits, so no screen size overflows; C++ division cuts toward zero. */
int scaled(int value, int dpi)
{
    // Multiplying comes first: 40 at 120 dpi gives 4800 / 96 = 50, while dividing first would cut
    // 120 / 96 to 1 and leave 40.
    return static_cast<int>(static_cast<std::int64_t>(value) * dpi / 96);
}

} // namespace

Rect scaleRect(Point origin, Size size, int dpi)
{
    return {scaled(origin.x, dpi), scaled(origin.y, dpi), scaled(size.width, dpi), scaled(size.height, dpi)};
}

Rect fitInside(Rect wanted, Rect area, int minimumWidth)
{
    if (area.width <= 0 || area.height <= 0)
        return wanted;
    // The minimum is applied last and so wins over the area: 580 on an area 500 wide stays 580.
    const int width = std::max(std::min(wanted.width, area.width), minimumWidth);
    const int height = std::min(wanted.height, area.height);
    // std::clamp needs its lower bound not above its upper one. The height never exceeds the
    // area's, but the width can: 500 - 580 gives -80, which std::max lifts back to the left edge.
    return {std::clamp(wanted.x, area.x, std::max(area.x, area.x + area.width - width)),
            std::clamp(wanted.y, area.y, area.y + area.height - height), width, height};
}

// An answer of false means light and differs from no answer, so callers must test for a value
// first.
std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // Where char is signed, a byte such as C3 would be negative and pass the ASCII test below
        // without this cast.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in: narrower ranges
        // after E0, ED, F0 and F4 exclude overlong forms, surrogates and values above U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false; // a continuation byte without a lead, C0/C1 (always overlong) or F5..FF
        }
        // i is below the size here, so the subtraction cannot wrap. E2 82 at the end needs three
        // bytes, has two, and fails.
        if (text.size() - i < length)
            return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

std::vector<std::string> decodeArguments(int argc, const char *const *argv)
{
    std::vector<std::string> arguments;
    if (!argv)
        return arguments;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        // The null test must come first, because a string_view cannot be built from a null
        // pointer.
        if (argument && isValidUtf8(argument))
            arguments.emplace_back(argument);
        else
            arguments.emplace_back();
    }
    return arguments;
}

// No null pointer closes the list, so the count has to travel with it.
std::vector<const char *> argumentPointers(const std::vector<std::string> &arguments)
{
    std::vector<const char *> pointers;
    pointers.reserve(arguments.size());
    for (const std::string &argument : arguments)
        pointers.push_back(argument.c_str());
    return pointers;
}

bool asksForShots(const std::vector<std::string> &arguments)
{
    // Comparing i + 1 avoids wrapping on an empty list and ignores a final "--shots". The folder's
    // text is not checked, so an empty one counts.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--shots")
            return true;
    }
    return false;
}

} // namespace mirovel::host
