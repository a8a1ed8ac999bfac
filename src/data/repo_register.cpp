/*
 * Covers customers, orders, the dashboard figures, measurement visits and the company's
 * memberships. Customer lists and the dashboard are read through m_offline, with a fetch that can
 * cache its answer and a fallback that reads the cached one; the other calls here have no
 * fallback. A customer search runs in two forms, as a pattern for the service and as
 * matchesLocally on the cached list, and both use the same text and columns. Saving or deleting a
 * customer does not touch the cached list here.
 */
#include "client/client.h"
#include "data/offline.h"
#include "data/repo.h"
#include "data/row_reading.h"

namespace mirovel::data {

namespace {

/** The typed search as the service's case-insensitive pattern: contained anywhere, each of
 *  the pattern's own characters (`%`, `*`, `_` and the backslash) searched as itself. */
QString containsPattern(const QString &search)
{
    // Searching a_b gives %a\_b%: the outer signs match any text around it, and the escaped one
    // only itself.
    QString pattern = QStringLiteral("%");
    for (const QChar c : search) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

/** Offline search: a customer matches when its name, phone, city or e-mail (missing
 *  ones as empty text) contains the search, ignoring letter case. */
bool matchesLocally(const Json &row, const QString &search)
{
    // An empty search would still miss a row without text in these columns, so customers tests for
    // an empty search before calling this.
    const QString needle = search.toLower();
    for (const char *column : {"name", "phone", "city", "email"}) {
        const auto it = row.find(column);
        if (it != row.end() && it->is_string() && qstr(it->get<std::string>()).toLower().contains(needle))
            return true;
    }
    return false;
}

} // namespace

// Searches customers, or lists them when the text is blank. The text is matched as one piece:
// "smith,berlin" becomes "smith berlin" and has to occur like that within a single column.
QCoro::Task<std::vector<Customer>> Repo::customers(QString search)
{
    const InFlight inFlight(m_inFlight);
    // A comma counts as a space, online and offline alike: it would end the value in the
    // filter syntax.
    const QString text = QString(search).replace(QLatin1Char(','), QLatin1Char(' ')).trimmed();
    // createQuote reads the same entry to find a draft's customer.
    const QString cacheKey = QStringLiteral("customers.") + m_companyId;
    const std::function<QCoro::Task<Json>()> fetch = [this, text, cacheKey]() -> QCoro::Task<Json> {
        client::Query query = companyQuery(QStringLiteral("customers"));
        if (!text.isEmpty()) {
            // The client quotes the pattern, so no character of the search can add a condition.
            const QString pattern = containsPattern(text);
            // One match among the four columns is enough, as in matchesLocally; a column added to
            // one has to be added to the other.
            query.orIlike({{QStringLiteral("name"), pattern},
                           {QStringLiteral("phone"), pattern},
                           {QStringLiteral("city"), pattern},
                           {QStringLiteral("email"), pattern}});
        }
        // The limit also bounds the cached list, so an offline search sees no more than these 500.
        query.order(QStringLiteral("created_at"), false).limit(500);
        Json rows = co_await query.get();
        // A search result is only a part of the customers and would push the others out of the
        // cache.
        if (text.isEmpty())
            m_offline.put(cacheKey, rows);
        co_return rows;
    };
    const std::function<std::optional<Json>()> fallback = [this, text, cacheKey] {
        const std::optional<Json> cached = m_offline.get(cacheKey);
        Json kept = Json::array();
        if (cached && cached->is_array()) {
            for (const Json &row : *cached) {
                if (text.isEmpty() || matchesLocally(row, text))
                    kept.push_back(row);
            }
        }
        return std::optional<Json>(kept);
    };
    const Json rows = co_await m_offline.read<Json>(fetch, fallback);
    std::vector<Customer> result;
    for (const Json &row : rows)
        result.push_back(Customer::fromJson(row));
    co_return result;
}

// Updates the customer with the given id, or inserts one when there is no id, and returns the row
// the service answers with.
QCoro::Task<Customer> Repo::saveCustomer(Json values, std::optional<QString> id)
{
    const InFlight inFlight(m_inFlight);
    values = stamped(std::move(values));
    client::Query query = m_client.from(QStringLiteral("customers"));
    query.object();
    Json row;
    if (id) {
        // Limits the update to this one customer; without it the update would have no condition.
        query.eq(QStringLiteral("id"), str(*id));
        row = co_await query.update(values);
    } else {
        row = co_await query.insert(values);
    }
    co_return Customer::fromJson(row);
}

QCoro::Task<void> Repo::deleteCustomer(QString id)
{
    const InFlight inFlight(m_inFlight);
    const QString table = QStringLiteral("customers");
    co_await remove(table, id);
}

QCoro::Task<std::vector<OrderRow>> Repo::orders()
{
    const InFlight inFlight(m_inFlight);
    client::Query query = companyQuery(QStringLiteral("orders"));
    query.select(QStringLiteral("*, customers(*)")).order(QStringLiteral("created_at"), false).limit(300);
    const Json rows = co_await query.get();
    std::vector<OrderRow> result;
    for (const Json &row : rows)
        result.push_back(OrderRow::fromJson(row));
    co_return result;
}

QCoro::Task<OrderRow> Repo::order(QString id)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = m_client.from(QStringLiteral("orders"));
    query.select(QStringLiteral("*, customers(*)")).eq(QStringLiteral("id"), str(id));
    const Json row = co_await query.single();
    co_return OrderRow::fromJson(row);
}

QCoro::Task<std::vector<OrderItem>> Repo::orderItems(QString orderId)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = m_client.from(QStringLiteral("order_items"));
    query.select(QStringLiteral("*, units(*)"))
        .eq(QStringLiteral("order_id"), str(orderId))
        .order(QStringLiteral("sort"), true);
    const Json rows = co_await query.get();
    std::vector<OrderItem> result;
    for (const Json &row : rows)
        result.push_back(OrderItem::fromJson(row));
    co_return result;
}

