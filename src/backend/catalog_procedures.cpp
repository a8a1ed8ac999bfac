#include "backend/api_error.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/rows.h"
#include "backend/starter_catalog.h"
#include "backend/store.h"
#include "engine/system_geometry.h"

#include <QSet>

namespace mirovel::backend {

namespace {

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
    static QString asciiLower(const QString &text)
    {
        QString lower = text;
        for (QChar &c : lower)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        return lower;
    }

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

} // namespace

Json Procedures::seedCatalog(Context &context)
{
    const Json &param = context.params["p_company"];
    if (!param.is_string() || param.get<std::string>().empty())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"), QStringLiteral("p_company is required"));
    const QString companyId = QString::fromStdString(param.get<std::string>());
    requireRole(context.caller, companyId, roles::MGR, QStringLiteral("seed_catalog"));
    // Concurrent calls for one company queue here until the first commits, and then find its
    // rows. SQLite's write transaction already excludes every other writer.
    if (m_store.dialect().kind() == SqlDialect::Kind::Postgres)
        m_store.exec(QStringLiteral("SELECT id FROM companies WHERE id = ? FOR UPDATE"), {companyId});

    StarterWriter writer(m_store, companyId);
    if (!writer.hasActiveSystem()) {
        step(QStringLiteral("seed_catalog:seed"));
        writer.seed();
    }
    step(QStringLiteral("seed_catalog:extras"));
    writer.ensureExtras();
    return writer.written() > 0;
}

} // namespace mirovel::backend
