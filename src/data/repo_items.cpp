/*
 * Reads and writes the positions of a quote, with a local copy of the rows kept under the key
 * "items." plus the quote id. Reads go through itemRows, which answers from that copy while the
 * quote has changes waiting. A write builds an operation for the service and a function that makes
 * the same change to the cached rows, then hands both to writeOrQueue. Those functions end in
 * offlineTotals, which stores the rows together with the recalculated quote. saveGlass and
 * duplicateItem only prepare an ItemInput and leave label and place to saveItem.
 */
#include "client/client.h"
#include "data/cache_writes.h"
#include "data/offline.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/position_places.h"
#include "engine/rounding.h"

#include <cmath>
#include <vector>

namespace mirovel::data {

namespace {

// Gives the first row with this id, or null when there is none. The pointer leads into the array,
// so it holds only until rows are added or removed.
Json *findRow(Json &rows, const QString &id)
{
    for (Json &row : rows) {
        if (rowId(row) == id)
            return &row;
    }
    return nullptr;
}

Json cachedItems(const CacheWrites &cache, const QString &quoteId)
{
    std::optional<Json> rows = cache.get(QStringLiteral("items.") + quoteId);
    return rows && rows->is_array() ? std::move(*rows) : Json::array();
}

} // namespace

Json Repo::localItems(const QString &quoteId) const
{
    std::optional<Json> rows = m_offline.get(QStringLiteral("items.") + quoteId);
    return rows && rows->is_array() ? *rows : Json::array();
}

// Takes the rows by value because the recalculation gets them by reference and may write to them;
// what it wrote is stored, and the caller's array stays as it was. Without a cached quote the rows
// are still stored and only the totals are skipped.
void Repo::offlineTotals(CacheWrites &cache, const QString &quoteId, Json rows) const
{
    // Recomputed before anything is gathered, so a malformed row stores nothing.
    std::optional<Json> quote = cache.get(QStringLiteral("quote.") + quoteId);
    std::optional<Json> recomputed;
    if (quote)
        recomputed = recalcLocal(*quote, rows);
    cache.put(QStringLiteral("items.") + quoteId, rows);
    if (recomputed)
        cacheQuote(cache, *recomputed);
}

QCoro::Task<Json> Repo::itemRows(QString quoteId)
{
    const InFlight inFlight(m_inFlight);
    // The service does not know the waiting changes yet. Asking it now would return older rows,
    // and fetch would then put them over the local copy.
    if (m_offline.hasPending(quoteId))
        co_return localItems(quoteId);
    // Kept in a named variable because a coroutine lambda reads its captures from the closure,
    // which has to outlive the wait for its task.
    const std::function<QCoro::Task<Json>()> fetch = [this, quoteId]() -> QCoro::Task<Json> {
        // The service's order: place, then creation.
        client::Query query = m_client.from(QStringLiteral("quote_items"));
        query.eq(QStringLiteral("quote_id"), str(quoteId))
            .order(QStringLiteral("sort"), true)
            .order(QStringLiteral("created_at"), true);
        Json rows = co_await query.get();
        m_offline.put(QStringLiteral("items.") + quoteId, rows);
        co_return rows;
    };
    // Gives a value even when nothing is cached: the quote then reads as having no positions.
    const std::function<std::optional<Json>()> fallback = [this, quoteId] {
        return std::optional<Json>(localItems(quoteId));
    };
    Json rows = co_await m_offline.read<Json>(fetch, fallback);
    co_return rows;
}

QCoro::Task<std::vector<QuoteItem>> Repo::items(QString quoteId)
{
    const InFlight inFlight(m_inFlight);
    const Json rows = co_await itemRows(quoteId);
    std::vector<QuoteItem> result;
    for (const Json &row : rows)
        result.push_back(QuoteItem::fromJson(row));
    co_return result;
}

// Maps item id to cost row. Ids without a cost row are absent from the map, so callers look them
// up with find. Unlike itemRows it has no local copy to fall back on.
QCoro::Task<std::map<QString, Json>> Repo::itemCosts(QStringList itemIds)
{
    const InFlight inFlight(m_inFlight);
    std::map<QString, Json> costs;
    if (itemIds.isEmpty())
        co_return costs;
    Json ids = Json::array();
    for (const QString &id : itemIds)
        ids.push_back(str(id));
    client::Query query = m_client.from(QStringLiteral("quote_item_costs"));
    query.select(QStringLiteral("item_id, unit_cost, bom")).in(QStringLiteral("item_id"), ids);
    const Json rows = co_await query.get();
    for (const Json &row : rows)
        costs[requiredText(row, "item_id")] = row;
    co_return costs;
}

// Builds the columns that follow from the input alone; saveItem adds ids, label and place. The
// stored width includes both side extensions: a design 1200 wide with 50 on the left and 30 on the
// right gives width_mm 1280.
Json Repo::positionValues(const ItemInput &input)
{
    Json design = input.design.toJson();
    design["meta"] = input.meta.toJson();
    Json extras = Json::array();
    for (const ItemExtra &extra : input.extras)
        extras.push_back(extra.toJson());
    const engine::Design &d = input.design;
    Json row = {{"kind", str(input.meta.kind)},
                {"name", str(input.name)},
                {"qty", input.qty},
                {"width_mm", qint64(engine::roundMm(d.width() + d.extLeft() + d.extRight()))},
                {"height_mm", qint64(engine::roundMm(d.totalHeight()))},
                {"design", design},
                {"unit_price", input.unitPrice},
                {"manual_price", input.manual},
                {"extras", extras}};
    if (input.notes)
        row["notes"] = str(*input.notes);
    return row;
}

// Adds or changes a position, decided by whether the id is among the loaded rows: a given itemId
// that is not found there is treated as new. The id is fixed before the write, so the caller gets
// the same one whether the operation is sent or queued.
QCoro::Task<QString> Repo::saveItem(ItemInput input)
{
    const InFlight inFlight(m_inFlight);
    const Json loaded = co_await itemRows(input.quoteId);
    const QString id = input.itemId.value_or(newId());
    const Json *existing = nullptr;
    for (const Json &row : loaded) {
        if (rowId(row) == id)
            existing = &row;
    }
    Json row = {{"id", str(id)}, {"quote_id", str(input.quoteId)}, {"company_id", str(m_companyId)}};
    const Json values = positionValues(input);
    for (const auto &[key, value] : values.items())
        row[key] = value;
    if (existing) {
        // A saved position keeps its label and place, so editing does not move it.
        row["position"] = existing->value("position", Json());
        row["sort"] = existing->value("sort", Json(0));
    } else {
        // After the last label and place, never on one in use, even when the rows have gaps (left
        // by a position that another device deleted). The copy's rows hold places 0 to n - 1 at
        // least; a row without a place of its own counts only for that.
        std::vector<engine::Place> places;
        for (const Json &loadedRow : loaded) {
            const Json sort = loadedRow.value("sort", Json());
            places.push_back({loadedRow.value("position", Json()),
                              sort.is_number_integer() ? sort.get<qint64>() : qint64(-1)});
        }
        // The count is made signed before 1 is taken off: three rows give 2 as the last place, and
        // an empty quote gives -1.
        const engine::Place after = engine::placeAfter(places, qint64(loaded.size()) - 1);
        row["position"] = after.position;
        row["sort"] = after.sort;
    }
    // A missing unit cost is written as 0. pendingCost finds this object again in the queue by its
    // item_id.
    const Json cost = {{"item_id", str(id)},
                       {"company_id", str(m_companyId)},
                       {"unit_cost", input.unitCost.value_or(0)},
                       {"bom", input.bom}};
    Json operation = {{"op", "upsert_item"}, {"quote", str(input.quoteId)}, {"row", row}, {"cost", cost}};
    // Read by the list of refused changes ("Position added", the quantity a change set); the service
    // takes no notice of them.
    if (!existing)
        operation["added"] = true;
    else if (existing->value("qty", Json()) != row["qty"])
        operation["was"] = Json{{"qty", existing->value("qty", Json())}};
    const QString quoteId = input.quoteId;
    const std::function<void(CacheWrites &)> local = [&](CacheWrites &cache) {
        // Read afresh from the cache, since the copy may differ from the rows loaded before.
        Json rows = cachedItems(cache, quoteId);
        if (Json *current = findRow(rows, id)) {
            // Keys the new row lacks (line_total, old notes) stay.
            for (const auto &[key, value] : row.items())
                (*current)[key] = value;
        } else {
            rows.push_back(row);
        }
        offlineTotals(cache, quoteId, rows);
    };
    co_await writeOrQueue(operation, local);
    co_return id;
}

// Walks the outbox from its end so that the newest save wins: with unit costs 40 and then 55
// queued for the same item, it gives the row with 55.
std::optional<Json> Repo::pendingCost(const QString &itemId) const
{
    const std::vector<Json> outbox = m_offline.outbox();
    for (auto it = outbox.rbegin(); it != outbox.rend(); ++it) {
        if (it->value("op", std::string()) != "upsert_item")
            continue;
        const Json cost = it->value("cost", Json());
        if (cost.is_object() && qstr(cost.value("item_id", std::string())) == itemId)
            return cost;
    }
    return std::nullopt;
}

// Copies a position into the given quote as a new one. itemId stays empty, so saveItem makes a new
// id and puts the copy after the last place; the notes are not carried over.
QCoro::Task<QString> Repo::duplicateItem(QString quoteId, QuoteItem item)
{
    const InFlight inFlight(m_inFlight);
    // The copy keeps the original's cost and bill of materials: the newest queued
    // cost row when one waits, else the service's.
    std::optional<Json> cost = pendingCost(item.id);
    if (!cost) {
        const QStringList ids = {item.id};
        const std::map<QString, Json> costs = co_await itemCosts(ids);
        if (const auto it = costs.find(item.id); it != costs.end())
            cost = it->second;
    }
    ItemInput input{.design = item.design,
                    .meta = item.meta,
                    .name = item.name,
                    .qty = item.qty,
                    .quoteId = quoteId,
                    .unitPrice = item.unitPrice,
                    .itemId = std::nullopt,
                    .manual = item.manualPrice,
                    .notes = std::nullopt,
                    .unitCost = std::nullopt,
                    .extras = item.extras,
                    .bom = Json::array()};
    // With no cost row found, unitCost stays empty and saveItem writes 0.
    if (cost) {
        input.unitCost = realOr(*cost, "unit_cost");
        const Json bom = cost->value("bom", Json());
        input.bom = bom.is_array() ? bom : Json::array();
    }
    const QString id = co_await saveItem(std::move(input));
    co_return id;
}

QCoro::Task<QString> Repo::saveGlass(GlassInput glass)
{
    const InFlight inFlight(m_inFlight);
    // Millimetres to square metres for one pane: 1200 by 800 gives 0.96. The number of panes goes
    // into qty and is not part of price or cost.
    const double area = glass.width * glass.height / 1'000'000;
    ItemMeta meta;
    meta.glass = glass.glassId;
    meta.kind = QStringLiteral("glass");
    Json bom = Json::array();
    // Glass without an id has no article to refer to, so the position is saved with an empty bill
    // of materials.
    if (!glass.glassId.isEmpty()) {
        const QString label = glass.name + QStringLiteral(" · ") +
                              QString::number(qint64(engine::roundMm(glass.width))) + QStringLiteral("×") +
                              QString::number(qint64(engine::roundMm(glass.height)));
        // Rounded to three decimals: 1111 by 777 mm is 0.863247 and becomes 0.863. Price and cost
        // below use the unrounded area.
        bom.push_back({{"article_id", str(glass.glassId)},
                       {"qty", std::round(area * 1000) / 1000},
                       {"unit", "m2"},
                       {"label", str(label)}});
    }
    ItemInput input{.design = engine::Design::glass(glass.width, glass.height, glass.pricePerM2),
                    .meta = meta,
                    .name = glass.name,
                    .qty = glass.pieces,
                    .quoteId = glass.quoteId,
                    .unitPrice = engine::round2(glass.pricePerM2 * area),
                    .itemId = glass.itemId,
                    .manual = false,
                    .notes = std::nullopt,
                    .unitCost =
                        glass.costPerM2 ? std::optional<double>(*glass.costPerM2 * area) : std::nullopt,
                    .extras = {},
                    .bom = bom};
    const QString id = co_await saveItem(std::move(input));
    co_return id;
}

// Removes a position and closes the gap it leaves: of P1, P2 and P3, deleting P2 turns P3 into P2
// with sort 1. The numbering goes along in the operation, so the service and the cached rows get
// the same labels.
QCoro::Task<void> Repo::deleteItem(QString quoteId, QString itemId)
{
    const InFlight inFlight(m_inFlight);
    const Json loaded = co_await itemRows(quoteId);
    Json renumber = Json::array();
    // What the list of refused changes names the position by once it is gone from this machine's copy.
    Json was = Json::object();
    for (const Json &row : loaded) {
        if (rowId(row) == itemId) {
            for (const char *key : {"position", "kind", "name", "design"})
                if (row.contains(key))
                    was[key] = row[key];
            continue;
        }
        const qint64 place = qint64(renumber.size());
        renumber.push_back({{"id", row.value("id", Json())},
                            {"position", "P" + std::to_string(place + 1)},
                            {"sort", place}});
    }
    Json operation = {
        {"op", "delete_item"}, {"quote", str(quoteId)}, {"item", str(itemId)}, {"renumber", renumber}};
    if (!was.empty())
        operation["was"] = was;
    const std::function<void(CacheWrites &)> local = [&](CacheWrites &cache) {
        Json rows = Json::array();
        for (const Json &row : cachedItems(cache, quoteId)) {
            if (rowId(row) != itemId)
                rows.push_back(row);
        }
        // Applied by id, so a cached row that was not among the loaded ones keeps its label, and
        // an entry without a cached row is passed over.
        for (const Json &entry : renumber) {
            if (Json *row = findRow(rows, qstr(entry.value("id", std::string())))) {
                (*row)["position"] = entry["position"];
                (*row)["sort"] = entry["sort"];
            }
        }
        offlineTotals(cache, quoteId, rows);
    };
    co_await writeOrQueue(operation, local);
}

// Changes only the given keys of one position. If the row is not cached, the rows stay as they are
// and the totals are still recalculated.
QCoro::Task<void> Repo::itemValues(QString quoteId, QString itemId, Json values)
{
    const InFlight inFlight(m_inFlight);
    const Json operation = {
        {"op", "item_values"}, {"quote", str(quoteId)}, {"item", str(itemId)}, {"values", values}};
    const std::function<void(CacheWrites &)> local = [&](CacheWrites &cache) {
        Json rows = cachedItems(cache, quoteId);
        if (Json *row = findRow(rows, itemId)) {
            for (const auto &[key, value] : values.items())
                (*row)[key] = value;
        }
        offlineTotals(cache, quoteId, rows);
    };
    co_await writeOrQueue(operation, local);
}

QCoro::Task<void> Repo::setItemName(QString quoteId, QString itemId, QString name)
{
    const InFlight inFlight(m_inFlight);
    const Json values = {{"name", str(name)}};
    co_await itemValues(quoteId, itemId, values);
}

QCoro::Task<void> Repo::setItemPrice(QString quoteId, QString itemId, double price)
{
    const InFlight inFlight(m_inFlight);
    // Price and flag travel in one operation, so neither waits in the queue without the other.
    const Json values = {{"unit_price", price}, {"manual_price", true}};
    co_await itemValues(quoteId, itemId, values);
}

} // namespace mirovel::data
