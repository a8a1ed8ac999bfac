/*
 * Shows the dialog that issues an invoice, either from an existing quote or from free lines typed
 * by hand. NewInvoiceBody keeps the choices in plain members; its handlers change those and then
 * call refresh(), which writes the state back to the widgets. issue() gathers the entries, makes
 * one remote call and closes the dialog with the new invoice's id, or shows an error and lets the
 * user try again. Code that resumes after an await checks a QPointer first, because the dialog may
 * have been destroyed meanwhile. The functions at the end choose which quotes may be offered and
 * read typed numbers.
 */
#include "features/finance/new_invoice_dialog.h"

#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "engine/invoice_money.h"
#include "engine/quote_status.h"
#include "features/finance/finance_texts.h"
#include "l10n/strings_scope.h"
#include "shared/char_filter.h"
#include "shared/dropdown.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/window_width_watch.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <cmath>

namespace mirovel::features::finance {

namespace {

using l10n::currentS;
using theme::ColorRole;
using theme::MText;

constexpr int kDialogWidth = 720;
// Compared with the width of the whole window, not of the dialog: at 619 the entries stack, at 620
// they stay side by side.
constexpr int kDialogNarrowBelow = 620;
constexpr int kQtyWidth = 76;
constexpr int kLineTotalWidth = 88;
constexpr int kDialogTotalsWidth = 320;
// Both the text the term field starts with and the value typedTerm falls back to.
constexpr int kDefaultTerm = 15;

QString numberChars()
{
    // These are only the characters offered to the filter. A text made of them need not be a
    // number, so typedNumber still has to judge it.
    return QStringLiteral("0123456789.,-");
}

/** A caption over an input. */
QWidget *labelled(const QString &name, const QString &label, QWidget *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new shared::MLabel(label, MText::label(), ColorRole::ink2, box);
    caption->setObjectName(name + QStringLiteral("Label"));
    column->addWidget(caption);
    // The input moves into the box, which then owns it. Hiding or deleting the box therefore takes
    // the caption and the input together.
    input->setParent(box);
    column->addWidget(input);
    return box;
}

/** An input with a unit after it ("€", "days"). */
QWidget *withSuffix(QLineEdit *input, const QString &suffix)
{
    // Made without a parent, because the callers pass the result to labelled(), which adopts it.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    input->setParent(box);
    row->addWidget(input, 1);
    row->addWidget(new shared::MLabel(suffix, MText::bodyS(), ColorRole::ink3, box));
    return box;
}

/** The customer field of a free invoice: the chosen name, or "Choose customer" muted; a tap asks. */
class CustomerField : public shared::MCard
{
public:
    // `tap` is kept for the life of the field and runs from the event loop, so what it captures
    // must still be valid then or be checked by the callback itself.
    CustomerField(std::function<void()> tap, QWidget *parent) : MCard(parent), m_tap(std::move(tap))
    {
        setObjectName(QStringLiteral("invoiceCustomer"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        m_name = new shared::MLabel(MText::body(), ColorRole::ink, this);
        m_name->setObjectName(QStringLiteral("invoiceCustomerName"));
        m_name->setElided(true);
        row->addWidget(m_name, 1);
        auto *expand = new shared::MLabel(QStringLiteral("▾"), MText::body(), ColorRole::ink3, this);
        row->addWidget(expand);
    }

    // Sets the text and does not make the field visible. Within this class the name hides
    // QWidget::show(), so a call without an argument does not compile on a CustomerField.
    void show(const std::optional<data::Customer> &customer)
    {
        m_name->setText(customer ? customer->name : currentS().chooseCustomer());
        m_name->setRole(customer ? ColorRole::ink : ColorRole::ink3);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it. The rect test lets the user cancel by dragging away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Queued, so the mouse event has been fully handled before the callback opens the
            // customer picker.
            QMetaObject::invokeMethod(this, m_tap, Qt::QueuedConnection);
            return;
        }
        MCard::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tap;
    shared::MLabel *m_name;
};

/** One editable line of a free invoice. */
class LineRow : public QWidget
{
public:
    // `changed` runs after an edit, and `remove` receives the row itself. Neither is called during
    // construction, which matters because the owner adds the row to its list only afterwards.
    LineRow(std::function<void()> changed, std::function<void(LineRow *)> remove, QWidget *parent)
        : QWidget(parent)
    {
        const l10n::S &s = currentS();
        setObjectName(QStringLiteral("invoiceLine"));
        m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(8);

        m_description = new QLineEdit;
        m_description->setObjectName(QStringLiteral("lineDescription"));
        m_description->setPlaceholderText(texts::lineHint(s));
        // Starts at 1, so a user who types only a description and a price already has a complete
        // line.
        m_qty = new QLineEdit(QStringLiteral("1"));
        m_qty->setObjectName(QStringLiteral("lineQty"));
        m_qty->setFixedWidth(kQtyWidth);
        m_price = new QLineEdit;
        m_price->setObjectName(QStringLiteral("linePrice"));
        for (QLineEdit *number : {m_qty, m_price}) {
            number->setValidator(new shared::CharFilter(numberChars(), number));
            number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        m_total = new shared::MLabel(MText::num(), ColorRole::ink, this);
        m_total->setObjectName(QStringLiteral("lineTotal"));
        m_total->setFixedWidth(kLineTotalWidth);
        m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_delete = new shared::MButton(QString(), shared::MButtonKind::ghost);
        m_delete->setObjectName(QStringLiteral("lineDelete"));
        m_delete->setIcon(shared::kitIcon(shared::KitIcon::close));
        m_delete->setToolTip(s.deleteLabel());

        m_row->addWidget(labelled(QStringLiteral("lineDescription"), s.description(), m_description, this),
                         1);
        // Quantity, price, total and delete button share one widget, so that setNarrow only has to
        // turn the outer layout: the description goes on top and the figures stay in one row below
        // it.
        m_figures = new QWidget(this);
        auto *figures = new QHBoxLayout(m_figures);
        figures->setContentsMargins(0, 0, 0, 0);
        figures->setSpacing(8);
        figures->addWidget(labelled(QStringLiteral("lineQty"), s.quantity(), m_qty, m_figures));
        figures->addWidget(labelled(QStringLiteral("linePrice"), s.unitPrice(),
                                    withSuffix(m_price, QStringLiteral("€")), m_figures),
                           1);
        // Bottom alignment puts the total and the delete button level with the inputs rather than
        // with the captions above them.
        figures->addWidget(m_total, 0, Qt::AlignBottom);
        m_delete->setParent(m_figures);
        figures->addWidget(m_delete, 0, Qt::AlignBottom);
        m_row->addWidget(m_figures, 1);

        // The row's own total is updated before the owner is told, so both show the same figures
        // once the handler ends.
        for (QLineEdit *input : {m_description, m_qty, m_price})
            connect(input, &QLineEdit::textChanged, this, [this, changed] {
                updateTotal();
                changed();
            });
        // The callback runs while the button's click is still being delivered, so whoever handles
        // it must not delete the row at once.
        connect(m_delete, &QAbstractButton::clicked, this, [this, remove] { remove(this); });
        updateTotal();
    }

    QLineEdit *description() const { return m_description; }
    QString describedAs() const { return m_description->text().trimmed(); }
    // Read from the text on each call, with no stored copy that could go stale. An empty or
    // unreadable field counts as 0, so a line without a price totals 0.
    double qty() const { return typedNumber(m_qty->text()); }
    double unitPrice() const { return typedNumber(m_price->text()); }
    double total() const { return engine::invoiceLineTotal(qty(), unitPrice()); }
    void setDeletable(bool deletable) { m_delete->setEnabled(deletable); }
    void setNarrow(bool narrow)
    {
        m_row->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }

private:
    void updateTotal() { m_total->setText(shared::euro(total())); }

    QBoxLayout *m_row;
    QWidget *m_figures;
    QLineEdit *m_description;
    QLineEdit *m_qty;
    QLineEdit *m_price;
    shared::MLabel *m_total;
    shared::MButton *m_delete;
};

/** One right-aligned line of the totals. */
std::pair<shared::MLabel *, shared::MLabel *> totalsLine(QVBoxLayout *column, const QString &name,
                                                         bool strong, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new shared::MLabel(strong ? MText::headingS() : MText::label(),
                                     strong ? ColorRole::ink : ColorRole::ink2, line);
    label->setObjectName(name + QStringLiteral("Label"));
    auto *value = new shared::MLabel(strong ? MText::numM() : MText::num(), ColorRole::ink, line);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label, 1);
    row->addWidget(value);
    column->addWidget(line);
    return {label, value};
}

/** The dialog's body: every entry, the preview of the totals and the issuing. */
class NewInvoiceBody : public QWidget
{
public:
    // The repo is held by reference and used again when the customer is picked and the invoice
    // issued, so it must outlive the body. The rate passes through offeredVatRate first, so m_rate
    // is above zero even for a company that has none set.
    NewInvoiceBody(std::vector<data::QuoteRow> quotes, data::Repo &repo, double vatRate)
        : m_quotes(std::move(quotes)), m_repo(repo), m_rate(offeredVatRate(vatRate))
    {
        const l10n::S &s = currentS();
        setObjectName(QStringLiteral("newInvoice"));
        // Set before the widgets are built, since the mode control takes it as its start value.
        // With no quote to offer, the dialog opens on the free invoice.
        m_fromQuote = !m_quotes.empty();
        // The combo box selects its first item while it is being filled, before connectEntries()
        // listens to it, so the matching id has to be stored by hand.
        if (!m_quotes.empty())
            m_quoteId = m_quotes.front().id;

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);

        addQuoteChoice(column, s);
        addFreeLines(column, s);
        addVatAndTerm(column, s);
        addNote(column, s);
        addTotals(column, s);
        addErrorAndButtons(column, s);
        // The signals are connected only once all widgets exist, because their handlers end in
        // refresh(), which touches nearly all of them. addLine() comes last for the same reason:
        // it calls refresh() too, and so brings the dialog into its first consistent state.
        connectEntries();
        addLine(false);
    }

    // The two buttons are not part of the body's own layout; showNewInvoice passes them to the
    // dialog.
    QList<QWidget *> actions() const { return {m_cancel, m_issue}; }

private:
    /** The choice between a quote and free lines, and the quote to invoice. */
    void addQuoteChoice(QVBoxLayout *column, const l10n::S &s)
    {
        m_mode = new shared::MSegmented({{true, texts::fromQuote(s)}, {false, texts::freeInvoice(s)}},
                                        m_fromQuote, this);
        m_mode->setObjectName(QStringLiteral("invoiceMode"));
        column->addWidget(m_mode);

        m_quote = new QComboBox;
        m_quote->setObjectName(QStringLiteral("invoiceQuote"));
        // Each item carries the quote's id as its data, so the choice does not depend on the shown
        // text. The amount is subtotal less discount, the same net figure that net() uses: 500
        // with a discount of 50 is listed as 450.
        for (const data::QuoteRow &quote : m_quotes) {
            const QString customer = quote.customer ? quote.customer->name : s.noCustomer();
            m_quote->addItem(quote.number + QStringLiteral(" · ") + customer + QStringLiteral(" · ") +
                                 shared::euro(quote.subtotal - quote.discount),
                             quote.id);
        }
        shared::fitDropdown(m_quote);
        m_quoteBox = labelled(QStringLiteral("invoiceQuote"), s.quote(), m_quote, this);
        column->addWidget(m_quoteBox);
        m_noQuote = new shared::MLabel(texts::noQuoteToInvoice(s), MText::body(), ColorRole::ink2, this);
        m_noQuote->setObjectName(QStringLiteral("invoiceNoQuote"));
        m_noQuote->setWordWrap(true);
        column->addWidget(m_noQuote);
    }

    /** A free invoice's customer and lines. */
    void addFreeLines(QVBoxLayout *column, const l10n::S &s)
    {
        m_free = new QWidget(this);
        m_free->setObjectName(QStringLiteral("invoiceFree"));
        auto *free = new QVBoxLayout(m_free);
        free->setContentsMargins(0, 0, 0, 0);
        free->setSpacing(12);
        // The tap arrives through the event loop, so the body is held weakly and checked before
        // use.
        const QPointer<NewInvoiceBody> self(this);
        m_customerField = new CustomerField(
            [self] {
                if (self)
                    self->pickCustomer();
            },
            nullptr);
        m_customerField->show(std::nullopt);
        free->addWidget(labelled(QStringLiteral("invoiceCustomer"), s.customer(), m_customerField, m_free));
        free->addWidget(new shared::MLabel(texts::lines(s), MText::overline(), ColorRole::ink3, m_free));
        m_lines = new QWidget(m_free);
        m_lineColumn = new QVBoxLayout(m_lines);
        m_lineColumn->setContentsMargins(0, 0, 0, 0);
        m_lineColumn->setSpacing(10);
        free->addWidget(m_lines);
        m_addLine = new shared::MButton(texts::addLine(s), shared::MButtonKind::ghost, m_free);
        m_addLine->setObjectName(QStringLiteral("invoiceAddLine"));
        m_addLine->setIcon(shared::kitIcon(shared::KitIcon::plus));
        m_addLine->setButtonHeight(36);
        free->addWidget(m_addLine, 0, Qt::AlignLeft);
        column->addWidget(m_free);
    }

    /** With or without VAT, and the payment term in days. */
    void addVatAndTerm(QVBoxLayout *column, const l10n::S &s)
    {
        m_vatRow = new QBoxLayout(QBoxLayout::LeftToRight);
        m_vatRow->setSpacing(12);
        const int shownRate = int(std::lround(m_rate));
        m_vat = new shared::MSegmented({{true, texts::withVat(s, shownRate)}, {false, texts::withoutVat(s)}},
                                       true, this);
        m_vat->setObjectName(QStringLiteral("invoiceVat"));
        m_vatRow->addWidget(m_vat, 3, Qt::AlignBottom);
        m_term = new QLineEdit(QString::number(kDefaultTerm));
        m_term->setObjectName(QStringLiteral("invoiceTerm"));
        // Digits alone, so a negative term cannot be typed; an emptied field is dealt with by
        // typedTerm.
        m_term->setValidator(new shared::CharFilter(QStringLiteral("0123456789"), m_term));
        m_term->setInputMethodHints(Qt::ImhDigitsOnly);
        m_vatRow->addWidget(labelled(QStringLiteral("invoiceTerm"), texts::paymentTerm(s),
                                     withSuffix(m_term, texts::days(s)), this),
                            2);
        column->addLayout(m_vatRow);
    }

    /** The invoice's optional note, two lines high. */
    void addNote(QVBoxLayout *column, const l10n::S &s)
    {
        m_note = new QPlainTextEdit;
        m_note->setObjectName(QStringLiteral("invoiceNote"));
        const int lineHeight = m_note->fontMetrics().lineSpacing();
        // Two lines of text with the frame's own padding, so that no scroll bar shows while they fit.
        m_note->setFixedHeight(2 * lineHeight + 2 * int(m_note->document()->documentMargin()) +
                               2 * m_note->frameWidth() + 12);
        m_noteBox = labelled(QStringLiteral("invoiceNote"), texts::noteOptional(s), m_note, this);
        column->addWidget(m_noteBox);
    }

    /** The preview of the net, VAT and total. */
    void addTotals(QVBoxLayout *column, const l10n::S &s)
    {
        auto *totals = new QWidget(this);
        totals->setMaximumWidth(kDialogTotalsWidth);
        auto *totalsColumn = new QVBoxLayout(totals);
        totalsColumn->setContentsMargins(0, 0, 0, 0);
        totalsColumn->setSpacing(4);
        auto [netLabel, net] = totalsLine(totalsColumn, QStringLiteral("invoiceNet"), false, totals);
        netLabel->setText(texts::net(s));
        m_net = net;
        auto [vatLabel, vatAmount] =
            totalsLine(totalsColumn, QStringLiteral("invoiceVatAmount"), false, totals);
        // totalsLine would leave this label as "invoiceVatAmountLabel"; the name is replaced by a
        // shorter one.
        vatLabel->setObjectName(QStringLiteral("invoiceVatLabel"));
        m_vatLabel = vatLabel;
        m_vatAmount = vatAmount;
        // A card without border or radius, one pixel high, serves as the rule above the total.
        auto *divider = new shared::MCard(totals);
        divider->setBackground(ColorRole::lineStrong);
        divider->setBorder(ColorRole::lineStrong, 0);
        divider->setRadius(0);
        divider->setFixedHeight(1);
        totalsColumn->addWidget(divider);
        auto [totalLabel, total] = totalsLine(totalsColumn, QStringLiteral("invoiceTotal"), true, totals);
        totalLabel->setText(s.total());
        m_total = total;
        column->addWidget(totals, 0, Qt::AlignRight);
    }

    /** The refusal line and the two buttons the dialog shows. */
    void addErrorAndButtons(QVBoxLayout *column, const l10n::S &s)
    {
        m_error = new shared::MLabel(MText::bodyS(), ColorRole::danger, this);
        m_error->setObjectName(QStringLiteral("invoiceError"));
        m_error->setWordWrap(true);
        // Shown by refresh() only while m_errorText holds something.
        m_error->hide();
        column->addWidget(m_error);

        m_cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary);
        m_cancel->setObjectName(QStringLiteral("invoiceCancel"));
        m_issue = new shared::MButton(texts::issueInvoice(s), shared::MButtonKind::accent);
        m_issue->setObjectName(QStringLiteral("invoiceIssue"));
    }

