#pragma once

#include "backend/settings.h"
#include "client/transport.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

namespace mirovel::client {

/** The service of a mirovel-server: requests over HTTP/1.1, realtime over a WebSocket. */
class HttpTransport : public QObject, public Transport
{
    Q_OBJECT

public:
    /** baseUrl: the server's address ("http://host:8420"); the realtime socket sends the
     *  publishable key in its address, as browsers cannot set headers on a WebSocket. */
    HttpTransport(QUrl baseUrl, QString publishableKey, QObject *parent = nullptr);
    ~HttpTransport() override;

    QCoro::Task<backend::Response> send(backend::Request request, std::chrono::milliseconds limit) override;
    std::unique_ptr<RealtimeSocket> openRealtime() override;

    /** The request's address: the base, the path and the query pairs, each percent-encoded. */
    QUrl urlOf(const backend::Request &request) const;

private:
    QUrl m_baseUrl;
    QString m_publishableKey;
    QNetworkAccessManager m_network;
};

/** The transport the app's settings choose: the server at backendUrl when one is set, else the
 *  embedded service in this process with the given settings. */
std::unique_ptr<Transport> makeTransport(const QString &backendUrl, const QString &publishableKey,
                                         const backend::Settings &embedded, QObject *parent = nullptr);

} // namespace mirovel::client
