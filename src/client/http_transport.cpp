/*
 * Carries the client's requests over HTTP and its realtime frames over a WebSocket. A request
 * becomes an encoded URL plus headers, is sent through Qt's network manager, and comes back as a
 * Response for whatever status the server gave; only a call that got no status throws. The
 * realtime socket takes its address from the same base URL. A factory at the end picks between
 * this transport and the in-process one by whether a backend address is given.
 */
#include "client/http_transport.h"

#include "client/errors.h"
#include "client/in_process_transport.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QWebSocket>

namespace mirovel::client {

namespace {

/** A realtime connection over a WebSocket; frames sent before it opens wait for the opening. */
class WebSocketRealtime : public RealtimeSocket
{
public:
    explicit WebSocketRealtime(const QUrl &url)
    {
        // The handlers are connected before open() is called, so no signal of the connection can
        // be missed.
        connect(&m_socket, &QWebSocket::connected, this, [this] {
            // The waiting frames go out in their order before opened() is emitted, so they precede
            // whatever a listener sends in answer to it.
            for (const Json &frame : std::exchange(m_waiting, {}))
                send(frame);
            emit opened();
        });
        connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            const QByteArray bytes = text.toUtf8();
            // With exceptions off, bad JSON gives a discarded value, which is not an object, so it
            // is dropped like an array or a number.
            Json frame = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            if (frame.is_object())
                emit frameReceived(frame);
        });
        connect(&m_socket, &QWebSocket::disconnected, this, [this] {
            if (m_closed)
                return;
            m_closed = true;
            emit closed(m_socket.closeReason().isEmpty() ? QStringLiteral("connection closed")
                                                         : m_socket.closeReason());
        });
        m_socket.open(url);
    }

    ~WebSocketRealtime() override
    {
        // Set before abort(), which can emit disconnected at once: the handler then returns early
        // and closed() is not emitted from a half-destroyed object.
        m_closed = true;
        m_socket.abort();
    }

    void send(const Json &frame) override
    {
        if (!isOpen()) {
            m_waiting.append(frame);
            return;
        }
        // The replace handler turns invalid UTF-8 into the replacement character, where the
        // default would throw.
        m_socket.sendTextMessage(
            QString::fromStdString(frame.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }

    bool isOpen() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    QWebSocket m_socket;
    QList<Json> m_waiting;
    bool m_closed = false;
};

QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

HttpTransport::HttpTransport(QUrl baseUrl, QString publishableKey, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_publishableKey(std::move(publishableKey))
{
    // Trailing slashes go so that appending a path that starts with one does not double it:
    // "/api/" becomes "/api", and realtime gets "/api/realtime/v1/websocket".
    QString path = m_baseUrl.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_baseUrl.setPath(path);
}

HttpTransport::~HttpTransport() = default;

QUrl HttpTransport::urlOf(const backend::Request &request) const
{
    // Slashes stay as separators, but a percent sign is encoded again, so request.path must arrive
    // unencoded.
    QByteArray whole = m_baseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment) +
                       QUrl::toPercentEncoding(request.path, "/");
    QByteArrayList pairs;
    // Key and value are encoded apart, so an "&" or "=" inside them cannot split a pair: id with
    // in.(a,b) gives id=in.%28a%2Cb%29.
    for (const auto &[key, value] : request.query)
        pairs.append(encoded(key) + '=' + encoded(value));
    if (!pairs.isEmpty())
        whole += '?' + pairs.join('&');
    // Strict: the encoded text is taken as it is, so a comma or parenthesis inside a value stays encoded.
    return QUrl::fromEncoded(whole, QUrl::StrictMode);
}

QCoro::Task<backend::Response> HttpTransport::send(backend::Request request, std::chrono::milliseconds limit)
{
    QNetworkRequest networkRequest(urlOf(request));
    for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
        networkRequest.setRawHeader(it.key(), it.value());
    networkRequest.setTransferTimeout(int(limit.count()));
    // Redirects are not followed; a 3xx answer reaches the caller as it is.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = request.method == "HEAD"
                               ? m_network.head(networkRequest)
                               : m_network.sendCustomRequest(networkRequest, request.method, request.body);
    // Frees the reply on return and on throw alike. It is deferred because the coroutine may
    // resume from within the reply's own signal, where a direct delete would be unsafe.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply;
    // Qt reports an error for 4xx and 5xx too, so the presence of a status, not error(), tells an
    // answer from a failure.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No answer at all: refused, unreachable, cut off or past the limit.
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError)
            throw TimeoutError(limit);
        throw NetworkError(reply->errorString());
    }
    backend::Response response;
    response.status = status.toInt();
    // Names are lower-cased, so callers can look headers up without minding the server's spelling.
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.append({name.toLower(), value});
    response.body = reply->readAll();
    co_return response;
}

std::unique_ptr<RealtimeSocket> HttpTransport::openRealtime()
{
    QUrl url = m_baseUrl;
    url.setScheme(m_baseUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                               : QStringLiteral("ws"));
    url.setPath(m_baseUrl.path() + QStringLiteral("/realtime/v1/websocket"));
    if (!m_publishableKey.isEmpty())
        url.setQuery(QStringLiteral("apikey=") + QString::fromLatin1(encoded(m_publishableKey)));
    return std::make_unique<WebSocketRealtime>(url);
}

std::unique_ptr<Transport> makeTransport(const QString &backendUrl, const QString &publishableKey,
                                         const backend::Settings &embedded, QObject *parent)
{
    if (backendUrl.trimmed().isEmpty())
        return std::make_unique<InProcessTransport>(embedded, parent);
    const QUrl url(backendUrl.trimmed());
    // An address without a scheme fails here: "localhost:8080" parses with "localhost" as its
    // scheme.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        throw ClientError(QStringLiteral("The backend address must be http(s)://host:port"));
    return std::make_unique<HttpTransport>(url, publishableKey, parent);
}

} // namespace mirovel::client
