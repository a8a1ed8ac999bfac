#include "backend/social_publisher.h"

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/json_input.h"
#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/settings.h"
#include "backend/social_graph.h"
#include "backend/store.h"
#include "engine/social_publishing.h"

#include <QLoggingCategory>
#include <memory>
#include <variant>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcSocial, "mirovel.backend.social")

namespace {

const QString kPosts = QStringLiteral("social_posts");
const char *const kChannels[] = {"fb", "ig"};

std::string channelColumn(const char *channel, const char *suffix)
{
    return std::string(channel) + suffix;
}

bool isChosen(const Json &post, const char *channel)
{
    const Json flag = post.value(channelColumn("to_", channel), Json());
    return flag.is_boolean() && flag.get<bool>();
}

QString channelState(const Json &post, const char *channel)
{
    return textOf(post, channelColumn(channel, "_state").c_str());
}

/** Where a post stands once its channels have answered: "publishing" while one is processing,
 *  "published" when every chosen one is done, else "failed". */
QString finalStatus(const Json &post)
{
    bool any = false;
    bool allDone = true;
    for (const char *channel : kChannels) {
        if (!isChosen(post, channel))
            continue;
        any = true;
        const QString state = channelState(post, channel);
        if (state == u"processing")
            return QStringLiteral("publishing");
        allDone = allDone && state == u"done";
    }
    return any && allDone ? QStringLiteral("published") : QStringLiteral("failed");
}

/** The row as a client reads it: hidden columns left out. */
Json postAsRead(Json row)
{
    for (const Column &declared : Schema::instance().find(kPosts)->columns) {
        if (declared.hidden)
            row.erase(declared.name.toStdString());
    }
    return row;
}

/** The post, locked for the rest of the transaction; nothing when it is gone. */
std::optional<Json> lockedPost(Store &store, const QString &id)
{
    lockRow(store, kPosts, QStringLiteral("id"), id);
    return selectRow(store, kPosts, QStringLiteral("id = ?"), {id});
}

/** A claimed post and the channels this run sends it to. */
struct SocialClaim
{
    Json post;
    QList<const char *> channels;
};

/** Each channel's outcome of one run. */
using ChannelOutcomes = QList<std::pair<const char *, ChannelOutcome>>;

enum class ClaimBy { Operator, Task };

/** Claims the post for one run, or answers why not. With `force`, only the failed channels are sent
 *  again. The task claims only what automatic publishing may take: not manual, not in a final
 *  status, due within its window. */
std::variant<SocialClaim, Json> claimPost(Store &store, const QString &id, bool force, ClaimBy by)
{
    return store.transaction([&]() -> std::variant<SocialClaim, Json> {
        std::optional<Json> row = lockedPost(store, id);
        if (!row)
            return functionRefusal("not_found");
        const QString status = textOf(*row, "status");
        if (status == u"publishing")
            return Json{{"ok", true}, {"posts", Json::array()}};
        if (status == u"published")
            return functionRefusal("already_published");
        const QDateTime now = store.now();
        if (by == ClaimBy::Task) {
            const QDateTime due = Store::timestampFrom(textOf(*row, "due_at"));
            const bool manual = row->value("manual", Json()) == Json(true);
            if (status == u"failed" || status == u"skipped" || manual || !due.isValid() || due > now ||
                due < now.addSecs(-3600 * SocialPublisher::kAutomaticHours))
                return functionRefusal("not_due");
        }
        SocialClaim claim;
        Json values{{"status", "publishing"}, {"publishing_since", Store::timestampText(now).toStdString()}};
        for (const char *channel : kChannels) {
            if (!isChosen(*row, channel) || (force && channelState(*row, channel) != u"failed"))
                continue;
            claim.channels << channel;
            // The run starts the channel afresh: pending until it answers.
            for (const char *suffix : {"_state", "_url", "_error"})
                values[channelColumn(channel, suffix)] = nullptr;
        }
        if (claim.channels.isEmpty())
            return functionRefusal("no_channel");
        if (claim.channels.contains("ig"))
            values["ig_container"] = nullptr;
        updateRows(store, kPosts, values, QStringLiteral("id = ?"), {id});
        row->update(values);
        claim.post = std::move(*row);
        return claim;
    });
}

/** Sends a claimed post to its channels; touches no store. */
ChannelOutcomes sendPost(const SocialGraph &graph, const SocialClaim &claim)
{
    ChannelOutcomes outcomes;
    for (const char *channel : claim.channels)
        outcomes.append({channel, QByteArrayView(channel) == "fb" ? graph.publishFacebook(claim.post)
                                                                  : graph.publishInstagram(claim.post)});
    return outcomes;
}

/** Writes the channels' outcomes and the post's status that follows from them; the row as a client
 *  reads it (null when the post is gone). */
Json settlePost(Store &store, const QString &id, const ChannelOutcomes &outcomes)
{
    return store.transaction([&]() -> Json {
        std::optional<Json> row = lockedPost(store, id);
        if (!row)
            return Json();
        Json values = Json::object();
        for (const auto &[channel, outcome] : outcomes) {
            values[channelColumn(channel, "_state")] = outcome.state.toStdString();
            values[channelColumn(channel, "_url")] = textOrNull(outcome.url);
            values[channelColumn(channel, "_error")] = textOrNull(outcome.error);
            if (QByteArrayView(channel) == "ig")
                values["ig_container"] = textOrNull(outcome.container);
        }
        row->update(values);
        const QString status = finalStatus(*row);
        values["status"] = status.toStdString();
        if (status == u"published")
            values["published_at"] = Store::timestampText(store.now()).toStdString();
        updateRows(store, kPosts, values, QStringLiteral("id = ?"), {id});
        row->update(values);
        return postAsRead(std::move(*row));
    });
}

/** Writes what the graph API said of the account, creating the one row when it is missing. */
void storeAccount(Store &store, const GraphAccount &account)
{
    store.transaction([&] {
        Json values{{"checked_at", Store::timestampText(store.now()).toStdString()},
                    {"error", textOrNull(account.error)}};
        if (account.error.isEmpty()) {
            values["page_name"] = textOrNull(account.pageName);
            values["ig_username"] = textOrNull(account.igUsername);
            values["token_expires_at"] =
                account.tokenExpiresAt ? Json(Store::timestampText(*account.tokenExpiresAt).toStdString())
                                       : Json();
        }
        const QString one = QStringLiteral("id = ?");
        if (updateRows(store, QStringLiteral("social_account"), values, one, {sqlBool(store, true)}) == 0) {
            values["id"] = true;
            insertRow(store, QStringLiteral("social_account"), values);
        }
    });
}

/** Fails what is left of a stalled claim, or a video processing past its hour, on one post. */
void endStalled(Store &store, const QString &id)
{
    store.transaction([&] {
        std::optional<Json> row = lockedPost(store, id);
        if (!row || textOf(*row, "status") != u"publishing")
            return;
        const QDateTime now = store.now();
        const QDateTime since = Store::timestampFrom(textOf(*row, "publishing_since"));
        // A claim without its time comes from before claims kept it: as old as can be.
        const qint64 minutes = since.isValid() ? since.secsTo(now) / 60 : std::numeric_limits<qint64>::max();
        bool processing = false;
        for (const char *channel : kChannels)
            processing =
                processing || (isChosen(*row, channel) && channelState(*row, channel) == u"processing");
        Json values = Json::object();
        for (const char *channel : kChannels) {
            if (!isChosen(*row, channel))
                continue;
            const QString state = channelState(*row, channel);
            std::string_view reason;
            if (!processing && minutes >= SocialPublisher::kStalledMinutes && state != u"done")
                reason = engine::social::kInterrupted;
            else if (processing && state == u"processing" && minutes >= SocialPublisher::kProcessingMinutes)
                reason = engine::social::kProcessingTooLong;
            if (reason.empty())
                continue;
            values[channelColumn(channel, "_state")] = "failed";
            values[channelColumn(channel, "_error")] = std::string(reason);
            if (QByteArrayView(channel) == "ig")
                values["ig_container"] = nullptr;
        }
        if (values.empty() && processing)
            return;
        row->update(values);
        values["status"] = finalStatus(*row).toStdString();
        updateRows(store, kPosts, values, QStringLiteral("id = ?"), {id});
    });
}

QStringList socialPostIds(Store &store, const QString &whereSql, const QVariantList &binds)
{
    QStringList ids;
    StoreQuery found = store.exec(
        QStringLiteral("SELECT id FROM social_posts WHERE %1 ORDER BY due_at, id").arg(whereSql), binds);
    while (found.next())
        ids << found.value(0).toString();
    return ids;
}

} // namespace

