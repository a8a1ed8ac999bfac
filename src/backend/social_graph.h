#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <memory>
#include <optional>

namespace mirovel::backend {

struct Settings;

/** What one channel of a post came to: "done" with the published post's address, "processing" with
 *  the container the network is still preparing, or "failed" with an error text that holds neither
 *  the page token nor an address carrying it. */
struct ChannelOutcome
{
    QString state;
    QString url;
    QString error;
    QString container;

    static ChannelOutcome failed(const QString &error) { return {QStringLiteral("failed"), {}, error, {}}; }
};

/** The page, the linked Instagram account and the token's expiry as the graph API reports them. */
struct GraphAccount
{
    QString error; // empty when every reading succeeded
    QString pageName;
    QString igUsername;
    std::optional<QDateTime> tokenExpiresAt; // nothing: the token never expires
};

/** The social network's graph API for the service's own page and Instagram account: every request
 *  the publisher makes, in one place. The page token travels only in the Authorization header (and,
 *  for the token's own expiry, in that one request's address); it is never logged, and every text
 *  taken from an answer is scrubbed of it before anyone sees it. Calls block the calling thread and
 *  never touch a store, so they may run on any thread.
 *
 *  One object serves one action (a connection check, one post's run, one look at a video): its
 *  requests share the settings' time limit, counted from the object's making, each waiting at most
 *  what is left (and never more than `kRequestLimit`); once one has timed out nothing is left, and
 *  the rest fail at once as not answered in time. */
class SocialGraph
{
public:
    /** Error texts are cut here. */
    static constexpr int kMaxErrorText = 500;
    /** The most one request may wait within its action's time: a graph that never answers a
     *  connection check is told as such after this, not after the whole time of a carousel. */
    static constexpr std::chrono::milliseconds kRequestLimit{30000};

    /** The graph API of the settings for one action starting now; nothing when one of the four
     *  social settings is missing, or when the address would carry the token unencrypted beyond this
     *  machine. */
    static std::optional<SocialGraph> fromSettings(const Settings &settings);
    /** The same graph for another action, with the whole time limit again from now. */
    SocialGraph nextAction() const;

    /** Reads the page's name, the account's user name and the token's expiry. */
    GraphAccount account() const;
    /** Posts the post's media with its Facebook caption. */
    ChannelOutcome publishFacebook(const Json &post) const;
    /** Posts the post's media with its Instagram caption; a video may be left "processing". */
    ChannelOutcome publishInstagram(const Json &post) const;
    /** Looks at a video container: "ready" to publish, still "processing" (also when the look does
     *  not get through: the next round looks again), or "failed"; the container kept in each. */
    ChannelOutcome checkVideo(const QString &container) const;
    /** Publishes a ready Instagram container: "done" with the post's address, or "failed". */
    ChannelOutcome publishContainer(const QString &container) const;

    /** The text without the token, and without any address that carries it (or any access token). */
    QString scrub(const QString &text) const;

private:
    SocialGraph() = default;

    /** One request's outcome: the parsed answer, or the error text of its failure. */
    struct Answer
    {
        Json body;
        QString error; // empty on success
        bool ok() const { return error.isEmpty(); }
    };

    Answer get(const QString &path, const QUrlQuery &query = {}) const;
    Answer post(const QString &path, const Json &body) const;
    Answer send(const QByteArray &method, const QString &path, const QUrlQuery &query,
                const Json &body) const;
    /** The error of an answer that is no graph API's: a web page, other text that is not JSON, or a
     *  success (`success`) without a JSON object; nothing for an answer the graph API could give.
     *  `json`: whether `body` was read as JSON. */
    static std::optional<QLatin1String> notTheGraph(const QByteArray &body, bool json, bool success);
    /** The text of an answer's key (a number as its digits); empty when absent. */
    static QString field(const Json &body, const char *key);

    /** Facebook: uploads a photo without publishing it; its id. */
    Answer unpublishedPhoto(const QString &url) const;
    /** An http(s) address of the published object read back, or empty. */
    QString permalink(const QString &id, const char *fieldName) const;

    QUrl m_base;
    QString m_pageId;   // percent-encoded
    QString m_igUserId; // percent-encoded
    QByteArray m_token;
    std::chrono::milliseconds m_limit{0};
    /** When the action's time is up; shared by the copies that serve the action. A request that
     *  timed out ends it then and there, whatever the grain of the clock that timed it. */
    std::shared_ptr<std::chrono::steady_clock::time_point> m_deadline;
};

} // namespace mirovel::backend
