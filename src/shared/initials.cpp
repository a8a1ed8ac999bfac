#include "shared/initials.h"

#include <QRegularExpression>

namespace mirovel::shared {

QString initials(const QString &name, InitialsSplit split)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression blanksAndMarks(QStringLiteral("[\\s@._-]+"));
    const QStringList pieces =
        name.split(split == InitialsSplit::blanks ? blanks : blanksAndMarks, Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i)
        result += pieces[i].left(1).toUpper();
    return result;
}

} // namespace mirovel::shared
