#pragma once

#include "engine/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace mirovel::features::finance {

// How the finance screens read invoice rows, which they take as the service returns them: a money
// column missing or null counts 0, a date is its year-month-day at local midnight.

double rowMoney(const Json &row, const char *key);
/** A date column's day; none when missing or not a date. */
std::optional<QDate> rowDay(const Json &row, const char *key);

/** A day as the screens show it (05.03.2026), "–" for none. */
QString shownDay(const std::optional<QDate> &day);

/** total − paid; negative when overpaid. */
double leftOf(const Json &invoice);
/** Not cancelled and more than half a cent left to pay. */
bool isOpen(const Json &invoice);
/** A due day is overdue once more than 24 hours have passed since its local midnight. */
bool isOverdue(const QDate &due, const QDateTime &now);

/** What an invoice's chip says; the first that holds, in this order. */
enum class InvoiceState { cancelled, paid, overdue, partlyPaid, unpaid };
InvoiceState invoiceState(const Json &invoice, const QDateTime &now);

/** The open invoices of one customer (or of none). */
struct Debt
{
    /** The customer's id; empty for the invoices without one. */
    QString customerId;
    /** The customer's name, "–" for none. */
    QString name;
    /** The phone of the group's first invoice's customer; empty for none. */
    QString phone;
    int count = 0;
    /** The earliest due day among the invoices that have one. */
    std::optional<QDate> oldestDue;
    /** Σ what is left of each. */
    double owed = 0;
    /** The most recently created invoice of the group (the first in load order). */
    QString firstInvoiceId;
};

/** The open invoices of `invoices` (newest created first) grouped by customer id, so that two
 *  customers of one name stay two; those without a customer form one group. Largest debt first. */
std::vector<Debt> debtsOf(const Json &invoices);

} // namespace mirovel::features::finance
