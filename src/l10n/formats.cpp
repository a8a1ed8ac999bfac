#include "l10n/formats.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace mirovel::l10n {

namespace {

// Every double has at most 1074 digits after the point, so this precision prints its exact
// value and the rounding below sees every digit.
constexpr int kExactDigits = 1074;

const QString kNoNumber = QStringLiteral("—");

/** The rounded magnitude of a finite `x` with "," for its point and, when `grouped`, "." between
 *  thousands, behind the sign of `minus` when the rounded figure is below zero. */
QString signedText(double x, int decimals, Minus minus, bool grouped)
{
    const std::string magnitude = fixedMagnitude(x, decimals);
    const std::size_t point = std::min(magnitude.find('.'), magnitude.size());
    // The figure is put together as Latin-1 first and made a QString once: a table of thousands of
    // sums spent its time growing each text character by character.
    std::string figure;
    figure.reserve(magnitude.size() + point / 3 + 1);
    for (std::size_t i = 0; i < point; ++i) {
        if (grouped && i > 0 && (point - i) % 3 == 0)
            figure += '.';
        figure += magnitude[i];
    }
    if (point < magnitude.size()) {
        figure += ',';
        figure.append(magnitude, point + 1);
    }
    QString text;
    text.reserve(qsizetype(figure.size()) + 3);
    // A value that rounds to zero carries no sign: −0.004 is "0,00", as is −0.
    if (x < 0 && magnitude.find_first_not_of("0.") != std::string::npos)
        text += minus == Minus::trueMinus ? QChar(0x2212) : QChar(u'-');
    text += QLatin1String(figure.data(), qsizetype(figure.size()));
    return text;
}

QString wholeOrDecimals(double x, int decimals, Minus minus)
{
    if (!std::isfinite(x))
        return kNoNumber;
    return signedText(x, x == std::round(x) ? 0 : decimals, minus, false);
}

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

QString moneyText(double amount, Lang, Minus minus, int decimals)
{
    if (!std::isfinite(amount))
        return kNoNumber;
    return signedText(amount, std::max(decimals, 0), minus, true) + QStringLiteral(" €");
}

QString pdfMoney(double amount, Lang lang)
{
    return moneyText(amount, lang, Minus::hyphen, 2);
}

QString decimalText(double x, int decimals, Lang, Minus minus)
{
    if (!std::isfinite(x))
        return kNoNumber;
    return signedText(x, std::max(decimals, 0), minus, false);
}

QString quantityText(double x, Lang, Minus minus)
{
    return wholeOrDecimals(x, 2, minus);
}

QString percentText(double x, Lang, Minus minus)
{
    return wholeOrDecimals(x, 1, minus);
}

QString dateText(const QDate &date, Lang)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString dateText(const QDateTime &dateTime, Lang lang)
{
    return dateText(dateTime.date(), lang);
}

QString localDateText(const QDateTime &moment, Lang lang)
{
    return dateText(moment.toLocalTime().date(), lang);
}

QString dateParam(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString dateParam(const QDateTime &dateTime)
{
    return dateParam(dateTime.date());
}

} // namespace mirovel::l10n
