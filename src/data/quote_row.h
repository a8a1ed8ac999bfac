#pragma once

#include "data/customer.h"
#include "data/quote_service.h"
#include "engine/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace mirovel::data {

/** One quote header, read from a `quotes` row (usually with its customer joined). */
struct QuoteRow
{
    QString id;
    /** Given by the service; "OFFLINE" on a draft made offline until the service has it. */
    QString number;
    /** "draft", "sent", "viewed", "accepted", "converted", "rejected" or "expired". */
    QString status;
    /** Euro, VAT included. */
    double total = 0;
    double subtotal = 0;
    double discount = 0;
    double vat = 0;
    /** Percent. */
    double vatRate = 0;
    /** Percent of the subtotal. */
    double discountPct = 0;
    QDateTime createdAt;
    /** Empty on a draft made offline. */
    QString publicToken;
    std::optional<Customer> customer;
    std::optional<QString> title;
    std::optional<QDate> validUntil;
    /** The terms printed on the quote. */
    std::optional<QString> notes;
    /** PDF template: "plan", "klasik", "modern", "minimal", "katalog" or "kompakt". */
    QString templateName = QStringLiteral("plan");
    /** Language of the quote document. */
    QString language = QStringLiteral("sq");
    std::optional<QString> acceptedName;
    std::optional<QDateTime> acceptedAt;
    std::optional<QString> rejectedReason;
    /** The customer's drawn signature (image bytes). */
    std::optional<QByteArray> signatureData;
    std::optional<QString> introText;
    std::vector<QuoteService> services;

    static QuoteRow fromJson(const Json &row);
};

} // namespace mirovel::data
