#include "shared/formats.h"

#include "l10n/number_text.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace mirovel::shared {

QString euro(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    const QString magnitude = QString::fromStdString(l10n::fixedMagnitude(value, decimals));
    const qsizetype point = magnitude.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? magnitude : magnitude.left(point);

    QString text;
    // The sign follows the value, not the rounded text; a negative zero is not below zero.
    if (value < 0)
        text += QChar(0x2212);
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            text += QLatin1Char('.');
        text += integer[i];
    }
    if (point >= 0)
        text += QLatin1Char(',') + magnitude.mid(point + 1);
    return text + QStringLiteral(" €");
}

QString qtyText(double x)
{
    return l10n::wholeOrDecimals(x, 2);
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

} // namespace mirovel::shared
