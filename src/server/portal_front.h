#pragma once

#include "backend/request.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace mirovel::server {

class ServicePool;
struct HttpRequest;

/** The customer page's routes: the offer page (/?oferta=…), its PDF, the two decisions and the static
 *  files. The offer is read and the decisions stored by the service's portal procedures on a service
 *  thread; the page and the PDF are made afterwards on threads of their own, so a transaction never
 *  waits for a render. Every answer but a static file carries the page's security headers and is not
 *  stored by the browser; no token reaches a path or a log line. */
class PortalFront : public QObject
{
    Q_OBJECT
public:
    explicit PortalFront(ServicePool &pool, QObject *parent = nullptr);
    ~PortalFront() override;

    /** Whether the request is one of the page's routes (the root of the server among them). */
    static bool handles(const HttpRequest &request);

    /** Answers the request through `done`, later, on this object's thread. `peer` is the browser's
     *  address, which the page's limits count. */
    void handle(const HttpRequest &request, const QString &peer,
                std::function<void(const backend::Response &)> done);

    /** Decision bodies above this are refused with 413. */
    static constexpr qsizetype maxDecisionBytes = 512 * 1024;
    /** The page's policy and the other headers of every answer but the static files. */
    static void addPageHeaders(backend::Response &response);

private:
    struct Renderer;
    void servePage(const backend::Request &request, const QString &peer,
                   std::function<void(const backend::Response &)> done, bool pdf);
    void serveDecision(const backend::Request &request, const QString &peer,
                       std::function<void(const backend::Response &)> done, bool accept);

    ServicePool &m_pool;
    std::shared_ptr<Renderer> m_renderer;
};

} // namespace mirovel::server
