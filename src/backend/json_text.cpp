/*
 * Turns Json values into compact UTF-8 text and reads texts and numbers back out of them. Writing
 * is one recursive walk that appends to a single string, which jsonText keeps per thread and
 * copies into its result. Text that is JSON already can travel inside a Json tree as a binary
 * value with a private subtype, which the walk copies out unescaped. The readers answer a missing
 * or mistyped value with an empty text, zero or nothing.
 */
#include "backend/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace mirovel::backend {

namespace {

// The buffer kept between answers; a rare larger one is given back afterwards.
constexpr size_t keptCapacity = 8u << 20;

/** The subtype that marks a binary Json value as JSON text written already (writtenJson). */
constexpr std::uint64_t kWrittenSubtype = 0x4a53;

void appendText(std::string &out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative,
        // pass for control characters below and index hex out of range.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Plain bytes only lengthen the run that begins at start; it is copied in one append when
        // an escape or the end of the text comes.
        out.append(text, start, i - start);
        switch (c) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        case '\b':
            out.append("\\b", 2);
            break;
        case '\f':
            out.append("\\f", 2);
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            out.append(escaped, 6);
        }
        }
        start = i + 1;
    }
    out.append(text, start);
    out.push_back('"');
}

} // namespace

void appendJsonString(std::string &out, std::string_view text)
{
    appendText(out, text);
}

namespace {

template <typename Number> void appendNumber(std::string &out, Number number)
{
    char buffer[32];
    // 32 characters hold any 64-bit integer (at most 20) and the shortest form of any double (at
    // most 24), so the conversion cannot run out of room.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, size_t(result.ptr - buffer));
}

} // namespace

void appendJsonReal(std::string &out, double number)
{
    if (!std::isfinite(number)) {
        out.append("null");
        return;
    }
    // Marks where this number begins, so that a dot or an e in the text already in out is not
    // taken for its own. 12.0 comes out as 12 and gets ".0"; 1e+30 has its exponent and stays.
    const size_t start = out.size();
    appendNumber(out, number); // shortest text that reads back as the same double
    const std::string_view written(out.data() + start, out.size() - start);
    if (written.find_first_of(".eE") == std::string_view::npos)
        out.append(".0"); // a real stays a real for the reader
}

std::string &replyBuffer()
{
    thread_local std::string buffer;
    // An oversized buffer is released at the thread's next call, not when its reply ends. It is
    // cleared first because shrink_to_fit goes no lower than the current size.
    if (buffer.capacity() > keptCapacity) {
        buffer.clear();
        buffer.shrink_to_fit();
    }
    buffer.clear();
    return buffer;
}

Json writtenJson(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    // The bytes are copied into the value, so text written in replyBuffer() may be overwritten
    // once this returns.
    return Json::binary(Json::binary_t::container_type(bytes, bytes + text.size()), kWrittenSubtype);
}

namespace {

void appendValue(std::string &out, const Json &value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out.push_back(',');
            first = false;
            appendText(out, it.key());
            out.push_back(':');
            appendValue(out, it.value());
        }
        out.push_back('}');
        break;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out.push_back(',');
            first = false;
            appendValue(out, element);
        }
        out.push_back(']');
        break;
    }
    case Json::value_t::string:
        appendText(out, value.get_ref<const std::string &>());
        break;
    case Json::value_t::boolean:
        out.append(value.get<bool>() ? "true" : "false");
        break;
    case Json::value_t::number_integer:
        appendNumber(out, value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        // Kept apart from the signed case: a value above 9223372036854775807 would turn negative
        // as an int64_t.
        appendNumber(out, value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        appendJsonReal(out, value.get<double>());
        break;
    case Json::value_t::binary: {
        const Json::binary_t &bytes = value.get_binary();
        // Only the private subtype vouches that the bytes are JSON text; any other binary value is
        // written as null.
        if (bytes.has_subtype() && bytes.subtype() == kWrittenSubtype) {
            out.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
            break;
        }
        out.append("null");
        break;
    }
    default:
        out.append("null");
        break;
    }
}

} // namespace

void appendJsonValue(std::string &out, const Json &value)
{
    appendValue(out, value);
}

QByteArray jsonText(const Json &value)
{
    // A reply written already is copied once, straight into its body.
    if (value.is_binary() && value.get_binary().has_subtype() &&
        value.get_binary().subtype() == kWrittenSubtype) {
        const Json::binary_t &bytes = value.get_binary();
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    // Built in a std::string (cheap appends of single characters) that each thread keeps, so a
    // large answer does not grow a fresh buffer step by step every time; then copied once.
    thread_local std::string out;
    // The previous call leaves its text here. This buffer is separate from replyBuffer's, so
    // calling jsonText does not disturb a reply being written there.
    out.clear();
    appendValue(out, value);
    QByteArray text(out.data(), qsizetype(out.size()));
    if (out.capacity() > keptCapacity) {
        out.clear();
        out.shrink_to_fit();
    }
    return text;
}

QString textOf(const Json &value)
{
    if (!value.is_string())
        return QString();
    const auto &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString textOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(key);
    return it == object.end() ? QString() : textOf(*it);
}

Json textOrNull(const QString &text)
{
    return text.isEmpty() ? Json() : Json(text.toStdString());
}

std::optional<qint64> wholeNumberOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 9.0e15 lies just under 2^53 (9007199254740992), up to which a double holds every integer
        // exactly, so the cast loses nothing: 12.0 gives 12, while 12.5 and 1e16 give nothing.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
            return qint64(number);
    }
    return std::nullopt;
}

double numberOf(const Json &object, const char *key)
{
    // find on a value that is not an object returns end(), so that case reads as 0 too.
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace mirovel::backend
