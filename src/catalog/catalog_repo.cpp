/*
 * Loads a company's catalogue from the service and turns the raw rows into a Catalog that can no
 * longer be changed. load() runs fetch() under a time limit; fetch() reads the tables through
 * readAll() and, where allowed, may ask the service to seed and then read again. The rows go into
 * the offline cache and through build(). After a network failure the cached rows take the same way
 * through build(), so both sources are parsed alike. The functions share one convention: the
 * position of each list within "results".
 */
#include "catalog/catalog_repo.h"

#include "catalog/catalog.h"
#include "catalog/catalog_rows.h"
#include "client/client.h"
#include "client/query.h"
#include "client/session.h"
#include "data/offline.h"
#include "data/time_limit.h"

#include <QLoggingCategory>
#include <stdexcept>
#include <unordered_map>

namespace mirovel::catalog {

Q_LOGGING_CATEGORY(lcCatalog, "mirovel.catalog")

namespace {

/** Calls `read` for every object of a row list, leaving out (with a warning) what it refuses. */
template <typename Read> void eachRow(const Json &rows, const char *table, Read read)
{
    // A result that is not a list counts as having no rows, so one unusable table does not cost
    // the others.
    if (!rows.is_array()) {
        qCWarning(lcCatalog).noquote() << "catalogue rows of" << table << "are not a list; none used";
        return;
    }
    for (const Json &row : rows) {
        // The try stands inside the loop so that a bad row costs only itself. It catches every
        // std::exception, not just BadRow, so an error from the JSON library is handled the same
        // way.
        try {
            if (!row.is_object())
                throw BadRow("not an object");
            // The callbacks of build() parse the row before they store anything, so a row that
            // throws leaves no half-made entry behind.
            read(row);
        } catch (const std::exception &error) {
            qCWarning(lcCatalog).noquote() << "catalogue row of" << table << "left out:" << error.what();
        }
    }
}

// Returns a reference into `results`, which must outlive its use, or to a static empty list when
// the position does not exist. An entry with only four lists thus reads as having no cost rows at
// positions 4 and 5.
const Json &list(const Json &results, std::size_t index)
{
    static const Json empty = Json::array();
    return results.is_array() && index < results.size() ? results[index] : empty;
}

// Shared by cacheKey() and forgetCostCaches(), which finds the entries by this beginning.
QString keyPrefix()
{
    return QStringLiteral("catalog.");
}

} // namespace

CatalogRepo::CatalogRepo(client::Client &client, data::Offline &offline, QString companyId)
    : m_client(client), m_offline(offline), m_companyId(std::move(companyId))
{}

// Company "c1" and user "u7" give "catalog.c1.false" without costs and "catalog.c1.true.u7" with
// them. forgetCostCaches() reads the parts by position, so a company id must not contain a dot.
// Without a session the user part is empty.
QString CatalogRepo::cacheKey(bool withCosts) const
{
    QString key =
        keyPrefix() + m_companyId + (withCosts ? QStringLiteral(".true") : QStringLiteral(".false"));
    if (withCosts)
        key += QLatin1Char('.') + (m_client.session() ? m_client.session()->userId() : QString());
    return key;
}

// Reads the tables side by side, so the wait is about that of the slowest read and not the sum of
// all. An error from one read leaves through its co_await and ends the whole call; no partial
// result is returned. The client must stay alive until the answers are in.
QCoro::Task<CatalogRepo::Rows> CatalogRepo::readAll(client::Client *client, QString companyId, bool withCosts)
{
    const Json company = companyId.toStdString();
    client::Query systems = client->from(QStringLiteral("systems"));
    systems.eq(QStringLiteral("company_id"), company)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("sort"));
    client::Query articles = client->from(QStringLiteral("articles"));
    articles.eq(QStringLiteral("company_id"), company)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("code"));
    client::Query glass = client->from(QStringLiteral("glass_types"));
    glass.eq(QStringLiteral("company_id"), company)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("is_favorite"), false)
        .order(QStringLiteral("sort"));
    client::Query colors = client->from(QStringLiteral("colors"));
    colors.eq(QStringLiteral("company_id"), company)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("sort"));
    client::Query norms = client->from(QStringLiteral("norms"));
    norms.eq(QStringLiteral("company_id"), company)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("sort"));

    // Every read is under way before the first answer is awaited.
    QCoro::Task<Json> systemsRead = systems.get();
    QCoro::Task<Json> articlesRead = articles.get();
    QCoro::Task<Json> glassRead = glass.get();
    QCoro::Task<Json> colorsRead = colors.get();
    QCoro::Task<Json> normsRead = norms.get();
    // Optional because a task exists only when costs are wanted. Without costs the two lists are
    // still added as empty arrays, so the positions stay the same.
    std::optional<QCoro::Task<Json>> articleCostsRead;
    std::optional<QCoro::Task<Json>> glassCostsRead;
    if (withCosts) {
        // The cost tables are not filtered by activity, so costs of inactive articles may come
        // along. They do no harm: build() looks costs up by the id of the articles it has.
        client::Query articleCosts = client->from(QStringLiteral("article_costs"));
        articleCosts.eq(QStringLiteral("company_id"), company);
        client::Query glassCosts = client->from(QStringLiteral("glass_costs"));
        glassCosts.eq(QStringLiteral("company_id"), company);
        articleCostsRead.emplace(articleCosts.get());
        glassCostsRead.emplace(glassCosts.get());
    }

    Rows rows;
    rows.systems = co_await systemsRead;
    Json articleRows = co_await articlesRead;
    Json glassRows = co_await glassRead;
    Json colorRows = co_await colorsRead;
    Json normRows = co_await normsRead;
    Json articleCostRows = Json::array();
    if (articleCostsRead)
        articleCostRows = co_await *articleCostsRead;
    Json glassCostRows = Json::array();
    if (glassCostsRead)
        glassCostRows = co_await *glassCostsRead;
    // No braced lists in coroutines: GCC 12 cannot keep their arrays in the frame.
    rows.results = Json::array();
    // The order is the one list() is asked for in build(): 0 articles, 1 glass, 2 colours, 3
    // norms, 4 article costs, 5 glass costs. Cached entries have it too, so a changed order would
    // misread entries already stored.
    rows.results.push_back(std::move(articleRows));
    rows.results.push_back(std::move(glassRows));
    rows.results.push_back(std::move(colorRows));
    rows.results.push_back(std::move(normRows));
    rows.results.push_back(std::move(articleCostRows));
    rows.results.push_back(std::move(glassCostRows));
    co_return rows;
}

