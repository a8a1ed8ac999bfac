/*
 * Makes the customer link of a quote and resets a quote's row when its customer changes. The row
 * is changed only in memory, for the caller to write, while a decline is inserted into the store
 * at once, so the two hold together only within one transaction.
 */
#include "backend/quote_link.h"

#include "backend/crypto.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/rows.h"
#include "backend/table_rules.h"
#include "engine/quote_status.h"

namespace mirovel::backend {

Json newQuoteLink()
{
    const QString token = crypto::randomToken();
    // The hash covers the token's UTF-8 text, so a lookup has to hash the token exactly as the
    // link carries it.
    return Json{{"public_token", token.toStdString()},
                {"public_token_hash", crypto::sha256Hex(token.toUtf8()).toStdString()}};
}

void giveQuoteToAnotherCustomer(const WriteContext &context, const Json &old, Json &row)
{
    // Replaces both link fields, even if the row came with its own.
    row.update(newQuoteLink());
    // Taken from the new row, not from `old`.
    const auto status = engine::quoteStatusFromName(textOf(row, "status").toStdString());
    if (status == engine::QuoteStatus::rejected) {
        // The new customer has not answered yet; the one who declined is still on the company's record.
        insertRow(context.store, QStringLiteral("quote_declines"),
                  Json{{"company_id", old["company_id"]},
                       {"quote_id", old["id"]},
                       {"customer_id", old.value("customer_id", Json())},
                       {"rejected_at", old.value("rejected_at", Json())},
                       {"rejected_reason", old.value("rejected_reason", Json())},
                       {"customer_changed_at", context.now.toStdString()},
                       {"customer_changed_by", context.permissions.caller().userId.toStdString()}});
        // Cleared only in `row`; the decline above was copied from `old`.
        row["rejected_at"] = nullptr;
        row["rejected_reason"] = nullptr;
    }
    // A rejected quote passes through both blocks; a status other than these two stays, with only
    // the link changed.
    if (status == engine::QuoteStatus::viewed || status == engine::QuoteStatus::rejected) {
        row["status"] = std::string(engine::name(engine::QuoteStatus::sent));
        row["viewed_at"] = nullptr;
    }
}

} // namespace mirovel::backend
