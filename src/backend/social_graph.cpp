/*
 * Publishes a post to a Facebook page and an Instagram account through the graph API and turns
 * each reply into a ChannelOutcome or an error text. The publishing methods choose their requests
 * by the post's kind, and the first request that fails ends the run with its error. Requests all
 * pass through send(), which checks the shared deadline, sorts the reply and scrubs the network's
 * own words. Instagram takes two steps, a container and then its publishing; a reel's video is
 * checked in between and may come back as "processing", to be followed later with checkVideo() and
 * publishContainer().
 */
#include "backend/social_graph.h"

#include "backend/api_error.h"
#include "backend/json_input.h"
#include "backend/json_text.h"
#include "backend/outbound_http.h"
#include "backend/settings.h"
#include "backend/social_errors.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcSocialGraph, "mirovel.backend.social.graph")

namespace {

/** The post's media addresses in order; entries that are no text are left out. A picture post
 *  without media goes out with its cover. */
QStringList postMedia(const Json &post)
{
    QStringList media;
    // A missing `media`, or one that is not a list, counts as empty. Empty texts are skipped too:
    // ["", 5, "a"] gives the single entry "a".
    if (const auto found = post.find("media"); found != post.end() && found->is_array()) {
        for (const Json &entry : *found) {
            if (entry.is_string() && !entry.get<std::string>().empty())
                media << QString::fromStdString(entry.get<std::string>());
        }
    }
    // A reel gets no such stand-by, because its first entry is sent as a video and a cover is a
    // picture. Its list stays empty and the publishing methods answer kNoMedia before any request.
    if (media.isEmpty() && textOf(post, "kind") != u"reel" && !textOf(post, "cover").isEmpty())
        media << textOf(post, "cover");
    return media;
}

bool isWebAddress(const QString &text)
{
    return text.startsWith(u"https://") || text.startsWith(u"http://");
}

} // namespace

std::optional<SocialGraph> SocialGraph::fromSettings(const Settings &settings)
{
    const QUrl base(settings.socialGraphUrl.trimmed());
    // An empty address makes an invalid QUrl, so this test covers all four settings; ids made of
    // spaces count as missing.
    if (!base.isValid() || settings.socialPageId.trimmed().isEmpty() ||
        settings.socialIgUserId.trimmed().isEmpty() || settings.socialPageToken.isEmpty())
        return std::nullopt;
    // The page token never crosses a network unencrypted.
    if (base.scheme() != u"https" && !(base.scheme() == u"http" && isLoopbackHost(base.host())))
        return std::nullopt;
    SocialGraph graph;
    graph.m_base = base;
    // Ids become parts of request paths: encoded, they can name nothing but their node.
    graph.m_pageId = QString::fromLatin1(QUrl::toPercentEncoding(settings.socialPageId.trimmed()));
    graph.m_igUserId = QString::fromLatin1(QUrl::toPercentEncoding(settings.socialIgUserId.trimmed()));
    graph.m_token = settings.socialPageToken.toUtf8();
    // The clamp keeps the limit between 1 ms and the settings' maximum: a setting of 0 or -5
    // becomes 1 ms, so a deadline is not set in the past.
    graph.m_limit =
        std::chrono::milliseconds(std::clamp(settings.socialTimeLimitMs, 1, Settings::kMaxSocialTimeLimitMs));
    // The time runs from here, not from the first request, so make the object just before using
    // it. The steady clock is not moved by changes to the system time.
    graph.m_deadline = std::make_shared<std::chrono::steady_clock::time_point>(
        std::chrono::steady_clock::now() + graph.m_limit);
    return graph;
}

SocialGraph SocialGraph::nextAction() const
{
    // The copy still points at this object's deadline. It must get a new pointer: writing through
    // the old one would give the running action more time as well.
    SocialGraph next = *this;
    next.m_deadline =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now() + m_limit);
    return next;
}

