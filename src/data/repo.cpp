/*
 * Carries one company's reads and writes to the service, with the local cache and outbox behind
 * quote changes. Generic row calls build a query, wait for it and let errors pass to the caller.
 * The company row and images are read through Offline::read, with a fetch that refreshes the cache
 * and a fallback that reads it. Quote changes go through writeOrQueue, which stages the local
 * change and then queues it, submits it with an undo, or sends it alone. The member coroutines
 * each hold an InFlight count, from which idle() tells whether the repo may be dropped.
 */
#include "data/repo.h"

#include "backend/crypto.h"
#include "backend/schema.h"
#include "client/client.h"
#include "client/wire.h"
#include "data/cache_writes.h"
#include "data/offline.h"
#include "data/outbox_sender.h"
#include "data/row_reading.h"
#include "data/run_off_thread.h"

#include <algorithm>

namespace mirovel::data {

// Every co_await in Repo takes only named values: GCC 12 mishandles temporaries with
// destructors inside co_await expressions.

Repo::Repo(client::Client &client, Offline &offline, QString companyId)
    : m_client(client), m_offline(offline), m_companyId(std::move(companyId))
{
    // Gives the outbox its way to the service; the sender is built on this client, so the client
    // has to stay alive while Offline may send.
    m_offline.setBatchSender(outboxSender(m_client));
}

client::Query Repo::companyQuery(const QString &table) const
{
    client::Query query = m_client.from(table);
    query.eq(QStringLiteral("company_id"), str(m_companyId));
    return query;
}

Json Repo::stamped(Json values) const
{
    values["company_id"] = str(m_companyId);
    return values;
}

// Parameters are taken by value so that the coroutine frame owns them through the wait; a
// reference could outlast the caller's object.
QCoro::Task<Json> Repo::rows(QString table, RowsQuery options)
{
    // Lives in the coroutine frame, so the call stays counted while suspended and is released on
    // return and on an exception alike. Declared first, it is destroyed last, after the other
    // locals.
    const InFlight inFlight(m_inFlight);
    client::Query query = filteredQuery(table, options);
    // Out-of-range limits are pulled in rather than refused: 5000 becomes 1000 and -3 becomes 0.
    query.limit(std::clamp(options.limit, 0, 1000));
    Json result = co_await query.get();
    co_return result;
}

QCoro::Task<Json> Repo::everyRow(QString table, RowsQuery options)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = filteredQuery(table, options);
    Json result = co_await query.get();
    co_return result;
}

client::Query Repo::filteredQuery(const QString &table, const RowsQuery &options) const
{
    client::Query query = companyQuery(table);
    query.select(options.select);
    for (const auto &[column, value] : options.eq.items())
        query.eq(qstr(column), value);
    for (const auto &[column, values] : options.in.items())
        query.in(qstr(column), values);
    // Null needs its own test, because in SQL an equality comparison with null matches no row.
    for (const QString &column : std::as_const(options.notNull))
        query.isNot(column, nullptr);
    for (const QString &column : std::as_const(options.isNull))
        query.is(column, nullptr);
    // Sort keys rank in the order they are added, so this one must come before `order`, and the
    // tie-breakers after it.
    if (options.orderFirst)
        query.order(*options.orderFirst, false);
    query.order(options.order, options.ascending);
    for (const QString &column : std::as_const(options.orderThen))
        query.order(column, options.ascending);
    return query;
}

QCoro::Task<Json> Repo::insert(QString table, Json values)
{
    const InFlight inFlight(m_inFlight);
    const Json stampedValues = stamped(std::move(values));
    client::Query query = m_client.from(table);
    query.object();
    Json row = co_await query.insert(stampedValues);
    if (!row.is_object())
        throw RowError("the service returned no inserted row");
    co_return row;
}

QCoro::Task<void> Repo::insertAll(QString table, Json rows)
{
    const InFlight inFlight(m_inFlight);
    Json run = Json::array();
    // A run is sent when it is full or when the last row has been added. With runs of 1000, 2500
    // rows go out after indexes 999, 1999 and 2499, the last run holding 500. Resetting `run`
    // after each send keeps stored rows from being sent twice.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        run.push_back(stamped(std::move(rows[i])));
        if (qsizetype(run.size()) < backend::bounds::rowsPerInsert && i + 1 < rows.size())
            continue;
        client::Query query = m_client.from(table);
        query.minimal();
        co_await query.insert(run);
        run = Json::array();
    }
}

QCoro::Task<void> Repo::update(QString table, QString id, Json values)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = m_client.from(table);
    query.eq(QStringLiteral("id"), str(id)).minimal();
    co_await query.update(values);
}

QCoro::Task<void> Repo::upsert(QString table, Json values)
{
    const InFlight inFlight(m_inFlight);
    const Json row = stamped(std::move(values));
    client::Query query = m_client.from(table);
    query.minimal();
    co_await query.upsert(row);
}

