/*
 * Turns a stored invoice into PDF bytes by building layout blocks from top to bottom: head,
 * customer, line table, totals, notes, bank accounts and signature. The helpers each build one
 * block and share no state but the Words value made per document, which keeps the whole page in
 * one language. invoicePdf adds the blocks in print order, and pages are laid out only when
 * write() runs at the end. It prints the lines already parsed into the document, so the caller
 * runs invoiceLines on the stored value first.
 */
#include "documents/invoice_pdf.h"

#include "data/row_reading.h"
#include "documents/company_blocks.h"
#include "documents/pdf_document.h"
#include "documents/position_block.h"
#include "documents/running_blocks.h"
#include "engine/document_names.h"
#include "l10n/formats.h"
#include "l10n/printed_names.h"

#include <QDate>
#include <cmath>

namespace mirovel::documents {

namespace {

// Used only for the line under the head; the other colours here come from inkColor.
const QColor kAccentRule(0xE4, 0x52, 0x1B);

// Widths in points. The four fixed columns of the line table take 34 + 44 + 80 + 84 = 242, and the
// description gets what remains, so widening one of them narrows the description.
constexpr double kTotalsWidth = 230;
constexpr double kPosWidth = 34;
constexpr double kQtyWidth = 44;
constexpr double kUnitPriceWidth = 80;
constexpr double kAmountWidth = 84;

// A missing key, a null and a number stored as text all give 0: "12.50" in quotes prints as zero
// instead of throwing.
double numberOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return 0;
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

/** A position as stored: text as it is, a number as its digits (a whole one without decimals). */
QString positionText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Tested before is_number, which is true for integers too: as a double, 1234567 would come out
    // as 1.23457e+06.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    return QString();
}

/** A stored day ("2026-03-07", or a time stamp whose first ten characters are one). */
QDate dayOf(const Json &invoice, const char *key)
{
    // An invalid QDate stands for a missing or unreadable day; headBlock tests for it to leave out
    // the due date.
    return data::parsedDay(data::textOrEmpty(invoice, key)).value_or(QDate());
}

TextStyle style(double size, Ink ink = Ink::text, Face face = Face::sans)
{
    return TextStyle{face, size, inkColor(ink)};
}

// Works on a copy, so one style can serve both sides, as the figure style does in lineBlock.
TextStyle atRight(TextStyle base)
{
    base.align = Qt::AlignRight;
    return base;
}

/** The texts of one invoice document, in its language. */
struct Words
{
    // A reference, so the text table must outlive this value; in invoicePdf it belongs to the
    // document, which lasts for the whole call.
    const l10n::S &s;

    // These texts pass their translations to t() in one fixed order; a new text must keep it, or
    // it prints in the wrong language.
    QString invoice() const { return s.t("Faturë", "Invoice", "Faktura", "Rechnung"); }
    QString due() const { return s.t("Afati i pagesës", "Due", "Rok plaćanja", "Fällig"); }
    QString billTo() const { return s.t("Blerësi", "Bill to", "Kupac", "Rechnungsempfänger"); }
    QString net() const { return s.t("Baza", "Net", "Osnovica", "Netto"); }
    QString withoutVat() const { return s.t("Pa TVSH", "Without VAT", "Bez PDV", "Ohne MwSt."); }
    QString paid() const { return s.t("Paguar", "Paid", "Plaćeno", "Bezahlt"); }
    QString leftToPay() const { return s.t("Mbetet për pagesë", "Left to pay", "Preostalo", "Offen"); }
    QString signature() const
    {
        return s.t("nënshkrimi dhe vula", "signature and stamp", "potpis i pečat",
                   "Unterschrift und Stempel");
    }

