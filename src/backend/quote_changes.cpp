// apply_quote_changes: a run of the app's outbox in one call.
//
// An app back from a day offline holds hundreds of changes. Sent one by one, each costs a
// request, a transaction with its own durable commit and a recalculation of its quote; here a
// run of them costs one request and one commit, and each changed quote is recalculated once.
//
// The results are those of the same changes sent one by one: each change runs in its own
// savepoint, so a refused one is undone alone and the next one sees exactly what it would have
// seen. A recalculation changes only the figures it computes, which no change reads, so doing it
// once at the end gives the rows and totals of doing it after every change. What a recalculation
// can do besides is refuse rows it cannot read (a services list of texts), which refuses the
// change that left them so; the batch therefore keeps, per quote, which of its rows a
// recalculation would refuse, updated from the rows each change wrote, and a change that leaves
// any is refused as the single call refuses it. Should the recalculations at the end still
// refuse a quote, the batch runs again with a recalculation inside every change's savepoint.
//
// New positions, the bulk of a day offline, are not written one by one: a run of changes that each add
// a position with its cost row is read at once (its quotes, their positions, the cost rows), each
// change is checked against that in memory with the same checks and placement as the single call,
// and the positions and cost rows are written in one statement per table. A change that any check
// might refuse, or of another kind, takes the single call's path in its savepoint, after what was
// gathered before it is written, so the order of the changes holds.
//
// A failure that is not a refusal of one change (a 5xx, a crash, the request's time running
// out) ends the call and rolls everything back: the app keeps the whole run and sends it again.

#include "backend/api_error.h"
#include "backend/job_cost_sums.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/procedures.h"
#include "backend/quote_acceptance.h"
#include "backend/request_deadline.h"
#include "backend/roles.h"
#include "backend/row_writer.h"
#include "backend/rows.h"
#include "backend/store.h"
#include "backend/table_rules.h"
#include "engine/position_places.h"
#include "engine/quote_status.h"
#include "engine/quote_totals.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace mirovel::backend {

namespace {

/** The most changes one call takes: a run of the outbox. */
constexpr size_t kMaxChanges = 200;

/** A recalculation at the end of a batch refused a quote's rows. */
struct RecalculationRefused
{
};

Json refusal(const ApiError &error)
{
    Json result = error.body();
    result["ok"] = false;
    result["status"] = error.status();
    return result;
}

std::string member(const Json &change, const char *name)
{
    const auto it = change.is_object() ? change.find(name) : change.end();
    return it != change.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool recalculable(const Json &quote, const Json &item)
{
    Json items = item.is_null() ? Json::array() : Json::array({item});
    try {
        engine::recalcQuoteTotals(quote, items);
        return true;
    } catch (const engine::QuoteTotalsError &) {
        return false;
    }
}

/** Which rows of a quote a recalculation would refuse, as the batch has left them. */
class Readability
{
public:
    /** Reads the quote and all its positions (once per quote and batch). */
    Readability(Store &store, const QString &quoteId) : m_store(&store), m_quoteId(quoteId)
    {
        const auto quote = selectRow(store, QStringLiteral("quotes"), QStringLiteral("id = ?"), {quoteId});
        // A converted quote is never recalculated, so nothing of it is refused for that.
        m_converted = !quote || engine::quoteStatusFromName(quote->value("status", std::string())) ==
                                    engine::QuoteStatus::converted;
        m_quoteRefused = quote && !recalculable(*quote, Json());
        for (const Json &item :
             selectRows(store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId}))
            if (!recalculable(Json::object(), item))
                m_refusedItems.insert(QString::fromStdString(item.value("id", std::string())));
    }

    /** Takes in what `change` wrote. */
    void update(const Json &change)
    {
        const std::string op = member(change, "op");
        if (op == "update_quote") {
            const auto quote =
                selectRow(*m_store, QStringLiteral("quotes"), QStringLiteral("id = ?"), {m_quoteId});
            m_quoteRefused = quote && !recalculable(*quote, Json());
        } else if (op == "upsert_item" || op == "item_values" || op == "delete_item") {
            const QString itemId = QString::fromStdString(
                op == "upsert_item" ? member(change.value("row", Json()), "id") : member(change, "item"));
            const auto item =
                selectRow(*m_store, QStringLiteral("quote_items"), QStringLiteral("id = ?"), {itemId});
            // A position moved to another quote is no longer this one's.
            if (item && textOf(*item, "quote_id") == m_quoteId && !recalculable(Json::object(), *item))
                m_refusedItems.insert(itemId);
            else
                m_refusedItems.remove(itemId);
        }
    }

    bool refused() const { return !m_converted && (m_quoteRefused || !m_refusedItems.isEmpty()); }

private:
    Store *m_store;
    QString m_quoteId;
    bool m_converted = false;
    bool m_quoteRefused = false;
    QSet<QString> m_refusedItems;
};

/** "?, ?, …" for `count` values. */
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

/** New positions of a run, each with its cost row, checked together and written together (see the
 *  top of this file). */
class NewPositions
{
public:
    /** `sells` answers whether the caller may change quotes of a company (the single call's role
     *  check); `step` is the procedure's step hook. */
    NewPositions(Store &store, const Permissions &permissions, const Settings &settings,
                 std::function<bool(const QString &)> sells, std::function<void(const QString &)> step)
        : m_store(store), m_write{store, permissions, settings, Store::timestampText(store.now()),
                                  [](const Json &) {}},
          m_sells(std::move(sells)), m_step(std::move(step))
    {}