// No value tells load() to answer with the demonstration catalogue; that happens only without
// `seedAllowed`. With it the rows are returned even if a second read still finds no system, and
// the catalogue is then built without one.
QCoro::Task<std::optional<CatalogRepo::Rows>> CatalogRepo::fetch(client::Client *client, QString companyId,
                                                                 bool seedAllowed, bool withCosts)
{
    Rows rows = co_await readAll(client, companyId, withCosts);
    if (!seedAllowed) {
        if (rows.systems.empty())
            co_return std::nullopt;
        co_return rows;
    }
    // The service seeds a company without an active system and adds the shutter and add-on
    // articles where none exist, active or not; it is asked only when the rows leave either
    // open. A concurrent first load may have seeded meanwhile (the answer is then false), so
    // an empty company is read again whatever the answer.
    bool hasExtra = false;
    for (const Json &article : list(rows.results, 0)) {
        // A missing kind, or a row that is not an object, gives null here and matches none of the
        // names.
        const Json &kind = rowField(article, "kind");
        hasExtra =
            hasExtra || kind == "shutter" || kind == "blind" || kind == "mosquito_net" || kind == "sill";
    }
    if (!rows.systems.empty() && hasExtra)
        co_return rows;
    const QString procedure = QStringLiteral("seed_catalog");
    Json params = Json::object();
    params["p_company"] = companyId.toStdString();
    const Json wrote = co_await client->rpc(procedure, params);
    // If systems were present and the answer is not true, the rows of the first read are kept and
    // a second round of requests is saved.
    if (wrote == true || rows.systems.empty())
        rows = co_await readAll(client, companyId, withCosts);
    co_return rows;
}

QCoro::Task<std::shared_ptr<const Catalog>> CatalogRepo::load(bool seedAllowed, bool withCosts)
{
    // Taken before the first wait, so the rows are stored under the user who began the load even
    // if the session changes meanwhile.
    const QString key = cacheKey(withCosts);
    std::exception_ptr failure;
    try {
        // The lambda is not a coroutine itself: it calls fetch(), which takes its arguments by
        // value into its own frame. A fetch that goes on after the time limit therefore needs
        // neither the lambda nor the repo, only the client.
        const std::function<QCoro::Task<std::optional<Rows>>()> start =
            [client = &m_client, companyId = m_companyId, seedAllowed, withCosts] {
                return fetch(client, companyId, seedAllowed, withCosts);
            };
        const std::optional<Rows> rows = co_await data::withTimeLimit(start, m_limit);
        // This returns before the cache is written, so an earlier entry is not replaced by
        // demonstration data.
        if (!rows)
            co_return Catalog::demo(); // no active system, and seeding is not ours to do
        // The rows are stored raw and before build(), so the entry also keeps rows that the parser
        // leaves out.
        Json entry = Json::object();
        entry["systems"] = rows->systems;
        entry["results"] = rows->results;
        m_offline.put(key, entry);
        co_return build(rows->systems, rows->results, withCosts);
    } catch (const std::exception &error) {
        // Other errors, such as a refusal by the service, pass on without a look at the cache, so
        // old rows cannot hide them.
        if (!data::Offline::isNetworkError(error))
            throw;
        failure = std::current_exception();
    }
    const std::optional<Json> cached = m_offline.get(key);
    // With no usable entry the caller gets the original network error, not one about the cache.
    if (!cached || !cached->is_object())
        std::rethrow_exception(failure);
    // An entry that lacks one of the two parts gives null for it, which build() treats as having
    // no rows.
    co_return build(rowField(*cached, "systems"), rowField(*cached, "results"), withCosts);
}

