/*
 * Shows a dialog with a search field over a list of things to pick, and hands the pick back to the
 * coroutine that asked for it. showCommandPalette() builds the body, which lists its first entries
 * at once and starts loading customers and quotes. A change of the search text or an arrived list
 * runs rebuild(), which asks matchPalette() for indexes and makes the rows anew. A click on a row,
 * or Enter in the field, ends in choose(), which closes the dialog with that row's value. m_rows
 * and m_current describe the latest rebuild, so both are reset whenever the rows are deleted.
 */
#include "features/shell/command_palette.h"

#include "data/repo.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_parts.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/hover_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/overline.h"
#include "shared/run_action.h"
#include "theme/theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

namespace {

// Stands at the end of each customer row, to tell that choosing a customer starts a quote.
QString newQuoteLabel(const l10n::S &s)
{
    return s.t(QStringLiteral("Ofertë e re"), QStringLiteral("New quote"), QStringLiteral("Nova ponuda"));
}

QString actionsHeading(const l10n::S &s)
{
    return s.t(QStringLiteral("Veprime"), QStringLiteral("Actions"), QStringLiteral("Akcije"));
}

QString goToHeading(const l10n::S &s)
{
    return s.t(QStringLiteral("Shko te"), QStringLiteral("Go to"), QStringLiteral("Idi na"));
}

/** One row of the palette: icon, label cut with an ellipsis, an optional short text at the end;
 *  marked under the pointer, when focused, and when the arrow keys of the search field chose it. */
class PaletteRow : public shared::HoverButton
{
public:
    // The label is kept as the button's own text; the trailing text is only painted, so text()
    // does not contain it.
    PaletteRow(const QIcon &icon, const QString &label, const QString &trailing, QWidget *parent)
        : shared::HoverButton(parent), m_trailing(trailing)
    {
        setIcon(icon);
        setText(label);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
    }

protected:
    // The trailing text is placed first, because its width decides what is left for the label. In
    // a row 300 px wide, right starts at 286; a trailing text of 40 px moves it to 234, and the
    // label, starting at 43, is cut to fit 191 px.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        if (isHovered() || hasFocus() || m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.sunken);
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
        }
        p.drawPixmap(QPointF(14, (height() - 17) / 2.0), tintedIcon(icon(), 17, c.ink2));
        qreal right = width() - 14;
        if (!m_trailing.isEmpty()) {
            const QFont font = MText::numS().font();
            p.setFont(font);
            p.setPen(c.ink3);
            const qreal w = QFontMetricsF(font).horizontalAdvance(m_trailing);
            p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, m_trailing);
            right -= w + 12;
        }
        const QFont font = MText::body().font();
        p.setFont(font);
        p.setPen(c.ink);
        const qreal x = 14 + 17 + 12;
        p.drawText(QRectF(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shared::ElidedTexts::on(this)->elide(text(), font, right - x));
    }
    // QAbstractButton answers to Space by itself; Return and Enter are added here so that a row
    // reached with Tab can be chosen with them too.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

public:
    // Changes this row alone; mark() takes the mark off the row that had it before.
    void setCurrent(bool current)
    {
        m_current = current;
        update();
    }
    bool isCurrent() const { return m_current; }

private:
    QString m_trailing;
    bool m_current = false;
};

/** The palette's content: the search field over the sections that have entries. */
class PaletteBody : public QWidget
{
public:
    PaletteBody(data::Repo &repo, QList<PaletteAction> actions, QList<PaletteModule> modules)
        : m_actions(std::move(actions)), m_modules(std::move(modules))
    {
        setObjectName(QStringLiteral("commandPalette"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("paletteSearch"));
        m_search->setPlaceholderText(l10n::currentS().commandHint());
        m_search->addAction(tintedIcon(shellIcon(QStringLiteral("search")), 16, theme::Theme::colors().ink3),
                            QLineEdit::LeadingPosition);
        layout->addWidget(m_search);
        m_list = new QWidget(this);
        m_listLayout = new QVBoxLayout(m_list);
        m_listLayout->setContentsMargins(0, 0, 0, 8);
        m_listLayout->setSpacing(0);
        layout->addWidget(m_list);
        connect(m_search, &QLineEdit::textChanged, this, &PaletteBody::rebuild);
        // The keys act while typing goes on in the search field: the arrows move the marked entry,
        // Enter runs it (the first when none is marked).
        m_search->installEventFilter(this);
        // Has to follow the creation of the field and the list, which it reads and fills. Loading
        // starts last, since a load that finished at once would rebuild the list too.
        rebuild();
        load(repo);
    }

    QLineEdit *search() const { return m_search; }

protected:
    // Returning true keeps the arrows and Enter from the search field and from the widgets around
    // it, even when there is no row to act on. With nothing marked, Down asks for row 0 and Up for
    // row -2, which mark() raises to 0, so both start at the top.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_search || event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
            mark(m_current + 1);
            return true;
        case Qt::Key_Up:
            mark(m_current - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_rows.isEmpty())
                m_rows.at(std::max(0, m_current))->click();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
        }
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Focused once the body stands in the dialog's window: a focus given before it was placed
        // there is dropped when it moves in, and typing would then reach nothing.
        if (std::exchange(m_focused, true))
            return;
        m_search->setFocus(Qt::OtherFocusReason);
        // Asks once more on the next turn of the event loop, in case the focus was taken away
        // while the window was being shown. With m_search as context, the call is dropped if the
        // field is gone by then.
        QTimer::singleShot(0, m_search, [search = m_search] {
            if (!search->hasFocus())
                search->setFocus(Qt::OtherFocusReason);
        });
    }