    /** What each entry changes, and the width the dialog follows. */
    void connectEntries()
    {
        // Switching modes only changes what is visible. The chosen quote, the customer and the
        // typed lines stay in their members, so going back loses nothing. The value is also
        // written back to the control, which keeps it equal to m_fromQuote.
        connect(m_mode, &shared::MSegmented::changed, this, [this](const QVariant &value) {
            m_fromQuote = value.toBool();
            m_mode->setValue(m_fromQuote);
            refresh();
        });
        connect(m_vat, &shared::MSegmented::changed, this, [this](const QVariant &value) {
            m_withVat = value.toBool();
            m_vat->setValue(m_withVat);
            refresh();
        });
        connect(m_quote, &QComboBox::currentIndexChanged, this, [this](int index) {
            // An index of -1 means nothing is selected. The id then becomes empty, which net()
            // counts as 0 and issue() treats as a failure.
            m_quoteId = index >= 0 ? m_quote->itemData(index).toString() : QString();
            refresh();
        });
        connect(m_addLine, &QAbstractButton::clicked, this, [this] { addLine(true); });
        // The dialog is looked up at the click, since the body is not yet inside one when this
        // connection is made.
        connect(m_cancel, &QAbstractButton::clicked, this, [this] {
            if (shared::MDialog *dialog = shared::MDialog::of(this))
                dialog->reject();
        });
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on by
        // itself. issue() handles the failures of its request, as nobody here waits for them.
        connect(m_issue, &QAbstractButton::clicked, this, [this] { issue(); });
        new shared::WindowWidthWatch(this, [this] { updateWidth(); });
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Typed work is not thrown away by a stray click beside the dialog.
        if (shared::MDialog *dialog = shared::MDialog::of(this)) {
            dialog->setScrimDismisses(false);
            dialog->setCardWidth(kDialogWidth);
        }
    }

private:
    // The pointer leads into m_quotes and stays valid because the vector is not changed after
    // construction. It is null when the id is empty or unknown.
    const data::QuoteRow *chosenQuote() const
    {
        for (const data::QuoteRow &quote : m_quotes)
            if (quote.id == m_quoteId)
                return &quote;
        return nullptr;
    }

