#pragma once

#include "backend/request.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace mirovel::client {

/** One realtime connection to the service: JSON frames {"topic","event","payload","ref"} both ways. */
class RealtimeSocket : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~RealtimeSocket() override = default;

    /** Frames sent before the socket is open are queued and go out once it opens. */
    virtual void send(const mirovel::Json &frame) = 0;
    virtual bool isOpen() const = 0;

signals:
    void opened();
    void frameReceived(const mirovel::Json &frame);
    /** The connection ended; the socket is not reused afterwards. */
    void closed(const QString &reason);
};

/** How the client reaches the service: in process, or over HTTP and WebSocket. */
class Transport
{
public:
    virtual ~Transport() = default;

    /** Sends one request and resumes on the caller's thread with the answer, whatever its status.
     *  Throws NetworkError when no answer came within limit (a late answer is dropped) or the
     *  service cannot be reached. */
    virtual QCoro::Task<backend::Response> send(backend::Request request,
                                                std::chrono::milliseconds limit) = 0;

    /** A new, not yet open realtime connection; the caller owns it. */
    virtual std::unique_ptr<RealtimeSocket> openRealtime() = 0;
};

} // namespace mirovel::client
