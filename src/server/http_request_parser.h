#pragma once

#include "backend/api_error.h"
#include "backend/request.h"

#include <QByteArray>
#include <QHash>
#include <optional>

namespace mirovel::server {

/** One HTTP/1.x request as it came off the wire, before it becomes a service request. */
struct HttpRequest
{
    QByteArray method;
    QByteArray target;                     // "/rest/v1/quotes?select=*" as sent
    QByteArray version;                    // "HTTP/1.1" or "HTTP/1.0"
    QHash<QByteArray, QByteArray> headers; // names lower-case; repeated headers joined with ", "
    QByteArray body;
    bool keepAlive = true;

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
};

/** What parsing the bytes received so far gave. */
struct ParseResult
{
    enum class State { Incomplete, Complete, Failed };
    State state = State::Incomplete;
    HttpRequest request;                      // when Complete
    qsizetype consumed = 0;                   // bytes of the buffer the request took, when Complete
    std::optional<backend::ApiError> failure; // when Failed: the answer to send before closing
};

/** Reads one HTTP/1.x request from the front of a buffer, with bounds on every part a peer controls. */
class HttpRequestParser
{
public:
    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr int maxHeaderCount = 100;

    explicit HttpRequestParser(qint64 maxBodyBytes) : m_maxBodyBytes(maxBodyBytes) {}

    /** Looks at the buffer without changing it; the caller drops `consumed` bytes after a complete request.
     *  A body larger than the limit fails as soon as its declared length is known, before it arrives. */
    ParseResult parse(const QByteArray &buffer) const;

    /** As parse(), for a buffer that only grows between calls until a request is complete or failed (then
     *  the caller drops `consumed` bytes and the next request starts afresh). Each byte is looked at
     *  once: the end of the head is searched for in new bytes only, and a parsed head is kept while its
     *  body arrives. */
    ParseResult parseMore(const QByteArray &buffer);
    /** Whether the head of the request being read is complete (its body may still be on its way). */
    bool hasHead() const { return m_head.has_value(); }

    /** The service request for a parsed one: path and query split and percent-decoded.
     *  Throws ApiError 400 for a target that is not an absolute path. */
    static backend::Request toServiceRequest(const HttpRequest &request, const QString &peerAddress);

private:
    /** The request without its body from the head that ends at headerEnd ("\r\n\r\n"), and its body's
     *  length; a Failed result when the head is refused. */
    ParseResult parseHead(const QByteArray &buffer, qsizetype headerEnd, qint64 &bodyLength) const;
    static ParseResult complete(HttpRequest request, const QByteArray &buffer, qsizetype bodyStart,
                                qint64 length);

    qint64 m_maxBodyBytes;
    // parseMore's place in the request being read.
    qsizetype m_scanned = 0; // bytes already searched for the end of the head
    std::optional<HttpRequest> m_head;
    qsizetype m_bodyStart = 0;
    qint64 m_bodyLength = 0;
};

} // namespace mirovel::server
