/*
 * Declares the tables that hold what a company works with and what it costs: systems, articles,
 * glass, colors, norms and warehouses. Each block opens one table on the Schema, chains rules onto
 * its columns and ends by setting its access, and its reference goes out of scope before the next
 * table is opened. Selling prices and cost prices live in separate tables because select is
 * granted per table. The blocks link to each other by table name: articles and norms to systems,
 * norms and article_costs to articles, glass_costs to glass_types.
 */
#include "backend/schema.h"

namespace mirovel::backend {

using namespace roles;

namespace {

// Shared by systems, articles, glass_types, colors and warehouses, so a change here reaches all
// five. With remove set to None, no role deletes such a row through these rules. norms allows
// deletion and the two cost tables use another select role, so those spell out their own access.
const Access catalogAccess{.scope = Scope::Company,
                           .select = OFF,
                           .insert = MGR,
                           .update = {{.roles = MGR, .columns = {}}},
                           .remove = None};

} // namespace

void declareCatalogTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("systems"), true).stamped();
        t.id();
        t.text(QStringLiteral("name")).req().bound(bounds::name);
        t.text(QStringLiteral("brand")).req().def("");
        t.text(QStringLiteral("material")).req();
        t.json(QStringLiteral("geometry"));
        t.real(QStringLiteral("uf"));
        t.integer(QStringLiteral("sort")).req().countsUp();
        t.boolean(QStringLiteral("is_active")).req().def(true);
        t.access = catalogAccess;
    }
    {
        Table &t = schema.table(QStringLiteral("articles"), true).stamped();
        t.id();
        // QStringLiteral accepts only a literal written in place, so names taken from a loop
        // variable go through QLatin1String.
        for (const char *name : {"code", "name", "kind", "unit"})
            t.text(QLatin1String(name)).req().bound(bounds::name);
        // Deleting a system clears this link and keeps the article. The column must stay without
        // req, since a required column could not be set to null.
        t.text(QStringLiteral("system_id")).refs(QStringLiteral("systems"), OnDelete::SetNull);
        t.real(QStringLiteral("sell_price")).req().def(0).money();
        t.real(QStringLiteral("waste_pct")).req().def(0);
        t.integer(QStringLiteral("bar_length_mm"));
        t.boolean(QStringLiteral("color_dependent")).req().def(false);
        for (const char *name : {"min_stock", "weight_per_unit", "u_value", "width_mm"})
            t.real(QLatin1String(name));
        // The unique key below covers only rows where this is true. While AB-1 is active, ab-1 is
        // refused in the same company; once AB-1 is switched off, ab-1 is accepted, and switching
        // AB-1 back on then collides with it.
        t.boolean(QStringLiteral("is_active")).req().def(true);
        // A deactivated code may be used again; ASCII case folding is the same on every store.
        t.uniques.append(UniqueKey{QStringLiteral("articles_company_id_code_key"),
                                   {},
                                   QStringLiteral("company_id, lower(code)"),
                                   QStringLiteral("is_active")});
        t.access = catalogAccess;
    }
    {
        // Cost prices sit apart from articles so that COST governs who reads them, while
        // sell_price is read under OFF with the rest of the article.
        Table &t = schema.table(QStringLiteral("article_costs"), true);
        // The article id is itself the key, so an article has at most one cost row, and the
        // cascade removes that row together with the article.
        t.primaryKey = {QStringLiteral("article_id")};
        t.text(QStringLiteral("article_id")).req().refs(QStringLiteral("articles"), OnDelete::Cascade);
        t.real(QStringLiteral("cost_price")).req().def(0).money();
        t.access = {.scope = Scope::Company,
                    .select = COST,
                    .insert = MGR,
                    .update = {{.roles = MGR, .columns = {}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("glass_types"), true).stamped();
        t.id();
        // Glass and color codes are not required and carry no unique key, so two rows may share a
        // code. Only articles enforces distinct codes.
        t.text(QStringLiteral("code")).bound(bounds::name);
        t.text(QStringLiteral("composition"));
        t.text(QStringLiteral("name")).req().bound(bounds::name);
        t.integer(QStringLiteral("panes"));
        t.real(QStringLiteral("thickness_mm"));
        t.real(QStringLiteral("ug"));
        t.real(QStringLiteral("price_m2")).req().def(0).money();
        t.real(QStringLiteral("min_area_m2")).req().def(0);
        t.boolean(QStringLiteral("is_favorite")).req().def(false);
        t.integer(QStringLiteral("sort")).req().countsUp();
        t.boolean(QStringLiteral("is_active")).req().def(true);
        t.access = catalogAccess;
    }
    {
        // The same split as for articles: price_m2 stays in glass_types, while cost_m2 is kept
        // here under COST, at most one row for each glass.
        Table &t = schema.table(QStringLiteral("glass_costs"), true);
        t.primaryKey = {QStringLiteral("glass_id")};
        t.text(QStringLiteral("glass_id")).req().refs(QStringLiteral("glass_types"), OnDelete::Cascade);
        t.real(QStringLiteral("cost_m2")).req().def(0).money();
        t.access = {.scope = Scope::Company,
                    .select = COST,
                    .insert = MGR,
                    .update = {{.roles = MGR, .columns = {}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("colors"), true);
        t.id();
        t.text(QStringLiteral("code")).bound(bounds::name);
        t.text(QStringLiteral("name")).req().bound(bounds::name);
        t.text(QStringLiteral("hex")).req();
        t.real(QStringLiteral("surcharge_pct")).req().def(0);
        t.boolean(QStringLiteral("is_foil")).req().def(false);
        t.integer(QStringLiteral("sort")).req().countsUp();
        t.boolean(QStringLiteral("is_active")).req().def(true);
        t.access = catalogAccess;
    }
    {
        Table &t = schema.table(QStringLiteral("norms"), true);
        t.id();
        // Required, unlike system_id below: a norm cannot exist without its article, but it
        // outlives its system with the link emptied.
        t.text(QStringLiteral("article_id")).req().refs(QStringLiteral("articles"));
        t.text(QStringLiteral("qty_formula")).req();
        t.text(QStringLiteral("system_id")).refs(QStringLiteral("systems"), OnDelete::SetNull);
        t.text(QStringLiteral("opening"));
        t.text(QStringLiteral("condition"));
        t.integer(QStringLiteral("sort")).req().countsUp();
        t.boolean(QStringLiteral("is_active")).req().def(true);
        // The one table here whose rows MGR may delete outright as well as switch off through
        // is_active.
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = MGR,
                    .update = {{.roles = MGR, .columns = {}}},
                    .remove = MGR};
    }
    {
        Table &t = schema.table(QStringLiteral("warehouses"), true);
        t.id();
        t.text(QStringLiteral("name")).req().bound(bounds::name);
        t.boolean(QStringLiteral("is_default")).req().def(false);
        t.access = catalogAccess;
    }
}

} // namespace mirovel::backend