    // The amount before VAT. A free invoice adds up its line totals, so lines of 20 and 30 give
    // 50; a quote gives its subtotal less its discount, or 0 when none is chosen.
    double net() const
    {
        if (!m_fromQuote) {
            double sum = 0;
            for (const LineRow *line : m_lineRows)
                sum += line->total();
            return sum;
        }
        const data::QuoteRow *quote = chosenQuote();
        return quote ? quote->subtotal - quote->discount : 0;
    }

    // The single place where state becomes visible. Handlers set members and then call this, so a
    // new piece of state needs its widget updated here. It starts no request and changes no entry,
    // so it may be called as often as needed.
    void refresh()
    {
        const l10n::S &s = currentS();
        m_quoteBox->setVisible(m_fromQuote && !m_quotes.empty());
        m_noQuote->setVisible(m_fromQuote && m_quotes.empty());
        m_free->setVisible(!m_fromQuote);
        m_noteBox->setVisible(!m_fromQuote);
        const double netAmount = net();
        // Without VAT the amount is 0 and the total equals the net. issue() uses the same switch
        // to send a rate of 0.
        const double vat = m_withVat ? engine::invoiceVat(netAmount, m_rate) : 0;
        m_net->setText(shared::euro(netAmount));
        m_vatLabel->setText(m_withVat ? s.vat() + QLatin1Char(' ') + QString::number(std::lround(m_rate)) +
                                            QLatin1Char('%')
                                      : texts::withoutVat(s));
        m_vatAmount->setText(shared::euro(vat));
        m_total->setText(shared::euro(netAmount + vat));
        // The last line cannot be deleted, so a free invoice keeps at least one row to type in.
        // removeLine() holds to the same rule.
        for (LineRow *line : m_lineRows)
            line->setDeletable(m_lineRows.size() > 1);
        // Only the lack of any quote blocks the button here. Missing descriptions are checked in
        // issue(), where they can be explained with a message.
        m_issue->setEnabled(!(m_fromQuote && m_quotes.empty()));
        m_cancel->setEnabled(!m_busy);
        // The busy state comes from m_busy, so issue() has to call refresh() after each change of
        // it for the buttons to follow.
        m_issue->setBusy(m_busy);
        m_error->setText(m_errorText);
        m_error->setVisible(!m_errorText.isEmpty());
    }

