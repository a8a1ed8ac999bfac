/*
 * Reads and writes quotes, with each quote cached under its own key and once more in the company's
 * list; cacheQuote writes both. Reads have the cached copy as fallback, and a quote with waiting
 * changes is taken from that copy first. createQuote and updateQuote pair an operation with a
 * function that makes the same change to the cache, and pass both to writeOrQueue. Status, total,
 * order and text changes go through update or an rpc call, without such a function. Acceptances
 * that were taken back have a cache entry of their own.
 */
#include "client/client.h"
#include "data/cache_writes.h"
#include "data/offline.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/quote_status.h"
#include "engine/quote_totals.h"

#include <QDateTime>
#include <QSet>

namespace mirovel::data {

namespace {

// Embeds the customer's row under the key customers; the draft in createQuote builds the same
// shape by hand.
const QString kQuoteSelect = QStringLiteral("*, customers(*)");

} // namespace

std::optional<Json> Repo::localQuote(const QString &quoteId) const
{
    return m_offline.get(QStringLiteral("quote.") + quoteId);
}

Json Repo::cachedQuotes() const
{
    std::optional<Json> list = m_offline.get(QStringLiteral("quotes.") + m_companyId);
    return list && list->is_array() ? *list : Json::array();
}

// Gathers both entries first and stores them with one putAll, so the quote and the list change
// together.
void Repo::cacheQuote(const Json &row)
{
    CacheWrites cache(m_offline);
    cacheQuote(cache, row);
    m_offline.putAll(cache.values());
}

// Only gathers the changes in cache; the caller stores them. A quote already in the list is
// replaced where it stands, and one not listed goes to the front whatever its age.
void Repo::cacheQuote(CacheWrites &cache, const Json &row) const
{
    const QString id = rowId(row);
    cache.put(QStringLiteral("quote.") + id, row);
    const QString listKey = QStringLiteral("quotes.") + m_companyId;
    std::optional<Json> cached = cache.get(listKey);
    Json list = cached && cached->is_array() ? std::move(*cached) : Json::array();
    bool replaced = false;
    for (Json &listed : list) {
        if (rowId(listed) == id) {
            listed = row;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        list.insert(list.begin(), row);
    cache.put(listKey, std::move(list));
}

// Undoes an online acceptance in the cached quote, but only if stamp names the very acceptance the
// quote holds. A quote that is not cached, not accepted online or accepted at another time stays
// untouched. The earlier acceptance is recorded with the quote's total when it has no accepted
// total of its own.
void Repo::takeBackLocally(CacheWrites &cache, const QString &quoteId, const QString &stamp) const
{
    std::optional<Json> quote = cache.get(QStringLiteral("quote.") + quoteId);
    if (!quote)
        return;
    const QuoteRow row = QuoteRow::fromJson(*quote);
    if (!row.acceptedOnline() || !row.acceptedAt)
        return;
    const std::optional<QDateTime> named = parsedLocalTime(stamp);
    // Compared as moments in time, so the same instant written with another offset still matches.
    if (!named || *row.acceptedAt != *named)
        return;
    // The acceptance this change takes back is the earlier one from now on, also for the editor's
    // band while the change waits to be sent.
    cache.put(earlierKey(quoteId),
              Json{{"accepted_name", quote->value("accepted_name", Json())},
                   {"accepted_at", quote->value("accepted_at", Json())},
                   {"accepted_total", row.acceptedTotal.value_or(row.total)},
                   {"taken_back_at", str(acceptanceStamp(QDateTime::currentDateTimeUtc()))}});
    (*quote)["status"] = "sent";
    // Cleared only now, because the entry above is built from the same columns.
    for (const char *column : {"accepted_name", "accepted_at", "signature_data", "accepted_total"})
        (*quote)[column] = nullptr;
    cacheQuote(cache, *quote);
}

Json Repo::recalcLocal(const Json &quote, Json &items)
{
    return engine::recalcQuoteTotals(quote, items);
}

// Lists the company's quotes, or one customer's. The full list is merged with local changes and
// cached before it is returned, while a customer's list is returned as fetched.
QCoro::Task<std::vector<QuoteRow>> Repo::quotes(std::optional<QString> customerId)
{
    const InFlight inFlight(m_inFlight);
    const std::function<QCoro::Task<Json>()> fetch = [this, customerId]() -> QCoro::Task<Json> {
        client::Query query = companyQuery(QStringLiteral("quotes"));
        query.select(kQuoteSelect);
        if (customerId)
            query.eq(QStringLiteral("customer_id"), str(*customerId));
        query.order(QStringLiteral("created_at"), false).limit(300);
        Json fetched = co_await query.get();
        // A part of the list must not be stored under the company's key, where it would replace
        // the whole.
        if (customerId)
            co_return fetched;
        // Drafts and changes not yet sent live only here: they go first or replace
        // the service's older copy of the same quote.
        QSet<QString> fetchedIds;
        for (const Json &row : fetched)
            fetchedIds.insert(rowId(row));
        QHash<QString, Json> local;
        Json merged = Json::array();
        // With A a local draft, B changed here and C unchanged, and B and C fetched, the result is
        // A, the local B, then the fetched C.
        for (const Json &row : cachedQuotes()) {
            const QString id = rowId(row);
            // Without waiting changes the cached row is passed over, so a quote gone from the
            // service also leaves the list.
            if (!m_offline.hasPending(id))
                continue;
            if (!local.contains(id))
                local.insert(id, row);
            if (!fetchedIds.contains(id))
                merged.push_back(row);
        }
        for (const Json &row : fetched) {
            const auto it = local.constFind(rowId(row));
            merged.push_back(it != local.constEnd() ? *it : row);
        }
        m_offline.put(QStringLiteral("quotes.") + m_companyId, merged);
        co_return merged;
    };
    const std::function<std::optional<Json>()> fallback = [this, customerId] {
        Json list = cachedQuotes();
        if (!customerId)
            return std::optional<Json>(list);
        Json kept = Json::array();
        for (const Json &row : list) {
            const Json customer = row.value("customer_id", Json());
            if (customer.is_string() && qstr(customer.get<std::string>()) == *customerId)
                kept.push_back(row);
        }
        return std::optional<Json>(kept);
    };
    const Json rows = co_await m_offline.read<Json>(fetch, fallback);
    std::vector<QuoteRow> result;
    for (const Json &row : rows)
        result.push_back(QuoteRow::fromJson(row));
    co_return result;
}

QCoro::Task<QuoteRow> Repo::quote(QString quoteId)
{
    const InFlight inFlight(m_inFlight);
    // While changes wait, the local copy is the newer one. If it is missing all the same, the
    // service is asked.
    if (m_offline.hasPending(quoteId)) {
        if (std::optional<Json> local = localQuote(quoteId))
            co_return QuoteRow::fromJson(*local);
    }
    const std::function<QCoro::Task<Json>()> fetch = [this, quoteId]() -> QCoro::Task<Json> {
        client::Query query = m_client.from(QStringLiteral("quotes"));
        query.select(kQuoteSelect).eq(QStringLiteral("id"), str(quoteId));
        Json row = co_await query.single();
        cacheQuote(row);
        co_return row;
    };
    // Empty when the quote was never cached, unlike the list reads, which fall back to an empty
    // array.
    const std::function<std::optional<Json>()> fallback = [this, quoteId] { return localQuote(quoteId); };
    const Json row = co_await m_offline.read<Json>(fetch, fallback);
    co_return QuoteRow::fromJson(row);
}

// Creates a draft quote under an id made here, so the caller has an id to work with even while the
// operation waits. The cached draft is filled from the company's cached settings.
QCoro::Task<QString> Repo::createQuote(std::optional<QString> customerId, std::optional<QString> title)
{
    const InFlight inFlight(m_inFlight);
    const QString id = newId();
    const Json customer = customerId ? Json(str(*customerId)) : Json();
    const Json givenTitle = title ? Json(str(*title)) : Json();
    const Json operation = {{"op", "create_quote"},
                            {"quote", str(id)},
                            {"company", str(m_companyId)},
                            {"customer", customer},
                            {"title", givenTitle}};
    const std::function<void(CacheWrites &)> draft = [&](CacheWrites &cache) {
        const Json company = m_offline.get(QStringLiteral("company.") + m_companyId).value_or(Json::object());
        // A key that is missing or null gives the fallback; with no company cached the object is
        // empty, so each setting takes its fallback.
        auto companyValue = [&](const char *key, Json fallback) {
            const auto it = company.find(key);
            return it == company.end() || it->is_null() ? fallback : *it;
        };
        Json embedded = nullptr;
        if (customerId) {
            const Json list =
                m_offline.get(QStringLiteral("customers.") + m_companyId).value_or(Json::array());
            // The embedded row stays null when the customer is not in the cached list; customer_id
            // is still set.
            for (const Json &row : list) {
                if (rowId(row) == *customerId)
                    embedded = row;
            }
        }
        const QString trimmed = title ? title->trimmed() : QString();
        const Json validDays = companyValue("quote_valid_days", 15);
        // Any value that is not a number counts as 15 days.
        const qint64 days = validDays.is_number() ? validDays.get<qint64>() : 15;
        const Json row = {{"id", str(id)},
                          {"company_id", str(m_companyId)},
                          {"number", "OFFLINE"},
                          {"status", "draft"},
                          {"customer_id", customer},
                          {"customers", embedded},
                          {"title", trimmed.isEmpty() ? Json() : Json(str(trimmed))},
                          {"language", companyValue("locale", "sq")},
                          {"vat_rate", companyValue("vat_rate", 18)},
                          {"discount_pct", 0},
                          {"subtotal", 0},
                          {"discount", 0},
                          {"vat", 0},
                          {"total", 0},
                          {"services", Json::array()},
                          {"template", "plan"},
                          {"public_token", ""},
                          {"notes", companyValue("quote_terms", nullptr)},
                          {"valid_until", str(QDate::currentDate().addDays(days).toString(Qt::ISODate))},
                          {"created_at", str(utcNow())}};
        cacheQuote(cache, row);
        cache.put(QStringLiteral("items.") + id, Json::array());
    };
    co_await writeOrQueue(operation, draft);
    co_return id;
}

// Merges the given keys into the quote. updated_at is added before the operation is built, so the
// service and the cache get the same time. was holds the former values and is left out unless it
// is an object.
QCoro::Task<void> Repo::updateQuote(QString quoteId, Json values, Json was)
{
    const InFlight inFlight(m_inFlight);
    values["updated_at"] = str(utcNow());
    Json operation = {{"op", "update_quote"}, {"quote", str(quoteId)}, {"values", values}};
    if (was.is_object())
        operation["was"] = std::move(was);
    const std::function<void(CacheWrites &)> local = [&](CacheWrites &cache) {
        // There is nothing to merge into without a cached quote, so this throws instead of storing
        // a partial row.
        std::optional<Json> quote = cache.get(QStringLiteral("quote.") + quoteId);
        if (!quote)
            throw NotCachedError("offline: quote not cached");
        for (const auto &[key, value] : values.items())
            (*quote)[key] = value;
        std::optional<Json> items = cache.get(QStringLiteral("items.") + quoteId);
        Json rows = items && items->is_array() ? std::move(*items) : Json::array();
        // A changed value can alter the sums, so the totals are worked out again from the cached
        // positions before the quote is stored.
        cacheQuote(cache, recalcLocal(*quote, rows));
    };
    co_await writeOrQueue(operation, local);
}

// The whole list is replaced, not merged: a service left out of the argument is gone afterwards.
QCoro::Task<void> Repo::saveServices(QString quoteId, std::vector<QuoteService> services)
{
    const InFlight inFlight(m_inFlight);
    Json list = Json::array();
    for (const QuoteService &service : services)
        list.push_back(service.toJson());
    const Json values = {{"services", list}};
    // The lines as this machine holds them now, changes queued before this one included.
    const std::optional<Json> quote = localQuote(quoteId);
    // Stays null when the quote or its services are not cached, and updateQuote then leaves it
    // out.
    Json was;
    if (quote && quote->is_object() && quote->contains("services"))
        was = Json{{"services", (*quote)["services"]}};
    co_await updateQuote(quoteId, values, was);
}

QCoro::Task<void> Repo::setQuoteStatus(QString quoteId, QString status)
{
    const InFlight inFlight(m_inFlight);
    Json values = {{"status", str(status)}};
    // Only sent and accepted add a time. Any other name is written as the status alone.
    const auto known = engine::quoteStatusFromName(status.toStdString());
    if (known == engine::QuoteStatus::sent)
        values["sent_at"] = str(utcNow());
    else if (known == engine::QuoteStatus::accepted)
        values["accepted_at"] = str(utcNow());
    const QString table = QStringLiteral("quotes");
    co_await update(table, quoteId, values);
}

// The service sets the total; the cached quote is not changed here.
QCoro::Task<void> Repo::setQuoteTotal(QString quoteId, double total)
{
    const InFlight inFlight(m_inFlight);
    const QString name = QStringLiteral("set_quote_total");
    const Json params = {{"p_quote", str(quoteId)}, {"p_total", total}};
    co_await m_client.rpc(name, params);
}

QCoro::Task<QString> Repo::quoteToOrder(QString quoteId)
{
    const InFlight inFlight(m_inFlight);
    const QString name = QStringLiteral("quote_to_order");
    const Json params = {{"p_quote", str(quoteId)}};
    const Json answer = co_await m_client.rpc(name, params);
    // Any other type of answer becomes an error, so a null does not pass as an order id.
    if (!answer.is_string())
        throw RowError("quote_to_order did not answer an order id");
    co_return qstr(answer.get<std::string>());
}

QCoro::Task<void> Repo::saveQuoteTexts(QString language, QString intro, QString terms)
{
    const InFlight inFlight(m_inFlight);
    // One call that changes this language's entry alone: reading the whole map and writing it back
    // would put back another member's older entry of another language saved meanwhile.
    const QString name = QStringLiteral("save_quote_texts");
    const Json params = {{"p_company", str(m_companyId)},
                         {"p_lang", str(language)},
                         {"p_intro", str(intro)},
                         {"p_terms", str(terms)}};
    co_await m_client.rpc(name, params);
}

// One place for the key, since takeBackLocally writes the entry and earlierAcceptance reads it.
QString Repo::earlierKey(const QString &quoteId)
{
    return QStringLiteral("earlier.") + quoteId;
}

QCoro::Task<std::optional<EarlierAcceptance>> Repo::earlierAcceptance(QString quoteId)
{
    const InFlight inFlight(m_inFlight);
    const QString key = earlierKey(quoteId);
    // A change made here that took an acceptance back and waits to be sent is newer than what the
    // service holds.
    std::optional<Json> row;
    if (m_offline.hasPending(quoteId))
        row = m_offline.get(key);
    if (!row) {
        const std::function<QCoro::Task<Json>()> fetch = [this, quoteId, key]() -> QCoro::Task<Json> {
            client::Query query = m_client.from(QStringLiteral("quote_acceptances"));
            query.select(QStringLiteral("accepted_name, accepted_at, accepted_total, taken_back_at"))
                .eq(QStringLiteral("quote_id"), str(quoteId))
                .order(QStringLiteral("taken_back_at"), false)
                .limit(1);
            const Json rows = co_await query.get();
            // No acceptance is cached as null, so offline the answer is a known none rather than a
            // missing entry.
            Json earlier = rows.is_array() && !rows.empty() ? rows.front() : Json();
            m_offline.put(key, earlier);
            co_return earlier;
        };
        const std::function<std::optional<Json>()> fallback = [this, key] { return m_offline.get(key); };
        row = co_await m_offline.read<Json>(fetch, fallback);
    }
    // row has a value on both paths; null means that no acceptance was taken back.
    if (!row->is_object())
        co_return std::nullopt;
    co_return EarlierAcceptance::fromJson(*row);
}

QCoro::Task<Json> Repo::openSketchReads(QString quoteId)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = m_client.from(QStringLiteral("sketch_reads"));
    query.select(QStringLiteral("id, result, photo, created_at"))
        .eq(QStringLiteral("quote_id"), str(quoteId))
        .eq(QStringLiteral("status"), "open")
        .order(QStringLiteral("created_at"), false);
    Json rows = co_await query.get();
    co_return rows;
}

QCoro::Task<QString> Repo::saveSketchRead(QString photo, QString quoteId, Json result)
{
    const InFlight inFlight(m_inFlight);
    const Json values = stamped({{"quote_id", str(quoteId)}, {"result", result}, {"photo", str(photo)}});
    client::Query query = m_client.from(QStringLiteral("sketch_reads"));
    // Asks for the id alone, in a single object, which requiredText then takes from the answer.
    query.select(QStringLiteral("id")).object();
    const Json row = co_await query.insert(values);
    co_return requiredText(row, "id");
}

// Either outcome replaces the status open, so the read no longer shows in openSketchReads.
QCoro::Task<void> Repo::closeSketchRead(QString id, bool used)
{
    const InFlight inFlight(m_inFlight);
    const Json values = {{"status", used ? "done" : "dropped"}};
    const QString table = QStringLiteral("sketch_reads");
    co_await update(table, id, values);
}

} // namespace mirovel::data
