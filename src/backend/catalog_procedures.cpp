#include "backend/api_error.h"
#include "backend/crypto.h"
#include "backend/job_cost_sums.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/procedures.h"
#include "backend/request_deadline.h"
#include "backend/roles.h"
#include "backend/row_writer.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/starter_catalog.h"
#include "backend/store.h"
#include "engine/system_geometry.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirovel::backend {

namespace {

/** Codes are unique per company after ASCII case folding, the same on every store. */
QString asciiLower(const QString &text)
{
    QString lower = text;
    for (QChar &c : lower)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return lower;
}

/** Writes the starter catalogue for one company inside the caller's transaction. Every article
 *  gets its cost row; an article whose code the company already uses among its active articles
 *  is left out (with its cost row and norm), so a company that deactivated its systems but kept
 *  their profiles can be seeded again instead of being refused for good. */
class StarterWriter
{
public:
    StarterWriter(Store &store, QString companyId) : m_store(store), m_companyId(std::move(companyId))
    {
        StoreQuery codes =
            m_store.exec(QStringLiteral("SELECT code FROM articles WHERE company_id = ? AND is_active = ?"),
                         {m_companyId, sqlBool(m_store, true)});
        while (codes.next())
            m_codes.insert(asciiLower(codes.value(0).toString()));
    }

    bool hasRow(const char *table, const QString &extraCondition = {}, const QVariantList &extraBinds = {})
    {
        QVariantList binds{m_companyId};
        binds << extraBinds;
        StoreQuery found = m_store.exec(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table) +
                                            QStringLiteral(" WHERE company_id = ?") + extraCondition +
                                            QStringLiteral(" LIMIT 1"),
                                        binds);
        return found.next();
    }

    bool hasActiveSystem()
    {
        return hasRow("systems", QStringLiteral(" AND is_active = ?"), {sqlBool(m_store, true)});
    }

    /** Colours, glass, the two systems with their profiles, the panel, the fittings with their
     *  norms and the warehouse. */
    void seed()
    {
        if (!hasRow("colors")) {
            int sort = 0;
            for (const starter::Color &color : starter::colors())
                insert("colors", Json{{"code", color.code},
                                      {"name", color.name},
                                      {"hex", color.hex},
                                      {"surcharge_pct", color.surchargePct},
                                      {"is_foil", color.isFoil},
                                      {"sort", sort++}});
        }
        // Inactive glass counts too: a company that cleared its glass list keeps it cleared.
        if (!hasRow("glass_types")) {
            int sort = 1;
            for (const starter::Glass &glass : starter::glass()) {
                Json row{{"code", glass.code},
                         {"name", glass.composition},
                         {"composition", glass.composition},
                         {"panes", glass.panes},
                         {"thickness_mm", glass.thicknessMm},
                         {"price_m2", glass.priceM2},
                         {"min_area_m2", glass.minAreaM2},
                         {"sort", sort++}};
                if (glass.ug > 0)
                    row["ug"] = glass.ug;
                const Json stored = insert("glass_types", std::move(row));
                insert("glass_costs",
                       Json{{"glass_id", stored["id"]}, {"cost_m2", starter::glassCost(glass.priceM2)}});
            }
        }
        int systemSort = 0;
        for (const starter::System &system : starter::systems()) {
            const engine::SystemGeometry geometry = system.geometry();
            const Json stored = insert("systems", Json{{"brand", system.brand},
                                                       {"name", system.name},
                                                       {"material", system.material},
                                                       {"geometry", geometry.toJson()},
                                                       {"sort", systemSort++}});
            for (const starter::RoleArticle &article : system.articles)
                writeArticle(Json{{"code", std::string(system.codePrefix) + "-" + article.suffix},
                                  {"name", article.name},
                                  {"kind", article.kind},
                                  {"unit", "m"},
                                  {"system_id", stored["id"]},
                                  {"sell_price", article.sellPrice},
                                  {"waste_pct", starter::roleWastePct(article.kind)},
                                  {"bar_length_mm", article.barLengthMm},
                                  {"color_dependent", starter::roleColorDependent(article.kind)},
                                  {"min_stock", 30}},
                             article.cost);
        }
        const starter::Extra &panel = starter::panel();
        writeArticle(Json{{"code", panel.code},
                          {"name", panel.name},
                          {"kind", panel.kind},
                          {"unit", panel.unit},
                          {"sell_price", panel.sellPrice}},
                     panel.cost);
        int normSort = 0;
        for (const starter::Fitting &fitting : starter::fittings()) {
            const bool labour = std::string_view(fitting.kind) == "other";
            const Json id = writeArticle(Json{{"code", fitting.code},
                                              {"name", fitting.name},
                                              {"kind", fitting.kind},
                                              {"unit", fitting.unit},
                                              {"sell_price", fitting.sellPrice},
                                              {"min_stock", labour ? Json() : Json(10)}},
                                         fitting.cost);
            const int sort = normSort++;
            if (id.is_null())
                continue;
            insert("norms", Json{{"article_id", id},
                                 {"qty_formula", fitting.qtyFormula},
                                 {"opening", fitting.opening ? Json(fitting.opening) : Json()},
                                 {"sort", sort}});
        }
        // One default warehouse is enough; a company seeded again keeps the one it has.
        if (!hasRow("warehouses"))
            insert("warehouses", Json{{"name", starter::kWarehouseName}, {"is_default", true}});
    }

