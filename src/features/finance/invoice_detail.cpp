/*
 * Builds the view of one invoice and the data side of its payment form. invoiceDetail() reads the
 * invoice and payment JSON once and stacks the head, an info line, the table of lines and the
 * totals; nothing here refreshes them, so changed data or another language needs a new widget.
 * Clicks go out through the caller's InvoiceDetailActions. For a payment, paymentFields()
 * describes the form, paymentInitial() fills it, paymentProblem() checks the entered values and
 * paymentRow() turns them into JSON. These four share field keys such as "amount" and "paid_at",
 * which must stay the same in all of them.
 */
#include "features/finance/invoice_detail.h"

#include "data/row_reading.h"
#include "documents/invoice_pdf.h"
#include "engine/invoice_money.h"
#include "engine/rounding.h"
#include "engine/text_rules.h"
#include "features/finance/finance_texts.h"
#include "features/finance/invoice_lists.h"
#include "features/finance/invoice_status.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/table_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::finance {

namespace {

using shared::MCell;
using shared::MCol;
using theme::ColorRole;
using theme::MText;

// Fixed width of the totals block in pixels; a label too long for it wraps, as totalsRow() turns
// word wrap on.
constexpr int kDetailTotalsWidth = 340;
// Carries its own spaces on both sides, so parts are joined with it directly.
const QString kDot = QStringLiteral(" · ");

/** A thin rule in the theme's strong line colour. */
QWidget *rule(QWidget *parent)
{
    auto *line = new shared::MCard(parent);
    line->setBackground(ColorRole::lineStrong);
    // No border and no radius, so that the single pixel of height set below is filled by the
    // background colour alone.
    line->setBorder(ColorRole::lineStrong, 0);
    line->setRadius(0);
    line->setFixedHeight(1);
    return line;
}

/** One label-and-value line of the totals: a strong one in the heading and the large figure style. */
QWidget *totalsRow(const QString &name, const QString &label, const QString &value, bool strong,
                   ColorRole color, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // The name is the stem for three object names: "invoiceNet" gives the row, "invoiceNetLabel"
    // its label and "invoiceNetValue" its value. Code that finds widgets by name depends on these
    // endings.
    line->setObjectName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    auto *labelWidget = new shared::MLabel(label, strong ? MText::headingS() : MText::label(),
                                           strong ? ColorRole::ink : ColorRole::ink2, line);
    labelWidget->setObjectName(name + QStringLiteral("Label"));
    labelWidget->setWordWrap(true);
    auto *valueWidget = new shared::MLabel(value, strong ? MText::numM() : MText::num(), color, line);
    valueWidget->setObjectName(name + QStringLiteral("Value"));
    valueWidget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label takes all spare width and wraps within it, while the value keeps its own width at
    // the right edge, so the figures line up under each other.
    row->addWidget(labelWidget, 1);
    row->addWidget(valueWidget, 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

QWidget *linesTable(const Json &invoice, QWidget *parent)
{
    const l10n::S &s = l10n::currentS();
    using Line = documents::InvoiceLine;
    // A missing "lines" key is handed on as a null Json instead of raising an error.
    auto *list = new shared::TablePage<Line>(QStringLiteral("invoiceLines"),
                                             documents::invoiceLines(invoice.value("lines", Json())), parent);
    list->table()->setObjectName(QStringLiteral("invoiceLines"));
    // Number cells get the raw value as well as its formatted text, so both must be taken from the
    // same field of the line.
    list->setColumns({
        {.col = {s.pos(), 1, 60, false},
         .cell = [](const Line &line) { return MCell::plain(line.position, ColorRole::ink2); }},
        {.col = {s.description(), 4, std::nullopt, false},
         .cell = [](const Line &line) { return MCell::plain(line.description); }},
        {.col = {s.quantity(), 1, 80, true},
         .cell = [](const Line &line) { return MCell::number(line.qty, shared::qtyText(line.qty)); }},
        {.col = {s.unitPrice(), 1, 110, true},
         .cell =
             [](const Line &line) { return MCell::number(line.unitPrice, shared::euro(line.unitPrice)); }},
        {.col = {s.amount(), 1, 120, true},
         .cell = [](const Line &line) { return MCell::number(line.total, shared::euro(line.total)); }},
    });
    return list;
}

/** Back arrow, title, chip and the actions, wrapping onto a second line when narrow. */
QWidget *detailHead(const Json &invoice, const QDateTime &now, const InvoiceDetailActions &actions,
                    QWidget *detail)
{
    const l10n::S &s = l10n::currentS();
    auto *head = new QWidget(detail);
    auto *flow = new shared::FlowLayout(12, 8, false, head);
    auto *back = new shared::MButton(QString(), shared::MButtonKind::ghost, head);
    back->setObjectName(QStringLiteral("invoiceBack"));
    back->setIcon(shared::kitIcon(shared::KitIcon::back));
    back->setToolTip(s.back());
    // The lambda keeps its own copy of the actions, because the reference passed in may be gone by
    // the time of a click. With detail as the context object, the connection ends when the view is
    // destroyed. The other buttons follow the same pattern.
    QObject::connect(back, &QAbstractButton::clicked, detail, [actions] { actions.back(); });
    flow->addWidget(back);
    auto *title =
        new shared::MLabel(texts::invoice(s) + QLatin1Char(' ') + data::textOrEmpty(invoice, "number"),
                           MText::headingM(), ColorRole::ink, head);
    title->setObjectName(QStringLiteral("invoiceTitle"));
    flow->addWidget(title);
    // The state is judged against the moment passed in as now, not the clock, and the chip keeps
    // that look for as long as the view lives.
    const ChipLook look = chipLook(invoiceState(invoice, now), s);
    auto *chip = new shared::MChip(look.text, look.color, look.background, head);
    chip->setObjectName(QStringLiteral("invoiceChip"));
    flow->addWidget(chip);
    auto *preview = new shared::MButton(texts::previewInvoice(s), shared::MButtonKind::secondary, head);
    preview->setObjectName(QStringLiteral("invoicePreview"));
    preview->setIcon(shared::kitIcon(shared::KitIcon::printer));
    QObject::connect(preview, &QAbstractButton::clicked, detail, [actions] { actions.preview(); });
    flow->addWidget(preview);
    auto *pdf = new shared::MButton(s.pdf(), shared::MButtonKind::secondary, head);
    pdf->setObjectName(QStringLiteral("invoicePdf"));
    pdf->setIcon(shared::kitIcon(shared::KitIcon::document));
    QObject::connect(pdf, &QAbstractButton::clicked, detail, [actions] { actions.pdf(); });
    flow->addWidget(pdf);
    // The payment button exists only for an open invoice, so a search for "invoicePay" can rightly
    // find nothing.
    if (isOpen(invoice)) {
        auto *pay = new shared::MButton(texts::recordPayment(s), shared::MButtonKind::accent, head);
        pay->setObjectName(QStringLiteral("invoicePay"));
        pay->setIcon(shared::kitIcon(shared::KitIcon::check));
        QObject::connect(pay, &QAbstractButton::clicked, detail, [actions] { actions.recordPayment(); });
        flow->addWidget(pay);
    }
    return head;
}

/** Net, VAT and total, each payment made, and what is left to pay. */
QWidget *totalsBlock(const Json &invoice, const Json &payments, QWidget *detail)
{
    const l10n::S &s = l10n::currentS();
    // What is left comes from the invoice itself. The payments below are only listed, never
    // summed, so both arguments must be loaded from the same state or the lines won't agree with
    // the remainder.
    const double left = leftOf(invoice);
    auto *totals = new QWidget(detail);
    totals->setFixedWidth(kDetailTotalsWidth);
    auto *totalsColumn = new QVBoxLayout(totals);
    totalsColumn->setContentsMargins(0, 0, 0, 0);
    totalsColumn->setSpacing(4);
    totalsColumn->addWidget(totalsRow(QStringLiteral("invoiceNet"), texts::net(s),
                                      shared::euro(rowMoney(invoice, "subtotal")), false, ColorRole::ink,
                                      totals));
    const double rate = rowMoney(invoice, "vat_rate");
    // The label shows the rate as a whole number: 18.0 becomes "18%" after the word for VAT. With
    // a rate of 0 the label changes to the text for no VAT, but the line with its amount stays.
    const QString vatLabel =
        rate > 0 ? s.vat() + QLatin1Char(' ') + QString::number(std::llround(rate)) + QLatin1Char('%')
                 : texts::withoutVat(s);
    totalsColumn->addWidget(totalsRow(QStringLiteral("invoiceVat"), vatLabel,
                                      shared::euro(rowMoney(invoice, "vat")), false, ColorRole::ink, totals));
    totalsColumn->addWidget(rule(totals));
    totalsColumn->addWidget(totalsRow(QStringLiteral("invoiceTotal"), s.total(),
                                      shared::euro(rowMoney(invoice, "total")), true, ColorRole::ink,
                                      totals));
    int n = 0;
    // Payments that are null or otherwise not an array give no payment lines; the totals and the
    // remainder are still shown.
    if (payments.is_array()) {
        for (const Json &payment : payments) {
            // Only "deposit" is singled out; a missing or unknown kind is shown as an ordinary
            // payment.
            const QString kind =
                data::textOrEmpty(payment, "kind") == u"deposit" ? texts::deposit(s) : texts::payment(s);
            const QString label = kind + kDot + shownDay(rowDay(payment, "paid_at")) + kDot +
                                  texts::methodLabel(s, data::textOrEmpty(payment, "method"));
            totalsColumn->addWidget(
                totalsRow(QStringLiteral("invoicePayment_%1").arg(n++), label,
                          QStringLiteral("\u2212") + shared::euro(rowMoney(payment, "amount")), false,
                          ColorRole::success, totals));
        }
    }
    totalsColumn->addWidget(rule(totals));
    // A remainder within the tolerance counts as settled and is shown in the success colour, so
    // rounding crumbs don't look like a debt. The figure is held at zero or above: an overpayment
    // with left at -5 reads as zero.
    const bool owing = left > engine::kInvoiceTolerance;
    totalsColumn->addWidget(totalsRow(QStringLiteral("invoiceLeft"), texts::leftToPay(s),
                                      shared::euro(std::max(0.0, left)), true,
                                      owing ? ColorRole::danger : ColorRole::success, totals));
    return totals;
}

} // namespace

// Returns a widget without a parent, so the caller must put it in a layout or delete it. The parts
// are created with detail as their parent and go with it.
QWidget *invoiceDetail(const Json &invoice, const Json &payments, const QDateTime &now,
                       const InvoiceDetailActions &actions)
{
    const l10n::S &s = l10n::currentS();
    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("invoiceDetail"));
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    column->addWidget(detailHead(invoice, now, actions, detail));

    QString customer = data::textOrEmpty(invoice.value("customers", Json()), "name");
    // A dash stands in for a missing customer name so that the line doesn't start with a bare
    // separator. The due day is added only if there is one: "name · issue day" or "name · issue
    // day · due day".
    QString info = (customer.isEmpty() ? QStringLiteral("–") : customer) + kDot +
                   shownDay(rowDay(invoice, "issue_date"));
    if (const std::optional<QDate> due = rowDay(invoice, "due_date"))
        info += kDot + texts::due(s) + QLatin1Char(' ') + shownDay(due);
    auto *infoLine = new shared::MLabel(info, MText::bodyS(), ColorRole::ink2, detail);
    infoLine->setObjectName(QStringLiteral("invoiceInfo"));
    infoLine->setElided(true);
    column->addWidget(infoLine);
    column->addWidget(linesTable(invoice, detail));

    column->addWidget(totalsBlock(invoice, payments, detail), 0, Qt::AlignRight);
    // The stretch takes the spare height, which keeps the parts together at the top.
    column->addStretch(1);
    return detail;
}

QList<shared::F> paymentFields(const l10n::S &s)
{
    using shared::F;
    using shared::FKind;
    QList<std::pair<QString, QString>> methods;
    // Each option pairs the stored key with its translated label, and the list order is the order
    // offered. Every key needs its branch in texts::methodLabel(), or its option has an empty
    // label.
    for (const char *method : {"cash", "bank", "card", "other"})
        methods.append({QLatin1String(method), texts::methodLabel(s, QLatin1String(method))});
    return {F{.key = QStringLiteral("amount"),
              .label = texts::amount(s),
              .kind = FKind::number,
              .required = true,
              .suffix = QStringLiteral("€"),
              .half = true},
            F{.key = QStringLiteral("paid_at"), .label = s.date(), .kind = FKind::date, .half = true},
            F{.key = QStringLiteral("method"),
              .label = texts::method(s),
              .kind = FKind::select,
              .options = methods,
              .half = true},
            F{.key = QStringLiteral("kind"),
              .label = texts::type(s),
              .kind = FKind::select,
              .options = {{QStringLiteral("deposit"), texts::deposit(s)},
                          {QStringLiteral("payment"), texts::payment(s)}},
              .half = true},
            F{.key = QStringLiteral("notes"),
              .label = s.notes(),
              .kind = FKind::text,
              .maxLength = engine::textBounds::freeText}};
}

QVariantMap paymentInitial(const Json &invoice, const Json &payments, const QDate &today)
{
    // Both signs must agree before a payment is suggested as a deposit: nothing paid on the
    // invoice and no payment rows. With paid at 0 and an empty array the kind is "deposit"; with
    // paid at 0 but one row present, or paid at 50 and no rows loaded, it is "payment".
    const bool first = rowMoney(invoice, "paid") == 0 && (!payments.is_array() || payments.empty());
    return {{QStringLiteral("amount"), engine::round2(leftOf(invoice))},
            {QStringLiteral("paid_at"), today},
            {QStringLiteral("method"), QStringLiteral("cash")},
            {QStringLiteral("kind"), first ? QStringLiteral("deposit") : QStringLiteral("payment")}};
}

std::optional<QString> paymentProblem(const shared::FormValues &values, const l10n::S &s)
{
    const QVariant amount = values.value(QStringLiteral("amount"));
    // Written as "not above zero" so that NaN is refused along with 0 and negatives; text that
    // isn't a number converts to 0 and is refused too. An amount absent from the values passes,
    // since paymentFields() marks that field as required.
    if (amount.isValid() && !(amount.toDouble() > 0))
        return texts::amountAboveZero(s);
    return std::nullopt;
}

Json paymentRow(const shared::FormValues &values, const Json &invoice, const std::optional<QString> &userId)
{
    // Turns an empty text into JSON null, so a note left blank is not stored as an empty string.
    // Spaces are not trimmed, so a note of one space is kept.
    const auto orNull = [](const QVariant &value) {
        const QString text = value.toString();
        return text.isEmpty() ? Json() : Json(text.toStdString());
    };
    const QDate paidAt = values.value(QStringLiteral("paid_at")).toDate();
    // The customer and order ids are copied as JSON, so a null or absent one stays null. The
    // amount is taken unchecked, and a missing one would become 0, which is why the values should
    // pass paymentProblem() first. An invalid date or an absent user also gives null.
    return Json{{"invoice_id", data::textOrEmpty(invoice, "id").toStdString()},
                {"customer_id", invoice.value("customer_id", Json())},
                {"order_id", invoice.value("order_id", Json())},
                {"amount", values.value(QStringLiteral("amount")).toDouble()},
                {"method", values.value(QStringLiteral("method")).toString().toStdString()},
                {"kind", values.value(QStringLiteral("kind")).toString().toStdString()},
                {"paid_at", paidAt.isValid() ? Json(l10n::dateParam(paidAt).toStdString()) : Json()},
                {"notes", orNull(values.value(QStringLiteral("notes")))},
                {"created_by", userId ? Json(userId->toStdString()) : Json()}};
}

} // namespace mirovel::features::finance
