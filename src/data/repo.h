#pragma once

#include "data/company_info.h"
#include "data/customer.h"
#include "data/item_extra.h"
#include "data/item_meta.h"
#include "data/offline.h"
#include "data/order_item.h"
#include "data/order_row.h"
#include "data/quote_item.h"
#include "data/quote_row.h"
#include "data/quote_service.h"
#include "engine/design.h"
#include "engine/json.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <vector>

namespace mirovel::client {
class Client;
class Query;
} // namespace mirovel::client

namespace mirovel::data {

class CacheWrites;

/** A write that needs the local copy of a quote which this device never cached. */
class NotCachedError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** How the pages reach the data of one company: generic row access, quotes and their
 *  positions (offline-capable through Offline's cache and outbox), company
 *  information, customers, orders, memberships and dashboard figures.
 *
 *  Every quote and position write changes the cached copy (totals recomputed locally)
 *  and queues its change in one store commit; only while online with an empty outbox
 *  is the change then sent at once, and a refusal undoes the local change. So offline
 *  reads and new position numbers see what was saved online too. Writes to one quote
 *  must not overlap (each reads, changes and writes back its cached rows); the client
 *  and Offline must outlive the Repo. */
class Repo
{
public:
    /** Named arguments of rows(). */
    struct RowsQuery
    {
        QString select = QStringLiteral("*");
        /** Column → value, one equality filter each, in this order. */
        Json eq = Json::object();
        /** Column → array of values: the column holds one of them. */
        Json in = Json::object();
        /** Columns that must hold a value. */
        QStringList notNull = {};
        /** Columns that must be empty (null). */
        QStringList isNull = {};
        QString order = QStringLiteral("created_at");
        bool ascending = false;
        /** Rows equal in `order` ordered by these, in the same direction, so ties come in one order. */
        QStringList orderThen = {};
        /** Ordered by first, descending, before `order`. */
        std::optional<QString> orderFirst;
        /** At most this many rows (never more than 1000). */
        int limit = 1000;
    };

    /** Arguments of saveItem(). */
    struct ItemInput
    {
        engine::Design design;
        ItemMeta meta;
        QString name;
        int qty = 1;
        QString quoteId;
        /** Euro per unit. */
        double unitPrice = 0;
        /** None for a new position. */
        std::optional<QString> itemId;
        bool manual = false;
        std::optional<QString> notes;
        /** Euro per unit; none is stored as 0 (not known). */
        std::optional<double> unitCost;
        std::vector<ItemExtra> extras;
        /** Bill-of-materials elements {article_id, qty, unit, label} of one unit. */
        Json bom = Json::array();
    };

    /** Arguments of saveGlass(). */
    struct GlassInput
    {
        QString quoteId;
        /** "" when no catalogue glass matched. */
        QString glassId;
        QString name;
        /** Millimetres. */
        double width = 0;
        double height = 0;
        /** Euro per square metre. */
        double pricePerM2 = 0;
        /** Euro per square metre; given only to users who may see costs. */
        std::optional<double> costPerM2;
        int pieces = 1;
        std::optional<QString> itemId;
    };

    /** While it lives, the changes of one quote written through the repo name the customer's online
     *  acceptance the user agreed to take back with them (the service refuses a change of what was
     *  accepted that names none), and the local copy shows the quote sent again. A quote's changes
     *  never overlap, so the scope covers the change it is made for; it may outlive the repo. */
    class TakingBack
    {
    public:
        /** `stamp` is acceptanceStamp() of the acceptance. */
        TakingBack(const Repo &repo, QString quoteId, QString stamp);
        ~TakingBack();
        TakingBack(const TakingBack &) = delete;
        TakingBack &operator=(const TakingBack &) = delete;

    private:
        std::shared_ptr<QMap<QString, QString>> m_taking;
        QString m_quoteId;
    };

    Repo(client::Client &client, Offline &offline, QString companyId);

    const QString &companyId() const { return m_companyId; }
    /** The offline store the repo reads and writes through. */
    Offline &offline() const { return m_offline; }
    /** No call of this repo is waiting for an answer. A call resumes inside the repo when its
     *  answer comes, so whoever drops a repo keeps it until it is idle. */
    bool idle() const { return *m_inFlight == 0; }

    // Generic row access: errors pass unchanged, no cache.
    /** The company's rows of `table`, empties last in either direction, at most 1000. */
    QCoro::Task<Json> rows(QString table, RowsQuery query);
    QCoro::Task<Json> rows(QString table) { return rows(std::move(table), RowsQuery{}); }
    /** Every row of `table` the query matches, without the cap of rows(): for the reads whose figures
     *  must be whole (stock on hand, one row per article), on tables the service never cuts. `limit`
     *  is not used. */
    QCoro::Task<Json> everyRow(QString table, RowsQuery query);
    /** Inserts with this company's id (replacing any given) and answers the stored row. */
    QCoro::Task<Json> insert(QString table, Json values);
    /** Inserts an array of rows, each with this company's id, in runs of as many as the service takes
     *  in one request (a thousand), one after the other: each run is stored whole or refused whole,
     *  and a refused run stops the rest, the runs before it staying stored. A list that must be
     *  stored whole whatever its length goes through a procedure instead. Nothing is sent for none. */
    QCoro::Task<void> insertAll(QString table, Json rows);
    QCoro::Task<void> update(QString table, QString id, Json values);
    /** Inserts, or replaces the row with the same key, with this company's id. */
    QCoro::Task<void> upsert(QString table, Json values);
    QCoro::Task<void> remove(QString table, QString id);
    /** A remote procedure with its p_ parameters; the answer as the service gave it. */
    QCoro::Task<Json> rpc(QString name, Json params);
    /** As rpc(), for parameters heavy to make (a PDF in base64): `params` makes them, and they are
     *  written into the call's body, off the UI thread; it gets copies of what it needs. */
    QCoro::Task<Json> rpcOffThread(QString name, std::function<Json()> params);
    /** A function of the service with its JSON object body, waiting at most `limit`; the answer's
     *  body as the function gave it. */
    QCoro::Task<Json> invoke(QString function, Json body, std::chrono::milliseconds limit);

    /** A random version-4 UUID in lower-case text. */
    static QString newId();
    /** The signed-in user's id, or none. */
    std::optional<QString> userId() const;
    /** True while online with an empty outbox: only then do quote and position writes
     *  go straight to the service. */
    bool direct() const;

    // Company images ("logo", "signature", "stamp", "sys:<id>:1", …).
    /** Kind → image bytes; offline the last images read, or none. */
    QCoro::Task<QMap<QString, QByteArray>> assets();
    QCoro::Task<void> saveAsset(QString kind, QByteArray bytes, QString mime);
    QCoro::Task<void> deleteAsset(QString kind);

    // Quotes.
    /** Without a customer: every quote, with the drafts and changes not yet sent; with
     *  one: that customer's quotes. Offline: the cached list (possibly empty). */
    QCoro::Task<std::vector<QuoteRow>> quotes(std::optional<QString> customerId = std::nullopt);
    QCoro::Task<QuoteRow> quote(QString quoteId);
    /** The customer's online acceptance a change took back last, when the quote has one. Offline:
     *  as last read, or as a change made here took it back. */
    QCoro::Task<std::optional<EarlierAcceptance>> earlierAcceptance(QString quoteId);
    /** Rows {id, result, photo, created_at} of the quote's open sketch readings. */
    QCoro::Task<Json> openSketchReads(QString quoteId);
    /** The new quote's id; offline a draft numbered "OFFLINE". */
    QCoro::Task<QString> createQuote(std::optional<QString> customerId,
                                     std::optional<QString> title = std::nullopt);
    /** Sets `quotes` columns; adds `updated_at`. Offline it needs the cached quote
     *  (NotCachedError "offline: quote not cached"). `was`, when given, holds what the columns held
     *  before, by name: a queued change keeps it for the list of refused changes, which names by it
     *  what was changed (the service takes no notice of it). */
    QCoro::Task<void> updateQuote(QString quoteId, Json values, Json was = Json());
    /** The quote's service lines; a queued change keeps the lines as this machine had them before. */
    QCoro::Task<void> saveServices(QString quoteId, std::vector<QuoteService> services);
    QCoro::Task<void> setQuoteStatus(QString quoteId, QString status);
    QCoro::Task<void> setQuoteTotal(QString quoteId, double total);
    /** The new order's id. */
    QCoro::Task<QString> quoteToOrder(QString quoteId);
    /** The company's standard intro and terms of one language; the others stay. */
    QCoro::Task<void> saveQuoteTexts(QString language, QString intro, QString terms);
    /** `photo` is base64 image text; answers the new row's id. */
    QCoro::Task<QString> saveSketchRead(QString photo, QString quoteId, Json result);
    QCoro::Task<void> closeSketchRead(QString id, bool used);
    /** The quote's totals from its rows; sets each row's line_total (and glass unit
     *  price) in place. Throws engine::QuoteTotalsError on a malformed row. */
    static Json recalcLocal(const Json &quote, Json &items);

    // Positions.
    QCoro::Task<std::vector<QuoteItem>> items(QString quoteId);
    /** Position id → its cost row {item_id, unit_cost, bom}. Failures reach the caller:
     *  an unreadable cost sheet must not look like one without costs. */
    QCoro::Task<std::map<QString, Json>> itemCosts(QStringList itemIds);
    /** Answers the position's id. */
    QCoro::Task<QString> saveItem(ItemInput input);
    /** The columns of a position row that its input gives (kind, name, qty, the overall size in whole
     *  millimetres, the design with its meta block, price, manual flag, extras, notes when given):
     *  what saveItem stores, without id, quote, company, label and place. */
    static Json positionValues(const ItemInput &input);
    /** A copy at the end with a new id, without notes, with the original's cost row. */
    QCoro::Task<QString> duplicateItem(QString quoteId, QuoteItem item);
    QCoro::Task<QString> saveGlass(GlassInput input);
    QCoro::Task<void> deleteItem(QString quoteId, QString itemId);
    QCoro::Task<void> setItemName(QString quoteId, QString itemId, QString name);
    /** Also marks the price as typed by a user. */
    QCoro::Task<void> setItemPrice(QString quoteId, QString itemId, double price);

    // Company information.
    QCoro::Task<CompanyInfo> company();
    /** The company's row; offline the cached one. */
    QCoro::Task<Json> companyRow();
    QCoro::Task<void> saveCompany(Json values);

    // Customers, orders, memberships, dashboard.
    /** At most 500, newest first; `search` matches name, phone, city or e-mail. */
    QCoro::Task<std::vector<Customer>> customers(QString search = QString());
    QCoro::Task<Customer> saveCustomer(Json values, std::optional<QString> id = std::nullopt);
    QCoro::Task<void> deleteCustomer(QString id);
    QCoro::Task<std::vector<OrderRow>> orders();
    QCoro::Task<OrderRow> order(QString id);
    QCoro::Task<std::vector<OrderItem>> orderItems(QString orderId);
    /** "customers", "quotes_open", "quotes_open_value", "quotes_won_value",
     *  "orders_active", "orders_ready". */
    QCoro::Task<QMap<QString, double>> dashboard();
    /** Site measurements sent in from the field that have no quote yet. */
    QCoro::Task<int> newMeasurements();
    QCoro::Task<void> updateMembership(QString userId, QString role, bool active);
    QCoro::Task<void> removeMember(QString userId);
    /** Refused with "transfer_ownership_first" while the user is a company's only owner
     *  among other members. */
    QCoro::Task<void> deleteMyAccount();

private:
    /** Counts one call in flight for as long as it lives; the count outlives the repo. */
    class InFlight
    {
    public:
        explicit InFlight(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
        InFlight(const InFlight &) = delete;
        InFlight &operator=(const InFlight &) = delete;
        ~InFlight() { --*m_count; }

    private:
        std::shared_ptr<int> m_count;
    };

    /** The company's rows of `table` with the filters and order of `options`, no limit yet. */
    client::Query filteredQuery(const QString &table, const RowsQuery &options) const;
    /** A query on `table` limited to this company's rows: the one company filter. */
    client::Query companyQuery(const QString &table) const;
    /** `values` with this company's id, replacing any given: the one row stamp. */
    Json stamped(Json values) const;
    std::optional<Json> localQuote(const QString &quoteId) const;
    Json cachedQuotes() const;
    /** Stores a quote row in both cache entries, in one commit. */
    void cacheQuote(const Json &row);
    /** Gathers a quote row for both cache entries. */
    void cacheQuote(CacheWrites &cache, const Json &row) const;
    Json localItems(const QString &quoteId) const;
    /** Gathers the rows and the quote recomputed from them (when its copy is cached). */
    void offlineTotals(CacheWrites &cache, const QString &quoteId, Json rows) const;
    QCoro::Task<Json> itemRows(QString quoteId);
    QCoro::Task<void> itemValues(QString quoteId, QString itemId, Json values);
    /** Makes the local change (`stage` gathers the cache entries) and queues `operation`
     *  in the same commit; when direct, the outbox then sends it at once (Offline::submit).
     *  So whatever the moment of a crash, the local copy never shows a change the outbox
     *  does not hold, and a change the service carried out but never answered is sent
     *  again. A change the service refuses reaches the caller with the local copy as it
     *  was. When direct and the local copy cannot take the change (a quote never cached),
     *  the change is sent alone (one service call, whole or not at all) and that copy is
     *  dropped, to be read afresh; a network failure then reaches the caller as the
     *  local failure (NotCachedError). */
    QCoro::Task<void> writeOrQueue(Json operation, std::function<void(CacheWrites &)> stage);
    /** Shows the quote's copy as the service leaves it when a change takes back its acceptance
     *  `stamp`: sent again, without the acceptance. Nothing when the copy holds another. */
    void takeBackLocally(CacheWrites &cache, const QString &quoteId, const QString &stamp) const;
    /** The cache's key of the acceptance a change took back last from a quote. */
    static QString earlierKey(const QString &quoteId);
    /** The cache values that put the quote's copy back to `quote` and `items` (nullopt:
     *  not cached), other quotes of the cached list left as they are now. */
    Offline::CacheValues restoreQuote(const QString &quoteId, const std::optional<Json> &quote,
                                      const std::optional<Json> &items) const;
    std::optional<Json> pendingCost(const QString &itemId) const;

    client::Client &m_client;
    Offline &m_offline;
    QString m_companyId;
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
    /** Quote id → the acceptance its changes take back now (TakingBack). */
    std::shared_ptr<QMap<QString, QString>> m_takingBack = std::make_shared<QMap<QString, QString>>();
};

} // namespace mirovel::data