    /** Shutters, drives, the mosquito net, sills and extension profiles, for a company that has
     *  no article of a shutter or add-on kind, active or not. True when it wrote any. */
    bool ensureExtras()
    {
        if (hasRow("articles", QStringLiteral(" AND kind IN (?, ?, ?, ?)"),
                   {QStringLiteral("shutter"), QStringLiteral("blind"), QStringLiteral("mosquito_net"),
                    QStringLiteral("sill")}))
            return false;
        const int before = m_written;
        for (const starter::Extra &extra : starter::extras())
            writeArticle(Json{{"code", extra.code},
                              {"name", extra.name},
                              {"kind", extra.kind},
                              {"unit", extra.unit},
                              {"sell_price", extra.sellPrice}},
                         extra.cost);
        return m_written > before;
    }

    int written() const { return m_written; }

private:
    Json insert(const char *table, Json row)
    {
        row["company_id"] = m_companyId.toStdString();
        ++m_written;
        return insertRow(m_store, QLatin1String(table), std::move(row));
    }

    /** The new article's id, or null when its code is taken. */
    Json writeArticle(Json row, double cost)
    {
        const QString code = asciiLower(QString::fromStdString(row["code"].get<std::string>()));
        if (m_codes.contains(code))
            return Json();
        m_codes.insert(code);
        const Json id = insert("articles", std::move(row))["id"];
        insert("article_costs", Json{{"article_id", id}, {"cost_price", cost}});
        return id;
    }

    Store &m_store;
    QString m_companyId;
    QSet<QString> m_codes; // ASCII-lower-cased codes of the company's active articles
    int m_written = 0;
};

/** An object of the given fields, whose keys are distinct: appended as they are, without the ordered
 *  object's search for each key among the ones before (fifty thousand rows of an import are a few
 *  hundred thousand fields). */
Json fieldsOf(std::initializer_list<std::pair<const char *, Json>> fields)
{
    Json object = Json::object();
    auto &list = fieldList(object);
    list.reserve(fields.size());
    for (const auto &[key, value] : fields)
        list.emplace_back(key, value);
    return object;
}

/** The most rows one import may carry; a spreadsheet of articles is far smaller. */
constexpr std::size_t kMaxImportRows = 50'000;

/** A text field of an import row, trimmed; none when absent or not text. */
std::optional<QString> importText(const Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        return std::nullopt;
    const std::string &text = found->get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
}

/** A number field of an import row: none when absent or null; false in `ok` when it is something
 *  other than a number the column it goes to takes (money is finite and within its bound). */
std::optional<double> importNumber(const Json &row, const char *key, const Column &column, bool &ok)
{
    const auto found = row.find(key);
    if (found == row.end() || found->is_null())
        return std::nullopt;
    if (!found->is_number() || !column.admits(found->get<double>())) {
        ok = false;
        return std::nullopt;
    }
    return found->get<double>();
}

/** A new article of an import as it is stored; the rest of its columns take their defaults. */
struct NewArticle
{
    std::string id;
    std::string code;
    std::string name;
    std::string kind;
    std::string unit;
    double price = 0;
    std::optional<double> cost;
};

