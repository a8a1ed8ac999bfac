#pragma once

#include "backend/request.h"
#include "backend/settings.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mirovel::backend {

class Auth;
class Presence;
class MailTransport;
class Procedures;
class PushGateway;
class Realtime;
class Rest;
class Store;
class UserRateLimit;
struct Caller;

/** The backend service on one thread with its own Store: the one router every transport calls. */
class Service
{
public:
    /** Opens the store named by the settings and brings it to the current layout.
     *  Construct it on the thread that will call handle(): the connection belongs to that thread.
     *  With a request limit (the server's, shared by its service threads) every authenticated request
     *  is counted against its user; without one, as in the app, nothing is. */
    explicit Service(Settings settings, std::shared_ptr<UserRateLimit> requestLimit = {});
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    /** The one entry point of every transport; never throws. */
    Response handle(const Request &request);
    /** handle() without the outside step of an answer that waits on an outside service: whoever
     *  calls it runs `outside` (anywhere) and then complete() with its result on this thread. */
    Response begin(const Request &request);
    /** The answer that the step given by an outside call completes; never throws. */
    Response complete(const std::function<Response()> &finish);

    /** The companies whose share of a server's threads the request counts against (see
     *  Auth::requestCompanies), read from the store for a caller this process does not know yet (what
     *  is read is kept for the next ones); none for a request without a valid session. Never throws. */
    QStringList requestCompanies(const Request &request);

    /** A customer page procedure for the server's page routes (Procedures::callPortal), with the
     *  request's time limit; throws ApiError, PortalLimited or the store's failure. */
    Json portal(const QString &procedure, const Json &params, const QString &peer);

    /** Delivers the operators' queued mails that are due (MailQueue::deliverDue); whoever hosts the
     *  service calls it every few seconds. Never throws; how many mails were handled. */
    int deliverQueuedMail();

    /** Whether the settings hold what the social publisher needs; whoever hosts the service then calls
     *  runSocialRound() every 60 s. */
    bool publishesSocialPosts() const;
    /** One round of the social publisher's task (SocialPublisher::runRound); never throws. */
    void runSocialRound();

    Store &store();
    const Settings &settings() const;
    /** The realtime hub; its connections live on this service's thread. */
    Realtime &realtime();
    Auth &auth();
    Procedures &procedures();
    /** Where pushes go beyond the app (the push_url setting). */
    PushGateway &pushGateway();
    /** The time each request may run before it answers 503 (RequestDeadline::limit; tests shorten it). */
    void setRequestTimeLimit(std::chrono::milliseconds limit) { m_requestTimeLimit = limit; }

private:
    Response route(const Request &request);
    /** Runs work as a request's answer: its time limit (from `since`, else from now), failures mapped
     *  to their answers. */
    Response answer(const QByteArray &method, const QString &path,
                    std::optional<std::chrono::steady_clock::time_point> since,
                    const std::function<Response()> &work);
    Response callFunction(const Request &request, const Caller &caller);
    Response callProcedure(const Request &request, const Caller &caller);
    void shareNotifications();

    Settings m_settings;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Rest> m_rest;
    std::unique_ptr<MailTransport> m_mail;
    std::unique_ptr<Realtime> m_realtime;
    std::unique_ptr<Auth> m_auth;
    std::unique_ptr<Procedures> m_procedures;
    std::unique_ptr<PushGateway> m_push;
    std::shared_ptr<UserRateLimit> m_requestLimit;
    std::unique_ptr<Presence> m_presence;
    std::chrono::milliseconds m_requestTimeLimit;
};

} // namespace mirovel::backend
