/*
 * Turns HTTP requests for the customer page into responses, moving each across up to three kinds
 * of thread. handle() answers at once what needs no stored data, such as static files and
 * malformed requests; the rest goes to a service thread through the pool. Offers then continue to
 * a render thread and return through Renderer::start(), while decisions skip rendering and return
 * through Renderer::deliver(). The shared Renderer outlives the front while work still holds it,
 * and its null pool pointer tells that work to drop its answer.
 */
#include "server/portal_front.h"

#include "backend/api_error.h"
#include "backend/json_input.h"
#include "backend/procedures.h"
#include "backend/service.h"
#include "documents/quote_pdf.h"
#include "l10n/lang.h"
#include "l10n/strings.h"
#include "portal/portal_offer.h"
#include "portal/portal_page.h"
#include "server/http_request_parser.h"
#include "server/service_pool.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QThreadPool>
#include <optional>

namespace mirovel::server {

Q_LOGGING_CATEGORY(lcPortal, "mirovel.server.portal")

namespace {

// handle() cuts this length off the path, so "/portal/v1/static/a.css" asks for "a.css"; handles()
// spells out the same prefix and has to change with it.
const QString kStaticPrefix = QStringLiteral("/portal/v1/static/");

backend::Response htmlResponse(int status, const QByteArray &html)
{
    backend::Response response;
    response.status = status;
    response.headers.append(
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html; charset=utf-8")});
    response.body = html;
    PortalFront::addPageHeaders(response);
    return response;
}

backend::Response jsonResponse(int status, const Json &body)
{
    backend::Response response = backend::Response::json(status, body);
    PortalFront::addPageHeaders(response);
    return response;
}

backend::Response limitedResponse(int retryAfter)
{
    backend::Response response = htmlResponse(429, portal::tooManyPage());
    response.headers.append({QByteArrayLiteral("Retry-After"), QByteArray::number(retryAfter)});
    return response;
}

/** The language a valid `lang` names; none for a missing or unknown code. */
std::optional<l10n::Lang> pickedLanguage(const backend::Request &request)
{
    const std::optional<QString> code = request.queryValue(QStringLiteral("lang"));
    if (!code)
        return std::nullopt;
    for (const l10n::Lang lang : l10n::Lang::all())
        if (lang.code() == *code)
            return lang;
    return std::nullopt;
}

} // namespace

/** The render threads, shared with the work in flight so that an answer finishing after the front is
 *  gone finds no pool to start on. */
struct PortalFront::Renderer
{
    QMutex lock;
    // Null once the front has begun to go. The front creates and deletes the pool; work in flight
    // only borrows it under the lock.
    QThreadPool *threads = nullptr;
    QObject *context = nullptr; // on the front's thread: answers are handed over there

    /** Runs `work` on a render thread, then `done` with its answer on the front's thread. */
    void start(std::function<backend::Response()> work, std::function<void(const backend::Response &)> done)
    {
        // Held until the task is queued, so the destructor can't take and delete the pool between
        // the check and the start.
        const QMutexLocker locked(&lock);
        if (!threads)
            return;
        QObject *receiver = context;
        // Nothing here catches what `work` throws, so it has to turn its failures into a response
        // itself.
        threads->start([work = std::move(work), done = std::move(done), receiver] {
            backend::Response response = work();
            // The front waits for this thread before it goes, so the receiver is still there.
            QMetaObject::invokeMethod(
                receiver, [done, response = std::move(response)] { done(response); }, Qt::QueuedConnection);
        });
    }

