/*
 * Shows the company's quotes in a table and starts new ones. The constructor builds the widgets
 * without texts; setTexts fills them in and calls setColumns, and both run again whenever the
 * language changes. Opening a quote goes through the navigator, from a tapped row as well as at
 * the end of newQuote. That coroutine can outlive the page, so after each wait it relies on
 * guarded or copied pointers instead of members.
 */
#include "features/quotes/quotes_page.h"

#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "domain_widgets/quote_chip.h"
#include "features/quotes/quotes_texts.h"
#include "features/shell/navigator.h"
#include "features/shell/shell_icons.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"
#include "theme/theme.h"

#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::quotes {

namespace {

// The narrow row is taller because its customer cell can stack the name, the title and the status
// chip.
constexpr int kWideRowHeight = 56;
constexpr int kNarrowRowHeight = 76;

/** The quote table; its rows grow in the narrow layout, where the chip joins the customer. */
class QuoteTable : public shared::TablePage<data::QuoteRow>
{
public:
    using TablePage::TablePage;

protected:
    void refresh() override
    {
        // Set before the base class refreshes, so that the refresh already works with the height
        // of the current layout.
        table()->setRowHeight(isNarrow() ? kNarrowRowHeight : kWideRowHeight);
        TablePage::refresh();
    }
};

} // namespace

shared::MCell customerCell(const data::QuoteRow &quote, bool withChip)
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    shared::MCell cell = quote.customer ? shared::MCell::plain(quote.customer->name)
                                        : shared::MCell::plain(s.noCustomer(), theme::ColorRole::ink3);
    // Without a customer the sort value is empty, so the translated "No customer" text plays no
    // part in sorting.
    cell.sortValue = quote.customer ? quote.customer->name : QString();
    cell.stacked = true;
    cell.detail = quote.title.value_or(QString()).trimmed();
    // The narrow layout hides the status column, so there the chip in this cell is what shows the
    // status.
    if (withChip) {
        const domain_widgets::ChipColors colors = domain_widgets::quoteChipColors(quote.status);
        cell.underChip = s.quoteStatus(quote.status);
        cell.underChipColor = colors.color;
        cell.underChipBackground = colors.background;
    }
    return cell;
}

QuotesPage::QuotesPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_navigator(navigator)
{
    setObjectName(QStringLiteral("quotesPage"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("quotesHeader"));
    m_new = new shared::MButton(QString(), shared::MButtonKind::primary);
    m_new->setObjectName(QStringLiteral("quotesNew"));
    m_new->setIcon(shared::kitIcon(shared::KitIcon::plus));
    m_header->addAction(m_new);

    // The loader captures the repository itself and not the page; the repository has to outlive
    // the table.
    data::Repo *repoPtr = &m_repo;
    m_list = new QuoteTable(
        QStringLiteral("quotes"), [repoPtr]() { return repoPtr->quotes(); }, this);
    m_list->setRowId([](const data::QuoteRow &quote) { return quote.id; });
    m_list->setNarrowBelow(kNarrowBelow);
    m_list->setActivatable(true);

    m_empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("quote")), QString());
    m_emptyNew = new shared::MButton(QString(), shared::MButtonKind::primary);
    m_emptyNew->setObjectName(QStringLiteral("quotesEmptyNew"));
    m_emptyNew->setIcon(shared::kitIcon(shared::KitIcon::plus));
    m_empty->setAction(m_emptyNew);
    m_list->setEmptyState(m_empty);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The table is as tall as its rows; the page scrolls it under the fixed header.
    auto *scroll = new shared::ScrollColumn(this);
    scroll->column()->setContentsMargins(24, 16, 24, 24);
    // The list was created as a child of the page and moves into the scrolled content before it
    // joins that column.
    m_list->setParent(scroll->content());
    scroll->column()->addWidget(m_list, 1);
    column->addWidget(scroll, 1);

    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(m_new, &QAbstractButton::clicked, this, [this] { newQuote(); });
    connect(m_emptyNew, &QAbstractButton::clicked, this, [this] { newQuote(); });
    connect(m_list, &shared::TablePageView::activated, this,
            [this](const QString &id) { m_navigator.openQuote(id); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &QuotesPage::setTexts);
    // Comes last because it touches the header, both buttons, the empty state and the list, which
    // all have to exist by then.
    setTexts();
}