    void addLine(bool focus)
    {
        const QPointer<NewInvoiceBody> self(this);
        // The change callback may capture `this` directly, because the row is a descendant of the
        // body and is destroyed with it.
        auto *line = new LineRow([this] { refresh(); },
                                 [self](LineRow *row) {
                                     if (self)
                                         self->removeLine(row);
                                 },
                                 m_lines);
        // A row added while the window is narrow must start stacked; updateWidth() has only
        // reached the rows that existed when it ran.
        line->setNarrow(m_narrow);
        m_lineColumn->addWidget(line);
        // Qt leaves a child hidden when it is added to a parent that is already on screen, so the
        // new row has to be shown explicitly.
        line->show();
        m_lineRows.append(line);
        // Needed after the append, so that the first row's delete button becomes usable as soon as
        // there is a second row.
        refresh();
        // The focus waits for the next turn of the event loop, when the row has been laid out and
        // the click on the button is over. The input is the timer's context, so nothing runs if it
        // is destroyed before that. The first row, added by the constructor, takes no focus.
        if (focus)
            QTimer::singleShot(0, line->description(), [edit = line->description()] { edit->setFocus(); });
    }

    void removeLine(LineRow *line)
    {
        if (m_lineRows.size() <= 1)
            return;
        // Taken out of the list first, so that refresh() neither counts nor touches a row that is
        // about to go.
        m_lineRows.removeOne(line);
        // Hidden at once because deleteLater() only acts when control returns to the event loop.
        // An immediate delete would destroy the row while its own button is still emitting the
        // click that led here.
        line->hide();
        line->deleteLater();
        refresh();
    }