SocialPublisher::SocialPublisher(Store &store, const Settings &settings)
    : m_store(store), m_settings(settings)
{}

bool SocialPublisher::isConfigured(const Settings &settings)
{
    return SocialGraph::fromSettings(settings).has_value();
}

Response SocialPublisher::call(const Request &request, const Caller &caller)
{
    if (!caller.isOperator)
        throw ApiError::notOperator();
    const Json body = parseFunctionBody(request.body);
    const QString action = textOf(body, "action");
    if (action != u"status" && action != u"publish")
        return Response::json(200, functionRefusal("unknown_action"));
    const std::optional<SocialGraph> graph = SocialGraph::fromSettings(m_settings);
    if (!graph) {
        // A check is a check whatever it finds: the account row says when it was made and why it
        // failed, as after an answer of the graph API, and keeps what an earlier check read.
        if (action == u"status") {
            GraphAccount unset;
            unset.error = QStringLiteral("not_configured");
            storeAccount(m_store, unset);
        }
        return Response::json(200, functionRefusal("not_configured"));
    }
    Store *store = &m_store;

    if (action == u"status") {
        Response waiting = Response::json(200, functionRefusal("failed"));
        waiting.outside = [graph = *graph, store]() -> std::function<Response()> {
            const GraphAccount account = graph.account();
            return [store, account] {
                storeAccount(*store, account);
                return Response::json(
                    200, Json{{"ok", account.error.isEmpty()}, {"error", textOrNull(account.error)}});
            };
        };
        return waiting;
    }

    const QString id = textOf(body, "id");
    const bool force = body.value("force", Json()) == Json(true);
    if (id.isEmpty())
        return Response::json(200, functionRefusal("not_found"));
    std::variant<SocialClaim, Json> claimed = claimPost(m_store, id, force, ClaimBy::Operator);
    if (const Json *refusal = std::get_if<Json>(&claimed))
        return Response::json(200, *refusal);
    auto claim = std::make_shared<const SocialClaim>(std::get<SocialClaim>(std::move(claimed)));
    // Until the completion below writes, the post shows "publishing"; a service stopped meanwhile
    // leaves a claim that the task ends after kStalledMinutes.
    Response waiting = Response::json(200, functionRefusal("failed"));
    waiting.outside = [graph = *graph, store, claim, id]() -> std::function<Response()> {
        const ChannelOutcomes outcomes = sendPost(graph, *claim);
        return [store, id, outcomes] {
            const Json row = settlePost(*store, id, outcomes);
            if (row.is_null())
                return Response::json(200, functionRefusal("not_found"));
            return Response::json(200, Json{{"ok", true}, {"posts", Json::array({row})}});
        };
    };
    return waiting;
}

