#pragma once

#include "backend/request.h"

#include <QByteArray>

namespace mirovel::server {

/** The HTTP/1.1 bytes of a service answer: status line, the service's headers, length and connection. */
QByteArray serializeResponse(const backend::Response &response, bool keepAlive, bool headRequest);

/** The same bytes as the head (through the blank line) and the body the service made (shared, not
 *  copied; empty when the answer carries none), so that a body of megabytes reaches the socket as
 *  it is instead of being copied behind its head. */
struct SerializedResponse
{
    QByteArray head;
    QByteArray body;
};
SerializedResponse serializeResponseParts(const backend::Response &response, bool keepAlive,
                                          bool headRequest);

/** The standard reason phrase of a status ("Not Found"); "Unknown" for codes without one. */
QByteArray reasonPhrase(int status);

} // namespace mirovel::server
