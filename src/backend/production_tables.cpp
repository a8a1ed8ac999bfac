/*
 * Declares the tables for orders, stock and purchasing, each in its own block that names the
 * table, adds its columns and keys, and ends with who may read and write it. The blocks refer to
 * each other by table name, so a reference may name a table declared further down, as stock_moves
 * does with purchase_orders. Every table here is scoped to the company. Stock is never stored as a
 * figure: stock_moves holds the movements and stock_levels is a view that sums them.
 */
#include "backend/bounded_values.h"
#include "backend/schema.h"
#include "engine/order_status.h"

namespace mirovel::backend {

using namespace roles;

void declareProductionTables(Schema &schema)
{
    // The status lists come from the engine's constants, so the values these columns accept follow
    // the engine instead of a second list kept here.
    const QStringList stages = storedNames(engine::kOrderStatuses);
    // Orders, their items and their units share this default, so all three start at the same
    // stage.
    const std::string newStage(engine::name(engine::OrderStage::newOrder));
    const QStringList purchaseStatuses = storedNames(engine::kPurchaseOrderStatuses);
    {
        Table &t = schema.table(QStringLiteral("orders"), true).stamped();
        t.id();
        t.text(QStringLiteral("number")).srv();
        t.text(QStringLiteral("status")).req().srv().def(newStage).among(stages);
        t.text(QStringLiteral("customer_id")).refs(QStringLiteral("customers"), OnDelete::SetNull);
        t.text(QStringLiteral("quote_id")).refs(QStringLiteral("quotes"), OnDelete::SetNull);
        t.date(QStringLiteral("due_date"));
        t.text(QStringLiteral("created_by")).srv();
        // At most one order per quote. SQL lets NULLs repeat in a unique key, so orders without a
        // quote, or whose quote was deleted, do not collide.
        t.unique(QStringLiteral("orders_quote_id_key"), {QStringLiteral("quote_id")});
        // The due date is the one column these rules open to change, and no role may insert or
        // remove an order through them.
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = None,
                    .update = {{.roles = MAKE, .columns = {QStringLiteral("due_date")}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("order_items"), true);
        t.id();
        t.text(QStringLiteral("order_id")).req().refs(QStringLiteral("orders"), OnDelete::Cascade);
        // Carries no reference, unlike order_id, so no delete rule is declared here for the
        // quote's position.
        t.text(QStringLiteral("quote_item_id"));
        t.text(QStringLiteral("kind")).req();
        t.text(QStringLiteral("position")).req();
        t.text(QStringLiteral("name")).req().def("");
        t.integer(QStringLiteral("qty")).req();
        t.json(QStringLiteral("design")).req();
        t.text(QStringLiteral("status")).req().srv().def(newStage);
        t.json(QStringLiteral("bom")).req().def(Json::array());
        t.integer(QStringLiteral("sort"));
        t.access = {.scope = Scope::Company, .select = OFF, .insert = None, .update = {}, .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("units"), true).stamped();
        t.id();
        // Has no reference of its own. Deleting an order still reaches its units, in two steps:
        // the order takes its items along, and each item takes its units.
        t.text(QStringLiteral("order_id")).req();
        t.text(QStringLiteral("item_id")).req().refs(QStringLiteral("order_items"), OnDelete::Cascade);
        t.integer(QStringLiteral("serial")).req().atLeast(1);
        t.text(QStringLiteral("code")).srv();
        t.text(QStringLiteral("status")).req().srv().def(newStage);
        t.text(QStringLiteral("scanned_by")).srv();
        t.unique(QStringLiteral("units_code_key"), {QStringLiteral("code")});
        t.access = {.scope = Scope::Company, .select = OFF, .insert = None, .update = {}, .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("stock_moves"), true);
        t.id();
        t.text(QStringLiteral("article_id")).req().refs(QStringLiteral("articles"));
        t.text(QStringLiteral("warehouse_id"));
        t.text(QStringLiteral("kind")).req().among({"purchase", "consume", "adjust"});
        t.real(QStringLiteral("qty")).req().stock();
        t.text(QStringLiteral("note"));
        t.text(QStringLiteral("actor")).srv();
        // Deleting an order keeps its moves, so the stock does not change. The emptied order_id
        // also takes the move out of the consumption key below, which covers only rows with an
        // order.
        t.text(QStringLiteral("order_id")).refs(QStringLiteral("orders"), OnDelete::SetNull);
        t.text(QStringLiteral("po_id")).refs(QStringLiteral("purchase_orders"), OnDelete::SetNull);
        // One consumption per order and article, so a repeated stock check cannot take material twice.
        t.unique(QStringLiteral("stock_moves_consume_key"),
                 {QStringLiteral("order_id"), QStringLiteral("article_id")},
                 QStringLiteral("kind = 'consume' AND order_id IS NOT NULL"));
        // Moves can be added but not changed or removed under these rules, so a wrong quantity is
        // put right by a further move, such as an "adjust".
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = MAKE | Accountant,
                    .update = {},
                    .remove = None};
    }
    {
        // A view with no id of its own. An article without any move has no row here, rather than a
        // row with 0.
        Table &t = schema.table(QStringLiteral("stock_levels"), true);
        t.text(QStringLiteral("article_id")).req().refs(QStringLiteral("articles"));
        t.real(QStringLiteral("on_hand")).req();
        // The view groups by company and article, so this key holds as long as an article's moves
        // belong to one company.
        t.primaryKey = {QStringLiteral("article_id")};
        // Each move counts within the quantities' bound, so a sum over rows stored before it was
        // checked stays finite.
        t.viewSql = QStringLiteral("SELECT company_id, article_id, SUM(") +
                    boundedSql(QStringLiteral("qty"), bounds::stock) +
                    QStringLiteral(") AS on_hand FROM stock_moves GROUP BY company_id, article_id");
        // One row per article: a stock check or a stock list cut short would show stock as missing.
        t.uncapped = true;
        t.access = {.scope = Scope::Company, .select = OFF, .insert = None, .update = {}, .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("offcuts"), true);
        t.id();
        t.text(QStringLiteral("code")).srv();
        t.text(QStringLiteral("article_id")).req().refs(QStringLiteral("articles"));
        // Whole millimetres from 1 up, so a length of 0 is out of range. The upper end is the
        // bound the view above applies to quantities.
        t.integer(QStringLiteral("length_mm")).req().range(1, bounds::stock);
        t.text(QStringLiteral("location"));
        t.timestamp(QStringLiteral("used_at"));
        // After the insert only used_at may change, and no role may remove the row.
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = MAKE,
                    .update = {{.roles = MAKE, .columns = {QStringLiteral("used_at")}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("suppliers"), true).stamped();
        t.id();
        t.text(QStringLiteral("name")).req().bound(bounds::name);
        for (const char *name : {"contact_person", "phone", "email"})
            t.text(QLatin1String(name)).bound(bounds::name);
        // These two are left without the length bound given to the shorter fields above.
        for (const char *name : {"address", "notes"})
            t.text(QLatin1String(name));
        // Supplier and purchase tables are read by COST, where the order and stock tables above
        // use OFF.
        t.access = {.scope = Scope::Company,
                    .select = COST,
                    .insert = COST,
                    .update = {{.roles = COST, .columns = {}}},
                    .remove = COST};
    }
    {
        Table &t = schema.table(QStringLiteral("purchase_orders"), true).stamped();
        t.id();
        t.text(QStringLiteral("number")).srv();
        t.text(QStringLiteral("supplier_id")).refs(QStringLiteral("suppliers"), OnDelete::SetNull);
        t.text(QStringLiteral("status"))
            .req()
            .def(std::string(engine::name(engine::PurchaseOrderStatus::draft)))
            .among(purchaseStatuses);
        t.real(QStringLiteral("total")).req().def(0).money();
        t.text(QStringLiteral("created_by")).srv();
        // No role inserts here directly: createPurchaseOrder() adds the row itself once it has
        // checked the role and the supplier, and gives it its number.
        t.access = {
            .scope = Scope::Company,
            .select = COST,
            .insert = None,
            .update = {{.roles = COST, .columns = {QStringLiteral("status"), QStringLiteral("total")}}},
            .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("purchase_order_lines"), true);
        t.id();
        // Lines go with their purchase order, while the stock moves booked against it stay and
        // only lose their po_id.
        t.text(QStringLiteral("po_id")).req().refs(QStringLiteral("purchase_orders"), OnDelete::Cascade);
        // Optional: receivePurchaseOrder() skips a line without an article, so it books no stock.
        t.text(QStringLiteral("article_id")).refs(QStringLiteral("articles"));
        t.text(QStringLiteral("description"));
        t.text(QStringLiteral("unit"));
        t.real(QStringLiteral("qty")).req().stock();
        t.real(QStringLiteral("unit_cost")).money();
        // The receipt books qty less this value and then sets it to qty: with 10 ordered and 4
        // received, it books 6 and stores 10.
        t.real(QStringLiteral("received_qty")).stock();
        t.access = {.scope = Scope::Company,
                    .select = COST,
                    .insert = COST,
                    .update = {{.roles = COST, .columns = {}}},
                    .remove = COST};
    }
}

} // namespace mirovel::backend
