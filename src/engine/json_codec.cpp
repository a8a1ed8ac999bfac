#include "engine/json_codec.h"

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
        // megabyte string among them.
        std::vector<std::pair<std::string, Json>> members;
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
            members.emplace_back(std::move(key), std::move(member));
            if (!readSeparator('}', more))
                return false;
        }
        out.get_ref<Json::object_t &>().reserve(members.size());
        for (auto &[name, value] : members)
            out[name] = std::move(value);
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
        if (isPlainJsonText(begin, quote)) {
            out.assign(begin, quote);
            m_at = quote + 1;
            return true;
        }
        // Escapes or other bytes: the whole token, up to the quote no backslash escapes, is nlohmann's.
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
        out = Json::parse(begin, m_at, nullptr, false);
        return out.is_number();
    }

    const char *m_at;
    const char *m_end;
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
