#include "shared/initials.h"

#include <QRegularExpression>

namespace mirovel::shared {

QString initials(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList pieces = name.split(blanks, Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i)
        result += pieces[i].left(1).toUpper();
    return result;
}

} // namespace mirovel::shared
