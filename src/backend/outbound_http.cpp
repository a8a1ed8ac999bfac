#include "backend/outbound_http.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace mirovel::backend {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

OutboundReply sendOutbound(const QByteArray &method, const QUrl &url, const OutboundHeaders &headers,
                           const QByteArray &body, std::chrono::milliseconds limit)
{
    OutboundReply reply;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // An answer that stops half way is a time-out too, not a wait for ever.
        request.setTransferTimeout(int(limit.count()));
        // A redirect is never followed: the headers (a key among them) and the body would go along to
        // an address that the settings do not name. Its answer ends the call as it is.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QEventLoop loop;
        QNetworkReply *answer =
            method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method, body);
        QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer limitTimer;
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        limitTimer.start(limit);
        loop.exec();
        if (!answer->isFinished()) {
            reply.timedOut = true;
            answer->abort();
        } else {
            reply.status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply.timedOut = answer->error() == QNetworkReply::TimeoutError ||
                             answer->error() == QNetworkReply::OperationCanceledError;
            // A redirect's body is dropped with it: the caller sees a refusal by its status alone.
            if (reply.status < 300 || reply.status > 399)
                reply.body = answer->readAll();
        }
        delete answer;
    }));
    thread->setObjectName(QStringLiteral("mirovel-outbound"));
    thread->start();
    thread->wait();
    return reply;
}

OutboundReply postOutbound(const QUrl &url, const OutboundHeaders &headers, const QByteArray &body,
                           std::chrono::milliseconds limit)
{
    return sendOutbound(QByteArrayLiteral("POST"), url, headers, body, limit);
}

} // namespace mirovel::backend
