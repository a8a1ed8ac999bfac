#include "engine/json_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace mirovel::engine {
namespace {

/** True when every byte may stand in a JSON string as it is and reads back as itself: printable
 *  ASCII other than the quote and the backslash. Written as one pass without early exit, so the
 *  compiler can vectorise it over long strings. */
bool isPlainJsonText(const char *begin, const char *end)
{
    unsigned char special = 0;
    for (const char *p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        special |= static_cast<unsigned char>((c < 0x20) | (c >= 0x80) | (c == '"') | (c == '\\'));
    }
    return special == 0;
}

/** True when the bytes are a JSON string's content that reads back as itself: no escape, no
 *  control character, and well-formed UTF-8 (no overlong form, no surrogate, nothing past
 *  U+10FFFF), as nlohmann's reading requires. Names with accents or in Cyrillic take this path. */
bool isUtf8JsonText(const char *begin, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *stop = reinterpret_cast<const unsigned char *>(end);
    const auto within = [](unsigned char c, unsigned char low, unsigned char high) {
        return c >= low && c <= high;
    };
    while (p != stop) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\')
                return false;
            ++p;
            continue;
        }
        // The second byte's range depends on the first; the others are 0x80..0xBF.
        int tail = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (within(c, 0xC2, 0xDF))
            tail = 1;
        else if (c == 0xE0)
            tail = 2, low = 0xA0;
        else if (within(c, 0xE1, 0xEC) || within(c, 0xEE, 0xEF))
            tail = 2;
        else if (c == 0xED)
            tail = 2, high = 0x9F;
        else if (c == 0xF0)
            tail = 3, low = 0x90;
        else if (within(c, 0xF1, 0xF3))
            tail = 3;
        else if (c == 0xF4)
            tail = 3, high = 0x8F;
        else
            return false;
        if (stop - p <= tail || !within(p[1], low, high))
            return false;
        for (int i = 2; i <= tail; ++i)
            if (!within(p[i], 0x80, 0xBF))
                return false;
        p += tail + 1;
    }
    return true;
}

/** Deeper values go to nlohmann, whose parser does not recurse. */
constexpr int kMaxFastDepth = 256;

/** A parser for the structure of JSON that hands every token it does not read at a glance to
 *  nlohmann, and gives up (nullopt) at anything unexpected so that nlohmann reads the whole text and
 *  decides. What it accepts, nlohmann accepts as the same value: same whitespace, same literals,
 *  numbers and escaped strings read by nlohmann itself, a repeated key keeping its first place and
 *  its last value. */
