/*
 * Recognises one HTTP/1.x request at the front of a byte buffer and turns it into a service
 * request. parse and parseMore both find the blank line, have parseHead check the head and yield
 * the body length, wait for that many bytes, then let complete cut the body out. parse keeps
 * nothing between calls, while parseMore holds its search position, parsed head and body bounds in
 * members, so it must be given the same buffer, grown at the end. Parsing reports refusals as
 * Failed results, whereas toServiceRequest, a separate later step, throws them.
 */
#include "server/http_request_parser.h"

#include <algorithm>
#include <cstring>

namespace mirovel::server {

namespace {

backend::ApiError malformed(const QString &message)
{
    return backend::ApiError(400, QStringLiteral("bad_request"), message);
}

// consumed stays 0 in the result, so a failure gives no position from which a next request could
// be read.
ParseResult failed(backend::ApiError error)
{
    ParseResult result;
    result.state = ParseResult::State::Failed;
    result.failure = std::move(error);
    return result;
}

bool isTokenChar(char c)
{
    // RFC 9110 token characters; anything else in a method or header name is malformed.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the terminating NUL of its string, so without the zero test a NUL byte
    // would pass as a token character.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool hasControlChars(const QByteArray &text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned copy matters where char is signed: a UTF-8 byte such as 0xC3 would be
        // negative there and count as below 0x20.
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return true;
    }
    return false;
}

std::optional<qint64> parseLength(const QByteArray &text)
{
    // Eighteen digits reach at most 999999999999999999, which fits in qint64, so the conversion
    // below cannot overflow. The digit check then refuses signs, blanks and lists such as "5, 5".
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

QString decoded(const QByteArray &text)
{
    // Escapes are undone on the bytes before UTF-8 is read, because one character may span
    // several: "%C3%A9" becomes two bytes, then a single "é".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

} // namespace

namespace {

ParseResult headersTooLarge()
{
    return failed(backend::ApiError(431, QStringLiteral("headers_too_large"),
                                    QStringLiteral("Request header fields too large")));
}

} // namespace

ParseResult HttpRequestParser::parse(const QByteArray &buffer) const
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // Exactly maxHeaderBytes without a terminator still waits for more; one byte beyond that is
    // refused, so an endless head cannot grow the buffer without bound.
    if (headerEnd < 0)
        return buffer.size() > maxHeaderBytes ? headersTooLarge() : ParseResult{};
    qint64 length = 0;
    ParseResult head = parseHead(buffer, headerEnd, length);
    if (head.state == ParseResult::State::Failed)
        return head;
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < length)
        return {};
    return complete(std::move(head.request), buffer, bodyStart, length);
}

ParseResult HttpRequestParser::parseMore(const QByteArray &buffer)
{
    if (!m_head) {
        // The terminator may straddle the bytes seen before and the new ones.
        const qsizetype from = std::max<qsizetype>(0, m_scanned - 3);
        // With 10 bytes searched and the last three being "\r\n\r", the search resumes at 7 and
        // finds the terminator once the final "\n" arrives.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n", from);
        if (headerEnd < 0) {
            m_scanned = buffer.size();
            return buffer.size() > maxHeaderBytes ? headersTooLarge() : ParseResult{};
        }
        // Cleared for the request after this one, whose head must be searched from the start of
        // the buffer once these bytes are dropped.
        m_scanned = 0;
        ParseResult head = parseHead(buffer, headerEnd, m_bodyLength);
        if (head.state == ParseResult::State::Failed)
            return head;
        m_head = std::move(head.request);
        m_bodyStart = headerEnd + 4;
    }
    if (buffer.size() - m_bodyStart < m_bodyLength)
        return {};
    HttpRequest request = std::move(*m_head);
    // Moving the value out leaves the optional engaged; without the reset hasHead() would stay
    // true and the next request would skip its own head.
    m_head.reset();
    return complete(std::move(request), buffer, m_bodyStart, m_bodyLength);
}

ParseResult HttpRequestParser::complete(HttpRequest request, const QByteArray &buffer, qsizetype bodyStart,
                                        qint64 length)
{
    request.body = buffer.mid(bodyStart, length);
    const QByteArray connection = request.header("connection").toLower();
    // HTTP/1.0 closes unless keep-alive is asked for, and HTTP/1.1 stays open unless close is. A
    // missing Connection header reads as empty, which selects the version's default.
    if (request.version == "HTTP/1.0")
        request.keepAlive = connection.contains("keep-alive");
    else
        request.keepAlive = !connection.contains("close");

    ParseResult result;
    result.state = ParseResult::State::Complete;
    result.request = std::move(request);
    result.consumed = bodyStart + length;
    return result;
}

