/*
 * Turns a service response into the bytes of an HTTP/1.1 answer. serializeResponseParts builds the
 * head and hands the body on separately; serializeResponse joins the two into one array. Whether
 * the connection stays open and whether the request was a HEAD are the caller's to say.
 */
#include "server/http_response.h"

namespace mirovel::server {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

SerializedResponse serializeResponseParts(const backend::Response &response, bool keepAlive, bool headRequest)
{
    SerializedResponse parts;
    QByteArray &out = parts.head;
    out.reserve(256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        // The front owns the framing headers; a service value for them would break the stream.
        const QByteArray lower = name.toLower();
        // Compared in lower case because header names are case-insensitive; the headers that pass
        // are sent with the service's own spelling.
        if (lower == "content-length" || lower == "connection" || lower == "transfer-encoding")
            continue;
        out += name + ": " + value + "\r\n";
    }
    // 204 and 304 carry no body and no length by definition.
    if (response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Stated in both cases, since an HTTP/1.0 client assumes the connection closes unless told
    // otherwise. The value must match what the caller then does with the socket.
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    // A HEAD answer keeps the Content-Length of the body it leaves out: a 10-byte body gives
    // "Content-Length: 10" and an empty parts.body.
    if (!headRequest && response.status != 204 && response.status != 304)
        parts.body = response.body;
    return parts;
}

QByteArray serializeResponse(const backend::Response &response, bool keepAlive, bool headRequest)
{
    SerializedResponse parts = serializeResponseParts(response, keepAlive, headRequest);
    parts.head += parts.body;
    return parts.head;
}

} // namespace mirovel::server
