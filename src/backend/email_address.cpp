#include "backend/email_address.h"

#include <QRegularExpression>

namespace mirovel::backend {

std::optional<QString> normalizedEmail(const QString &input)
{
    // The same pattern the app checks with on the team page and in the quote actions.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = input.trimmed().toLower();
    if (email.isEmpty() || email.size() > 254 || !pattern.match(email).hasMatch())
        return std::nullopt;
    // The address goes into mail headers and the SMTP dialogue, where these end or split it.
    for (const QChar c : email) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char(',') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>'))
            return std::nullopt;
    }
    return email;
}

} // namespace mirovel::backend