// Drops "#" and blanks wherever they stand, then wants exactly six digits: "#3B4045" gives
// 0xFF3B4045, while the short form "#3B4" gives white. It does not throw, so an odd text does not
// cost the colour its row.
std::uint32_t CatalogRepo::colorValue(const std::string &hex)
{
    std::string digits;
    for (char c : hex)
        if (c != '#' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            digits += c;
    if (digits.size() != 6)
        return 0xFFFFFFFF;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0xFFFFFFFF;
        // Each digit moves the earlier ones up by four bits: "3B" goes from 0x3 to 0x3B. Six
        // digits fill the low 24 bits and leave the top byte free for the opacity.
        value = value << 4 | std::uint32_t(digit);
    }
    return 0xFF000000 | value;
}

// The cost maps are filled first because the article and glass callbacks look their costs up in
// them. Lists keep the order of the rows.
std::shared_ptr<const Catalog> CatalogRepo::build(const Json &systemRows, const Json &results, bool withCosts)
{
    std::unordered_map<std::string, double> articleCosts;
    eachRow(list(results, 4), "article_costs", [&](const Json &row) {
        auto [id, cost] = articleCostFromRow(row);
        // If an id occurs twice, the later row wins.
        articleCosts.insert_or_assign(std::move(id), cost);
    });
    std::unordered_map<std::string, double> glassCosts;
    eachRow(list(results, 5), "glass_costs", [&](const Json &row) {
        auto [id, cost] = glassCostFromRow(row);
        glassCosts.insert_or_assign(std::move(id), cost);
    });

    std::vector<CatalogSystem> systems;
    eachRow(systemRows, "systems", [&](const Json &row) { systems.push_back(systemFromRow(row)); });

    std::vector<CatalogArticle> articles;
    articles.reserve(list(results, 0).size());
    eachRow(list(results, 0), "articles", [&](const Json &row) {
        CatalogArticle article = articleFromRow(row);
        // A cost row that was left out as unusable ends as 0 too, just like a missing one.
        if (withCosts) {
            const auto cost = articleCosts.find(article.id);
            article.cost = cost == articleCosts.end() ? 0.0 : cost->second;
        }
        articles.push_back(std::move(article));
    });

    std::vector<engine::GlassRef> glass;
    eachRow(list(results, 1), "glass_types", [&](const Json &row) {
        engine::GlassRef ref = glassFromRow(row);
        if (withCosts) {
            const auto cost = glassCosts.find(ref.id);
            ref.costM2 = cost == glassCosts.end() ? 0.0 : cost->second;
        }
        glass.push_back(std::move(ref));
    });

    std::vector<engine::ColorRef> colors;
    Catalog::ColorValues colorValues;
    eachRow(list(results, 2), "colors", [&](const Json &row) {
        auto [color, hex] = colorFromRow(row);
        colorValues.insert_or_assign(color.id, colorValue(hex));
        colors.push_back(std::move(color));
    });

    std::vector<CatalogNorm> norms;
    eachRow(list(results, 3), "norms", [&](const Json &row) { norms.push_back(normFromRow(row)); });

    return std::make_shared<const Catalog>(std::move(articles), std::move(colorValues), std::move(colors),
                                           std::move(glass), std::move(norms), std::move(systems), false);
}

// Splits the key at its dots: in "catalog.c1.true.u7" part 2 is "true", so it goes;
// "catalog.c1.false" stays. This covers all companies and users in the store, not just the current
// ones.
void CatalogRepo::forgetCostCaches(data::Offline &offline)
{
    for (const QString &key : offline.cachedKeys(keyPrefix()))
        if (key.section(QLatin1Char('.'), 2, 2) == QLatin1String("true"))
            offline.forget(key);
}

// The offline store is the context object of the connection, so Qt drops the connection when the
// store is destroyed and the captured reference is not used after that. Call it once per pair: a
// second call adds a second connection.
void CatalogRepo::forgetCostCachesAtSignOut(client::Client &client, data::Offline &offline)
{
    QObject::connect(&client, &client::Client::authStateChanged, &offline,
                     [&offline](client::AuthEvent event) {
                         if (event == client::AuthEvent::SignedOut)
                             forgetCostCaches(offline);
                     });
}

} // namespace mirovel::catalog
