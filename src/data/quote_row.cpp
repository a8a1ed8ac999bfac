#include "data/quote_row.h"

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
    if (const auto it = row.find("customers"); it != row.end() && it->is_object())
        quote.customer = Customer::fromJson(*it);
    quote.title = optionalText(row, "title");
    quote.validUntil = optionalDate(row, "valid_until");
    quote.notes = optionalText(row, "notes");
    quote.templateName = textOr(row, "template", QStringLiteral("plan"));
    quote.language = textOr(row, "language", QStringLiteral("sq"));
    quote.acceptedName = optionalText(row, "accepted_name");
    quote.acceptedAt = optionalTime(row, "accepted_at");
    quote.rejectedReason = optionalText(row, "rejected_reason");
    if (const std::optional<QString> signature = optionalText(row, "signature_data")) {
        auto decoded =
            QByteArray::fromBase64Encoding(signature->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw RowError("\"signature_data\" is not base64");
        quote.signatureData = *decoded;
    }
    quote.introText = optionalText(row, "intro_text");
    if (const auto it = row.find("services"); it != row.end() && !it->is_null()) {
        if (!it->is_array())
            throw RowError("\"services\" is not a list");
        for (const Json &service : *it)
            quote.services.push_back(QuoteService::fromJson(service));
    }
    return quote;
}

} // namespace mirovel::data