    /** Hands an answer made on a service thread to the front's thread, unless the front is gone. */
    void deliver(std::function<void(const backend::Response &)> done, backend::Response response)
    {
        // Holding the lock while posting keeps `context` valid: the destructor needs the same lock
        // before the front can go away.
        const QMutexLocker locked(&lock);
        if (!threads)
            return;
        QMetaObject::invokeMethod(
            context, [done = std::move(done), response = std::move(response)] { done(response); },
            Qt::QueuedConnection);
    }
};

PortalFront::PortalFront(ServicePool &pool, QObject *parent)
    : QObject(parent), m_pool(pool), m_renderer(std::make_shared<Renderer>())
{
    m_renderer->threads = new QThreadPool;
    // Half the cores, but at least two, so one slow PDF doesn't hold up every page: 8 cores give 4
    // threads, 2 cores give 2 rather than 1.
    m_renderer->threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    m_renderer->threads->setObjectName(QStringLiteral("portal-render"));
    m_renderer->context = this;
}

PortalFront::~PortalFront()
{
    QThreadPool *threads = nullptr;
    {
        const QMutexLocker locked(&m_renderer->lock);
        threads = std::exchange(m_renderer->threads, nullptr);
    }
    // Waits outside the lock, so service threads arriving meanwhile return at once instead of
    // blocking. Answers still queued for this object are discarded by Qt with it, and their `done`
    // is not called.
    threads->waitForDone();
    delete threads;
}

void PortalFront::addPageHeaders(backend::Response &response)
{
    // The policy blocks what it doesn't list, so inline scripts and styles don't run. no-referrer
    // keeps the page's address, which holds the offer token, out of requests made from followed
    // links.
    const std::pair<const char *, const char *> headers[] = {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; font-src 'self'; "
         "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Robots-Tag", "noindex"},
        {"Cache-Control", "no-store"},
    };
    // Appends without looking for duplicates, so call this once per response and after any
    // assignment to the whole header list.
    for (const auto &[name, value] : headers)
        response.headers.append({QByteArray(name), QByteArray(value)});
}

bool PortalFront::handles(const HttpRequest &request)
{
    // The target still carries its query, so "/?oferta=abc" has to be cut to "/" before the exact
    // comparisons below.
    QByteArray path = request.target;
    if (const qsizetype question = path.indexOf('?'); question >= 0)
        path.truncate(question);
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (get && (path == "/" || path == "/portal/v1/pdf" || path.startsWith("/portal/v1/static/") ||
                path == "/favicon.ico"))
        return true;
    // A GET on the decision paths is not claimed. handle() routes by path alone and relies on this
    // check of the method.
    return request.method == "POST" && (path == "/portal/v1/accept" || path == "/portal/v1/decline");
}

void PortalFront::handle(const HttpRequest &httpRequest, const QString &peer,
                         std::function<void(const backend::Response &)> done)
{
    backend::Request request;
    try {
        request = HttpRequestParser::toServiceRequest(httpRequest, peer);
    } catch (const backend::ApiError &error) {
        backend::Response response = error.response();
        addPageHeaders(response);
        done(response);
        return;
    }
    // The icon where a browser looks for it without a page naming one (the PDF, say): its name does
    // not change with the file, so it is kept for a day only.
    const bool favicon = request.path == QLatin1String("/favicon.ico");
    if (favicon || request.path.startsWith(kStaticPrefix)) {
        const portal::StaticFile *file =
            portal::staticFile(favicon ? portal::staticName(QStringLiteral("mirovel.ico"))
                                       : request.path.mid(kStaticPrefix.size()));
        if (!file) {
            done(htmlResponse(404, QByteArray()));
            return;
        }
        backend::Response response;
        // Set directly instead of through addPageHeaders(), whose no-store would contradict the
        // caching here. Named files are kept for 365 days (31536000 seconds), so changed content
        // needs a new name to reach browsers that hold the old file.
        response.headers = {{QByteArrayLiteral("Content-Type"), file->contentType},
                            {QByteArrayLiteral("Cache-Control"),
                             favicon ? QByteArrayLiteral("public, max-age=86400")
                                     : QByteArrayLiteral("public, max-age=31536000, immutable")},
                            {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")}};
        response.body = file->bytes;
        done(response);
        return;
    }
    if (request.path == QLatin1String("/portal/v1/accept") ||
        request.path == QLatin1String("/portal/v1/decline")) {
        serveDecision(request, peer, std::move(done), request.path.endsWith(QLatin1String("accept")));
        return;
    }
    if (request.path == QLatin1String("/")) {
        const QString token = request.queryValue(QStringLiteral("oferta")).value_or(QString());
        if (token.isEmpty()) {
            // Without a token there is no offer to look up, so this page needs no service thread.
            // A root request with a token falls through to servePage().
            done(htmlResponse(
                200, portal::appLinkPage(pickedLanguage(request).value_or(l10n::Lang::sq),
                                         request.queryValue(QStringLiteral("email")).value_or(QString()))));
            return;
        }
    }
    servePage(request, peer, std::move(done), request.path == QLatin1String("/portal/v1/pdf"));
}

void PortalFront::servePage(const backend::Request &request, const QString &peer,
                            std::function<void(const backend::Response &)> done, bool pdf)
{
    const QString token = request.queryValue(QStringLiteral("oferta")).value_or(QString());
    const std::optional<l10n::Lang> picked = pickedLanguage(request);
    const l10n::Lang fallback = picked.value_or(l10n::Lang::sq);
    // The tasks hold the Renderer instead of `this`, so one that runs after the front is gone
    // doesn't touch a destroyed object.
    std::shared_ptr<Renderer> renderer = m_renderer;
    m_pool.run([renderer, token, peer, picked, fallback, pdf,
                done = std::move(done)](backend::Service &service) {
        Json bundle;
        std::optional<int> limited;
        bool failed = false;
        try {
            bundle =
                service.portal(QStringLiteral("portal_quote"), Json{{"p_token", token.toStdString()}}, peer);
        } catch (const backend::PortalLimited &limit) {
            // Failures are carried over as values because the answer is built on the render
            // thread, outside this try block.
            limited = limit.retryAfter;
        } catch (const std::exception &error) {
            qCWarning(lcPortal).noquote() << "PORTAL_ERROR: " << error.what();
            failed = true;
        }
        renderer->start(
            [bundle = std::move(bundle), limited, failed, picked, fallback, pdf,
             token]() -> backend::Response {
                // Checked first, because a limited call leaves the bundle null as well and would
                // otherwise turn into a 404.
                if (limited)
                    return limitedResponse(*limited);
                if (failed || bundle.is_null())
                    return htmlResponse(404, portal::notFoundPage(fallback));
                try {
                    const portal::PortalOffer offer = portal::PortalOffer::parse(bundle);
                    const l10n::Lang quoteLang = l10n::Lang::fromCode(offer.quote.language);
                    // A picked language changes the page only; the PDF is written in the quote's
                    // own language.
                    if (!pdf)
                        return htmlResponse(200, portal::offerPage(offer, token, picked.value_or(quoteLang)));
                    documents::QuoteDocument document{offer.company.printAssets(offer.assets),
                                                      offer.company,
                                                      offer.items,
                                                      offer.quote,
                                                      l10n::S(quoteLang),
                                                      offer.catalog,
                                                      documents::QuotePdf::panelImages(offer.items)};
                    backend::Response response;
                    response.body = documents::QuotePdf::build(document);
                    // The characters removed would act as path separators or end the quoted file
                    // name early: number 12/A becomes oferta-12A.pdf.
                    QString name = offer.quote.number;
                    name.remove(QLatin1Char('/')).remove(QLatin1Char('\\')).remove(QLatin1Char('"'));
                    // This assignment replaces the whole list, so it has to come before
                    // addPageHeaders().
                    response.headers = {
                        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/pdf")},
                        {QByteArrayLiteral("Content-Disposition"),
                         QByteArrayLiteral("attachment; filename=\"oferta-") + name.toUtf8() +
                             QByteArrayLiteral(".pdf\"")}};
                    addPageHeaders(response);
                    return response;
                } catch (const std::exception &error) {
                    qCWarning(lcPortal).noquote() << (pdf ? "PDF_ERROR: " : "PORTAL_ERROR: ") << error.what();
                    // A PDF that can't be built is reported as 500 and a page as 404, both with
                    // the not-found page as body.
                    return pdf ? htmlResponse(500, portal::notFoundPage(fallback))
                               : htmlResponse(404, portal::notFoundPage(fallback));
                }
            },
            done);
    });
}

void PortalFront::serveDecision(const backend::Request &request, const QString &peer,
                                std::function<void(const backend::Response &)> done, bool accept)
{
    // Checked before any parsing; a body of exactly 524288 bytes still passes.
    if (request.body.size() > maxDecisionBytes) {
        backend::Response response = backend::ApiError::payloadTooLarge().response();
        addPageHeaders(response);
        done(response);
        return;
    }
    Json params = Json::object();
    try {
        // Parsed before the pool is involved, so a malformed body is refused without occupying a
        // service thread.
        params = backend::Procedures::portalDecisionParameters(backend::parseJsonInput(request.body), accept);
    } catch (const backend::ApiError &error) {
        backend::Response response = error.response();
        addPageHeaders(response);
        done(response);
        return;
    }
    const QString procedure = accept ? QStringLiteral("portal_accept") : QStringLiteral("portal_decline");
    std::shared_ptr<Renderer> renderer = m_renderer;
    m_pool.run([params = std::move(params), procedure, peer, renderer,
                done = std::move(done)](backend::Service &service) {
        backend::Response response;
        try {
            response = jsonResponse(200, service.portal(procedure, params, peer));
        } catch (const backend::PortalLimited &limit) {
            // This answer is an HTML page, while a successful decision gets JSON, so a caller has
            // to look at the status before reading the body.
            response = limitedResponse(limit.retryAfter);
        } catch (const backend::ApiError &error) {
            // An ApiError keeps its own response; other standard exceptions are logged and
            // answered with a generic internal error, so their text stays in the log.
            response = error.response();
            addPageHeaders(response);
        } catch (const std::exception &error) {
            qCWarning(lcPortal).noquote() << "PORTAL_ERROR: " << error.what();
            response = backend::ApiError::internal().response();
            addPageHeaders(response);
        }
        // Nothing is left to render, so the answer goes straight to the front's thread and doesn't
        // queue behind PDFs.
        renderer->deliver(done, std::move(response));
    });
}

} // namespace mirovel::server