/** The new articles of an import and their costs, many rows to a statement. On PostgreSQL the rows go
 *  over as JSON text written straight from the import's own rows, a few thousand to a statement, each
 *  holding only what differs from row to row (the company, the time and every column the import leaves
 *  to its default are given once); one statement reads that text once and writes both the articles and
 *  the cost rows of those it inserted. On SQLite, which has no round trips, the articles and then their
 *  costs go in as the service inserts any rows. */
class NewArticleWriter
{
public:
    NewArticleWriter(Store &store, const QString &companyId, const std::vector<NewArticle> &articles)
        : m_store(store), m_companyId(companyId), m_articles(articles)
    {}

    /** The articles; on PostgreSQL with their costs, in the same statements. */
    void writeArticles()
    {
        if (!postgres()) {
            QList<Json> rows;
            rows.reserve(qsizetype(m_articles.size()));
            for (const NewArticle &article : m_articles)
                rows.append(fieldsOf({{"id", article.id},
                                      {"company_id", m_companyId.toStdString()},
                                      {"code", article.code},
                                      {"name", article.name},
                                      {"kind", article.kind},
                                      {"unit", article.unit},
                                      {"sell_price", article.price}}));
            insertRows(m_store, QStringLiteral("articles"), rows);
            return;
        }
        const QVariant articleTime = stamp(QStringLiteral("articles"));
        const QVariant costTime = stamp(QStringLiteral("article_costs"));
        // Each cost row is joined to the article its statement inserted, by the id that came back.
        for (const QString &part : parts())
            m_store.exec(
                QStringLiteral(
                    "WITH v AS MATERIALIZED (SELECT * FROM json_to_recordset(?::json) "
                    "AS r(id text, code text, name text, kind text, unit text, "
                    "price double precision, cost double precision)), "
                    "a AS (INSERT INTO articles (company_id, id, code, name, kind, unit, sell_price, "
                    "created_at, updated_at) SELECT ?, v.id, v.code, v.name, v.kind, v.unit, "
                    "v.price, ?::timestamptz, ?::timestamptz FROM v RETURNING id) "
                    "INSERT INTO article_costs (company_id, article_id, cost_price, created_at) "
                    "SELECT ?, a.id, v.cost, ?::timestamptz FROM a JOIN v ON v.id = a.id "
                    "WHERE v.cost IS NOT NULL"),
                {part, m_companyId, articleTime, articleTime, m_companyId, costTime});
    }

    /** The costs of the articles, where writeArticles() did not write them beside the articles. */
    void writeCosts()
    {
        if (postgres())
            return;
        QList<Json> rows;
        for (const NewArticle &article : m_articles) {
            if (article.cost)
                rows.append(fieldsOf({{"article_id", article.id},
                                      {"company_id", m_companyId.toStdString()},
                                      {"cost_price", *article.cost}}));
        }
        insertRows(m_store, QStringLiteral("article_costs"), rows);
    }

private:
    bool postgres() const { return m_store.dialect().kind() == SqlDialect::Kind::Postgres; }

    /** The store's time as a row of the table stores it. */
    QVariant stamp(const QString &table) const
    {
        const Column &column = *Schema::instance().find(table)->column(QStringLiteral("created_at"));
        return m_store.toSql(column, Json(Store::timestampText(m_store.now()).toStdString()));
    }

