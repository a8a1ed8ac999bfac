/*
 * Turns raw invoice rows into the amounts, days, states and debts that the finance tables show.
 * The row readers accept missing fields, and the money rules with their tolerance come from the
 * engine, so isOpen and invoiceState build on the same figures. debtsOf combines these helpers in
 * one pass over the rows and then sorts the groups.
 */
#include "features/finance/invoice_status.h"

#include "data/row_reading.h"
#include "engine/invoice_money.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"

#include <QHash>
#include <algorithm>

namespace mirovel::features::finance {

double rowMoney(const Json &row, const char *key)
{
    if (!row.is_object())
        return 0;
    const auto it = row.find(key);
    // A number sent as text is not converted; it counts as 0 like a missing one.
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

std::optional<QDate> rowDay(const Json &row, const char *key)
{
    return data::parsedDay(data::textOrEmpty(row, key));
}

QString shownDay(const std::optional<QDate> &day)
{
    return day ? l10n::dateText(*day, l10n::currentS().lang()) : QStringLiteral("–");
}

double leftOf(const Json &invoice)
{
    return engine::invoiceLeft(rowMoney(invoice, "total"), rowMoney(invoice, "paid"));
}

bool isOpen(const Json &invoice)
{
    return engine::isInvoiceOpen(data::textOrEmpty(invoice, "status") == u"cancelled",
                                 rowMoney(invoice, "total"), rowMoney(invoice, "paid"));
}

bool isOverdue(const QDate &due, const QDateTime &now)
{
    // The comparison is strict: a due day of 5 March is not yet overdue on 6 March at 00:00, but
    // is one second later.
    return QDateTime(due, QTime(0, 0), Qt::LocalTime) < now.addSecs(-24 * 3600);
}

InvoiceState invoiceState(const Json &invoice, const QDateTime &now)
{
    if (data::textOrEmpty(invoice, "status") == u"cancelled")
        return InvoiceState::cancelled;
    // Tested before the due date, so a settled invoice does not turn overdue. With 100 total, 40
    // paid and a past due day, the next test gives overdue and partlyPaid is not reached.
    if (leftOf(invoice) <= engine::kInvoiceTolerance)
        return InvoiceState::paid;
    if (const std::optional<QDate> due = rowDay(invoice, "due_date"); due && isOverdue(*due, now))
        return InvoiceState::overdue;
    if (rowMoney(invoice, "paid") > 0)
        return InvoiceState::partlyPaid;
    return InvoiceState::unpaid;
}

std::vector<Debt> debtsOf(const Json &invoices)
{
    std::vector<Debt> debts;
    if (!invoices.is_array())
        return debts;
    // Maps to a position in `debts` rather than a pointer, because push_back may move the
    // elements.
    QHash<QString, std::size_t> byCustomer;
    for (const Json &invoice : invoices) {
        if (!isOpen(invoice))
            continue;
        const QString customerId = data::textOrEmpty(invoice, "customer_id");
        auto found = byCustomer.constFind(customerId);
        if (found == byCustomer.constEnd()) {
            const Json customer = invoice.value("customers", Json());
            Debt debt;
            debt.customerId = customerId;
            debt.name = data::textOrEmpty(customer, "name");
            if (customerId.isEmpty() || debt.name.isEmpty())
                debt.name = QStringLiteral("–");
            debt.phone = data::textOrEmpty(customer, "phone");
            debt.firstInvoiceId = data::textOrEmpty(invoice, "id");
            // The position is taken before the push_back, when the size is still the index the new
            // debt will get.
            found = byCustomer.insert(customerId, debts.size());
            debts.push_back(std::move(debt));
        }
        Debt &debt = debts[*found];
        ++debt.count;
        debt.owed += leftOf(invoice);
        if (const std::optional<QDate> due = rowDay(invoice, "due_date");
            due && (!debt.oldestDue || *due < *debt.oldestDue))
            debt.oldestDue = due;
    }
    // Stable, so customers who owe the same keep the order in which their first invoice was
    // loaded.
    std::stable_sort(debts.begin(), debts.end(),
                     [](const Debt &a, const Debt &b) { return a.owed > b.owed; });
    return debts;
}

} // namespace mirovel::features::finance
