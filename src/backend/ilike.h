#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace mirovel::backend {

/** The longest ilike pattern accepted, in characters; longer ones answer 400 22001. */
constexpr qsizetype maxIlikePatternChars = 200;

/** A text as ilike patterns compare it: Unicode lower-cased, one code point per element. Folded once
 *  per value, however many patterns it is matched against. */
std::u32string foldForIlike(const QString &text);

/** foldForIlike of a text given as UTF-8 (as SQLite keeps it), into `folded`, whose buffer is reused:
 *  plain ASCII is folded as it is read, without a copy in UTF-16. */
void foldUtf8ForIlike(const char *text, std::size_t bytes, std::u32string &folded);

/** An ilike pattern made ready once for many texts: % or * any run, _ one character, \ escapes the next
 *  character; Unicode lower-casing on both sides. Matching is linear in the text (times the pattern's
 *  length in 64-character words), whatever the pattern, so a hostile pattern cannot hold a service
 *  thread. */
class IlikePattern
{
public:
    explicit IlikePattern(const QString &pattern);

    /** True when the whole of a text folded by foldForIlike matches. */
    bool matches(const std::u32string &folded) const;
    /** The pattern as it was given. */
    const QString &text() const { return m_text; }
    /** The runs of literal characters a matching text holds, folded, in the order they must appear:
     *  the pattern cut at every wildcard (% * _). */
    std::vector<std::u32string> literalRuns() const;

private:
    /** A run of the pattern between two "any run" marks, with its tables for a bit-parallel search. */
    struct Segment
    {
        std::vector<char32_t> chars; // anyOne stands for _
        std::size_t words = 0;       // 64-bit words per state
        std::vector<std::uint64_t> wildcards;
        std::vector<std::uint64_t> low;                                    // masks of code points below 256
        std::vector<std::pair<char32_t, std::vector<std::uint64_t>>> high; // the others, by code point

        bool matchesAt(const std::u32string &text, std::size_t at) const;
        /** The start of the leftmost occurrence in text[from, to), or npos. */
        std::size_t find(const std::u32string &text, std::size_t from, std::size_t to) const;
        const std::uint64_t *maskOf(char32_t c) const;
    };

    QString m_text;
    std::vector<Segment> m_segments;
};

/** True when text matches an ilike pattern (see IlikePattern). */
bool ilikeMatches(const QString &text, const QString &pattern);

} // namespace mirovel::backend