    /** The articles as JSON arrays of a few thousand objects each. */
    QList<QString> parts() const
    {
        QList<QString> parts;
        constexpr std::size_t rowsPerStatement = 5000;
        std::string text;
        for (std::size_t first = 0; first < m_articles.size(); first += rowsPerStatement) {
            RequestDeadline::check();
            text.clear();
            const std::size_t last = std::min(m_articles.size(), first + rowsPerStatement);
            for (std::size_t i = first; i < last; ++i) {
                const NewArticle &article = m_articles[i];
                text += i == first ? "[{\"id\":" : ",{\"id\":";
                appendJsonString(text, article.id);
                text += ",\"code\":";
                appendJsonString(text, article.code);
                text += ",\"name\":";
                appendJsonString(text, article.name);
                text += ",\"kind\":";
                appendJsonString(text, article.kind);
                text += ",\"unit\":";
                appendJsonString(text, article.unit);
                text += ",\"price\":";
                appendJsonReal(text, article.price);
                text += ",\"cost\":";
                if (article.cost)
                    appendJsonReal(text, *article.cost);
                else
                    text += "null";
                text += '}';
            }
            text += ']';
            parts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        return parts;
    }

    Store &m_store;
    const QString &m_companyId;
    const std::vector<NewArticle> &m_articles;
};

/** Known articles and cost rows changed by an import, written together at its end. */
struct ImportChanges
{
    Json articles = Json::array(); // {id, name, price (null: kept)}
    Json costs = Json::array();    // {article_id, cost}
};

/** Writes the changes, leaving alone a row that already holds what the import gives it (a file
 *  imported again rewrites no row, none of its index entries and no job sum that counts its price): on
 *  PostgreSQL a few set-based statements, each of a few thousand rows handed over as one JSON value (a
 *  statement per row took 13–21 s for 50,000 rows over the network); on SQLite, which has no round
 *  trips, a prepared statement per row. */
void writeImportChanges(Store &store, const ImportChanges &changes)
{
    const QString now = Store::timestampText(store.now());
    if (store.dialect().kind() != SqlDialect::Kind::Postgres) {
        for (const Json &article : changes.articles) {
            RequestDeadline::check();
            Json values{{"name", article["name"]}, {"is_active", true}};
            const QString name = textOf(article, "name");
            QString differs = QStringLiteral("name IS NOT ? OR is_active = 0");
            QVariantList binds{textOf(article, "id"), name};
            if (!article["price"].is_null()) {
                values["sell_price"] = article["price"];
                differs += QStringLiteral(" OR sell_price IS NOT ?");
                binds.append(article["price"].get<double>());
            }
            updateRows(store, QStringLiteral("articles"), values,
                       QStringLiteral("id = ? AND (") + differs + QLatin1Char(')'), binds);
        }
        for (const Json &cost : changes.costs)
            updateRows(store, QStringLiteral("article_costs"), Json{{"cost_price", cost["cost"]}},
                       QStringLiteral("article_id = ? AND cost_price IS NOT ?"),
                       {textOf(cost, "article_id"), cost["cost"].get<double>()});
        return;
    }
    constexpr std::size_t perStatement = 5000;
    const auto inParts = [&](const Json &rows, const QString &sql, const QVariantList &before) {
        for (std::size_t first = 0; first < rows.size(); first += perStatement) {
            const std::size_t last = std::min(rows.size(), first + perStatement);
            const Json part(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(last));
            QVariantList binds = before;
            binds.append(QString::fromStdString(part.dump()));
            store.exec(sql, binds);
        }
    };
    inParts(changes.articles,
            QStringLiteral("UPDATE articles AS a SET name = v.name, is_active = TRUE, "
                           "sell_price = COALESCE(v.price, a.sell_price), updated_at = ? "
                           "FROM json_to_recordset(?::json) AS v(id text, name text, price double precision) "
                           "WHERE a.id = v.id AND (a.name IS DISTINCT FROM v.name OR NOT a.is_active "
                           "OR a.sell_price IS DISTINCT FROM COALESCE(v.price, a.sell_price))"),
            {now});
    inParts(changes.costs,
            QStringLiteral("UPDATE article_costs AS c SET cost_price = v.cost "
                           "FROM json_to_recordset(?::json) AS v(article_id text, cost double precision) "
                           "WHERE c.article_id = v.article_id AND c.cost_price IS DISTINCT FROM v.cost"),
            {});
}

} // namespace