    void updateWidth()
    {
        // Kept in a member, since addLine() needs it for rows created later.
        m_narrow = window()->width() < kDialogNarrowBelow;
        m_vatRow->setDirection(m_narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        for (LineRow *line : m_lineRows)
            line->setNarrow(m_narrow);
    }

    QCoro::Task<> pickCustomer()
    {
        const QPointer<NewInvoiceBody> self(this);
        const domain_widgets::CustomerChoice choice = co_await domain_widgets::pickCustomer(this, m_repo);
        // The body may be gone by the time the picker closes, so `self` is tested before any
        // member is used. An empty choice leaves the earlier customer in place.
        if (!self || !choice)
            co_return;
        m_customer = *choice;
        m_customerField->show(m_customer);
    }

    QCoro::Task<> issue()
    {
        // A second click while a request is running ends here, so one dialog does not issue the
        // same invoice twice. The flag is set further down without an await in between, which
        // leaves no gap for another click.
        if (m_busy)
            co_return;
        const QPointer<NewInvoiceBody> self(this);
        // The entries are read before the request starts, so typing while it runs does not change
        // what is sent.
        const int term = typedTerm(m_term->text());
        const double rate = m_withVat ? m_rate : 0;
        QString name;
        Json params;
        // The service builds a quote's invoice from its id, so no lines, customer or note are sent
        // with it; a free invoice has to carry all of its content.
        if (m_fromQuote) {
            name = QStringLiteral("invoice_from_quote");
            params = Json{{"p_quote", m_quoteId.toStdString()}, {"p_due_days", term}, {"p_vat_rate", rate}};
        } else {
            Json lines = Json::array();
            for (const LineRow *line : m_lineRows) {
                // A line whose description is blank or only spaces is not sent. If that leaves no
                // line, a message asks for one and no request is made.
                if (line->describedAs().isEmpty())
                    continue;
                lines.push_back(Json{{"description", line->describedAs().toStdString()},
                                     {"qty", line->qty()},
                                     {"unit_price", line->unitPrice()}});
            }
            if (lines.empty()) {
                m_errorText = texts::addDescribedLine(currentS());
                refresh();
                co_return;
            }
            name = QStringLiteral("create_invoice");
            // Without a chosen customer p_customer is sent as JSON null rather than as an empty
            // string. The note is trimmed, so one of spaces alone is sent empty.
            params = Json{{"p_company", m_repo.companyId().toStdString()},
                          {"p_customer", m_customer ? Json(m_customer->id.toStdString()) : Json()},
                          {"p_lines", std::move(lines)},
                          {"p_vat_rate", rate},
                          {"p_due_days", term},
                          {"p_notes", m_note->toPlainText().trimmed().toStdString()}};
        }
        m_busy = true;
        // Clears the message of an earlier attempt, so it does not stay visible while the new one
        // runs.
        m_errorText.clear();
        refresh();
        QString failure;
        QString id;
        try {
            // Thrown inside the try, so a missing quote takes the same path as a failed request
            // without a call being made.
            if (m_fromQuote && m_quoteId.isEmpty())
                throw std::runtime_error("no quote chosen");
            const Json reply = co_await m_repo.rpc(name, params);
            // The reply has to be the new invoice's id as a JSON string. Anything else, such as
            // null, counts as a failure, because the dialog would have no id to close with.
            if (!reply.is_string())
                throw std::runtime_error("the service answered no invoice id");
            id = QString::fromStdString(reply.get<std::string>());
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure.isEmpty()) {
            // The cause goes to the log and the user sees a general message. The log line touches
            // no member, so it may come before the check of `self`.
            qDebug().noquote() << QStringLiteral("INVOICE_ERROR: ") + failure;
            if (!self)
                co_return;
            // Released on failure only, which turns the buttons back on; all entries are still in
            // place for another try.
            m_busy = false;
            m_errorText = currentS().somethingWrong();
            refresh();
            co_return;
        }
        // Busy until the dialog is gone.
        if (self)
            if (shared::MDialog *dialog = shared::MDialog::of(this))
                dialog->closeWith(id);
    }

    std::vector<data::QuoteRow> m_quotes;
    data::Repo &m_repo;
    double m_rate;
    bool m_fromQuote = false;
    // The quote is remembered by id, not by its position in the combo box, as the id is what the
    // service needs.
    QString m_quoteId;
    // Must match the start value given to the VAT control in addVatAndTerm(), because that control
    // reports only later changes.
    bool m_withVat = true;
    std::optional<data::Customer> m_customer;
    // The rows in the order they were added, which is also their order on the invoice. The list
    // does not own them; their parent widget does.
    QList<LineRow *> m_lineRows;
    bool m_busy = false;
    QString m_errorText;
    bool m_narrow = false;

    shared::MSegmented *m_mode;
    QComboBox *m_quote;
    QWidget *m_quoteBox;
    shared::MLabel *m_noQuote;
    QWidget *m_free;
    CustomerField *m_customerField;
    QWidget *m_lines;
    QVBoxLayout *m_lineColumn;
    shared::MButton *m_addLine;
    QBoxLayout *m_vatRow;
    shared::MSegmented *m_vat;
    QLineEdit *m_term;
    QPlainTextEdit *m_note;
    QWidget *m_noteBox;
    shared::MLabel *m_net;
    shared::MLabel *m_vatLabel;
    shared::MLabel *m_vatAmount;
    shared::MLabel *m_total;
    shared::MLabel *m_error;
    shared::MButton *m_cancel;
    shared::MButton *m_issue;
};

} // namespace

std::vector<data::QuoteRow> invoiceableQuotes(const std::vector<data::QuoteRow> &quotes)
{
    std::vector<data::QuoteRow> offered;
    for (const data::QuoteRow &quote : quotes) {
        // A status name the engine does not know yields no value, and the quote is left out. A
        // quote whose total is 0 or less is left out too, and the rest keep their order.
        const auto status = engine::quoteStatusFromName(quote.status.toStdString());
        if (status && engine::isInvoiceable(*status) && quote.total > 0)
            offered.push_back(quote);
    }
    return offered;
}

std::vector<data::QuoteRow> withoutInvoice(const std::vector<data::QuoteRow> &quotes, const Json &invoices)
{
    QSet<QString> invoiced;
    if (invoices.is_array())
        for (const Json &invoice : invoices) {
            const auto status = invoice.find("status");
            const auto quote = invoice.find("quote_id");
            // One invoice that is not cancelled is enough to take its quote off the list, and a
            // missing status counts as not cancelled. A quote with only cancelled invoices is
            // offered again. Free invoices have no quote id and are passed over.
            if (quote != invoice.end() && quote->is_string() &&
                !(status != invoice.end() && *status == "cancelled"))
                invoiced.insert(QString::fromStdString(quote->get<std::string>()));
        }
    std::vector<data::QuoteRow> left;
    for (const data::QuoteRow &quote : quotes)
        if (!invoiced.contains(quote.id))
            left.push_back(quote);
    return left;
}

double offeredVatRate(double companyRate)
{
    // A rate of 0 or less counts as not set and becomes 18, while 20 stays 20. An invoice without
    // VAT is made through the dialog's own switch, not through this rate.
    return companyRate > 0 ? companyRate : 18;
}

double typedNumber(const QString &text)
{
    bool ok = false;
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int typedTerm(const QString &text)
{
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    // An empty text or a number too large for an int falls back to 15 days. A typed 0 is kept and
    // means a term of no days.
    return ok ? days : kDefaultTerm;
}

QCoro::Task<std::optional<QString>> showNewInvoice(QWidget *context, std::vector<data::QuoteRow> quotes,
                                                   data::Repo &repo, double vatRate)
{
    // The body is created without a parent and handed to the dialog together with its buttons.
    // `repo` must stay alive while the dialog is open, and while a request started from it is
    // still running.
    auto *body = new NewInvoiceBody(std::move(quotes), repo, vatRate);
    const QList<QWidget *> actions = body->actions();
    co_return co_await shared::showMDialog<QString>(context, body, texts::newInvoice(currentS()), actions);
}

} // namespace mirovel::features::finance
