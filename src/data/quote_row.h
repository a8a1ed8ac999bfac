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
    /** Set by the customer's acceptance on the customer page; none for one marked by hand. */
    std::optional<QString> acceptedName;
    std::optional<QDateTime> acceptedAt;
    /** The total the online acceptance was given for (euro); none where it was not kept. */
    std::optional<double> acceptedTotal;
    std::optional<QString> rejectedReason;
    /** When the customer declined the quote on the customer page. */
    std::optional<QDateTime> rejectedAt;
    /** The customer's drawn signature (image bytes). */
    std::optional<QByteArray> signatureData;
    std::optional<QString> introText;
    std::vector<QuoteService> services;

    static QuoteRow fromJson(const Json &row);

    /** The quote holds an acceptance the customer gave on the customer page (status "accepted" with
     *  the signer's name): a change of what was accepted takes it back. */
    bool acceptedOnline() const;
    /** The customer declined the quote on the customer page, whatever happened to it since. */
    bool declinedOnline() const { return rejectedAt.has_value() || status == u"rejected"; }
};

/** An online acceptance that a change of what was accepted took back, as the quote editor and the
 *  customer page name it: never with the signature, which stood for other figures. */
struct EarlierAcceptance
{
    QString name;
    QDateTime acceptedAt;
    /** Euro. */
    double total = 0;
    /** None where the reader was not given it (the customer page). */
    std::optional<QDateTime> takenBackAt;

    /** From a `quote_acceptances` row or the customer page's `earlier_acceptance`. */
    static EarlierAcceptance fromJson(const Json &row);
};

/** An acceptance's time in the wire form the service compares: the acceptance a change names when
 *  the user agreed to take it back. */
QString acceptanceStamp(const QDateTime &acceptedAt);

} // namespace mirovel::data
