#pragma once

#include "documents/pdf_layout.h"

#include <QString>

namespace mirovel::l10n {
class S;
}

namespace mirovel::documents {

/** "Page 2/5" in the language of `s`. */
QString pageOfText(const l10n::S &s, int page, int count);

/** The running header of a document's later pages: `left` in Geist 8 at the left, on one line cut
 *  where it is too long, and `right` in GeistMono 8 at the right, both #54565B, with 12 pt below. */
BlockPtr runningHeader(const QString &left, const QString &right);

/** The footer of every page: a 0.5 pt #E0DCD3 rule, 8 pt, then in GeistMono 7 #6B6D72 `left` at the
 *  left, `middle` in the middle and the page of the count at the right. Named "footer". */
BlockPtr pageFooter(const QString &left, const QString &middle, int page, int count, const l10n::S &s);
/** The same footer with `right` at the right in place of the page of the count. */
BlockPtr pageFooter(const QString &left, const QString &middle, const QString &right);

} // namespace mirovel::documents
