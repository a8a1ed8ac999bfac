/*
 * Groups notification rows into pushes and posts each as JSON from a small thread pool. The
 * constructor settles whether there is a usable address; without one m_url stays invalid and
 * send() returns at once. Otherwise send() merges equal rows and post() takes a place under the
 * waiting limit before queueing. The worker logs a failed answer and gives the place back; nothing
 * is retried.
 */
#include "backend/push_gateway.h"

#include "backend/outbound_http.h"
#include "backend/settings.h"

#include <QLoggingCategory>
#include <QThreadPool>
#include <algorithm>
#include <vector>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcPush, "mirovel.backend.push")

namespace {

// Two posts at once per service: pushes are few, and a stalled gateway holds no more threads than this.
constexpr int postThreads = 2;

/** One push: the words and data its rows share, and their recipients in the order met. */
struct Push
{
    Json title;
    Json body;
    Json data;
    Json userIds = Json::array();
};

} // namespace

PushGateway::PushGateway(const Settings &settings) : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(postThreads);
    m_pool->setObjectName(QStringLiteral("mirovel-push"));
    const QString address = settings.pushUrl.trimmed();
    // An empty or blank setting turns pushes off without a warning.
    if (address.isEmpty())
        return;
    const QUrl url(address, QUrl::StrictMode);
    // The key travels with every post: never over a network unencrypted.
    const bool safe = url.scheme() == u"https" || (url.scheme() == u"http" && isLoopbackHost(url.host()));
    if (!url.isValid() || url.host().isEmpty() || !safe) {
        qCWarning(lcPush) << "push_url is not an https address (plain http only towards this machine);"
                             " pushes reach the app alone";
        return;
    }
    // Set only after every check, because enabled() looks at nothing but this URL's validity.
    m_url = url;
    m_key = settings.pushKey.toUtf8();
}

PushGateway::~PushGateway()
{
    // Clearing first keeps queued posts from starting during the wait. Running ones use m_pending,
    // so they must end before the members go.
    m_pool->clear();
    m_pool->waitForDone();
}

void PushGateway::send(const QList<Json> &notificationRows)
{
    if (!enabled() || notificationRows.isEmpty())
        return;
    std::vector<Push> pushes;
    for (const Json &row : notificationRows) {
        const auto user = row.find("user_id");
        if (user == row.end() || !user->is_string())
            continue;
        const Json title = row.value("title", Json());
        const Json body = row.value("body", Json());
        // Missing data counts as an empty object, so such a row joins one that carries {}.
        const Json data = row.value("data", Json::object());
        auto same = std::find_if(pushes.begin(), pushes.end(), [&](const Push &push) {
            return push.title == title && push.body == body && push.data == data;
        });
        // Inserting may move the vector's elements, so the iterator is taken anew from insert().
        if (same == pushes.end())
            same = pushes.insert(pushes.end(), Push{title, body, data});
        same->userIds.push_back(*user);
    }
    for (Push &push : pushes)
        post(QByteArray::fromStdString(Json{
            {"user_ids", std::move(push.userIds)},
            {"title", std::move(push.title)},
            {"body", std::move(push.body)},
            {"data", std::move(push.data)}}.dump()));
}

void PushGateway::post(QByteArray body)
{
    // Counted before it is checked, so two callers cannot both take the last place: a previous
    // count of 999 passes, 1000 is undone and dropped.
    if (m_pending.fetch_add(1) >= maxWaiting) {
        m_pending.fetch_sub(1);
        qCWarning(lcPush) << "push gateway: too many pushes waiting; one push reached the app alone";
        return;
    }
    OutboundHeaders headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    if (!m_key.isEmpty())
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_key});
    // The time limit is copied in, so a later setTimeLimit() does not affect posts already queued.
    m_pool->start([this, url = m_url, headers = std::move(headers), body = std::move(body), limit = m_limit] {
        const OutboundReply reply = postOutbound(url, headers, body, limit);
        if (reply.timedOut)
            qCWarning(lcPush) << "push gateway: no answer within" << limit.count()
                              << "ms; the push reached the app alone";
        else if (reply.status == 0)
            qCWarning(lcPush) << "push gateway: unreachable; the push reached the app alone";
        else if (reply.status < 200 || reply.status > 299)
            qCWarning(lcPush) << "push gateway: answered" << reply.status
                              << "; the push reached the app alone";
        m_pending.fetch_sub(1);
    });
}

void PushGateway::waitForDone()
{
    // Unlike the destructor, this clears nothing, so queued posts are still sent.
    m_pool->waitForDone();
}

} // namespace mirovel::backend