ParseResult HttpRequestParser::parseHead(const QByteArray &buffer, qsizetype headerEnd,
                                         qint64 &bodyLength) const
{
    // The callers test the size only while no terminator is found; a long head that arrives
    // together with its terminator is caught here.
    if (headerEnd > maxHeaderBytes)
        return headersTooLarge();
    // Up to and including the last line's carriage return, so every line ends in "\r".
    const QList<QByteArray> lines = buffer.left(headerEnd + 1).split('\n');
    HttpRequest request;
    {
        QByteArray line = lines.first();
        // The split is on "\n" alone, so a line ended without a carriage return shows up here and
        // is refused.
        if (!line.endsWith('\r'))
            return failed(malformed(QStringLiteral("Malformed request line")));
        line.chop(1);
        const QList<QByteArray> parts = line.split(' ');
        // Splitting at each single space makes a doubled space, or a space inside the target,
        // yield a fourth part, which is refused.
        if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() || hasControlChars(parts[1]))
            return failed(malformed(QStringLiteral("Malformed request line")));
        request.method = parts[0];
        request.target = parts[1];
        request.version = parts[2];
        if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
            return failed(malformed(QStringLiteral("Unsupported HTTP version")));
    }
    // The request line is not counted: 101 lines mean 100 headers and pass, 102 are refused.
    if (lines.size() - 1 > maxHeaderCount)
        return headersTooLarge();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r'))
            return failed(malformed(QStringLiteral("Malformed header line")));
        line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // A folded continuation line starts with a blank and has no name: refused as obsolete.
        if (colon <= 0 || !isToken(line.left(colon)))
            return failed(malformed(QStringLiteral("Malformed header line")));
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (hasControlChars(value))
            return failed(malformed(QStringLiteral("Malformed header value")));
        if (request.headers.contains(name)) {
            // Two lengths would leave the end of the body ambiguous, so even equal repeats are
            // refused instead of joined.
            if (name == "content-length" || name == "host")
                return failed(malformed(QStringLiteral("Repeated %1 header").arg(QString::fromLatin1(name))));
            request.headers[name] += ", " + value;
        } else {
            request.headers.insert(name, value);
        }
    }
    if (request.version == "HTTP/1.1" && !request.headers.contains("host"))
        return failed(malformed(QStringLiteral("Missing Host header")));

    // Chunked bodies are not accepted: every client of the service knows its body's length, and a
    // length known up front lets an oversized body be refused before it is read.
    if (request.headers.contains("transfer-encoding"))
        return failed(backend::ApiError(411, QStringLiteral("length_required"),
                                        QStringLiteral("Send the body with a Content-Length header")));
    // Without a Content-Length the body is empty, and bytes after the head are left for the next
    // request.
    qint64 length = 0;
    if (request.headers.contains("content-length")) {
        const auto parsed = parseLength(request.header("content-length"));
        if (!parsed)
            return failed(malformed(QStringLiteral("Malformed Content-Length")));
        length = *parsed;
    }
    if (length > m_maxBodyBytes)
        return failed(backend::ApiError::payloadTooLarge());

    // Written only after every check has passed. The result's state stays Incomplete, as the
    // callers test for Failed alone and complete() sets Complete.
    bodyLength = length;
    ParseResult result;
    result.request = std::move(request);
    return result;
}

// Splits on the raw bytes and decodes afterwards, so escaped delimiters remain data:
// "/a%3Fb?x=1%262#f" gives the path "/a?b" and x with the value "1&2".
backend::Request HttpRequestParser::toServiceRequest(const HttpRequest &request, const QString &peerAddress)
{
    if (!request.target.startsWith('/'))
        throw malformed(QStringLiteral("The request target must be an absolute path"));
    backend::Request out;
    out.method = request.method;
    out.headers = request.headers;
    out.body = request.body;
    out.peerAddress = peerAddress;
    QByteArray path = request.target;
    // The fragment goes first, so a '?' behind the '#' does not start a query: "/a#b?c" is the
    // path "/a" alone.
    const qsizetype hash = path.indexOf('#');
    if (hash >= 0)
        path.truncate(hash);
    QByteArray query;
    const qsizetype question = path.indexOf('?');
    if (question >= 0) {
        query = path.mid(question + 1);
        path.truncate(question);
    }
    out.path = decoded(path);
    // '+' stays a plus: the query is read as RFC 3986 text, the form clients percent-encode to.
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first '=' separates, so "a=b=c" gives a the value "b=c".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            out.query.append({decoded(pair), QString()});
        else
            out.query.append({decoded(pair.left(equals)), decoded(pair.mid(equals + 1))});
    }
    return out;
}

} // namespace mirovel::server