    /** A caption: upper-cased in the document's language, GeistMono 6.5, muted, wide letters. */
    BlockPtr caption(const QString &content, Qt::Alignment align = Qt::AlignLeft) const
    {
        TextStyle captionStyle{Face::mono, 6.5, inkColor(Ink::muted), 0.8};
        captionStyle.align = align;
        return text(captionText(content, s), captionStyle);
    }
    QString money(double amount) const { return l10n::pdfMoney(amount, s.lang()); }
    QString day(const QDate &date) const { return l10n::dateText(date, s.lang()); }
};

// The company stands at the left in the flexible cell, and the number and dates take their natural
// width at the right, so a long company name cannot squeeze the number.
BlockPtr headBlock(const InvoiceDocument &document, const QMap<QString, QByteArray> &images, const Words &w)
{
    const data::CompanyInfo &company = document.company;
    std::vector<BlockPtr> left{pdfCompanyName(images, company.printName(), style(18), style(11)), gap(4)};
    for (const QString &line : companyLines(company, w.s.vatNo() + QLatin1Char(' ')))
        left.push_back(text(line, style(7.5, Ink::secondary)));

    const TextStyle dateStyle = atRight(style(8, Ink::secondary, Face::mono));
    std::vector<BlockPtr> right{
        w.caption(w.invoice(), Qt::AlignRight),
        named(QStringLiteral("number"),
              text(data::textOrEmpty(document.invoice, "number"), atRight(style(20, Ink::text, Face::mono)))),
        gap(4),
        text(w.s.date() + QStringLiteral(": ") + w.day(dayOf(document.invoice, "issue_date")), dateStyle)};
    // Without a valid due date the line is left out entirely, so no label stands without its day.
    if (const QDate due = dayOf(document.invoice, "due_date"); due.isValid())
        right.push_back(text(w.due() + QStringLiteral(": ") + w.day(due), dateStyle));

    // A box without content but with a top border of 1.2 is the line itself; the gaps of 14 on
    // both sides give it its space.
    BoxStyle rule;
    rule.border = QMarginsF(0, 1.2, 0, 0);
    rule.borderColor = kAccentRule;
    return named(QStringLiteral("head"),
                 column({row({flexibleCell(column(std::move(left))),
                              naturalCell(column(std::move(right), Qt::AlignRight), Qt::AlignRight)}),
                         gap(14), box(nullptr, rule), gap(14)}));
}

BlockPtr billTo(const Json &customer, const Words &w)
{
    std::vector<BlockPtr> lines{w.caption(w.billTo()), gap(3)};
    const QString name = data::textOrEmpty(customer, "name");
    // An empty name prints "-", so the caption never stands alone.
    lines.push_back(text(name.isEmpty() ? QStringLiteral("-") : name, style(11)));
    QStringList place;
    // Address and city share one line. Empty parts are dropped before joining, so a city without
    // an address prints with no leading comma.
    for (const char *key : {"address", "city"}) {
        if (const QString part = data::textOrEmpty(customer, key); !part.isEmpty())
            place << part;
    }
    // Collects only what is filled in, in print order: place, phone, business number. A missing
    // one leaves no blank line.
    QStringList rest;
    if (!place.isEmpty())
        rest << place.join(QStringLiteral(", "));
    if (const QString phone = data::textOrEmpty(customer, "phone"); !phone.isEmpty())
        rest << phone;
    if (const QString businessNo = data::textOrEmpty(customer, "business_no"); !businessNo.isEmpty())
        rest << QStringLiteral("NUI ") + businessNo;
    for (const QString &line : rest)
        lines.push_back(text(line, style(8, Ink::secondary)));
    return named(QStringLiteral("billTo"), column(std::move(lines)));
}

/** The five cells of a line or of the table's header. */
BlockPtr lineRow(BlockPtr pos, BlockPtr description, BlockPtr qty, BlockPtr unitPrice, BlockPtr amount,
                 double padding, double ruleWidth, Ink ruleInk)
{
    BoxStyle frame;
    frame.padding = QMarginsF(0, padding, 0, padding);
    frame.border = QMarginsF(0, 0, 0, ruleWidth);
    frame.borderColor = inkColor(ruleInk);
    // The header and the lines both pass through this row, which is what keeps their columns
    // aligned; a width changed here moves both.
    return box(row({fixedCell(kPosWidth, std::move(pos)), flexibleCell(std::move(description)),
                    fixedCell(kQtyWidth, std::move(qty)), fixedCell(kUnitPriceWidth, std::move(unitPrice)),
                    fixedCell(kAmountWidth, std::move(amount))}),
               frame);
}

BlockPtr tableHeader(const Words &w)
{
    const l10n::S &s = w.s;
    // The last three captions are right-aligned like the figures below them in lineBlock; change
    // the alignment in both places together.
    return lineRow(w.caption(s.pos()), w.caption(s.description()), w.caption(s.quantity(), Qt::AlignRight),
                   w.caption(s.unitPrice(), Qt::AlignRight), w.caption(s.amount(), Qt::AlignRight), 5, 0.8,
                   Ink::text);
}

BlockPtr lineBlock(const InvoiceLine &line, const Words &w)
{
    const TextStyle figure = style(9, Ink::text, Face::mono);
    // The amount is the stored total, not quantity times price: a line of 3 at 33.33 stored with a
    // total of 100 prints 100.
    return lineRow(text(line.position, figure), text(l10n::lineName(line.description, w.s), style(9.5)),
                   text(l10n::quantityText(line.qty, w.s.lang(), l10n::Minus::hyphen), atRight(figure)),
                   text(w.money(line.unitPrice), atRight(figure)), text(w.money(line.total), atRight(figure)),
                   7, 0.5, Ink::rule);
}

/** A label at the left and a figure at the right, `padding` above and below. */
BlockPtr totalRow(const QString &label, const TextStyle &labelStyle, const QString &value,
                  const TextStyle &valueStyle, double padding)
{
    BoxStyle frame;
    frame.padding = QMarginsF(0, padding, 0, padding);
    // Bottom alignment sets a small label at the foot of a larger figure, as in the total row with
    // its label of 11 and figure of 16.
    return box(row({flexibleCell(text(label, labelStyle)),
                    naturalCell(text(value, atRight(valueStyle)), Qt::AlignRight)},
                   Qt::AlignBottom),
               frame);
}

BlockPtr totalsBox(const Json &invoice, const Words &w)
{
    const TextStyle label = style(8.5, Ink::secondary);
    const TextStyle figure = style(9, Ink::text, Face::mono);
    // A rate of 18 puts "18%" after the VAT name. A rate of 0, or one that is missing or not a
    // number, selects the "Without VAT" label, and the row still prints the stored VAT amount.
    const double rate = numberOf(invoice, "vat_rate");
    const QString vatLabel =
        rate > 0 ? w.s.vat() + QLatin1Char(' ') + QString::number(std::llround(rate)) + QLatin1Char('%')
                 : w.withoutVat();
    BoxStyle rule;
    rule.border = QMarginsF(0, 0.8, 0, 0);
    rule.borderColor = inkColor(Ink::text);
    const double total = numberOf(invoice, "total");
    const double paid = numberOf(invoice, "paid");
    // Net, VAT and total are each read from the invoice and never added up here, so the document
    // shows the stored figures even if they differ by a rounded cent.
    std::vector<BlockPtr> rows{totalRow(w.net(), label, w.money(numberOf(invoice, "subtotal")), figure, 2),
                               totalRow(vatLabel, label, w.money(numberOf(invoice, "vat")), figure, 2),
                               gap(4),
                               box(nullptr, rule),
                               gap(6),
                               named(QStringLiteral("total"), totalRow(w.s.total(), style(11), w.money(total),
                                                                       style(16, Ink::text, Face::mono), 0))};
    // With nothing paid the box ends at the total. Otherwise the payment prints negated, as a
    // deduction: a total of 500 with 200 paid gives -200 and then 300 left to pay.
    if (paid > 0) {
        rows.push_back(gap(6));
        rows.push_back(totalRow(w.paid(), label, w.money(-paid), figure, 2));
        // Not limited to zero: an overpaid invoice shows what it was overpaid by, and what rounds
        // to no cent prints without a sign.
        rows.push_back(
            named(QStringLiteral("leftToPay"), totalRow(w.leftToPay(), style(9), w.money(total - paid),
                                                        style(11, Ink::text, Face::mono), 2)));
    }
    // The spacer takes the free width, which puts the box at the right edge, under the amount
    // column.
    return named(QStringLiteral("totals"),
                 row({spacerCell(), fixedCell(kTotalsWidth, column(std::move(rows)))}));
}

// Expects at least one line, since the caption is added regardless; invoicePdf checks this before
// calling.
BlockPtr bankBlock(const QStringList &bankLines, const Words &w)
{
    std::vector<BlockPtr> lines{w.caption(w.s.bankAccount()), gap(4)};
    for (const QString &line : bankLines)
        lines.push_back(text(line, style(8.5, Ink::secondary, Face::mono)));
    return named(QStringLiteral("bank"), column(std::move(lines)));
}

} // namespace