class FastJsonParser
{
public:
    explicit FastJsonParser(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    std::optional<Json> parse()
    {
        Json value;
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        return value;
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    bool readValue(Json &out, int depth)
    {
        skipSpace();
        if (m_at == m_end || depth > kMaxFastDepth)
            return false;
        switch (*m_at) {
        case '{':
            return readObject(out, depth);
        case '[':
            return readArray(out, depth);
        case '"': {
            std::string text;
            if (!readString(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            return readNumber(out);
        }
    }

    /** At the opening bracket: steps over it, and over `close` too when it follows at once. */
    bool opensEmpty(char close)
    {
        ++m_at;
        skipSpace();
        if (m_at == m_end || *m_at != close)
            return false;
        ++m_at;
        return true;
    }

    /** After a member or an element: over the comma (`more`) or the closing bracket; false at anything else.
     */
    bool readSeparator(char close, bool &more)
    {
        skipSpace();
        if (m_at == m_end || (*m_at != ',' && *m_at != close))
            return false;
        more = *m_at++ == ',';
        return true;
    }

    bool readObject(Json &out, int depth)
    {
        out = Json::object();
        if (opensEmpty('}'))
            return true;
        // Members are gathered first and the object made at its final size: growing it member by
        // member would copy every member so far (its keys are const, so they cannot move), a
        // megabyte string among them. They gather on one stack for the whole text, each object's
        // above those of the objects that hold it, so a reply of ten thousand objects does not
        // allocate a list for each.
        const size_t first = m_members.size();
        for (bool more = true; more;) {
            skipSpace();
            std::string key;
            if (m_at == m_end || *m_at != '"' || !readString(key))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            Json member;
            if (!readValue(member, depth + 1))
                return false;
            m_members.emplace_back(std::move(key), std::move(member));
            if (!readSeparator('}', more))
                return false;
        }
        auto &object = out.get_ref<Json::object_t &>();
        object.reserve(m_members.size() - first);
        for (size_t i = first; i < m_members.size(); ++i) {
            auto &member = m_members[i];
            // A repeated key keeps its first place and takes the last value, as nlohmann's reading does.
            const auto same = std::find_if(object.begin(), object.end(), [&member](const auto &kept) {
                return kept.first == member.first;
            });
            if (same != object.end())
                same->second = std::move(member.second);
            else
                object.emplace_back(std::move(member.first), std::move(member.second));
        }
        m_members.resize(first);
        return true;
    }

    bool readArray(Json &out, int depth)
    {
        out = Json::array();
        if (opensEmpty(']'))
            return true;
        for (bool more = true; more;) {
            Json element;
            if (!readValue(element, depth + 1))
                return false;
            out.push_back(std::move(element));
            if (!readSeparator(']', more))
                return false;
        }
        return true;
    }

    /** At the opening quote. */
    bool readString(std::string &out)
    {
        const char *begin = m_at + 1;
        const auto *quote = static_cast<const char *>(std::memchr(begin, '"', size_t(m_end - begin)));
        if (!quote)
            return false;
        if (isPlainJsonText(begin, quote) || isUtf8JsonText(begin, quote)) {
            out.assign(begin, quote);
            m_at = quote + 1;
            return true;
        }
        // Escapes or malformed bytes: the whole token, up to the quote no backslash escapes, is nlohmann's.
        const char *p = begin;
        while (p != m_end && *p != '"')
            p += *p == '\\' && p + 1 != m_end ? 2 : 1;
        if (p == m_end)
            return false;
        const Json text = Json::parse(m_at, p + 1, nullptr, false);
        if (!text.is_string())
            return false;
        out = text.get_ref<const std::string &>();
        m_at = p + 1;
        return true;
    }

    bool readNumber(Json &out)
    {
        const char *begin = m_at;
        while (m_at != m_end && ((*m_at >= '0' && *m_at <= '9') || *m_at == '-' || *m_at == '+' ||
                                 *m_at == '.' || *m_at == 'e' || *m_at == 'E'))
            ++m_at;
        if (m_at == begin)
            return false;
        if (readPlainNumber(begin, m_at, out))
            return true;
        out = Json::parse(begin, m_at, nullptr, false);
        return out.is_number();
    }

    /** A number in JSON's own form read as nlohmann reads it: a whole one as a signed integer when
     *  negative and an unsigned one otherwise, any other as the nearest double. False, reading
     *  nothing, for whatever else (a malformed token, a whole number past 64 bits, a double past
     *  its range) so that nlohmann decides. */
    static bool readPlainNumber(const char *begin, const char *end, Json &out)
    {
        const auto digits = [end](const char *p) {
            const char *start = p;
            while (p != end && *p >= '0' && *p <= '9')
                ++p;
            return std::pair{p, p != start};
        };
        const char *p = begin;
        if (p != end && *p == '-')
            ++p;
        if (p == end)
            return false;
        if (*p == '0')
            ++p;
        else if (const auto [after, any] = digits(p); any)
            p = after;
        else
            return false;
        bool whole = true;
        if (p != end && *p == '.') {
            const auto [after, any] = digits(p + 1);
            if (!any)
                return false;
            p = after;
            whole = false;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            const auto [after, any] = digits(p);
            if (!any)
                return false;
            p = after;
            whole = false;
        }
        if (p != end)
            return false;
        if (whole && *begin == '-') {
            std::int64_t number = 0;
            if (std::from_chars(begin, end, number).ec != std::errc())
                return false;
            out = number;
            return true;
        }
        if (whole) {
            std::uint64_t number = 0;
            if (std::from_chars(begin, end, number).ec != std::errc())
                return false;
            out = number;
            return true;
        }
        double number = 0;
        const auto read = std::from_chars(begin, end, number);
        // Past the range of a double, or below its smallest step: nlohmann's reading decides.
        if (read.ec != std::errc() || read.ptr != end || !std::isfinite(number) ||
            (number == 0 && !isZeroText(begin, end)))
            return false;
        out = number;
        return true;
    }

    /** True when every digit of a number's text before its exponent is zero. */
    static bool isZeroText(const char *begin, const char *end)
    {
        for (const char *p = begin; p != end && *p != 'e' && *p != 'E'; ++p)
            if (*p >= '1' && *p <= '9')
                return false;
        return true;
    }

    const char *m_at;
    const char *m_end;
    /** The members read so far of the objects being read, innermost last. */
    std::vector<std::pair<std::string, Json>> m_members;
};

using JsonWrite = std::function<void(std::string_view)>;

void appendJson(const JsonWrite &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        if (value.empty()) {
            out("{}");
            return;
        }
        out("{");
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first)
                out(",");
            first = false;
            if (isPlainJsonText(key.data(), key.data() + key.size())) {
                out("\"");
                out(key);
                out("\"");
            } else {
                out(Json(key).dump());
            }
            out(":");
            appendJson(out, member);
        }
        out("}");
        return;
    }
    case Json::value_t::array: {
        if (value.empty()) {
            out("[]");
            return;
        }
        out("[");
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out(",");
            first = false;
            appendJson(out, element);
        }
        out("]");
        return;
    }
    case Json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        if (isPlainJsonText(text.data(), text.data() + text.size())) {
            out("\"");
            out(text);
            out("\"");
            return;
        }
        out(value.dump());
        return;
    }
    default:
        out(value.dump());
        return;
    }
}

} // namespace

Json parseJson(std::string_view text)
{
    if (std::optional<Json> value = FastJsonParser(text).parse())
        return std::move(*value);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

void writeJson(const Json &value, const std::function<void(std::string_view)> &write)
{
    appendJson(write, value);
}

std::string dumpJson(const Json &value)
{
    size_t size = 0;
    writeJson(value, [&size](std::string_view piece) { size += piece.size(); });
    std::string out;
    out.reserve(size);
    writeJson(value, [&out](std::string_view piece) { out += piece; });
    return out;
}

} // namespace mirovel::engine
