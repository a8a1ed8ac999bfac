#include "backend/ilike.h"

#include <QList>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mirovel::backend {

namespace {

constexpr char32_t anyOne = 0xFFFFFFFF; // outside Unicode: stands for _ inside a segment

/** A run of the pattern between two "any run" marks: characters and single-character wildcards. */
using Segment = std::vector<char32_t>;

bool matchesAt(const std::u32string &text, size_t at, const Segment &segment)
{
    if (at + segment.size() > text.size())
        return false;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != anyOne && segment[i] != text[at + i])
            return false;
    }
    return true;
}

/** The start of the leftmost occurrence of segment in text[from, to), or npos. Shift-And over bit
 *  vectors: one pass over the text, each step a few word operations. */
size_t find(const std::u32string &text, size_t from, size_t to, const Segment &segment)
{
    const size_t length = segment.size();
    if (length == 0)
        return from;
    if (to < from || to - from < length)
        return std::u32string::npos;
    const size_t words = (length + 63) / 64;
    std::vector<std::uint64_t> wildcards(words, 0);
    std::unordered_map<char32_t, std::vector<std::uint64_t>> masks;
    for (size_t i = 0; i < length; ++i) {
        std::vector<std::uint64_t> &mask =
            segment[i] == anyOne ? wildcards : masks.try_emplace(segment[i], words, 0).first->second;
        mask[i / 64] |= std::uint64_t(1) << (i % 64);
    }
    const std::uint64_t last = std::uint64_t(1) << ((length - 1) % 64);
    std::vector<std::uint64_t> state(words, 0);
    for (size_t at = from; at < to; ++at) {
        const auto found = masks.find(text[at]);
        const std::vector<std::uint64_t> *mask = found == masks.end() ? nullptr : &found->second;
        std::uint64_t carry = 1; // a match may start at every character
        for (size_t w = 0; w < words; ++w) {
            const std::uint64_t next = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & (wildcards[w] | (mask ? (*mask)[w] : 0));
            carry = next;
        }
        if (state[words - 1] & last)
            return at + 1 - length;
    }
    return std::u32string::npos;
}

} // namespace

bool ilikeMatches(const QString &text, const QString &pattern)
{
    // The pattern split at its "any run" marks; lower-casing leaves the marks and escapes as they are.
    const QList<uint> folded = pattern.toLower().toUcs4();
    std::vector<Segment> segments(1);
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        if (c == U'\\' && i + 1 < folded.size())
            segments.back().push_back(folded[++i]);
        else if (c == U'%' || c == U'*')
            segments.emplace_back();
        else if (c == U'_')
            segments.back().push_back(anyOne);
        else
            segments.back().push_back(c);
    }
    const QList<uint> subjectPoints = text.toLower().toUcs4();
    const std::u32string subject(subjectPoints.begin(), subjectPoints.end());

    if (segments.size() == 1)
        return subject.size() == segments[0].size() && matchesAt(subject, 0, segments[0]);
    // The first segment is held to the start and the last to the end; the ones between, taken leftmost
    // in order, match whenever any placement does.
    const Segment &first = segments.front();
    const Segment &lastSegment = segments.back();
    if (!matchesAt(subject, 0, first) || subject.size() < first.size() + lastSegment.size())
        return false;
    const size_t end = subject.size() - lastSegment.size();
    if (!matchesAt(subject, end, lastSegment))
        return false;
    size_t at = first.size();
    for (size_t s = 1; s + 1 < segments.size(); ++s) {
        const size_t found = find(subject, at, end, segments[s]);
        if (found == std::u32string::npos)
            return false;
        at = found + segments[s].size();
    }
    return true;
}

} // namespace mirovel::backend