    /** Reads what the changes of `changes` from `first` on that add positions rest on: their quotes
     *  (locked, as the single call locks a quote it adds to), the quotes' positions, and any
     *  position or cost row already stored under the ids they carry. */
    void read(const Json &changes, size_t first)
    {
        QVariantList quoteIds;
        QVariantList itemIds;
        QSet<QString> seen;
        for (size_t i = first; i < changes.size(); ++i) {
            const Json &change = changes[i];
            if (member(change, "op") != "upsert_item")
                continue;
            const QString quoteId = QString::fromStdString(member(change, "quote"));
            if (!quoteId.isEmpty() && !seen.contains(quoteId)) {
                seen.insert(quoteId);
                quoteIds.append(quoteId);
            }
            const QString itemId = QString::fromStdString(member(change.value("row", Json()), "id"));
            if (!itemId.isEmpty())
                itemIds.append(itemId);
        }
        if (quoteIds.isEmpty() || itemIds.isEmpty())
            return;
        const bool postgres = m_store.dialect().kind() == SqlDialect::Kind::Postgres;
        // The single call's memberRow: a quote of a company where the caller is an active member.
        QVariantList binds = quoteIds;
        binds << m_write.permissions.caller().userId << sqlBool(m_store, true);
        for (const Json &quote :
             selectRows(m_store, QStringLiteral("quotes"),
                        QStringLiteral("id IN (%1) AND company_id IN (SELECT company_id FROM memberships "
                                       "WHERE user_id = ? AND is_active = ?)")
                                .arg(placeholders(quoteIds.size())) +
                            (postgres ? QStringLiteral(" FOR UPDATE") : QString()),
                        binds)) {
            QuoteState &state = m_quotes[textOf(quote, "id")];
            state.companyId = textOf(quote, "company_id");
            // A quote the customer accepted online is guarded by the single call's rules.
            state.open = engine::quoteStatusFromName(quote.value("status", std::string())) !=
                             engine::QuoteStatus::converted &&
                         !quote_acceptance::acceptedOnline(quote);
            state.readable = recalculable(quote, Json());
        }
        binds = quoteIds;
        binds << itemIds;
        for (const Json &item :
             selectRows(m_store, QStringLiteral("quote_items"),
                        QStringLiteral("quote_id IN (%1) OR id IN (%2)")
                            .arg(placeholders(quoteIds.size()), placeholders(itemIds.size())),
                        binds)) {
            m_taken.insert(textOf(item, "id"));
            const auto state = m_quotes.find(textOf(item, "quote_id"));
            if (state == m_quotes.end())
                continue;
            state->places.push_back({item.value("position", Json()), engine::sortOf(item)});
            state->readable = state->readable && recalculable(Json::object(), item);
        }
        for (const Json &cost :
             selectRows(m_store, QStringLiteral("quote_item_costs"),
                        QStringLiteral("item_id IN (%1)").arg(placeholders(itemIds.size())), itemIds))
            m_costed.insert(textOf(cost, "item_id"));
    }

    /** Changes taken since read(). */
    int taken() const { return m_takenChanges; }

