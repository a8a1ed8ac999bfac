/*
 * Matches texts against SQL-style ilike patterns without backtracking. The constructor lower-cases
 * the pattern, cuts it into segments at each % or *, and builds bit tables for them; matches()
 * then pins the first and last segments to the ends of the text and searches for the others in
 * between. Subjects must be folded by foldForIlike or foldUtf8ForIlike first, because the pattern
 * side is already lower-case. The matching methods only read the tables.
 */
#include "backend/ilike.h"

#include <QList>
#include <algorithm>

namespace mirovel::backend {

namespace {

constexpr char32_t anyOne = 0xFFFFFFFF; // outside Unicode: stands for _ inside a segment
constexpr char32_t lowLimit = 256;      // code points with a mask in a flat table

} // namespace

std::u32string foldForIlike(const QString &text)
{
    // Most searched texts (names, phones, e-mails) are plain ASCII: folded in place, with no copies.
    std::u32string folded(std::size_t(text.size()), U'\0');
    const QChar *units = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = units[i].unicode();
        if (c >= 0x80) {
            // Unicode lower-casing may change a text's length (U+0130 becomes two code points).
            const QList<uint> points = text.toLower().toUcs4();
            return std::u32string(points.begin(), points.end());
        }
        folded[std::size_t(i)] = c >= u'A' && c <= u'Z' ? char32_t(c + (u'a' - u'A')) : char32_t(c);
    }
    return folded;
}

void foldUtf8ForIlike(const char *text, std::size_t bytes, std::u32string &folded)
{
    // Each element is overwritten below, so nothing of the buffer's earlier content survives in
    // the ASCII case.
    folded.resize(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Decoded as the UTF-16 SQLite would hand over (a leading U+FEFF kept), then lower-cased.
            QString wide;
            wide.reserve(qsizetype(bytes));
            for (std::size_t at = 0; at < bytes;) {
                const auto lead = static_cast<unsigned char>(text[at]);
                // The lead byte gives the sequence length, and its remaining low bits start the
                // code point. For C3 89 the length is 2, C3 & 1F is 3, and (3 << 6) | 9 gives
                // U+00C9, which is later folded to U+00E9. A stray continuation byte counts as a
                // sequence of one.
                const int length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
                char32_t point = length == 1 ? lead : lead & (0x7F >> length);
                // The test against bytes keeps a sequence cut off at the end of the text from
                // reading past it.
                for (int k = 1; k < length && at + std::size_t(k) < bytes; ++k)
                    point = (point << 6) | (static_cast<unsigned char>(text[at + std::size_t(k)]) & 0x3F);
                at += std::size_t(length);
                if (point > 0xFFFF) {
                    wide.append(QChar(QChar::highSurrogate(point)));
                    wide.append(QChar(QChar::lowSurrogate(point)));
                } else {
                    wide.append(QChar(char16_t(point)));
                }
            }
            folded = foldForIlike(wide);
            return;
        }
        folded[i] = c >= 'A' && c <= 'Z' ? char32_t(c + ('a' - 'A')) : char32_t(c);
    }
}

IlikePattern::IlikePattern(const QString &pattern) : m_text(pattern)
{
    // The pattern split at its "any run" marks; lower-casing leaves the marks and escapes as they are.
    const QList<uint> folded = pattern.toLower().toUcs4();
    // There is one segment from the start, so back() is valid and an empty pattern has a single
    // empty segment. "a%b" gives two segments and "%" gives two empty ones.
    m_segments.emplace_back();
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        // An escaped character is stored as itself, so \_ stays a literal underscore and does not
        // become anyOne. A backslash at the very end has nothing to escape and falls through to
        // the last branch as a literal.
        if (c == U'\\' && i + 1 < folded.size())
            m_segments.back().chars.push_back(folded[++i]);
        else if (c == U'%' || c == U'*')
            m_segments.emplace_back();
        else if (c == U'_')
            m_segments.back().chars.push_back(anyOne);
        else
            m_segments.back().chars.push_back(c);
    }
    // Shift-And tables: bit i of a character's mask is set where the segment has that character.
    for (Segment &segment : m_segments) {
        const std::size_t length = segment.chars.size();
        // Rounded up to whole words: 64 characters take one word and 65 take two. An empty segment
        // still gets one.
        segment.words = std::max<std::size_t>(1, (length + 63) / 64);
        segment.wildcards.assign(segment.words, 0);
        for (std::size_t i = 0; i < length; ++i) {
            const char32_t c = segment.chars[i];
            const std::uint64_t bit = std::uint64_t(1) << (i % 64);
            if (c == anyOne) {
                // Wildcard positions are kept apart and joined to the mask at look-up, so _ also
                // accepts characters that have no mask of their own.
                segment.wildcards[i / 64] |= bit;
                continue;
            }
            if (c < lowLimit) {
                if (segment.low.empty())
                    segment.low.assign(lowLimit * segment.words, 0);
                // The words of one character's mask lie side by side, starting at c * words. In
                // "aba" the mask of a is binary 101 and that of b is 010.
                segment.low[c * segment.words + i / 64] |= bit;
                continue;
            }
            auto it = std::find_if(segment.high.begin(), segment.high.end(),
                                   [c](const auto &entry) { return entry.first == c; });
            if (it == segment.high.end())
                it = segment.high.insert(segment.high.end(),
                                         {c, std::vector<std::uint64_t>(segment.words, 0)});
            it->second[i / 64] |= bit;
        }
        // maskOf uses a binary search, so the list must be in order before the first match.
        std::sort(segment.high.begin(), segment.high.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    }
}