QCoro::Task<void> Repo::remove(QString table, QString id)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = m_client.from(table);
    query.eq(QStringLiteral("id"), str(id)).minimal();
    co_await query.remove();
}

QCoro::Task<Json> Repo::rpc(QString name, Json params)
{
    const InFlight inFlight(m_inFlight);
    Json answer = co_await m_client.rpc(std::move(name), std::move(params));
    co_return answer;
}

QCoro::Task<Json> Repo::rpcOffThread(QString name, std::function<Json()> params)
{
    const InFlight inFlight(m_inFlight);
    // Making the parameters and writing them as the call body both happen in this closure, so
    // rpcText receives finished bytes.
    auto write = [params = std::move(params)] { return client::wire::callBody(params()); };
    QByteArray body = co_await runOffThread(std::move(write));
    Json answer = co_await m_client.rpcText(std::move(name), std::move(body));
    co_return answer;
}

QCoro::Task<Json> Repo::invoke(QString function, Json body, std::chrono::milliseconds limit)
{
    const InFlight inFlight(m_inFlight);
    Json answer = co_await m_client.invoke(function, body, limit);
    co_return answer;
}

QString Repo::newId()
{
    return backend::crypto::uuidV4();
}

std::optional<QString> Repo::userId() const
{
    if (!m_client.session())
        return std::nullopt;
    return m_client.session()->userId();
}

bool Repo::direct() const
{
    // Waiting changes must go first: a direct write could otherwise overtake an earlier change to
    // the same quote, or the creation of the quote itself.
    return m_offline.online() && m_offline.pendingCount() == 0;
}

// Shares ownership of the map, so the destructor has a valid one even after the repo is gone. The
// map holds one stamp per quote, so two scopes for the same quote must not overlap: the later
// stamp replaces the earlier, and the first scope to end removes it.
Repo::TakingBack::TakingBack(const Repo &repo, QString quoteId, QString stamp)
    : m_taking(repo.m_takingBack), m_quoteId(std::move(quoteId))
{
    m_taking->insert(m_quoteId, std::move(stamp));
}

Repo::TakingBack::~TakingBack()
{
    m_taking->remove(m_quoteId);
}

QCoro::Task<void> Repo::writeOrQueue(Json operation, std::function<void(CacheWrites &)> stage)
{
    const InFlight inFlight(m_inFlight);
    const QString quoteId = qstr(operation.value("quote", std::string()));
    const QString quoteKey = QStringLiteral("quote.") + quoteId;
    const QString itemsKey = QStringLiteral("items.") + quoteId;
    // No entry gives an empty text, which means nothing is taken back. The stamp is copied into
    // the operation, so a queued change still names the acceptance after the TakingBack scope has
    // ended.
    const QString takesBack = m_takingBack->value(quoteId);
    if (!takesBack.isEmpty())
        operation["takes_back"] = str(takesBack);
    // Decided once, so that the handling of a failed local change and the choice between queueing
    // and sending follow the same answer.
    const bool now = direct();
    CacheWrites cache(m_offline);
    // Carries the failure out of the handler, because C++ does not allow co_await inside a catch
    // block.
    std::exception_ptr notLocal;
    try {
        stage(cache);
        if (!takesBack.isEmpty())
            takeBackLocally(cache, quoteId, takesBack);
    } catch (const std::exception &) {
        // Without a direct way to the service, the change can be neither applied here nor sent, so
        // the failure goes to the caller before anything is queued.
        if (!now)
            throw;
        notLocal = std::current_exception();
    }
    if (notLocal) {
        // Without a local copy to change there is nothing to keep durable here: the one
        // service call applies the change whole or not at all. When it cannot reach the
        // service, the reason the local change failed is the caller's answer.
        bool network = false;
        try {
            co_await sendOperation(m_client, operation);
        } catch (const std::exception &error) {
            // Any error other than a network one is the service's own answer and reaches the
            // caller unchanged.
            if (!Offline::isNetworkError(error))
                throw;
            network = true;
        }
        if (network)
            std::rethrow_exception(notLocal);
        // What is cached of the quote no longer matches; the next read fetches it afresh.
        m_offline.putAll({{quoteKey, std::nullopt}, {itemsKey, std::nullopt}});
        co_return;
    }
    if (!now) {
        m_offline.enqueue(operation, cache.values());
        co_return;
    }
    // Staging has only gathered values so far, so the store still holds the rows from before the
    // change. They must be read before submit stores the new ones.
    const std::optional<Json> quoteBefore = m_offline.get(quoteKey);
    const std::optional<Json> itemsBefore = m_offline.get(itemsKey);
    const std::function<Offline::CacheValues()> undo = [this, quoteId, quoteBefore, itemsBefore] {
        return restoreQuote(quoteId, quoteBefore, itemsBefore);
    };
    co_await m_offline.submit(operation, cache.values(), undo);
}