    /** Takes a change that adds a new position when every check of the single call is certain to let
     *  it through, with the row and cost row it would store; false, with nothing taken, otherwise. */
    bool take(const Json &change)
    {
        if (member(change, "op") != "upsert_item")
            return false;
        const QString quoteId = QString::fromStdString(member(change, "quote"));
        const auto state = m_quotes.find(quoteId);
        // A converted quote refuses, a quote accepted online asks for the acceptance taken back, and a
        // quote whose rows its recalculation cannot read has the change recalculated at once: the
        // single call's path gives all three.
        // A change that takes an acceptance back is checked against what became of that acceptance.
        if (quoteId.isEmpty() || state == m_quotes.end() || !state->open || !state->readable ||
            qint64(state->places.size()) >= table_rules::maxPositionsPerQuote || !sells(state->companyId) ||
            !member(change, "takes_back").empty())
            return false;
        const Json sentRow = change.value("row", Json());
        const QString itemId = QString::fromStdString(member(sentRow, "id"));
        if (!sentRow.is_object() || itemId.isEmpty() ||
            member(sentRow, "quote_id") != quoteId.toStdString() || m_taken.contains(itemId) ||
            m_costed.contains(itemId))
            return false;
        const Json sentCost = change.value("cost", Json());
        if (!sentCost.is_null() &&
            (!sentCost.is_object() || member(sentCost, "item_id") != itemId.toStdString()))
            return false;

        Json row = sentRow;
        engine::placeAmong(state->places, std::nullopt, row);
        Json item;
        Json cost;
        try {
            item = RowWriter(m_write, items()).checkedNewRow(row);
            table_rules::checkJsonMoney(items(), item);
            if (!sentCost.is_null()) {
                cost = RowWriter(m_write, costs()).checkedNewRow(sentCost);
                table_rules::checkJsonMoney(costs(), cost);
            }
        } catch (const ApiError &) {
            return false;
        }
        const QString companyId = textOf(item, "company_id");
        // The position's quote must be of its company; the cost row of the position's company and
        // written by a caller who may set costs (others get the bill of materials' cost, read apart).
        if (companyId != state->companyId || !recalculable(Json::object(), item))
            return false;
        if (!cost.is_null() && (textOf(cost, "company_id") != companyId ||
                                !(m_write.permissions.roleIn(companyId) & roles::COST)))
            return false;

        if (!cost.is_null())
            m_step(QStringLiteral("apply_quote_change:cost"));
        state->places.push_back({item.value("position", Json()), engine::sortOf(item)});
        m_taken.insert(itemId);
        m_items.append(std::move(item));
        if (!cost.is_null()) {
            m_costed.insert(itemId);
            m_costs.append(std::move(cost));
        }
        if (!m_touched.contains(quoteId))
            m_touched.append(quoteId);
        ++m_takenChanges;
        return true;
    }

    /** Writes the positions and cost rows taken; the quotes they were added to. */
    QList<QString> write()
    {
        if (!m_items.isEmpty()) {
            gatherJobSums(m_store);
            insertRows(m_store, items().name, m_items);
            table_rules::afterInserts(m_write, items(), m_items);
        }
        if (!m_costs.isEmpty()) {
            insertRows(m_store, costs().name, m_costs);
            table_rules::afterInserts(m_write, costs(), m_costs);
        }
        m_items.clear();
        m_costs.clear();
        return std::exchange(m_touched, {});
    }

private:
    struct QuoteState
    {
        QString companyId;
        bool open = false;
        bool readable = false; // the quote and all its positions as its recalculation reads them
        std::vector<engine::Place> places;
    };

    static const Table &items() { return *Schema::instance().find(QStringLiteral("quote_items")); }
    static const Table &costs() { return *Schema::instance().find(QStringLiteral("quote_item_costs")); }

    bool sells(const QString &companyId)
    {
        auto known = m_sellsIn.constFind(companyId);
        if (known == m_sellsIn.constEnd())
            known = m_sellsIn.insert(companyId, m_sells(companyId));
        return *known;
    }

    Store &m_store;
    WriteContext m_write;
    std::function<bool(const QString &)> m_sells;
    std::function<void(const QString &)> m_step;
    QHash<QString, bool> m_sellsIn; // by company
    int m_takenChanges = 0;
    QHash<QString, QuoteState> m_quotes; // visible quotes of the run, by id
    QSet<QString> m_taken;               // position ids stored (in any quote) or taken
    QSet<QString> m_costed;              // position ids with a cost row stored or taken
    QList<Json> m_items;
    QList<Json> m_costs;
    QList<QString> m_touched;
};

} // namespace

