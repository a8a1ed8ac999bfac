/*
 * Turns JSON rows into quote headers and taken-back acceptances, and gives an acceptance's time as
 * text. Each fromJson fills a local record column by column through the row-reading helpers and
 * returns it at the end, so an exception on the way leaves no half-filled record with the caller.
 */
#include "data/quote_row.h"

#include "backend/store.h"
#include "data/row_reading.h"

namespace mirovel::data {

QuoteRow QuoteRow::fromJson(const Json &row)
{
    QuoteRow quote;
    quote.id = requiredText(row, "id");
    quote.number = requiredText(row, "number");
    quote.status = requiredText(row, "status");
    quote.total = realOr(row, "total");
    quote.subtotal = realOr(row, "subtotal");
    quote.discount = realOr(row, "discount");
    quote.vat = realOr(row, "vat");
    quote.vatRate = realOr(row, "vat_rate");
    quote.discountPct = realOr(row, "discount_pct");
    quote.createdAt = requiredTime(row, "created_at");
    quote.publicToken = textOr(row, "public_token", QString());
    // An absent, null or non-object customer leaves the field empty without an error, unlike
    // "services" below.
    if (const auto it = row.find("customers"); it != row.end() && it->is_object())
        quote.customer = Customer::fromJson(*it);
    quote.title = optionalText(row, "title");
    quote.validUntil = optionalDate(row, "valid_until");
    quote.notes = optionalText(row, "notes");
    quote.templateName = textOr(row, "template", QStringLiteral("plan"));
    quote.language = textOr(row, "language", QStringLiteral("sq"));
    quote.acceptedName = optionalText(row, "accepted_name");
    quote.acceptedAt = optionalTime(row, "accepted_at");
    // Absent and null both leave the optional empty, so a stored total of 0 stays distinct from
    // one that was not kept.
    if (const auto it = row.find("accepted_total"); it != row.end() && !it->is_null())
        quote.acceptedTotal = toReal(*it);
    quote.rejectedReason = optionalText(row, "rejected_reason");
    quote.rejectedAt = optionalTime(row, "rejected_at");
    if (const std::optional<QString> signature = optionalText(row, "signature_data")) {
        // Decoding is strict because the default mode skips invalid characters and would hand on
        // damaged image bytes.
        auto decoded =
            QByteArray::fromBase64Encoding(signature->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw RowError("\"signature_data\" is not base64");
        quote.signatureData = *decoded;
    }
    quote.introText = optionalText(row, "intro_text");
    // An absent or null list means no services, while any other non-array value is refused.
    if (const auto it = row.find("services"); it != row.end() && !it->is_null()) {
        if (!it->is_array())
            throw RowError("\"services\" is not a list");
        for (const Json &service : *it)
            quote.services.push_back(QuoteService::fromJson(service));
    }
    return quote;
}

bool QuoteRow::acceptedOnline() const
{
    // An empty name counts as no signer. The status is compared too, so a quote gone on to
    // "converted" answers false even with its name still set.
    return status == u"accepted" && acceptedName && !acceptedName->isEmpty();
}

EarlierAcceptance EarlierAcceptance::fromJson(const Json &row)
{
    EarlierAcceptance earlier;
    earlier.name = requiredText(row, "accepted_name");
    earlier.acceptedAt = requiredTime(row, "accepted_at");
    earlier.total = realOr(row, "accepted_total");
    earlier.takenBackAt = optionalTime(row, "taken_back_at");
    return earlier;
}

QString acceptanceStamp(const QDateTime &acceptedAt)
{
    // Uses the store's own timestamp format, since the stamp travels as text: Repo::TakingBack
    // holds it and writeOrQueue sends it as "takes_back".
    return backend::Store::timestampText(acceptedAt);
}

} // namespace mirovel::data