Json Procedures::importArticles(Context &context)
{
    const QString companyId = companyParam(context);
    requireRole(context.caller, companyId, roles::MGR, QStringLiteral("import_articles"));
    const Json &rows = context.params["p_rows"];
    if (!rows.is_array())
        throw ApiError::invalidValue(QStringLiteral("p_rows must be an array"));
    if (rows.size() > kMaxImportRows)
        throw ApiError::validationFailed(QStringLiteral("at most %1 rows per import").arg(kMaxImportRows));
    // Two imports of one company run one after the other, so both see each other's new codes.
    lockRow(m_store, QStringLiteral("companies"), QStringLiteral("id"), companyId);

    QHash<QString, QString> idByCode; // ASCII-lower-cased code of an active article → its id
    {
        StoreQuery found = m_store.exec(
            QStringLiteral("SELECT id, code FROM articles WHERE company_id = ? AND is_active = ?"),
            {companyId, sqlBool(m_store, true)});
        while (found.next())
            idByCode.insert(asciiLower(found.value(1).toString()), found.value(0).toString());
    }
    QSet<QString> costed; // articles that have a cost row
    {
        StoreQuery found = m_store.exec(
            QStringLiteral("SELECT article_id FROM article_costs WHERE company_id = ?"), {companyId});
        while (found.next())
            costed.insert(found.value(0).toString());
    }

    const Column &priceColumn =
        *Schema::instance().find(QStringLiteral("articles"))->column(QStringLiteral("sell_price"));
    const Column &costColumn =
        *Schema::instance().find(QStringLiteral("article_costs"))->column(QStringLiteral("cost_price"));
    const std::string company = companyId.toStdString();
    std::vector<NewArticle> newArticles;
    QList<Json> firstCosts; // of known articles without a cost row
    ImportChanges changes;
    QSet<QString> seen;
    // The reply is written as the rows are read: a result per row, in the file's order.
    std::string reply = "{\"results\":[";
    int inserted = 0;
    int updated = 0;
    int refused = 0;
    const auto answer = [&](const std::optional<QString> &code, const char *status, const std::string *id,
                            const char *reason) {
        reply += inserted + updated + refused == 0 ? "{\"code\":" : ",{\"code\":";
        if (code)
            appendJsonString(reply, code->toStdString());
        else
            reply += "null";
        reply += ",\"status\":";
        appendJsonString(reply, status);
        reply += ",\"id\":";
        if (id)
            appendJsonString(reply, *id);
        else
            reply += "null";
        reply += ",\"reason\":";
        if (reason)
            appendJsonString(reply, reason);
        else
            reply += "null";
        reply += '}';
    };
    for (const Json &row : rows) {
        RequestDeadline::check();
        std::optional<QString> code;
        const auto refuse = [&](const char *reason) {
            answer(code, "refused", nullptr, reason);
            ++refused;
        };
        if (!row.is_object()) {
            refuse("missing_code");
            continue;
        }
        code = importText(row, "code");
        const std::optional<QString> name = importText(row, "name");
        const QString kind = importText(row, "kind").value_or(QString());
        const QString unit = importText(row, "unit").value_or(QString());
        bool numbersOk = true;
        const std::optional<double> price = importNumber(row, "price", priceColumn, numbersOk);
        const std::optional<double> cost = importNumber(row, "cost", costColumn, numbersOk);
        if (!code || code->isEmpty()) {
            refuse("missing_code");
            continue;
        }
        if (!name || name->isEmpty()) {
            refuse("missing_name");
            continue;
        }
        if (characterCount(*code) > bounds::name || characterCount(*name) > bounds::name ||
            characterCount(kind) > bounds::name || characterCount(unit) > bounds::name) {
            refuse("too_long");
            continue;
        }
        if (!numbersOk) {
            refuse("bad_number");
            continue;
        }
        const QString lower = asciiLower(*code);
        if (seen.contains(lower)) {
            refuse("duplicate");
            continue;
        }
        seen.insert(lower);

        // Every text written goes to the store inside JSON, past the store's own check of bound texts.
        const auto written = [](const QString &text) {
            if (text.contains(QChar(0)))
                throw ApiError::nulInText();
            return text.toStdString();
        };
        const auto known = idByCode.constFind(lower);
        if (known != idByCode.constEnd()) {
            // A known article keeps its code, kind and unit; a price left empty keeps its price.
            const std::string id = known->toStdString();
            changes.articles.push_back(
                fieldsOf({{"id", id}, {"name", written(*name)}, {"price", price ? Json(*price) : Json()}}));
            if (cost && costed.contains(*known))
                changes.costs.push_back(fieldsOf({{"article_id", id}, {"cost", *cost}}));
            else if (cost)
                firstCosts.append(
                    fieldsOf({{"article_id", id}, {"company_id", company}, {"cost_price", *cost}}));
            answer(code, "updated", &id, nullptr);
            ++updated;
        } else {
            NewArticle article{crypto::uuidV4().toStdString(),
                               written(*code),
                               written(*name),
                               kind.isEmpty() ? std::string("other") : written(kind),
                               unit.isEmpty() ? std::string("pcs") : written(unit),
                               price.value_or(0),
                               cost};
            idByCode.insert(lower, QString::fromStdString(article.id));
            answer(code, "inserted", &article.id, nullptr);
            newArticles.push_back(std::move(article));
            ++inserted;
        }
    }
    reply += "],\"inserted\":" + std::to_string(inserted) + ",\"updated\":" + std::to_string(updated) +
             ",\"refused\":" + std::to_string(refused) + '}';
    // Thousands of prices may change, many of them counted in one order's material.
    gatherJobSums(m_store);
    writeImportChanges(m_store, changes);
    NewArticleWriter writer(m_store, companyId, newArticles);
    step(QStringLiteral("import_articles:insert"));
    writer.writeArticles();
    step(QStringLiteral("import_articles:costs"));
    writer.writeCosts();
    insertRows(m_store, QStringLiteral("article_costs"), firstCosts);
    return writtenJson(std::move(reply));
}

