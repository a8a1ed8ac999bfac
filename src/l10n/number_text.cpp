#include "l10n/number_text.h"

#include "l10n/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mirovel::l10n {

namespace {

// Every double has at most 1074 digits after the point, so this precision prints its exact
// value and the rounding below sees every digit.
constexpr int kExactDigits = 1074;

} // namespace

std::string fixedMagnitude(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kExactDigits - 1);
    char buffer[320 + kExactDigits];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed, kExactDigits);
    const std::string exact(buffer, result.ptr);
    const std::size_t point = exact.find('.');

    std::string digits = exact.substr(0, point) + exact.substr(point + 1, std::size_t(decimals));
    // The exact expansion has no hidden tail: a first dropped digit of 5 or more means the value
    // lies at or beyond the halfway point, and ties go away from zero.
    if (exact[point + 1 + std::size_t(decimals)] >= '5') {
        auto digit = digits.rbegin();
        while (digit != digits.rend() && *digit == '9') {
            *digit = '0';
            ++digit;
        }
        if (digit == digits.rend())
            digits.insert(digits.begin(), '1');
        else
            ++*digit;
    }
    if (decimals == 0)
        return digits;
    const std::size_t integerLength = digits.size() - std::size_t(decimals);
    return digits.substr(0, integerLength) + '.' + digits.substr(integerLength);
}

QString wholeOrDecimals(double x, int decimals)
{
    if (!std::isfinite(x))
        return QStringLiteral("—");
    const bool whole = x == std::round(x);
    QString text = QString::fromStdString(fixedMagnitude(x, whole ? 0 : decimals));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return x < 0 ? QLatin1Char('-') + text : text;
}

QString pct(double x)
{
    return wholeOrDecimals(x, 1);
}

} // namespace mirovel::l10n