QString SocialGraph::scrub(const QString &text) const
{
    if (text.isEmpty())
        return text;
    // The token can turn up in two spellings: as it is, or percent-encoded as account() puts it
    // into an address. A token "a|b" would appear there as "a%7Cb".
    const QString token = QString::fromUtf8(m_token);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(token));
    // An address goes whole when it carries the token or any access token, so no part of it is left.
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>]+)"));
    QString clean;
    qsizetype from = 0;
    // Text between addresses is copied unchanged and `from` marks where the last address ended.
    // Addresses are handled before bare tokens, while the token in them can still be recognised.
    for (auto matches = address.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString found = match.captured();
        clean += text.mid(from, match.capturedStart() - from);
        // Every text contains the empty text, so without the isEmpty() test an empty token would
        // make every address count as carrying it.
        const bool carries = (!token.isEmpty() && (found.contains(token) || found.contains(encoded))) ||
                             found.contains(u"access_token", Qt::CaseInsensitive);
        clean += carries ? QStringLiteral("[address]") : found;
        from = match.capturedEnd();
    }
    clean += text.mid(from);
    if (!token.isEmpty()) {
        clean.replace(token, QStringLiteral("[token]"));
        clean.replace(encoded, QStringLiteral("[token]"));
    }
    // The cut comes last. Cutting first could split a token at the limit, and the piece left over
    // would no longer match the replacements above.
    return clean.left(kMaxErrorText);
}

std::optional<QLatin1String> SocialGraph::notTheGraph(const QByteArray &body, bool json, bool success)
{
    // An empty body passes the first test even when it did not parse, so a 502 without a body
    // gives nothing here and send() reports its status. A 502 with a page starting with "<" gives
    // kWebPage.
    const QByteArray trimmed = body.trimmed();
    if (!json && !trimmed.isEmpty())
        return trimmed.startsWith('<') ? social_errors::kWebPage : social_errors::kNotGraphAnswer;
    // A success without an object (nothing, a list, a number): a refusal without words keeps its status.
    if (success)
        return social_errors::kNotGraphAnswer;
    return std::nullopt;
}

QString SocialGraph::field(const Json &body, const char *key)
{
    if (!body.is_object())
        return {};
    const auto found = body.find(key);
    if (found == body.end())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    // An id may arrive as a number: {"id": 17} reads as "17", the same as {"id": "17"}. Other
    // types read as empty, like a missing key.
    if (found->is_number_integer())
        return QString::number(found->get<qint64>());
    return {};
}

