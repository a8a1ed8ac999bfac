#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace mirovel::server {

/** One JSON line per answered request; never bodies, query values, tokens or codes. */
class AccessLog
{
public:
    struct Entry
    {
        QDateTime time; // when the request arrived
        QByteArray method;
        QByteArray target; // as sent; only its path and query keys are written
        int status = 0;
        double durationMs = 0; // from the complete request to the answer handed to the socket
        QString peer;
    };

    /** Lines go to the sink (standard output when none is given), each ending in a newline. */
    explicit AccessLog(std::function<void(const QByteArray &line)> sink = {});

    void write(const Entry &entry) const;

    /** The target with every query value dropped: "/rest/v1/quotes?select&id". Bounded to 300 bytes. */
    static QByteArray redactedTarget(const QByteArray &target);

private:
    std::function<void(const QByteArray &)> m_sink;
};

} // namespace mirovel::server
