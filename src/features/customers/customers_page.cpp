#include "features/customers/customers_page.h"

#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "features/customers/customers_texts.h"
#include "features/shell/navigator.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/scroll_column.h"
#include "shared/window_width_watch.h"
#include "theme/theme.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::customers {

namespace {

constexpr int kRowHeight = 56;
constexpr int kSearchWidth = 360;

/** The customer table, its rows tall enough for a name over "Business". */
class CustomerTable : public shared::TablePage<data::Customer>
{
public:
    using TablePage::TablePage;

protected:
    void refresh() override
    {
        table()->setRowHeight(kRowHeight);
        TablePage::refresh();
    }
};

shared::MCell orDash(const std::optional<QString> &text)
{
    const QString shown = text.value_or(QString());
    shared::MCell cell =
        shared::MCell::plain(shown.isEmpty() ? QStringLiteral("–") : shown,
                             shown.isEmpty() ? theme::ColorRole::ink3 : theme::ColorRole::ink2);
    cell.sortValue = shown.isEmpty() ? QVariant() : QVariant(shown);
    return cell;
}

} // namespace

shared::MCell nameCell(const data::Customer &customer)
{
    shared::MCell cell = shared::MCell::plain(customer.name);
    cell.stacked = true;
    cell.badge = customer.name.isEmpty() ? QStringLiteral("?") : customer.name.left(1).toUpper();
    if (customer.kind == u"business")
        cell.detail = l10n::currentS().business();
    return cell;
}

CustomersPage::CustomersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_navigator(navigator)
{
    setObjectName(QStringLiteral("customersPage"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("customersHeader"));
    m_new = new shared::MButton(QString(), shared::MButtonKind::primary);
    m_new->setObjectName(QStringLiteral("customersNew"));
    m_new->setIcon(shared::kitIcon(shared::KitIcon::plus));
    m_header->addAction(m_new);

    auto *scroll = new shared::ScrollColumn(this);
    scroll->column()->setContentsMargins(24, 16, 24, 24);
    scroll->column()->setSpacing(16);

    m_search = new QLineEdit(scroll->content());
    m_search->setObjectName(QStringLiteral("customersSearch"));
    m_search->setFixedWidth(kSearchWidth);
    m_search->setClearButtonEnabled(true);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    scroll->column()->addWidget(m_search, 0, Qt::AlignLeft);

    // Each load reads the search as it is when the load starts; a newer load replaces an older
    // one still under way, so a slow answer for an older text is never shown.
    data::Repo *repoPtr = &m_repo;
    const QPointer<QLineEdit> search(m_search);
    m_list = new CustomerTable(
        QStringLiteral("customers"),
        [repoPtr, search]() {
            const QString text = search ? search->text() : QString();
            return repoPtr->customers(text);
        },
        scroll->content());
    m_list->setRowId([](const data::Customer &customer) { return customer.id; });
    m_list->setNarrowBelow(kNarrowBelow);
    m_list->setActivatable(true);

    m_empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("people")), QString());
    m_emptyNew = new shared::MButton(QString(), shared::MButtonKind::primary);
    m_emptyNew->setObjectName(QStringLiteral("customersEmptyNew"));
    m_emptyNew->setIcon(shared::kitIcon(shared::KitIcon::plus));
    m_empty->setAction(m_emptyNew);
    m_list->setEmptyState(m_empty);
    scroll->column()->addWidget(m_list, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(scroll, 1);

    connect(m_new, &QAbstractButton::clicked, this, [this] { edit(); });
    connect(m_emptyNew, &QAbstractButton::clicked, this, [this] { edit(); });
    // No delay: every change reads at once.
    connect(m_search, &QLineEdit::textChanged, m_list, &shared::TablePageView::reload);
    connect(m_list, &shared::TablePageView::loaded, this, &CustomersPage::updateEmpty);
    connect(m_list, &shared::TablePageView::activated, this, [this](const QString &id) {
        if (const data::Customer *customer = m_list->row(id))
            edit(*customer);
    });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &CustomersPage::setTexts);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, &CustomersPage::tintSearchIcon);
    tintSearchIcon();
    new shared::WindowWidthWatch(this, [this] { updateWidth(); });
    setTexts();
}

void CustomersPage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_header->setTitle(s.mCustomers());
    m_new->setText(s.newCustomer());
    m_emptyNew->setText(s.newCustomer());
    m_search->setPlaceholderText(texts::searchHint(s));
    m_empty->setTitle(s.noCustomers());
    updateEmpty();
    setColumns();
}

void CustomersPage::tintSearchIcon()
{
    // A line edit draws its action icons as given: tinted here, in the muted text colour.
    m_searchIcon->setIcon(QIcon(shared::tintedIcon(shared::kitIcon(shared::KitIcon::search), 16,
                                                   theme::Theme::colors().ink3, devicePixelRatioF())));
}

void CustomersPage::updateWidth()
{
    // A key hint only where there is room for it; no key is bound to the button.
    const bool wide = window()->width() >= kNarrowBelow;
    m_new->setShortcutHint(wide ? QStringLiteral("N") : QString());
}

void CustomersPage::updateEmpty()
{
    // A search that found nothing is no reason to suggest a first customer.
    const bool unsearched = m_search->text().isEmpty();
    m_empty->setBody(unsearched ? l10n::currentS().noCustomersBody() : QString());
    m_emptyNew->setVisible(unsearched);
}

void CustomersPage::setColumns()
{
    using shared::MCell;
    using shared::MCol;
    const l10n::S &s = l10n::currentS();
    shell::Navigator *navigator = &m_navigator;
    m_list->setColumns({
        {.col = {s.name(), 3, std::nullopt, false}, .cell = nameCell},
        {.col = {s.phone(), 2, std::nullopt, false},
         .cell = [](const data::Customer &customer) { return orDash(customer.phone); }},
        {.col = {s.city(), 2, std::nullopt, false},
         .cell = [](const data::Customer &customer) { return orDash(customer.city); },
         .hideWhenNarrow = true},
        {.col = {s.email(), 3, std::nullopt, false},
         .cell = [](const data::Customer &customer) { return orDash(customer.email); },
         .hideWhenNarrow = true},
        {.col = {QString(), 1, 120, false},
         .cell =
             [](const data::Customer &) {
                 return MCell::button(texts::newQuote(l10n::currentS()),
                                      shell::shellIcon(QStringLiteral("quote")));
             },
         .hideWhenNarrow = true,
         .onButton = [navigator](const data::Customer &customer) { navigator->newQuote(customer); }},
    });
}

QCoro::Task<> CustomersPage::edit(std::optional<data::Customer> customer)
{
    const QPointer<CustomersPage> self(this);
    const std::optional<domain_widgets::CustomerDialogResult> result =
        co_await domain_widgets::showCustomerDialog(this, m_repo, std::move(customer));
    if (!self || !result)
        co_return;
    ++self->m_reloads;
    self->m_list->reload();
}

} // namespace mirovel::features::customers