SocialGraph::Answer SocialGraph::send(const QByteArray &method, const QString &path, const QUrlQuery &query,
                                      const Json &body) const
{
    // The trailing slash is stripped before one is added, so a base address gives the same path
    // whether or not it ends in a slash.
    QUrl url(m_base.toString(QUrl::StripTrailingSlash) + QLatin1Char('/') + path);
    if (!query.isEmpty())
        url.setQuery(query);
    OutboundHeaders headers{{"Authorization", "Bearer " + m_token}};
    QByteArray payload;
    if (method != "GET") {
        headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        payload = QByteArray::fromStdString(body.dump());
    }
    Answer answer;
    // The cast drops fractions, so with 0.9 ms left this is 0 and the request is not sent.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*m_deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds(0)) {
        answer.error = social_errors::kNoAnswer;
        return answer;
    }
    // The smaller bound wins: with 90000 ms left the request may wait 30000 ms, with 12000 ms left
    // it may wait 12000 ms.
    const OutboundReply reply = sendOutbound(method, url, headers, payload, std::min(left, kRequestLimit));
    // The deadline is written through the shared pointer, which is how a const method can end the
    // action for its copies too.
    if (reply.timedOut) {
        *m_deadline = std::chrono::steady_clock::now();
        answer.error = social_errors::kNoAnswer;
        return answer;
    }
    // Status 0 means that no HTTP answer came. It is tested after the timeout, so that a timeout
    // keeps its own text.
    if (reply.status == 0) {
        answer.error = social_errors::kUnreachable;
        return answer;
    }
    bool json = true;
    try {
        // When the parser throws, `json` stays true: the body is emptied, but the reply is not
        // classed as text that is no JSON. A refusal of this sort is then reported by its status.
        answer.body = parseJsonInput(reply.body);
    } catch (const ApiError &) {
        answer.body = Json();
    }
    // Text that is no JSON at all reads as a discarded value.
    if (answer.body.is_discarded()) {
        // Null takes the place of the discarded value, and `json` remembers for notTheGraph() that
        // the text did not parse.
        answer.body = Json();
        json = false;
    }
    const bool success = reply.status >= 200 && reply.status < 300;
    if (success && answer.body.is_object() && !answer.body.contains("error"))
        return answer;
    // The graph API answers every request, refusals too, with a JSON object: anything else came from
    // whatever else the address reaches, and is no status of the network's.
    if (const std::optional<QLatin1String> stranger = notTheGraph(reply.body, json, success)) {
        qCWarning(lcSocialGraph) << "the graph API's address answered as no graph API does, status"
                                 << reply.status;
        answer.error = *stranger;
        return answer;
    }
    // The status alone goes to the log: an answer may echo the request, token included.
    qCWarning(lcSocialGraph) << "the graph API refused a request with status" << reply.status;
    // The error may be an object with a `message` or a plain text: {"error":{"message":"No
    // access"}} and {"error":"No access"} both give "No access".
    QString message;
    if (answer.body.is_object()) {
        if (const auto error = answer.body.find("error"); error != answer.body.end())
            message = error->is_object() ? field(*error, "message") : field(answer.body, "error");
    }
    // The error must not end up empty, because ok() takes an empty error for success. A refusal
    // without words therefore gets the status text, such as kStatusBefore followed by 403.
    answer.error = scrub(message.trimmed().isEmpty()
                             ? QString(social_errors::kStatusBefore) + QString::number(reply.status)
                             : message.trimmed());
    return answer;
}

SocialGraph::Answer SocialGraph::get(const QString &path, const QUrlQuery &query) const
{
    // The null body is not sent, since send() writes a payload only for methods other than GET.
    return send(QByteArrayLiteral("GET"), path, query, Json());
}

SocialGraph::Answer SocialGraph::post(const QString &path, const Json &body) const
{
    return send(QByteArrayLiteral("POST"), path, {}, body);
}