private:
    // Both lists load together; each shows as soon as it arrives, a failed one stays empty.
    void load(data::Repo &repo)
    {
        // The returned tasks are not awaited, so neither load holds up the other or the
        // constructor; each goes on by itself after this call.
        loadCustomers(QPointer<PaletteBody>(this), repo);
        loadQuotes(QPointer<PaletteBody>(this), repo);
    }

    // Static, with a guarded pointer in place of `this`, because the palette may be closed while
    // the load is under way. After the wait, self is null if the body was deleted, and an empty
    // optional means the load failed; both end here without touching the list.
    static QCoro::Task<> loadCustomers(QPointer<PaletteBody> self, data::Repo &repo)
    {
        std::optional<std::vector<data::Customer>> customers = co_await shared::orNothing(repo.customers());
        if (!self || !customers)
            co_return;
        // Stored before the rebuild, because the indexes matchPalette() returns point into this
        // vector.
        self->m_customers = std::move(*customers);
        self->rebuildKeepingMark();
    }

    static QCoro::Task<> loadQuotes(QPointer<PaletteBody> self, data::Repo &repo)
    {
        std::optional<std::vector<data::QuoteRow>> quotes = co_await shared::orNothing(repo.quotes());
        if (!self || !quotes)
            co_return;
        self->m_quotes = std::move(*quotes);
        self->rebuildKeepingMark();
    }

    // Takes the choice by value, so it is apart from the copy held by the row's click handler.
    // Outside a dialog nothing happens.
    void choose(PaletteChoice choice)
    {
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->closeWith(std::move(choice));
    }

    // Headings go into the layout but not into m_rows, so the arrow keys pass over them.
    void heading(const QString &text)
    {
        auto *label = new shared::MLabel(text.toUpper(), MText::overline(), ColorRole::ink3, m_list);
        label->setObjectName(QStringLiteral("paletteHeading"));
        label->setContentsMargins(14, 10, 14, 4);
        m_listLayout->addWidget(label);
    }

    /** Marks the row at `index`, kept within the rows, and scrolls it into sight. */
    void mark(int index)
    {
        // Without rows the upper bound below would be -1, under the lower bound 0, which
        // std::clamp does not allow.
        if (m_rows.isEmpty())
            return;
        // The mark stops at both ends and does not wrap: with 5 rows, Down on the last asks for 5
        // and gets 4 again.
        index = std::clamp(index, 0, int(m_rows.size()) - 1);
        if (m_current >= 0 && m_current < m_rows.size())
            m_rows.at(m_current)->setCurrent(false);
        m_current = index;
        PaletteRow *row = m_rows.at(index);
        row->setCurrent(true);
        // The scroll area is not made here, so it is looked for among the widgets around the body;
        // the nearest one is used, and without one the row is marked but not scrolled to.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                scroll->ensureWidgetVisible(row, 0, 0);
                break;
            }
    }

    // Appends to the layout and to m_rows together, which keeps m_rows in the order seen on
    // screen. The click handler holds its own copy of the choice, not an index, so it does not
    // depend on the lists staying as they are.
    PaletteRow *row(const QString &name, const QIcon &icon, const QString &label, const QString &trailing,
                    PaletteChoice choice)
    {
        auto *entry = new PaletteRow(icon, label, trailing, m_list);
        entry->setObjectName(name);
        connect(entry, &QAbstractButton::clicked, this, [this, choice] { choose(choice); });
        m_listLayout->addWidget(entry);
        m_rows.append(entry);
        return entry;
    }

    /** A list that arrived while typing goes on keeps the entry the arrow keys marked. */
    void rebuildKeepingMark()
    {
        // Read first, because rebuild() sets m_current to -1. An unmarked list must skip mark(),
        // which would turn -1 into 0 and mark the first row unasked.
        const int marked = m_current;
        rebuild();
        if (marked >= 0)
            mark(marked);
    }

    // Sections without matches get no heading. Runs from the constructor, from typing and from a
    // finished load, not from a row's click, so no row is deleted while it handles its own signal.
    void rebuild()
    {
        const l10n::S &s = l10n::currentS();
        const PaletteMatches matches =
            matchPalette(m_search->text(), m_actions, m_modules, m_customers, m_quotes);
        // takeAt() hands over the layout item but leaves its widget alive in m_list, so both are
        // deleted. The stretch at the end has no widget, and deleting null does nothing.
        while (QLayoutItem *item = m_listLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The pointers in m_rows now lead to deleted rows, so they go before anything can call
        // mark() or click().
        m_rows.clear();
        m_current = -1;
        if (!matches.actions.isEmpty()) {
            heading(actionsHeading(s));
            for (const int index : matches.actions) {
                // The type of the value passed to row() picks the alternative of PaletteChoice:
                // the id of an action goes in as QString, the number of a module as int.
                const PaletteAction &action = m_actions.at(index);
                row(QStringLiteral("paletteAction_") + action.id, action.icon, action.label, QString(),
                    action.id);
            }
        }
        if (!matches.modules.isEmpty()) {
            heading(goToHeading(s));
            for (const int index : matches.modules) {
                const PaletteModule &module = m_modules.at(index);
                row(QStringLiteral("paletteModule_") + module.id, module.icon, module.label, QString(),
                    module.module);
            }
        }
        if (!matches.customers.isEmpty()) {
            heading(s.mCustomers());
            // Counts listed rows, not positions in m_customers: matches at 4 and 9 are named
            // paletteCustomer_0 and paletteCustomer_1.
            int n = 0;
            for (const int index : matches.customers) {
                const data::Customer &customer = m_customers.at(size_t(index));
                row(QStringLiteral("paletteCustomer_") + QString::number(n++),
                    shellIcon(QStringLiteral("person")), customer.name, newQuoteLabel(s), customer);
            }
        }
        if (!matches.quotes.isEmpty()) {
            heading(s.mQuotes());
            int n = 0;
            for (const int index : matches.quotes) {
                const data::QuoteRow &quote = m_quotes.at(size_t(index));
                const QString customer = quote.customer ? quote.customer->name : s.noCustomer();
                row(QStringLiteral("paletteQuote_") + QString::number(n++),
                    shellIcon(QStringLiteral("quote")), quote.number + QStringLiteral(" · ") + customer,
                    s.quoteStatus(quote.status), quote);
            }
        }
        // The message is not a row either, so the arrows and Enter have nothing to act on while it
        // shows.
        if (m_rows.isEmpty()) {
            auto *none = new shared::MLabel(texts::nothingFound(s), MText::body(), ColorRole::ink3, m_list);
            none->setObjectName(QStringLiteral("paletteNothingFound"));
            none->setContentsMargins(14, 12, 14, 12);
            none->setWordWrap(true);
            m_listLayout->addWidget(none);
        }
        // Takes up the spare height, so that a short list stays at the top.
        m_listLayout->addStretch(1);
    }

    QList<PaletteAction> m_actions;
    QList<PaletteModule> m_modules;
    std::vector<data::Customer> m_customers;
    std::vector<data::QuoteRow> m_quotes;
    QLineEdit *m_search;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    /** The rows listed now, top to bottom, and the one the arrow keys marked (-1: none). */
    QList<PaletteRow *> m_rows;
    int m_current = -1;
    bool m_focused = false;
};

} // namespace

