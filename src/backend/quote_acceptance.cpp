#include "backend/quote_acceptance.h"

#include "backend/activity.h"
#include "backend/api_error.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/rows.h"
#include "backend/service_day.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "backend/table_rules.h"
#include "engine/quote_status.h"

#include <QDateTime>
#include <algorithm>

namespace mirovel::backend::quote_acceptance {

namespace {

/** A position's columns that say only where it stands in the list. */
bool placeOnly(const std::string &column)
{
    return column == "position" || column == "sort" || column == "updated_at" || column == "created_at";
}

ApiError acceptedRefusal()
{
    return ApiError::conflict(QStringLiteral("quote_accepted"),
                              QStringLiteral("The customer accepted the quote online; a change of what was "
                                             "accepted must name the acceptance it takes back"));
}

/** The writer named this acceptance: the same instant as its `accepted_at`. */
bool named(const WriteContext &context, const Json &quote)
{
    if (context.takesBack.isEmpty())
        return false;
    const QDateTime acceptedAt = Store::timestampFrom(textOf(quote, "accepted_at"));
    const QDateTime given = Store::timestampFrom(context.takesBack);
    return acceptedAt.isValid() && given.isValid() && acceptedAt == given;
}

/** The validity of a quote sent again: as it is, unless it has passed; then as long again from today
 *  as the company gives a new quote, so the customer can accept the changed one. */
Json validityAfter(const WriteContext &context, const Json &quote)
{
    const QDate today = dayIn(Store::timestampFrom(context.now), context.settings.timeZone);
    const QString validUntil = textOf(quote, "valid_until");
    if (validUntil.isEmpty() || validUntil >= today.toString(Qt::ISODate))
        return quote.value("valid_until", Json());
    StoreQuery days = context.store.exec(
        QStringLiteral("SELECT quote_valid_days FROM companies WHERE id = ?"), {textOf(quote, "company_id")});
    const qint64 valid =
        days.next() && !days.value(0).isNull() ? days.value(0).toLongLong() : engine::kQuoteValidDays;
    return today.addDays(valid).toString(Qt::ISODate).toStdString();
}

/** Keeps the quote's acceptance as an earlier one and sends the quote again. */
void takeBack(const WriteContext &context, const Json &quote)
{
    const QString quoteId = textOf(quote, "id");
    const QString companyId = textOf(quote, "company_id");
    const Json total = quote.value("accepted_total", Json());
    insertRow(context.store, QStringLiteral("quote_acceptances"),
              Json{{"company_id", companyId.toStdString()},
                   {"quote_id", quoteId.toStdString()},
                   {"accepted_name", quote["accepted_name"]},
                   {"accepted_at", quote["accepted_at"]},
                   // An acceptance given before its total was kept stood for the figures of then,
                   // which no change could alter once this guard was there: the total as it stands.
                   {"accepted_total", total.is_number() ? total : quote.value("total", Json(0))},
                   {"signature_data", quote.value("signature_data", Json())},
                   {"taken_back_at", context.now.toStdString()},
                   // The link it was given through: the customer page names it there alone.
                   {"public_token_hash", quote.value("public_token_hash", Json())},
                   {"taken_back_by", context.permissions.caller().userId.toStdString()}});
    updateRows(context.store, QStringLiteral("quotes"),
               Json{{"status", engine::name(engine::QuoteStatus::sent)},
                    {"accepted_name", nullptr},
                    {"accepted_at", nullptr},
                    {"signature_data", nullptr},
                    {"accepted_total", nullptr},
                    {"valid_until", validityAfter(context, quote)}},
               QStringLiteral("id = ?"), {quoteId});
    logActivity(context.store, context.permissions.caller(), companyId, "quote", "updated", quoteId);
}

/** A writer that names an acceptance the quote no longer holds made its change on a copy from before
 *  that acceptance was taken back. Taken back by the same member (the rest of that member's own change,
 *  or of its outbox), the change goes on; taken back by anyone else, it would land over that other
 *  change unseen, and is refused. */
void refuseIfTakenBackByAnother(const WriteContext &context, const Json &quote)
{
    const QDateTime given = Store::timestampFrom(context.takesBack);
    if (!given.isValid())
        return;
    const QString caller = context.permissions.caller().userId;
    const QList<Json> taken = selectColumns(context.store, QStringLiteral("quote_acceptances"),
                                            {QStringLiteral("accepted_at"), QStringLiteral("taken_back_by")},
                                            QStringLiteral("quote_id = ?"), {textOf(quote, "id")},
                                            QStringLiteral("taken_back_at DESC, id"));
    for (const Json &acceptance : taken) {
        if (Store::timestampFrom(textOf(acceptance, "accepted_at")) != given)
            continue;
        if (textOf(acceptance, "taken_back_by") == caller)
            return;
        throw ApiError::conflict(
            QStringLiteral("acceptance_taken_back"),
            QStringLiteral("The acceptance this change takes back was already taken back "
                           "by another change"));
    }
}

} // namespace

bool acceptedOnline(const Json &quote)
{
    return engine::quoteStatusFromName(textOf(quote, "status").toStdString()) ==
               engine::QuoteStatus::accepted &&
           !textOf(quote, "accepted_name").isEmpty();
}

bool changesAccepted(const Json &quote, const Json &patch)
{
    return std::any_of(engine::kAcceptedQuoteColumns.begin(), engine::kAcceptedQuoteColumns.end(),
                       [&](std::string_view column) {
                           const auto sent = patch.find(column);
                           return sent != patch.end() && *sent != quote.value(std::string(column), Json());
                       });
}

bool changesPosition(const Json &old, const Json &row)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!placeOnly(it.key()) && it.value() != old.value(it.key(), Json()))
            return true;
    }
    return false;
}

void guardChange(const WriteContext &context, const QString &quoteId, const QString &companyId,
                 const Json &patch)
{
    if (!engine::namesAcceptedColumn(patch))
        return;
    // Locked as it is read: an acceptance committed meanwhile is seen here, and none lands between this
    // check and the write.
    guardQuote(context,
               lockedCompanyRow(context.store, QStringLiteral("quotes"), quoteId, companyId).value_or(Json()),
               patch);
}

void guardQuote(const WriteContext &context, const Json &quote, const Json &patch)
{
    if (quote.is_null() || (!patch.is_null() && !changesAccepted(quote, patch)))
        return;
    if (!acceptedOnline(quote)) {
        if (!context.takesBack.isEmpty())
            refuseIfTakenBackByAnother(context, quote);
        return;
    }
    if (!named(context, quote))
        throw acceptedRefusal();
    takeBack(context, quote);
}

} // namespace mirovel::backend::quote_acceptance
