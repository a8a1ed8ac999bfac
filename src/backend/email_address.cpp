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
    return email;
}

} // namespace mirovel::backend