PaletteMatches matchPalette(const QString &query, const QList<PaletteAction> &actions,
                            const QList<PaletteModule> &modules, const std::vector<data::Customer> &customers,
                            const std::vector<data::QuoteRow> &quotes)
{
    // Input of spaces alone counts as empty, and " New " finds the label "New quote".
    const QString q = query.trimmed().toLower();
    PaletteMatches matches;
    for (int i = 0; i < actions.size(); ++i) {
        if (q.isEmpty() || actions.at(i).label.toLower().contains(q))
            matches.actions.append(i);
    }
    for (int i = 0; i < modules.size(); ++i) {
        if (q.isEmpty() || modules.at(i).label.toLower().contains(q))
            matches.modules.append(i);
    }
    // Before anything is typed only the actions and modules are listed, all of them; customers and
    // quotes need a query.
    if (q.isEmpty())
        return matches;
    // Ends at the sixth match, so with 40 fitting names the first six in loaded order are listed
    // and the rest are not looked at.
    for (size_t i = 0; i < customers.size() && matches.customers.size() < PaletteMatches::kListed; ++i) {
        const data::Customer &customer = customers[i];
        // A missing phone becomes an empty text, which cannot contain the non-empty query. Spaces
        // count: a phone stored as "044 123" is not found by "044123".
        if (customer.name.toLower().contains(q) || customer.phone.value_or(QString()).contains(q))
            matches.customers.append(int(i));
    }
    for (size_t i = 0; i < quotes.size() && matches.quotes.size() < PaletteMatches::kListed; ++i) {
        const data::QuoteRow &quote = quotes[i];
        // A quote without a customer is matched by its number alone; the substitute text shown in
        // its row is not searched.
        const QString customer = quote.customer ? quote.customer->name : QString();
        if (quote.number.toLower().contains(q) || customer.toLower().contains(q))
            matches.quotes.append(int(i));
    }
    return matches;
}

// The body closes its dialog with a PaletteChoice, the same type named here as the result, so the
// two have to change together.
QCoro::Task<std::optional<PaletteChoice>> showCommandPalette(QWidget *context, data::Repo &repo,
                                                             QList<PaletteAction> actions,
                                                             QList<PaletteModule> modules)
{
    auto *body = new PaletteBody(repo, std::move(actions), std::move(modules));
    co_return co_await shared::showMDialog<PaletteChoice>(context, body, QString());
}

} // namespace mirovel::features::shell
