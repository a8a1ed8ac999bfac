#include "shared/initials.h"

namespace mirovel::shared {

QString initials(const QString &name, InitialsSplit split)
{
    // One pass over the text (long lists draw an avatar per row): a piece starts at the first
    // character after a separator.
    const auto separates = [split](QChar c) {
        return c.isSpace() ||
               (split == InitialsSplit::blanksAndMarks && (c == u'@' || c == u'.' || c == u'_' || c == u'-'));
    };
    QString result;
    int pieces = 0;
    bool inPiece = false;
    for (qsizetype i = 0; i < name.size() && pieces < 2; ++i) {
        const QChar c = name[i];
        if (separates(c)) {
            inPiece = false;
        } else if (!inPiece) {
            inPiece = true;
            ++pieces;
            result += QString(c).toUpper();
        }
    }
    return result;
}

} // namespace mirovel::shared
