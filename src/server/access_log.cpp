/*
 * Turns each answered request into one line of compact JSON and passes it to a sink fixed at
 * construction. The target is first reduced to its path and query keys, so query values never
 * reach the line.
 */
#include "server/access_log.h"

#include "engine/json.h"

#include <cmath>
#include <cstdio>

namespace mirovel::server {

namespace {

constexpr qsizetype maxTargetBytes = 300;

std::string utf8(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

AccessLog::AccessLog(std::function<void(const QByteArray &)> sink) : m_sink(std::move(sink))
{
    // Calling an empty std::function throws, so the fallback keeps write() free of a check.
    if (!m_sink) {
        m_sink = [](const QByteArray &line) {
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
        };
    }
}

QByteArray AccessLog::redactedTarget(const QByteArray &target)
{
    QByteArray path = target;
    QByteArray query;
    // The fragment goes first, so a '?' behind the '#' is not taken for a query.
    if (const qsizetype hash = path.indexOf('#'); hash >= 0)
        path.truncate(hash);
    if (const qsizetype question = path.indexOf('?'); question >= 0) {
        query = path.mid(question + 1);
        path.truncate(question);
    }
    QByteArrayList keys;
    for (const QByteArray &pair : query.split('&')) {
        if (!pair.isEmpty())
            keys.append(pair.left(pair.indexOf('=')));
    }
    QByteArray out = path;
    if (!keys.isEmpty())
        out += '?' + keys.join('&');
    // The cut counts bytes and may split a UTF-8 character; the replacing dump in write() copes
    // with that.
    if (out.size() > maxTargetBytes)
        out = out.left(maxTargetBytes) + "...";
    return out;
}

void AccessLog::write(const Entry &entry) const
{
    Json line = Json::object();
    line["time"] = entry.time.toUTC().toString(Qt::ISODateWithMs).toStdString();
    line["method"] = utf8(entry.method.left(16));
    line["path"] = utf8(redactedTarget(entry.target));
    line["status"] = entry.status;
    // Keeps two decimals: 1.23456 becomes 123.456, rounds to 123 and is written as 1.23.
    line["duration_ms"] = std::round(entry.durationMs * 100.0) / 100.0;
    line["peer"] = entry.peer.toStdString();
    // Peers choose the path bytes; invalid UTF-8 is replaced rather than breaking the line.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    m_sink(QByteArray(text.data(), qsizetype(text.size())) + '\n');
}

} // namespace mirovel::server