std::vector<InvoiceLine> invoiceLines(const Json &lines)
{
    std::vector<InvoiceLine> result;
    // Without this check a JSON object would be walked too, its member values taken for lines.
    if (!lines.is_array())
        return result;
    for (const Json &line : lines) {
        // value() below throws on anything but an object, so a stray null or text in the list is
        // skipped and the remaining lines still print.
        if (!line.is_object())
            continue;
        // A missing position reads as null, which positionText turns into empty text.
        result.push_back(InvoiceLine{positionText(line.value("position", Json())),
                                     data::textOrEmpty(line, "description"), numberOf(line, "qty"),
                                     numberOf(line, "unit_price"), numberOf(line, "total")});
    }
    return result;
}

QByteArray invoicePdf(const InvoiceDocument &document)
{
    const Words w{document.s};
    const data::CompanyInfo &company = document.company;
    // Filtered once by the print options and handed to both the head and the signature, so the two
    // follow the same choice.
    const QMap<QString, QByteArray> images = company.printAssets(document.images);
    const QString number = data::textOrEmpty(document.invoice, "number");

    PdfDocument pdf(PageSetup{}, DocumentInfo{QStringLiteral("Fatura ") + number, company.name});
    // Runs many times during layout and painting, at first with an assumed count of 1 until the
    // real page count is known. It must therefore depend only on its arguments and the captured
    // number, which is held by value. Page 2 of 3 prints "2/3".
    pdf.setFooter([number](int page, int count) {
        return pageFooter(number, QString(), QStringLiteral("%1/%2").arg(page).arg(count));
    });

    pdf.add(headBlock(document, images, w));
    // A missing customer becomes null here. value() throws when the invoice itself is not a JSON
    // object, so the row must be an object even if it holds nothing.
    pdf.add(billTo(document.invoice.value("customers", Json()), w));
    pdf.add(gap(18));
    // A header never ends a page: it goes over with the first line when that does.
    pdf.add(keptWithNext(tableHeader(w)));
    // Each line is a block of its own, which lets the layout move a line that no longer fits to
    // the next page.
    for (const InvoiceLine &line : document.lines)
        pdf.add(lineBlock(line, w));
    // This gap is not carried over a page break: when the totals move to a new page they start at
    // its top, not 14 points lower.
    pdf.add(gap(14));
    pdf.add(totalsBox(document.invoice, w));
    pdf.add(gap(24));
    // Trimmed before the test, so notes of only spaces or line breaks print neither caption nor
    // gap.
    if (const QString notes = data::textOrEmpty(document.invoice, "notes").trimmed(); !notes.isEmpty()) {
        pdf.add(w.caption(w.s.notes()));
        pdf.add(gap(4));
        pdf.add(named(QStringLiteral("notes"), text(notes, style(8.5, Ink::secondary))));
        pdf.add(gap(14));
    }
    // Left out when there are no bank lines, and also when bankOnTop() is set.
    if (const QStringList bank = company.bankLines(); !bank.isEmpty() && !company.bankOnTop())
        pdf.add(bankBlock(bank, w));
    pdf.add(gap(24));
    pdf.add(named(QStringLiteral("signature"),
                  pdfCompanySignature(images, company.signedBy(w.signature()), style(7, Ink::muted))));
    // Pagination happens in here, so the footer and all blocks have to be in place before this
    // call.
    return pdf.write();
}

QString invoiceFileName(const QString &number, const l10n::S &s)
{
    // The prefix follows the document's language, while the title inside the PDF is "Fatura " in
    // every language.
    const QString prefix =
        s.t(QStringLiteral("fatura-"), QStringLiteral("invoice-"), QStringLiteral("faktura-"),
            QStringLiteral("rechnung-"), QStringLiteral("fattura-"), QStringLiteral("facture-"));
    // The engine function takes standard strings, so prefix and number pass through UTF-8 and
    // back, which keeps letters outside ASCII intact.
    return QString::fromStdString(engine::documentFileName(prefix.toStdString(), number.toStdString()));
}

} // namespace mirovel::documents
