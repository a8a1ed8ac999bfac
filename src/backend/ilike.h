#pragma once

#include <QString>

namespace mirovel::backend {

/** The longest ilike pattern accepted, in characters; longer ones answer 400 22001. */
constexpr qsizetype maxIlikePatternChars = 200;

/** True when text matches an ilike pattern: % or * any run, _ one character, \ escapes the next character;
 *  Unicode lower-casing on both sides. Linear in the text (times the pattern's length in 64-character
 *  words), whatever the pattern, so a hostile pattern cannot hold a service thread. */
bool ilikeMatches(const QString &text, const QString &pattern);

} // namespace mirovel::backend
