// apply_quote_change: the app's quote and position changes, each carried out whole.
//
// The app sends one change per call, exactly as it keeps it in its outbox
// ({"op", "quote", …}). Every step of it (a position with its cost row, a deletion
// with the renumbering of the rest, and always the quote's recalculation) runs in the
// procedure's one transaction, so a dropped connection or a killed app never leaves a
// position without its line total or its cost row. Rows are written through the same
// writer and rules as the table endpoints, under the caller's rights.
//
// A change may arrive twice (the app resends what it never heard answered): an upsert
// by the app's ids, a deletion of a missing row and a recalculation are all harmless
// when repeated.
//
// A change of what the customer accepted online carries "takes_back", the acceptance's
// `accepted_at` as the app read it, when the user agreed to take that acceptance back;
// without it such a change is refused (quote_acceptance.h).
//
// apply_quote_changes (quote_changes.cpp) carries out a run of such changes through the same
// writeQuoteChange().

#include "backend/api_error.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/row_writer.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/store.h"
#include "engine/position_places.h"
#include "engine/quote_status.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace mirovel::backend {

namespace {

const QString kProcedure = QStringLiteral("apply_quote_change");

std::string str(const Json &row, const char *key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ApiError badChange(const QString &message)
{
    return ApiError::badRequest(QStringLiteral("bad_parameters"), message);
}

/** A text member of the change that must be there. */
QString requiredMember(const Json &change, const char *name)
{
    const QString value = textOf(change, name);
    if (value.isEmpty())
        throw badChange(QStringLiteral("p_change.%1 is required").arg(QLatin1String(name)));
    return value;
}

/** An object member of the change that must be there. */
const Json &requiredObject(const Json &change, const char *name)
{
    const auto it = change.find(name);
    if (it == change.end() || !it->is_object())
        throw badChange(QStringLiteral("p_change.%1 must be an object").arg(QLatin1String(name)));
    return *it;
}

const Table &table(const char *name)
{
    return *Schema::instance().find(QLatin1String(name));
}

Filter equals(const Store &store, const Table &table, const char *column, const QString &value)
{
    Filter filter;
    filter.column = table.column(QLatin1String(column));
    filter.values = {store.toSql(*filter.column, Json(value.toStdString()))};
    return filter;
}

/** The labels and places of the positions that `sql` selects (position, sort); only those two
 *  columns are read, as a quote's other positions are looked at for every position written. */
std::vector<engine::Place> places(Store &store, const QString &sql, const QVariantList &binds)
{
    std::vector<engine::Place> out;
    StoreQuery query = store.exec(sql, binds);
    while (query.next()) {
        const QVariant position = query.value(0);
        out.push_back({position.isNull() ? Json() : Json(position.toString().toStdString()),
                       query.value(1).isNull() ? 0 : query.value(1).toLongLong()});
    }
    return out;
}

/** The row's place among the quote's other positions (placeAmong). */
void placeItem(Store &store, const QString &quoteId, Json &row)
{
    const QString itemId = textOf(row["id"]);
    const std::vector<engine::Place> others =
        places(store, QStringLiteral("SELECT position, sort FROM quote_items WHERE quote_id = ? AND id <> ?"),
               {quoteId, itemId});
    const Json position = row.value("position", Json());
    const qint64 sort = engine::sortOf(row);
    const bool taken = std::any_of(others.begin(), others.end(), [&](const engine::Place &other) {
        return other.position == position || other.sort == sort;
    });
    std::optional<engine::Place> stored;
    if (taken) {
        // Only a taken place needs the position's stored one.
        const std::vector<engine::Place> found = places(
            store, QStringLiteral("SELECT position, sort FROM quote_items WHERE id = ? AND quote_id = ?"),
            {itemId, quoteId});
        if (!found.empty())
            stored = found.front();
    }
    engine::placeAmong(others, stored, row);
}

} // namespace

QStringList Procedures::writeQuoteChange(const Json &change, const Caller &caller,
                                         const Permissions &permissions)
{
    if (!change.is_object())
        throw ApiError::invalidValue(
            QStringLiteral("invalid input for parameter \"p_change\": object expected"));
    const QString op = requiredMember(change, "op");
    const QString quoteId = requiredMember(change, "quote");
    const Json quote =
        memberRow(caller, QStringLiteral("quotes"), quoteId, QStringLiteral("Quote not found"));
    requireRole(caller, textOf(quote["company_id"]), roles::SELL, kProcedure);

    // Quotes, positions and cost rows raise no notifications. A change the user made knowing of the
    // customer's online acceptance names it: the change then takes it back (quote_acceptance.h).
    const WriteContext write{m_store,
                             permissions,
                             m_settings,
                             Store::timestampText(m_store.now()),
                             [](const Json &) {},
                             textOf(change, "takes_back")};
    const Table &items = table("quote_items");
    RowWriter itemWriter(write, items);
    QStringList changed{quoteId};

    if (op == QLatin1String("update_quote")) {
        const Table &quotes = table("quotes");
        RowWriter(write, quotes)
            .update(requiredObject(change, "values"), {equals(m_store, quotes, "id", quoteId)});
    } else if (op == QLatin1String("upsert_item")) {
        Json row = requiredObject(change, "row");
        if (textOf(row, "quote_id") != quoteId)
            throw badChange(QStringLiteral("p_change.row belongs to another quote"));
        const QString itemId = requiredMember(row, "id");
        // A position of the company's that another quote holds moves here, and that quote loses it.
        QString left;
        {
            StoreQuery stored = m_store.exec(
                QStringLiteral("SELECT quote_id FROM quote_items WHERE id = ? AND company_id = ?"),
                {itemId, textOf(quote["company_id"])});
            if (stored.next() && stored.value(0).toString() != quoteId)
                left = stored.value(0).toString();
        }
        placeItem(m_store, quoteId, row);
        itemWriter.upsert(Json::array({row}), {items.column(QStringLiteral("id"))});
        if (!left.isEmpty())
            changed.append(left);
        const Json cost = change.value("cost", Json());
        if (!cost.is_null()) {
            if (!cost.is_object() || textOf(cost, "item_id") != itemId)
                throw badChange(QStringLiteral("p_change.cost belongs to another position"));
            step(QStringLiteral("apply_quote_change:cost"));
            const Table &costs = table("quote_item_costs");
            RowWriter(write, costs).upsert(Json::array({cost}), {costs.column(QStringLiteral("item_id"))});
        }
    } else if (op == QLatin1String("item_values")) {
        itemWriter.update(requiredObject(change, "values"),
                          {equals(m_store, items, "id", requiredMember(change, "item")),
                           equals(m_store, items, "quote_id", quoteId)});
    } else if (op == QLatin1String("delete_item")) {
        itemWriter.remove({equals(m_store, items, "id", requiredMember(change, "item")),
                           equals(m_store, items, "quote_id", quoteId)},
                          [](const QList<Json> &) {});
        // The rest renumbered here, in the service's order, rather than from the list the
        // app made from its copy: that copy may be older than what the service holds.
        const QList<Json> rest =
            selectRows(m_store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId},
                       QStringLiteral("sort, created_at, id"));
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const Json place = {{"position", "P" + std::to_string(i + 1)}, {"sort", qint64(i)}};
            if (rest[i]["position"] == place["position"] && engine::sortOf(rest[i]) == i)
                continue;
            step(QStringLiteral("apply_quote_change:renumber"));
            itemWriter.update(place, {equals(m_store, items, "id", textOf(rest[i]["id"]))});
        }
    } else {
        throw badChange(QStringLiteral("Unknown change ") + op);
    }

    return changed;
}

void Procedures::recalculateUnlessConverted(const QString &quoteId)
{
    const auto quote = selectRow(m_store, QStringLiteral("quotes"), QStringLiteral("id = ?"), {quoteId});
    // A converted quote is read-only: its figures stay as they were ordered.
    if (quote && engine::quoteStatusFromName(str(*quote, "status")) != engine::QuoteStatus::converted)
        recalculate(quoteId);
}

Json Procedures::applyQuoteChange(Context &context)
{
    const Permissions permissions(m_store, context.caller);
    const QStringList quoteIds = writeQuoteChange(context.params["p_change"], context.caller, permissions);
    step(QStringLiteral("apply_quote_change:recalc"));
    for (const QString &quoteId : quoteIds)
        recalculateUnlessConverted(quoteId);
    return nullptr;
}

} // namespace mirovel::backend