GraphAccount SocialGraph::account() const
{
    // The three readings run in turn and stop at the first failure. What was read before it stays
    // filled in, so `pageName` can be set beside an error.
    GraphAccount account;
    const Answer page = get(m_pageId, QUrlQuery(QStringLiteral("fields=name")));
    if (!page.ok()) {
        account.error = page.error;
        return account;
    }
    account.pageName = field(page.body, "name");
    const Answer ig = get(m_igUserId, QUrlQuery(QStringLiteral("fields=username")));
    if (!ig.ok()) {
        account.error = ig.error;
        return account;
    }
    account.igUsername = field(ig.body, "username");
    // The token is encoded before it joins the query; otherwise an "&" in it would end the value
    // early.
    const Answer token =
        get(QStringLiteral("debug_token"),
            QUrlQuery(QStringLiteral("input_token=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(m_token)))));
    if (!token.ok()) {
        account.error = token.error;
        return account;
    }
    // value() needs an object, which send() ensures for a successful answer. `data` itself may be
    // of another type, so it is tested before its keys are read.
    const Json data = token.body.value("data", Json::object());
    // An expiry of 0 is the network's word for a token that never expires.
    const qint64 expires = data.is_object() && data.value("expires_at", Json()).is_number_integer()
                               ? data["expires_at"].get<qint64>()
                               : 0;
    // The number counts seconds since the epoch: 3600 is one hour after it. A missing or
    // non-integer expiry arrives here as 0.
    if (expires > 0)
        account.tokenExpiresAt = QDateTime::fromSecsSinceEpoch(expires, Qt::UTC);
    return account;
}

SocialGraph::Answer SocialGraph::unpublishedPhoto(const QString &url) const
{
    // With `published` false the photo stays off the page until a story or feed post names its id.
    return post(m_pageId + QStringLiteral("/photos"), Json{{"url", url.toStdString()}, {"published", false}});
}

QString SocialGraph::permalink(const QString &id, const char *fieldName) const
{
    if (id.isEmpty())
        return {};
    // The id comes from an answer and becomes a path part, so it is encoded like the configured
    // ids. If this reading fails the address is merely empty: the post is already out and must not
    // be reported as failed.
    const Answer found = get(QString::fromLatin1(QUrl::toPercentEncoding(id)),
                             QUrlQuery(QStringLiteral("fields=") + fieldName));
    QString address = found.ok() ? field(found.body, fieldName) : QString();
    // Facebook answers some addresses relative to its own site.
    if (address.startsWith(u'/'))
        address.prepend(QStringLiteral("https://www.facebook.com"));
    return isWebAddress(address) ? address : QString();
}

ChannelOutcome SocialGraph::publishFacebook(const Json &post) const
{
    // The parameter `post` hides the method of the same name, hence `this->post` for the requests
    // below.
    const QString kind = textOf(post, "kind");
    const QString caption = textOf(post, "caption_fb");
    const QStringList media = postMedia(post);
    if (media.isEmpty())
        return ChannelOutcome::failed(social_errors::kNoMedia);
    auto done = [this](const QString &id) {
        return ChannelOutcome{QStringLiteral("done"), permalink(id, "permalink_url"), {}, {}};
    };
    // A reel sends the first media entry as its video; further entries are not used.
    if (kind == u"reel") {
        const Answer video =
            this->post(m_pageId + QStringLiteral("/videos"), Json{{"file_url", media.first().toStdString()},
                                                                  {"description", caption.toStdString()}});
        return video.ok() ? done(field(video.body, "id")) : ChannelOutcome::failed(video.error);
    }
    if (kind == u"story") {
        // Each photo becomes a story of its own, uploaded first and then posted by its id. The
        // outcome carries the address of the last one.
        QString last;
        for (const QString &photo : media) {
            const Answer uploaded = unpublishedPhoto(photo);
            if (!uploaded.ok())
                return ChannelOutcome::failed(uploaded.error);
            const Answer story = this->post(m_pageId + QStringLiteral("/photo_stories"),
                                            Json{{"photo_id", field(uploaded.body, "id").toStdString()}});
            if (!story.ok())
                return ChannelOutcome::failed(story.error);
            last = field(story.body, "post_id");
        }
        return done(last);
    }
    // Photos are uploaded in order and then attached to one feed post: three photos take three
    // uploads, one post and one address reading, all within the same deadline. A carousel with one
    // entry goes on to the single photo below.
    if (kind == u"carousel" && media.size() > 1) {
        Json attached = Json::array();
        for (const QString &photo : media) {
            const Answer uploaded = unpublishedPhoto(photo);
            if (!uploaded.ok())
                return ChannelOutcome::failed(uploaded.error);
            attached.push_back(Json{{"media_fbid", field(uploaded.body, "id").toStdString()}});
        }
        const Answer feed =
            this->post(m_pageId + QStringLiteral("/feed"),
                       Json{{"message", caption.toStdString()}, {"attached_media", attached}});
        return feed.ok() ? done(field(feed.body, "id")) : ChannelOutcome::failed(feed.error);
    }
    const Answer photo =
        this->post(m_pageId + QStringLiteral("/photos"),
                   Json{{"url", media.first().toStdString()}, {"caption", caption.toStdString()}});
    if (!photo.ok())
        return ChannelOutcome::failed(photo.error);
    // The post's id is preferred, and the photo's own id serves when the answer names no post.
    const QString postId = field(photo.body, "post_id");
    return done(postId.isEmpty() ? field(photo.body, "id") : postId);
}

ChannelOutcome SocialGraph::publishContainer(const QString &container) const
{
    const Answer published =
        post(m_igUserId + QStringLiteral("/media_publish"), Json{{"creation_id", container.toStdString()}});
    if (!published.ok())
        return ChannelOutcome::failed(published.error);
    return {QStringLiteral("done"), permalink(field(published.body, "id"), "permalink"), {}, {}};
}

ChannelOutcome SocialGraph::publishInstagram(const Json &post) const
{
    const QString kind = textOf(post, "kind");
    const std::string caption = textOf(post, "caption_ig").toStdString();
    const QStringList media = postMedia(post);
    if (media.isEmpty())
        return ChannelOutcome::failed(social_errors::kNoMedia);
    const QString mediaPath = m_igUserId + QStringLiteral("/media");
    if (kind == u"reel") {
        Json body{{"media_type", "REELS"}, {"video_url", media.first().toStdString()}, {"caption", caption}};
        if (const QString cover = textOf(post, "cover"); !cover.isEmpty())
            body["cover_url"] = cover.toStdString();
        const Answer container = this->post(mediaPath, body);
        if (!container.ok())
            return ChannelOutcome::failed(container.error);
        // The video is looked at once, without waiting. If it is not ready, the outcome goes back
        // as it is, and a "processing" one holds the container needed to continue later.
        const ChannelOutcome video = checkVideo(field(container.body, "id"));
        return video.state == u"ready" ? publishContainer(video.container) : video;
    }
    if (kind == u"story") {
        // Each photo is published before the next container is made, so a failure stops the rest
        // but leaves earlier stories out. The list is not empty here, so the returned outcome was
        // set by the loop.
        ChannelOutcome outcome;
        for (const QString &photo : media) {
            const Answer container =
                this->post(mediaPath, Json{{"media_type", "STORIES"}, {"image_url", photo.toStdString()}});
            if (!container.ok())
                return ChannelOutcome::failed(container.error);
            outcome = publishContainer(field(container.body, "id"));
            if (outcome.state != u"done")
                return outcome;
        }
        return outcome;
    }
    if (kind == u"carousel" && media.size() > 1) {
        // Children are made in media order and joined by commas, so ids 11 and 12 become "11,12".
        // The caption belongs to the parent container, the only one that is published.
        QStringList children;
        for (const QString &photo : media) {
            const Answer child =
                this->post(mediaPath, Json{{"image_url", photo.toStdString()}, {"is_carousel_item", true}});
            if (!child.ok())
                return ChannelOutcome::failed(child.error);
            children << field(child.body, "id");
        }
        const Answer container = this->post(mediaPath, Json{{"media_type", "CAROUSEL"},
                                                            {"children", children.join(u',').toStdString()},
                                                            {"caption", caption}});
        return container.ok() ? publishContainer(field(container.body, "id"))
                              : ChannelOutcome::failed(container.error);
    }
    // Handles the remaining kinds and a carousel with a single entry.
    const Answer container =
        this->post(mediaPath, Json{{"image_url", media.first().toStdString()}, {"caption", caption}});
    return container.ok() ? publishContainer(field(container.body, "id"))
                          : ChannelOutcome::failed(container.error);
}

ChannelOutcome SocialGraph::checkVideo(const QString &container) const
{
    // Without an id there is nothing to look up, so a container answer lacking one ends as failed
    // before any request.
    if (container.isEmpty())
        return ChannelOutcome::failed(social_errors::kNoContainer);
    const Answer status = get(QString::fromLatin1(QUrl::toPercentEncoding(container)),
                              QUrlQuery(QStringLiteral("fields=status_code")));
    const QString code = status.ok() ? field(status.body, "status_code") : QString();
    if (code == u"FINISHED")
        return {QStringLiteral("ready"), {}, {}, container};
    // kVideoBefore is a prefix; the code and a closing bracket complete it, as in "ERROR)".
    if (code == u"ERROR" || code == u"EXPIRED")
        return ChannelOutcome::failed(QString(social_errors::kVideoBefore) + code + QLatin1Char(')'));
    return {QStringLiteral("processing"), {}, {}, container};
}

} // namespace mirovel::backend