Json Procedures::applyQuoteChanges(Context &context)
{
    const Json &changes = context.params["p_changes"];
    if (!changes.is_array())
        throw ApiError::invalidValue(
            QStringLiteral("invalid input for parameter \"p_changes\": array expected"));
    if (changes.size() > kMaxChanges)
        throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                   QStringLiteral("p_changes holds at most %1 changes").arg(kMaxChanges));
    try {
        // A savepoint of its own, so that the slower form below starts from where this one did.
        return m_store.transaction([&] { return applyChangesInOrder(context, changes, false); });
    } catch (const RecalculationRefused &) {
    }
    return applyChangesInOrder(context, changes, true);
}

Json Procedures::applyChangesInOrder(Context &context, const Json &changes, bool recalculateEach)
{
    // The caller's memberships, read once: quote changes never change them.
    const Permissions permissions(m_store, context.caller);
    Json results = Json::array();
    QList<QString> changed;
    std::map<QString, Readability> readability;
    std::optional<NewPositions> gathered;
    // After a few reads that found nothing to take (a run of changes sent again, say), the rest go
    // one by one.
    bool gathering = !recalculateEach;
    int fruitlessReads = 0;
    const auto writeGathered = [&] {
        if (!gathered)
            return;
        // What is known of those quotes' rows is read again when a later change needs it.
        for (const QString &quoteId : gathered->write())
            readability.erase(quoteId);
        fruitlessReads = gathered->taken() > 0 ? 0 : fruitlessReads + 1;
        gathering = fruitlessReads < 3;
        gathered.reset();
    };
    for (size_t index = 0; index < changes.size(); ++index) {
        const Json &change = changes[index];
        RequestDeadline::check();
        if (gathering && member(change, "op") == "upsert_item") {
            if (!gathered) {
                gathered.emplace(
                    m_store, permissions, m_settings,
                    [&](const QString &companyId) {
                        try {
                            requireRole(context.caller, companyId, roles::SELL,
                                        QStringLiteral("apply_quote_change"));
                            return true;
                        } catch (const ApiError &) {
                            return false;
                        }
                    },
                    [this](const QString &name) { step(name); });
                gathered->read(changes, index);
            }
            if (gathered->take(change)) {
                results.push_back(Json{{"ok", true}});
                const QString quoteId = QString::fromStdString(member(change, "quote"));
                if (!changed.contains(quoteId))
                    changed.append(quoteId);
                continue;
            }
        }
        writeGathered();
        const std::map<QString, Readability> before = readability;
        try {
            const QStringList quoteIds = m_store.transaction([&]() -> QStringList {
                if (member(change, "op") == "create_quote") {
                    // The outbox's creation, as create_quote_with_id takes it; no recalculation follows.
                    const Json params = {{"p_id", change.value("quote", Json())},
                                         {"p_company", change.value("company", Json())},
                                         {"p_customer", change.value("customer", Json())},
                                         {"p_title", change.value("title", Json())}};
                    Context creation{params, context.caller, context.request, context.notifier, {}, {}};
                    createQuoteWithId(creation);
                    return {};
                }
                const QStringList ids = writeQuoteChange(change, context.caller, permissions);
                if (recalculateEach)
                    step(QStringLiteral("apply_quote_change:recalc"));
                for (const QString &id : ids) {
                    if (recalculateEach) {
                        recalculateUnlessConverted(id);
                        continue;
                    }
                    auto state = readability.find(id);
                    if (state == readability.end())
                        state = readability.emplace(id, Readability(m_store, id)).first;
                    else
                        state->second.update(change);
                    // The single call's recalculation would refuse this change: its refusal, as it
                    // gives it.
                    if (state->second.refused())
                        recalculateUnlessConverted(id);
                }
                return ids;
            });
            results.push_back(Json{{"ok", true}});
            for (const QString &quoteId : quoteIds)
                if (!changed.contains(quoteId))
                    changed.append(quoteId);
        } catch (const ApiError &error) {
            // Only a refusal of this change is its result; anything else is the whole call's.
            if (error.status() >= 500)
                throw;
            results.push_back(refusal(error));
            // What the batch knew of the quotes is true again: the change was undone.
            readability = before;
        }
    }
    writeGathered();
    if (!recalculateEach) {
        step(QStringLiteral("apply_quote_changes:recalc"));
        for (const QString &quoteId : changed) {
            RequestDeadline::check();
            try {
                recalculateUnlessConverted(quoteId);
            } catch (const ApiError &error) {
                if (error.status() >= 500)
                    throw;
                throw RecalculationRefused{};
            }
        }
    }
    return results;
}

} // namespace mirovel::backend
