#include "backend/outbound_http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <memory>

namespace mirovel::backend {

OutboundReply postOutbound(const QUrl &url, const QList<std::pair<QByteArray, QByteArray>> &headers,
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
        QEventLoop loop;
        QNetworkReply *answer = manager.post(request, body);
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
            reply.body = answer->readAll();
        }
        delete answer;
    }));
    thread->setObjectName(QStringLiteral("mirovel-outbound"));
    thread->start();
    thread->wait();
    return reply;
}

} // namespace mirovel::backend
