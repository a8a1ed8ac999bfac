/*
 * Declares the three tables behind billing and costs: invoices, the payments made against them,
 * and the company's expenses. Each block adds a table to the schema, chains its columns with their
 * rules, and ends by setting who may read and write it. Clients cannot insert invoices, whose rows
 * come from insertInvoice in the invoice procedures, while payments and expenses do accept client
 * inserts.
 */
#include "backend/schema.h"

namespace mirovel::backend {

using namespace roles;

void declareFinanceTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("invoices"), true).stamped();
        t.id();
        t.text(QStringLiteral("number")).srv();
        // A new invoice starts as "open". A "cancelled" one no longer counts when invoiceFromQuote
        // looks for an earlier invoice of the same quote, so the quote can be invoiced again.
        t.text(QStringLiteral("status")).req().def("open").among({"open", "partial", "paid", "cancelled"});
        t.date(QStringLiteral("issue_date")).srv();
        t.date(QStringLiteral("due_date"));
        t.text(QStringLiteral("customer_id")).refs(QStringLiteral("customers"));
        t.text(QStringLiteral("order_id"));
        t.text(QStringLiteral("quote_id"));
        t.json(QStringLiteral("lines")).req().srv().def(Json::array());
        for (const char *name : {"subtotal", "vat_rate", "vat", "total", "paid"})
            t.real(QLatin1String(name)).req().srv().def(0);
        t.text(QStringLiteral("notes"));
        t.text(QStringLiteral("created_by")).srv();
        // The one client write is a cancellation; the status column is the service's otherwise.
        t.access = {.scope = Scope::Company,
                    .select = BILL,
                    .insert = None,
                    .update = {{.roles = COST, .columns = {QStringLiteral("status")}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("payments"), true);
        t.id();
        t.text(QStringLiteral("invoice_id")).req().refs(QStringLiteral("invoices"));
        t.text(QStringLiteral("customer_id")).srv();
        t.text(QStringLiteral("order_id")).srv();
        // The amount is above zero for a refund too: the direction is in kind, so 20 given back is
        // stored as 20 with kind "refund".
        t.real(QStringLiteral("amount")).req().above(0).money();
        t.text(QStringLiteral("method")).req().among({"cash", "bank", "card", "other"});
        t.text(QStringLiteral("kind")).req().among({"deposit", "payment", "refund"});
        t.date(QStringLiteral("paid_at")).req();
        t.text(QStringLiteral("notes"));
        t.text(QStringLiteral("created_by")).srv();
        // With no update rule and no remove role, a client cannot correct or delete a recorded
        // payment.
        t.access = {.scope = Scope::Company, .select = BILL, .insert = BILL, .update = {}, .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("expenses"), true).stamped();
        t.id();
        t.text(QStringLiteral("category")).req();
        t.real(QStringLiteral("amount")).req().money();
        t.date(QStringLiteral("spent_at")).req();
        t.text(QStringLiteral("notes"));
        t.text(QStringLiteral("recurring")).among({"monthly", "yearly"});
        // Deleting an order keeps its expenses and only clears their order_id, so cost totals do
        // not change.
        t.text(QStringLiteral("order_id")).refs(QStringLiteral("orders"), OnDelete::SetNull);
        t.text(QStringLiteral("created_by")).srv();
        t.access = {.scope = Scope::Company,
                    .select = COST,
                    .insert = COST,
                    .update = {{.roles = COST, .columns = {}}},
                    .remove = COST};
    }
}

} // namespace mirovel::backend
