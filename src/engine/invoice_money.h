#pragma once

#include "engine/rounding.h"

#include <cmath>

namespace mirovel::engine {

// The money rules of an invoice, one copy for the service that stores it and the screens that
// preview and show it, so that both agree to the cent.

/** An invoice is settled once less than half a cent is left to pay (an overpaid one included). */
inline constexpr double kInvoiceTolerance = 0.005;

/** A free line's amount: quantity × unit price, to the cent. */
inline double invoiceLineTotal(double qty, double unitPrice)
{
    return round2(qty * unitPrice);
}

/** The VAT on a net amount at a rate in percent, to the cent: round(net × rate) / 100. Dividing by 100
 *  before rounding would lose exact halves in binary (net 5.75 at 18 % is 1.035 → 1.04, not 1.03). */
inline double invoiceVat(double net, double ratePercent)
{
    return std::round(net * ratePercent) / 100.0;
}

/** An invoice's figures from the sum of its line amounts. */
struct InvoiceTotals
{
    double subtotal = 0;
    double vat = 0;
    double total = 0;
};

/** The net to the cent, the VAT on that net, and their sum to the cent: the VAT is taken from the
 *  rounded net, so that a sum of lines a hair under a half cent cannot move it. */
inline InvoiceTotals invoiceTotals(double net, double ratePercent)
{
    const double subtotal = round2(net);
    const double vat = invoiceVat(subtotal, ratePercent);
    return {subtotal, vat, round2(subtotal + vat)};
}

/** What is left to pay; negative when overpaid. */
inline double invoiceLeft(double total, double paid)
{
    return total - paid;
}

/** Open: not cancelled and more than the tolerance left to pay. */
inline bool isInvoiceOpen(bool cancelled, double total, double paid)
{
    return !cancelled && invoiceLeft(total, paid) > kInvoiceTolerance;
}

} // namespace mirovel::engine