// Null means that the segment has no mask for the character; find() then lets only the wildcard
// positions match.
const std::uint64_t *IlikePattern::Segment::maskOf(char32_t c) const
{
    if (c < lowLimit)
        return low.empty() ? nullptr : &low[c * words];
    const auto it = std::lower_bound(high.begin(), high.end(), c,
                                     [](const auto &entry, char32_t value) { return entry.first < value; });
    return it != high.end() && it->first == c ? it->second.data() : nullptr;
}

bool IlikePattern::Segment::matchesAt(const std::u32string &text, std::size_t at) const
{
    if (at + chars.size() > text.size())
        return false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] != anyOne && chars[i] != text[at + i])
            return false;
    }
    return true;
}

// Shift-And search: after each character, bit i of the state is set when the segment's first i + 1
// characters end there. Looking for "ab" in "cab", the state goes 0, 1, 2; bit 1 is the last one,
// so the match ends at index 2 and starts at 2 + 1 - 2 = 1.
std::size_t IlikePattern::Segment::find(const std::u32string &text, std::size_t from, std::size_t to) const
{
    const std::size_t length = chars.size();
    if (length == 0)
        return from;
    // The sizes are unsigned, so to < from is tested before the subtraction, which would otherwise
    // wrap.
    if (to < from || to - from < length)
        return std::u32string::npos;
    const std::uint64_t last = std::uint64_t(1) << ((length - 1) % 64);
    if (words == 1) {
        // Every segment of up to 64 characters: one word of state, a table look-up per character.
        std::uint64_t state = 0;
        const std::uint64_t wild = wildcards[0];
        for (std::size_t at = from; at < to; ++at) {
            const std::uint64_t *mask = maskOf(text[at]);
            state = ((state << 1) | 1) & (wild | (mask ? *mask : 0));
            if (state & last)
                return at + 1 - length;
        }
        return std::u32string::npos;
    }
    std::vector<std::uint64_t> state(words, 0);
    for (std::size_t at = from; at < to; ++at) {
        const std::uint64_t *mask = maskOf(text[at]);
        std::uint64_t carry = 1; // a match may start at every character
        for (std::size_t w = 0; w < words; ++w) {
            // The top bit is saved before the shift drops it, and enters the next word as its
            // lowest bit. This lets a match run across the 64-character border.
            const std::uint64_t next = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & (wildcards[w] | (mask ? mask[w] : 0));
            carry = next;
        }
        if (state[words - 1] & last)
            return at + 1 - length;
    }
    return std::u32string::npos;
}

bool IlikePattern::matches(const std::u32string &subject) const
{
    // A single segment means the pattern has no "any run" mark, so the lengths must be equal as
    // well.
    if (m_segments.size() == 1)
        return subject.size() == m_segments[0].chars.size() && m_segments[0].matchesAt(subject, 0);
    // The first segment is held to the start and the last to the end; the ones between, taken leftmost
    // in order, match whenever any placement does.
    const Segment &first = m_segments.front();
    const Segment &lastSegment = m_segments.back();
    // The two ends may not share characters: "ab%bc" does not match "abc", as 3 is less than 2 +
    // 2. The same test keeps the subtraction below from wrapping.
    if (!first.matchesAt(subject, 0) || subject.size() < first.chars.size() + lastSegment.chars.size())
        return false;
    const std::size_t end = subject.size() - lastSegment.chars.size();
    if (!lastSegment.matchesAt(subject, end))
        return false;
    std::size_t at = first.chars.size();
    for (std::size_t s = 1; s + 1 < m_segments.size(); ++s) {
        const std::size_t found = m_segments[s].find(subject, at, end);
        if (found == std::u32string::npos)
            return false;
        at = found + m_segments[s].chars.size();
    }
    return true;
}

// For "a_b%c" the runs are "a", "b" and "c". Empty runs are left out, so a pattern of wildcards
// alone gives an empty list.
std::vector<std::u32string> IlikePattern::literalRuns() const
{
    std::vector<std::u32string> runs;
    for (const Segment &segment : m_segments) {
        std::u32string run;
        for (const char32_t c : segment.chars) {
            if (c != anyOne) {
                run.push_back(c);
                continue;
            }
            if (!run.empty())
                runs.push_back(std::move(run));
            // A moved-from string has an unspecified value, so it is cleared before it collects
            // the next run.
            run.clear();
        }
        if (!run.empty())
            runs.push_back(std::move(run));
    }
    return runs;
}

// Builds the pattern's tables on each call; to test many texts against one pattern, keep an
// IlikePattern instead.
bool ilikeMatches(const QString &text, const QString &pattern)
{
    return IlikePattern(pattern).matches(foldForIlike(text));
}

} // namespace mirovel::backend