void QuotesPage::setTexts()
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    m_header->setTitle(s.mQuotes());
    m_new->setText(texts::newQuote(s));
    m_emptyNew->setText(texts::newQuote(s));
    m_empty->setTitle(texts::noQuotes(s));
    m_empty->setBody(texts::noQuotesBody(s));
    // Column titles are plain strings fixed when the columns are made, so a new language needs new
    // columns.
    setColumns();
}

void QuotesPage::setColumns()
{
    using shared::MCell;
    using shared::MCol;
    const l10n::S &s = l10n::StringsScope::instance().s();
    // The cell function is kept by the table and asks for the layout each time it runs. The
    // guarded pointer turns null once the list is gone, and the cell then comes out in its wide
    // form, without the chip.
    const QPointer<shared::TablePage<data::QuoteRow>> list(m_list);
    m_list->setColumns({
        shared::numberColumn<data::QuoteRow>(s.number(), 120),
        {.col = {s.customer(), 3, std::nullopt, false},
         .cell =
             [list](const data::QuoteRow &quote) { return customerCell(quote, list && list->isNarrow()); }},
        {.col = {s.date(), 1, 110, false},
         .cell =
             [](const data::QuoteRow &quote) {
                 // The number is the time in milliseconds, the text its localized date, so two
                 // quotes of the same day still have different values.
                 MCell cell = MCell::number(double(quote.createdAt.toMSecsSinceEpoch()),
                                            l10n::localDateText(quote.createdAt, l10n::currentS().lang()));
                 cell.color = theme::ColorRole::ink2;
                 return cell;
             },
         .hideWhenNarrow = true},
        {.col = {s.status(), 1, 140, false},
         .cell =
             [](const data::QuoteRow &quote) {
                 const domain_widgets::ChipColors colors = domain_widgets::quoteChipColors(quote.status);
                 return MCell::chip(l10n::StringsScope::instance().s().quoteStatus(quote.status),
                                    colors.color, colors.background, quote.status);
             },
         .hideWhenNarrow = true},
        {.col = {s.total(), 1, 130, true},
         .cell =
             [](const data::QuoteRow &quote) {
                 return MCell::number(quote.total, shared::euro(quote.total));
             },
         .narrowCol = MCol{s.total(), 2, std::nullopt, true}},
    });
}

QCoro::Task<> QuotesPage::newQuote()
{
    // The page may be destroyed while the customer dialog is open; this pointer tells so
    // afterwards.
    const QPointer<QuotesPage> self(this);
    // m_new is the button handed to runAction below, so a second call during a creation stops
    // here, also when it comes from the empty state's button.
    if (m_new->isBusy())
        co_return;
    const domain_widgets::CustomerChoice choice = co_await domain_widgets::pickCustomer(this, m_repo);
    // The choice has two levels. An empty outer one means the dialog was dismissed and ends here;
    // a filled outer one with an empty inner one means a quote without a customer, and customerId
    // then stays empty.
    if (!self || !choice)
        co_return;
    std::optional<QString> customerId;
    if (*choice)
        customerId = (*choice)->id;
    // Copied out of the members so that the work below does not need the page, which is replaced
    // as soon as the quote opens.
    data::Repo *repo = &m_repo;
    shell::Navigator *navigator = &m_navigator;
    // The navigator replaces this page with the editor; nothing here touches the page afterwards.
    const shared::ActionWork create = [repo, navigator,
                                       customerId](shared::ActionScope &scope) -> QCoro::Task<> {
        const QString quoteId = co_await scope.wait(repo->createQuote(customerId));
        navigator->openQuote(quoteId);
    };
    co_await shared::runAction(this, create, {.button = m_new});
}

} // namespace mirovel::features::quotes