void SocialPublisher::runRound()
{
    const std::optional<SocialGraph> graph = SocialGraph::fromSettings(m_settings);
    if (!graph)
        return;
    const QDateTime now = m_store.now();

    // Claims cut off by a stopped service, and videos that never finished.
    for (const QString &id : socialPostIds(
             m_store,
             QStringLiteral("status = 'publishing' AND (publishing_since IS NULL OR publishing_since <= ?)"),
             {Store::timestampText(now.addSecs(-60 * kStalledMinutes))}))
        endStalled(m_store, id);

    // Videos still processing: the round that takes a finished container from the row publishes it,
    // so two instances polling at once publish it once.
    StoreQuery processing = m_store.exec(
        QStringLiteral("SELECT id, ig_container FROM social_posts WHERE status = 'publishing' "
                       "AND ig_state = 'processing' AND ig_container IS NOT NULL ORDER BY due_at, id"));
    QList<std::pair<QString, QString>> videos;
    while (processing.next())
        videos.append({processing.value(0).toString(), processing.value(1).toString()});
    for (const auto &video : videos) {
        const QString &id = video.first;
        const QString &container = video.second;
        const SocialGraph look = graph->nextAction();
        ChannelOutcome outcome = look.checkVideo(container);
        if (outcome.state == u"processing")
            continue;
        const bool taken = m_store.transaction([&] {
            return updateRows(m_store, kPosts, Json{{"ig_container", nullptr}},
                              QStringLiteral("id = ? AND ig_container = ?"), {id, container}) == 1;
        });
        if (!taken)
            continue;
        if (outcome.state == u"ready")
            outcome = look.publishContainer(container);
        settlePost(m_store, id, {{"ig", outcome}});
    }

    // Automatic publishing of what fell due within the window; later ones stay late.
    const std::optional<Json> account = selectRow(m_store, QStringLiteral("social_account"),
                                                  QStringLiteral("id = ?"), {sqlBool(m_store, true)});
    if (!account || account->value("auto_publish", Json()) != Json(true))
        return;
    const QStringList due = socialPostIds(
        m_store,
        QStringLiteral("manual = ? AND status NOT IN ('publishing', 'published', 'failed', 'skipped') "
                       "AND due_at <= ? AND due_at >= ?"),
        {sqlBool(m_store, false), Store::timestampText(now),
         Store::timestampText(now.addSecs(-3600 * kAutomaticHours))});
    int sent = 0;
    int published = 0;
    for (const QString &id : due) {
        // Another instance may have taken it since the list was read: then the claim refuses.
        std::variant<SocialClaim, Json> claimed = claimPost(m_store, id, false, ClaimBy::Task);
        const SocialClaim *claim = std::get_if<SocialClaim>(&claimed);
        if (!claim)
            continue;
        const Json row = settlePost(m_store, id, sendPost(graph->nextAction(), *claim));
        ++sent;
        published += textOf(row, "status") == u"published";
    }
    if (sent > 0)
        qCInfo(lcSocial) << "automatic publishing:" << published << "of" << sent << "posts published";
}

} // namespace mirovel::backend