// Puts one quote back while the rest of the list is taken as it is when the undo runs. With A, B,
// C cached, restoring B keeps its place; without an earlier copy of B, as for a newly made quote,
// B drops out; and a quote missing from the list returns at the front.
Offline::CacheValues Repo::restoreQuote(const QString &quoteId, const std::optional<Json> &quote,
                                        const std::optional<Json> &items) const
{
    Json list = Json::array();
    bool listed = false;
    // cachedQuotes() returns its list by value, so rows can be moved out of it without touching
    // the cache.
    for (Json &row : cachedQuotes()) {
        if (rowId(row) != quoteId) {
            list.push_back(std::move(row));
        } else if (quote) {
            list.push_back(*quote);
            listed = true;
        }
    }
    if (quote && !listed)
        list.insert(list.begin(), *quote);
    return {{QStringLiteral("quote.") + quoteId, quote},
            {QStringLiteral("items.") + quoteId, items},
            {QStringLiteral("quotes.") + m_companyId, list}};
}

// Company images -------------------------------------------------------------------

QCoro::Task<QMap<QString, QByteArray>> Repo::assets()
{
    const InFlight inFlight(m_inFlight);
    const QString cacheKey = QStringLiteral("assets.") + m_companyId;
    // The closure is a named local because its coroutine reads `this` and `cacheKey` from the
    // closure's captures, which must still exist when it resumes.
    const std::function<QCoro::Task<Json>()> fetch = [this, cacheKey]() -> QCoro::Task<Json> {
        client::Query query = companyQuery(QStringLiteral("company_assets"));
        Json rows = co_await query.get();
        m_offline.put(cacheKey, rows);
        co_return rows;
    };
    // With nothing cached, the answer is an empty list and so no images, while companyRow's
    // fallback passes the absence on.
    const std::function<std::optional<Json>()> fallback = [this, cacheKey] {
        return std::optional<Json>(m_offline.get(cacheKey).value_or(Json::array()));
    };
    const Json rows = co_await m_offline.read<Json>(fetch, fallback);
    QMap<QString, QByteArray> images;
    for (const Json &row : rows) {
        const QString data = requiredText(row, "data");
        // Strict decoding, so one damaged image fails the whole read instead of showing up as
        // wrong bytes.
        auto bytes = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throw RowError("company image data is not base64");
        images.insert(requiredText(row, "kind"), *bytes);
    }
    co_return images;
}

QCoro::Task<void> Repo::saveAsset(QString kind, QByteArray bytes, QString mime)
{
    const InFlight inFlight(m_inFlight);
    const Json row = stamped({{"kind", str(kind)},
                              {"mime", str(mime)},
                              {"data", bytes.toBase64().toStdString()},
                              {"updated_at", str(utcNow())}});
    client::Query query = m_client.from(QStringLiteral("company_assets"));
    // Company and kind together form the key, so saving a second "logo" replaces the first. The
    // cached rows are not touched here; assets() renews them when it next fetches.
    query.onConflict(QStringLiteral("company_id,kind")).minimal();
    co_await query.upsert(row);
}

QCoro::Task<void> Repo::deleteAsset(QString kind)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = companyQuery(QStringLiteral("company_assets"));
    query.eq(QStringLiteral("kind"), str(kind)).minimal();
    co_await query.remove();
}

// Company information ----------------------------------------------------------------

QCoro::Task<Json> Repo::companyRow()
{
    const InFlight inFlight(m_inFlight);
    const QString cacheKey = QStringLiteral("company.") + m_companyId;
    const std::function<QCoro::Task<Json>()> fetch = [this, cacheKey]() -> QCoro::Task<Json> {
        client::Query query = m_client.from(QStringLiteral("companies"));
        // A company's own row is keyed by "id", so companyQuery, which filters on "company_id",
        // does not fit here.
        query.eq(QStringLiteral("id"), str(m_companyId));
        Json row = co_await query.single();
        m_offline.put(cacheKey, row);
        co_return row;
    };
    const std::function<std::optional<Json>()> fallback = [this, cacheKey] {
        return m_offline.get(cacheKey);
    };
    Json row = co_await m_offline.read<Json>(fetch, fallback);
    co_return row;
}

QCoro::Task<CompanyInfo> Repo::company()
{
    const InFlight inFlight(m_inFlight);
    // Going through companyRow gives this read the same cache and offline fallback.
    const Json row = co_await companyRow();
    co_return CompanyInfo::fromJson(row);
}

QCoro::Task<void> Repo::saveCompany(Json values)
{
    const InFlight inFlight(m_inFlight);
    const QString table = QStringLiteral("companies");
    // Uses update(), which sends the values without the company stamp, as the company's id already
    // picks the row.
    co_await update(table, m_companyId, values);
}

} // namespace mirovel::data
