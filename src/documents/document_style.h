#pragma once

#include <QColor>

namespace mirovel::documents {

/** The colours of printed text and lines. A document looks the same whatever the screen's theme,
 *  so these never come from the theme's colour sets. */
enum class Ink {
    /** Headings, amounts and strong rules: #17181A. */
    text,
    /** Secondary text such as addresses and dates: #54565B. */
    secondary,
    /** Captions and muted notes: #6B6D72. */
    muted,
    /** Thin rules between rows and blocks: #E0DCD3. */
    rule,
};

/** The colour of `ink`, opaque. */
QColor inkColor(Ink ink);

} // namespace mirovel::documents
