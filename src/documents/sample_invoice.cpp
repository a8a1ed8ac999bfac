/*
 * Builds an invoice from constants and the line index alone, with no clock or random source, so
 * that repeated runs can be compared. The lines are generated first and their totals summed, the
 * invoice figures follow from that sum, and the finished JSON lines are then used twice: inside
 * the invoice and as the source of the document's parsed lines.
 */
#include "documents/sample_invoice.h"

#include "documents/sample_quote.h"
#include "engine/invoice_money.h"

namespace mirovel::documents {

InvoiceDocument sampleInvoice(l10n::Lang lang, int lineCount)
{
    static const char *const kinds[] = {"Dritare PVC 2 fusha",       "Derë hyrëse alumini",
                                        "Xham 4/16/4 Low-E",         "Dritare me roletë",
                                        "Derë ballkoni rrëshqitëse", "Montim"};
    InvoiceDocument document;
    document.s = l10n::S(lang);
    document.company = sampleCompany();
    document.images = sampleBrandImages();

    Json lines = Json::array();
    double net = 0;
    for (int i = 0; i < lineCount; ++i) {
        // Quantities run from 1 to 4, with a half added on every fifth line: 1.5 for i = 0, 2 for
        // i = 1, 2.5 for i = 5.
        const double qty = 1 + i % 4 + (i % 5 == 0 ? 0.5 : 0);
        // The remainder keeps prices from growing with the line count: i = 25 gives 85.4 + 25 +
        // 0.25 = 110.65.
        const double unitPrice = 85.4 + (i * 37) % 900 + (i % 3) * 0.25;
        const double total = engine::invoiceLineTotal(qty, unitPrice);
        net += total;
        lines.push_back(Json{{"position", "P" + std::to_string(i + 1)},
                             {"description", std::string(kinds[i % 6]) + " " + std::to_string(1000 + i * 10) +
                                                 " × " + std::to_string(1200 + (i % 7) * 50) + " mm"},
                             {"qty", qty},
                             {"unit_price", unitPrice},
                             {"total", total}});
    }
    // The rate is written again as "vat_rate" below; change both together, or the printed rate
    // will not match the VAT.
    const engine::InvoiceTotals figures = engine::invoiceTotals(net, 18);
    document.invoice = Json{{"number", "F-2026-0042"},
                            {"status", "partial"},
                            {"issue_date", "2026-03-14"},
                            {"due_date", "2026-03-29"},
                            {"subtotal", figures.subtotal},
                            {"vat_rate", 18},
                            {"vat", figures.vat},
                            {"total", figures.total},
                            {"paid", 2500},
                            {"notes", "Pagesa me transfertë bankare. Ju lutemi shënoni numrin e faturës."},
                            {"lines", lines},
                            {"customers",
                             {{"name", "Ndërtimi Lindja sh.p.k."},
                              {"address", "Rr. Fehmi Agani 7"},
                              {"city", "Prishtinë"},
                              {"phone", "+383 44 987 654"},
                              {"business_no", "810555123"}}}};
    document.lines = invoiceLines(lines);
    return document;
}

} // namespace mirovel::documents
