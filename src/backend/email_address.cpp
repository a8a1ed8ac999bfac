#include "backend/email_address.h"

#include <QRegularExpression>
#include <algorithm>

namespace mirovel::backend {

std::optional<QString> normalizedEmail(const QString &input)
{
    // The same pattern the app checks with on the team page and in the quote actions.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString trimmed = input.trimmed();
    // The address goes into mail headers and the SMTP dialogue, where these end or split it. Both
    // are ASCII: a letter beyond it would go out as something else (a Cyrillic "а" as "?"), and a
    // domain of other letters is written in its ASCII (IDNA, "xn--") form. Checked before
    // lower-casing, which turns a few such letters (the Kelvin sign) into ASCII ones.
    if (!isAscii(trimmed))
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char(',') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>'))
            return std::nullopt;
    }
    const QString email = trimmed.toLower();
    if (email.isEmpty() || email.size() > 254 || !pattern.match(email).hasMatch())
        return std::nullopt;
    return email;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace mirovel::backend
