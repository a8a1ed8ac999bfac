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
// A failure that is not a refusal of one change (a 5xx, a crash, the request's time running
// out) ends the call and rolls everything back: the app keeps the whole run and sends it again.

#include "backend/api_error.h"
#include "backend/permissions.h"
#include "backend/procedures.h"
#include "backend/request_deadline.h"
#include "backend/rows.h"
#include "backend/store.h"
#include "engine/quote_status.h"
#include "engine/quote_totals.h"

#include <QSet>
#include <map>
#include <optional>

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
            if (item && !recalculable(Json::object(), *item))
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
    for (const Json &change : changes) {
        RequestDeadline::check();
        const QString quoteOfChange = QString::fromStdString(member(change, "quote"));
        const auto known = readability.find(quoteOfChange);
        const std::optional<Readability> before =
            known == readability.end() ? std::nullopt : std::optional<Readability>(known->second);
        try {
            const QString quoteId = m_store.transaction([&]() -> QString {
                if (member(change, "op") == "create_quote") {
                    // The outbox's creation, as create_quote_with_id takes it; no recalculation follows.
                    const Json params = {{"p_id", change.value("quote", Json())},
                                         {"p_company", change.value("company", Json())},
                                         {"p_customer", change.value("customer", Json())},
                                         {"p_title", change.value("title", Json())}};
                    Context creation{params, context.caller, context.request, context.notifier, {}, {}};
                    createQuoteWithId(creation);
                    return QString();
                }
                const QString id = writeQuoteChange(change, context.caller, permissions);
                if (recalculateEach) {
                    step(QStringLiteral("apply_quote_change:recalc"));
                    recalculateUnlessConverted(id);
                    return id;
                }
                auto state = readability.find(id);
                if (state == readability.end())
                    state = readability.emplace(id, Readability(m_store, id)).first;
                else
                    state->second.update(change);
                // The single call's recalculation would refuse this change: its refusal, as it gives it.
                if (state->second.refused())
                    recalculateUnlessConverted(id);
                return id;
            });
            results.push_back(Json{{"ok", true}});
            if (!quoteId.isEmpty() && !changed.contains(quoteId))
                changed.append(quoteId);
        } catch (const ApiError &error) {
            // Only a refusal of this change is its result; anything else is the whole call's.
            if (error.status() >= 500)
                throw;
            results.push_back(refusal(error));
            // What the batch knew of the quote is true again: the change was undone.
            if (before)
                readability.insert_or_assign(quoteOfChange, *before);
            else
                readability.erase(quoteOfChange);
        }
    }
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