QCoro::Task<QMap<QString, double>> Repo::dashboard()
{
    const InFlight inFlight(m_inFlight);
    // The service counts and sums in one call; the answer is cached, so offline the last figures
    // read show instead of a failure.
    const QString cacheKey = QStringLiteral("dashboard.") + m_companyId;
    const std::function<QCoro::Task<Json>()> fetch = [this, cacheKey]() -> QCoro::Task<Json> {
        const QString name = QStringLiteral("dashboard_figures");
        Json params = Json::object();
        params["p_company"] = str(m_companyId);
        Json figures = co_await m_client.rpc(name, params);
        if (!figures.is_object())
            figures = Json::object(); // every figure then reads 0
        // An answer that was no object is cached as an empty one, so offline it reads as 0 too.
        m_offline.put(cacheKey, figures);
        co_return figures;
    };
    const std::function<std::optional<Json>()> fallback = [this, cacheKey] {
        return m_offline.get(cacheKey);
    };
    const Json figures = co_await m_offline.read<Json>(fetch, fallback);
    QMap<QString, double> result;
    // The map holds these six keys in any case; one missing from the answer is inserted as 0.
    for (const char *key : {"customers", "quotes_open", "quotes_open_value", "quotes_won_value",
                            "orders_active", "orders_ready"})
        result.insert(QLatin1String(key), realOr(figures, key, 0));
    co_return result;
}

QCoro::Task<int> Repo::newMeasurements()
{
    const InFlight inFlight(m_inFlight);
    client::Query query = companyQuery(QStringLiteral("visits"));
    // Counts measurements that were sent and have no quote yet; once quote_id is set, the visit
    // drops out of the number.
    query.select(QStringLiteral("id"))
        .eq(QStringLiteral("kind"), "measurement")
        .isNot(QStringLiteral("sent_at"), nullptr)
        .is(QStringLiteral("quote_id"), nullptr);
    const qint64 count = co_await query.count();
    co_return int(count);
}

QCoro::Task<void> Repo::updateMembership(QString userId, QString role, bool active)
{
    const InFlight inFlight(m_inFlight);
    const Json values = {{"role", str(role)}, {"is_active", active}};
    client::Query query = companyQuery(QStringLiteral("memberships"));
    // Without this filter the change would reach every membership the company query covers.
    query.eq(QStringLiteral("user_id"), str(userId)).minimal();
    co_await query.update(values);
}

QCoro::Task<void> Repo::removeMember(QString userId)
{
    const InFlight inFlight(m_inFlight);
    client::Query query = companyQuery(QStringLiteral("memberships"));
    // Narrows the removal to one member; the user's account itself is not touched here.
    query.eq(QStringLiteral("user_id"), str(userId)).minimal();
    co_await query.remove();
}

QCoro::Task<void> Repo::deleteMyAccount()
{
    const InFlight inFlight(m_inFlight);
    const QString name = QStringLiteral("delete_my_account");
    // Names no account: the parameters are empty, so the service has to know from the caller whose
    // it is.
    const Json params = Json::object();
    co_await m_client.rpc(name, params);
}

} // namespace mirovel::data
