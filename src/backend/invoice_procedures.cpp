/*
 * Creates invoices, either from an existing quote or from lines the caller sends. Both procedures
 * read the due days and VAT rate, check the caller's billing role, and gather the lines and a net
 * amount. They then hand these to insertInvoice, which works out the totals, draws the number,
 * stores the row and logs the activity. A refused request leaves by an exception, and the checks
 * on input and quote state come before the number is drawn.
 */
#include "backend/api_error.h"
#include "backend/json_text.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"
#include "engine/invoice_money.h"
#include "engine/quote_status.h"
#include "engine/rounding.h"

#include <cmath>

namespace mirovel::backend {

namespace {

using engine::round2;

constexpr int kMaxInvoiceLines = 200;
// A line's description: what create_invoice takes, and what a quote's position or service name is cut
// to when it becomes a line (a name is a free text; 500 lines of 20,000 characters each would pass the
// bound of the invoice's lines).
constexpr qsizetype kMaxDescription = 500;
constexpr int kMaxDueDays = 365;

ApiError badParameter(const QString &message)
{
    return ApiError::badRequest(QStringLiteral("bad_parameters"), message);
}

/** A finite number, else 400; an integer counts as a number. */
double finiteNumber(const Json &value, const QString &what)
{
    // The type is checked before the value is read, so numeric text such as "12" is refused and
    // not converted.
    if (!value.is_number())
        throw ApiError::invalidValue(QStringLiteral("%1: a number expected").arg(what));
    const double number = value.get<double>();
    // NaN would pass a plain comparison with the bound, hence the separate finite test. Negative
    // numbers are allowed here; a caller that needs a narrower range checks it itself.
    if (!std::isfinite(number) || std::abs(number) > bounds::money)
        throw badParameter(QStringLiteral("%1 is out of range").arg(what));
    return number;
}

int dueDays(const Json &params)
{
    const qint64 days = integerParam(params, "p_due_days");
    // The range is tested on the 64-bit value, before the narrowing to int. Zero is allowed and
    // makes the invoice due on its issue date.
    if (days < 0 || days > kMaxDueDays)
        throw badParameter(QStringLiteral("p_due_days must be from 0 to %1 days").arg(kMaxDueDays));
    return int(days);
}

double vatRate(const Json &params)
{
    const double rate = finiteNumber(params["p_vat_rate"], QStringLiteral("p_vat_rate"));
    if (rate < 0 || rate > 100)
        throw badParameter(QStringLiteral("p_vat_rate must be from 0 to 100"));
    return rate;
}

/** The word of the discount line in a quote's language; a printed invoice puts the line in its reader's
 *  language by these words (l10n::lineName). */
const char *discountWord(const QString &language)
{
    static const std::pair<const char *, const char *> words[] = {{"sq", "Zbritje"}, {"en", "Discount"},
                                                                  {"sr", "Popust"},  {"de", "Rabatt"},
                                                                  {"it", "Sconto"},  {"fr", "Remise"}};
    // Codes are compared exactly, so an empty or unlisted language, or one in capitals, gets the
    // first word of the table.
    for (const auto &[code, word] : words) {
        if (language == QLatin1String(code))
            return word;
    }
    return words[0].second;
}

/** A percentage as the documents write it: whole without decimals, else one decimal with a comma. */
QString percentText(double pct)
{
    // Rounding to tenths comes first, so the choice of form is made on the rounded value: 9.96
    // becomes 100 tenths and prints "10", while 12.5 becomes 125 tenths and prints "12,5".
    const double tenths = std::round(pct * 10);
    if (std::fmod(tenths, 10) == 0)
        return QString::number(qint64(tenths / 10));
    return QString::number(tenths / 10, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

/** The printed line of one quote position: its name, or its kind and size when it has none. */
Json positionLine(const Json &item)
{
    QString description = textOf(item, "name").trimmed();
    // The conversion to whole millimetres drops a fraction: 1200.7 prints as 1200.
    if (description.isEmpty())
        description = QStringLiteral("%1 %2 × %3 mm")
                          .arg(textOf(item, "kind"))
                          .arg(qint64(numberOf(item, "width_mm")))
                          .arg(qint64(numberOf(item, "height_mm")));
    const double qty = numberOf(item, "qty");
    const double lineTotal = numberOf(item, "line_total");
    // The unit price is derived from the stored line total, which stays the binding figure. A
    // total of 100 for a quantity of 3 gives 33.33, and 3 × 33.33 is 99.99, but the line still
    // says 100. A quantity of zero keeps the total as its price and avoids the division.
    return Json{{"position", item["position"]},
                {"description", str(cutToBound(description, kMaxDescription))},
                {"qty", qty},
                {"unit_price", qty != 0 ? round2(lineTotal / qty) : lineTotal},
                {"total", lineTotal}};
}

} // namespace

/** The figures and dates of a new invoice, and its row: numbered per company and year in the service's
 *  time zone, open and unpaid, with one activity entry. */
Json Procedures::insertInvoice(Context &context, const QString &companyId, Json invoice, double net,
                               double rate, int days)
{
    // The day is read once, so the year in the numbering, the issue date and the due date agree
    // even when midnight passes during the call.
    const QDate day = today();
    const engine::InvoiceTotals figures = engine::invoiceTotals(net, rate);
    // VAT can lift the total over the bound even when the net is within it. This runs before
    // nextNumber, so a refused total asks for no number.
    if (std::abs(figures.total) > bounds::money)
        throw ApiError::checkViolation(QStringLiteral("invoices"), QStringLiteral("invoices_total_check"));
    // The caller of this method supplies the customer, quote, order, lines and notes; the
    // assignments from here on set the remaining fields and replace any value already under those
    // keys.
    invoice["company_id"] = str(companyId);
    invoice["number"] = "F-" + str(nextNumber(companyId, QStringLiteral("invoice"), day.year()));
    invoice["status"] = "open";
    invoice["issue_date"] = str(day.toString(Qt::ISODate));
    invoice["due_date"] = str(day.addDays(days).toString(Qt::ISODate));
    invoice["subtotal"] = figures.subtotal;
    invoice["vat_rate"] = rate;
    invoice["vat"] = figures.vat;
    invoice["total"] = figures.total;
    invoice["paid"] = 0;
    invoice["created_by"] = str(context.caller.userId);
    step(QStringLiteral("invoice:insert"));
    const Json row = insertRow(m_store, QStringLiteral("invoices"), std::move(invoice));
    logActivity(context.caller, companyId, "invoice", "created", textOf(row, "id"));
    // The procedures answer with the new invoice's id, not with the whole row.
    return row["id"];
}

Json Procedures::invoiceFromQuote(Context &context)
{
    const int days = dueDays(context.params);
    const double rate = vatRate(context.params);
    const QString quoteId = requiredParam(context, "p_quote");
    // The quote is loaded before the role check because the company in which the role is needed is
    // known only from the quote's row.
    Json quote =
        memberRow(context.caller, QStringLiteral("quotes"), quoteId, QStringLiteral("Quote not found"));
    const QString companyId = textOf(quote, "company_id");
    requireRole(context.caller, companyId, roles::BILL, QStringLiteral("invoice_from_quote"));
    // Two invoices of one quote at once: the second waits here for the first and then finds it
    // (SQLite's write transaction already excludes every other writer).
    if (lockCompanyRow(m_store, QStringLiteral("quotes"), quoteId, companyId))
        quote =
            selectRow(m_store, QStringLiteral("quotes"), QStringLiteral("id = ?"), {quoteId}).value_or(quote);

    // A status name the engine does not know is refused like one that cannot be invoiced. Writing
    // the total test as !(total > 0) turns away zero, negative values and NaN alike.
    const auto status = engine::quoteStatusFromName(textOf(quote, "status").toStdString());
    if (!status || !engine::isInvoiceable(*status) || !(numberOf(quote, "total") > 0))
        throw ApiError::conflict(QStringLiteral("not_invoiceable"),
                                 QStringLiteral("Only a sent or accepted quote with a total is invoiced"));
    // This must run after the lock, or two calls could both find no invoice. Cancelled invoices
    // are ignored, so a quote can be invoiced afresh after a cancellation.
    StoreQuery invoiced = m_store.exec(
        QStringLiteral("SELECT 1 FROM invoices WHERE quote_id = ? AND status <> 'cancelled'"), {quoteId});
    if (invoiced.next())
        throw ApiError::conflict(QStringLiteral("already_invoiced"),
                                 QStringLiteral("The quote already has an invoice"));

    Json lines = Json::array();
    // Positions with the same sort value fall back to creation time and then id, which keeps the
    // order of the printed lines stable.
    for (const Json &item : selectRows(m_store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                                       {quoteId}, QStringLiteral("sort, created_at, id")))
        lines.push_back(positionLine(item));
    const Json &services = quote["services"];
    if (services.is_array()) {
        for (const Json &service : services) {
            // An entry that is not an object is passed over and does not fail the whole invoice.
            if (!service.is_object())
                continue;
            QString name = textOf(service, "name").trimmed();
            if (name.isEmpty())
                name = textOf(service, "kind");
            const auto qtyIt = service.find("qty");
            // A missing or non-numeric quantity counts as one, so a service stored with just a
            // price of 40 is billed as 1 × 40.
            const double qty = qtyIt != service.end() && qtyIt->is_number() ? qtyIt->get<double>() : 1.0;
            const double price = numberOf(service, "price");
            lines.push_back(Json{{"description", str(cutToBound(name, kMaxDescription))},
                                 {"qty", qty},
                                 {"unit_price", price},
                                 {"total", engine::invoiceLineTotal(qty, price)}});
        }
    }
    const double discount = numberOf(quote, "discount");
    // The discount becomes a line of its own with a negative amount. For an English quote with a
    // discount of 50 at 10 percent it reads "Discount 10%" with a total of -50.
    if (discount > 0) {
        const QString description =
            QStringLiteral("%1 %2%").arg(QLatin1String(discountWord(textOf(quote, "language"))),
                                         percentText(numberOf(quote, "discount_pct")));
        lines.push_back(Json{
            {"description", str(description)}, {"qty", 1}, {"unit_price", -discount}, {"total", -discount}});
    }

    // A quote need not have an order yet; order_id is then null.
    const auto order =
        selectRow(m_store, QStringLiteral("orders"), QStringLiteral("quote_id = ?"), {quoteId});
    Json invoice{{"customer_id", quote["customer_id"]},
                 {"quote_id", str(quoteId)},
                 {"order_id", order ? (*order)["id"] : Json()},
                 {"lines", std::move(lines)},
                 {"notes", nullptr}};
    // The net comes from the quote's stored figures and not from adding up the lines: a subtotal
    // of 500 with a discount of 50 is invoiced as 450 net.
    return insertInvoice(context, companyId, std::move(invoice), numberOf(quote, "subtotal") - discount, rate,
                         days);
}

Json Procedures::createInvoice(Context &context)
{
    const QString companyId = companyParam(context);
    requireRole(context.caller, companyId, roles::BILL, QStringLiteral("create_invoice"));
    const int days = dueDays(context.params);
    const double rate = vatRate(context.params);

    const Json &customer = context.params["p_customer"];
    // An invoice may go without a customer. A given one is looked up together with the company, so
    // the id of another company's customer gets the same foreign key error as an id that does not
    // exist.
    if (!customer.is_null()) {
        if (!customer.is_string())
            throw ApiError::invalidValue(QStringLiteral("p_customer: text expected"));
        StoreQuery found =
            m_store.exec(QStringLiteral("SELECT 1 FROM customers WHERE id = ? AND company_id = ?"),
                         {textOf(customer), companyId});
        if (!found.next())
            throw ApiError::foreignKey(QStringLiteral("invoices"),
                                       QStringLiteral("invoices_customer_id_fkey"));
    }

    const Json &given = context.params["p_lines"];
    // The count is checked before any line is read, which bounds the work of the loop below.
    if (!given.is_array() || given.empty() || given.size() > kMaxInvoiceLines)
        throw badParameter(QStringLiteral("An invoice takes 1 to %1 lines").arg(kMaxInvoiceLines));
    Json lines = Json::array();
    double net = 0;
    for (const Json &line : given) {
        if (!line.is_object())
            throw badParameter(QStringLiteral("A line must be an object"));
        const auto descriptionIt = line.find("description");
        // A description that is missing, is not text or is blank ends up empty here, so one check
        // covers all three.
        const QString description = descriptionIt != line.end() && descriptionIt->is_string()
                                        ? textOf(*descriptionIt).trimmed()
                                        : QString();
        if (description.isEmpty())
            throw badParameter(QStringLiteral("Every line needs a description"));
        // Text typed for this invoice is refused when too long, whereas names taken over from a
        // quote are cut to the same limit.
        if (characterCount(description) > kMaxDescription)
            throw ApiError::valueTooLong(QStringLiteral("description"), kMaxDescription);
        // An absent key yields null, which finiteNumber refuses, so quantity and price are both
        // mandatory.
        const double qty = finiteNumber(line.value("qty", Json()), QStringLiteral("qty"));
        const double unitPrice = finiteNumber(line.value("unit_price", Json()), QStringLiteral("unit_price"));
        const double total = engine::invoiceLineTotal(qty, unitPrice);
        // Two factors that are each within the bound can still have a product beyond it.
        if (std::abs(total) > bounds::money)
            throw badParameter(QStringLiteral("A line's amount is out of range"));
        // The net adds up the same line totals that are stored, so the lines and the subtotal
        // start from the same figures.
        net += total;
        // The size is read before the line is appended, so positions count from 1 without gaps.
        lines.push_back(Json{{"position", qint64(lines.size() + 1)},
                             {"description", str(description)},
                             {"qty", qty},
                             {"unit_price", unitPrice},
                             {"total", total}});
    }

    const Json &notesParam = context.params["p_notes"];
    if (!notesParam.is_null() && !notesParam.is_string())
        throw ApiError::invalidValue(QStringLiteral("p_notes: text expected"));
    // Trimming comes before the length check, so surrounding blanks do not count towards the
    // limit, and notes of blanks alone are stored as null.
    const QString notes = textOf(notesParam).trimmed();
    if (characterCount(notes) > bounds::freeText)
        throw ApiError::valueTooLong(QStringLiteral("p_notes"), bounds::freeText);

    Json invoice{{"customer_id", customer},
                 {"quote_id", nullptr},
                 {"order_id", nullptr},
                 {"lines", std::move(lines)},
                 {"notes", notes.isEmpty() ? Json() : Json(str(notes))}};
    return insertInvoice(context, companyId, std::move(invoice), net, rate, days);
}

} // namespace mirovel::backend
