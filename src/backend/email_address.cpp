#include "backend/email_address.h"

#include "engine/text_rules.h"

#include <algorithm>

namespace mirovel::backend {

std::optional<QString> normalizedEmail(const QString &input)
{
    // The rule the app checks addresses with at entry. It runs before lower-casing, which turns a
    // few letters beyond ASCII (the Kelvin sign) into ASCII ones.
    const QString trimmed = input.trimmed();
    if (!isAscii(trimmed) || !engine::isMailAddress(trimmed.toStdString()))
        return std::nullopt;
    return trimmed.toLower();
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace mirovel::backend