Json Procedures::seedCatalog(Context &context)
{
    const QString companyId = companyParam(context);
    requireRole(context.caller, companyId, roles::MGR, QStringLiteral("seed_catalog"));
    // Concurrent calls for one company queue here until the first commits, and then find its
    // rows. SQLite's write transaction already excludes every other writer.
    lockRow(m_store, QStringLiteral("companies"), QStringLiteral("id"), companyId);

    StarterWriter writer(m_store, companyId);
    if (!writer.hasActiveSystem()) {
        step(QStringLiteral("seed_catalog:seed"));
        writer.seed();
    }
    step(QStringLiteral("seed_catalog:extras"));
    writer.ensureExtras();
    return writer.written() > 0;
}

Json Procedures::saveArticle(Context &context)
{
    const Json &company = context.params["p_company"];
    if (!company.is_string() || company.get<std::string>().empty())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"), QStringLiteral("p_company is required"));
    const QString companyId = QString::fromStdString(company.get<std::string>());
    requireRole(context.caller, companyId, roles::MGR, QStringLiteral("save_article"));
    const Json &id = context.params["p_id"];
    if (!id.is_null() && (!id.is_string() || id.get<std::string>().empty()))
        throw ApiError::invalidValue(QStringLiteral("p_id must be an article id or null"));
    const Json &values = context.params["p_article"];
    if (!values.is_object())
        throw ApiError::invalidValue(QStringLiteral("p_article must be an object"));
    for (const char *own : {"id", "company_id"})
        if (values.contains(own))
            throw ApiError::invalidValue(QStringLiteral("p_article may not set %1").arg(QLatin1String(own)));
    const Json &cost = context.params["p_cost"];
    if (!cost.is_number() || !std::isfinite(cost.get<double>()))
        throw ApiError::invalidValue(QStringLiteral("p_cost must be a number"));

    // Written through the table endpoints' writer and rules, under the caller's rights: the same
    // checks (columns, bounds, the system's company, the unique code) as two separate writes.
    const Permissions permissions(m_store, context.caller);
    const WriteContext write{m_store, permissions, m_settings, Store::timestampText(m_store.now()),
                             [](const Json &) {}};
    const Table &articles = *Schema::instance().find(QStringLiteral("articles"));
    Json articleId = id;
    if (id.is_null()) {
        Json row = values;
        row["company_id"] = company;
        const QList<Json> keys = RowWriter(write, articles).insert(Json::array({row}));
        articleId = keys.value(0).value("id", Json());
    } else {
        Filter byId;
        byId.column = articles.column(QStringLiteral("id"));
        byId.values = {m_store.toSql(*byId.column, id)};
        Filter byCompany;
        byCompany.column = articles.column(QStringLiteral("company_id"));
        byCompany.values = {m_store.toSql(*byCompany.column, company)};
        RowWriter(write, articles).update(values, {byId, byCompany});
    }
    step(QStringLiteral("save_article:cost"));
    const Table &costs = *Schema::instance().find(QStringLiteral("article_costs"));
    const Json costRow{{"article_id", articleId}, {"company_id", company}, {"cost_price", cost}};
    RowWriter(write, costs).upsert(Json::array({costRow}), {costs.column(QStringLiteral("article_id"))});
    return articleId;
}

} // namespace mirovel::backend
