#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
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
 *  taken from an answer is scrubbed of it before anyone sees it. Calls block the calling thread up
 *  to the time limit each and never touch a store, so they may run on any thread. */
class SocialGraph
{
public:
    /** How long one request may take. */
    static constexpr std::chrono::seconds kCallLimit{30};
    /** Error texts are cut here. */
    static constexpr int kMaxErrorText = 500;

    /** The graph API of the settings; nothing when one of the four social settings is missing, or
     *  when the address would carry the token unencrypted beyond this machine. */
    static std::optional<SocialGraph> fromSettings(const Settings &settings);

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
};

} // namespace mirovel::backend
