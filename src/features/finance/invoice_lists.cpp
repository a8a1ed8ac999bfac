/*
 * Builds the two invoice tables of the finance screens, one with a row per invoice and one with a
 * row per debtor. Both load through readInvoices, and the debts table folds what it gets with
 * debtsOf before showing it. Amounts, days and states come from the helpers of invoice_status, so
 * the overdue chip and the danger-coloured debt rest on the same isOverdue test. The clock is
 * passed in as `now` and asked when a cell is made, not when the table is built. The loaders keep
 * the repo as a plain pointer, so it must outlive both tables.
 */
#include "features/finance/invoice_lists.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "features/finance/finance_texts.h"
#include "features/shell/shell_icons.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_label.h"

#include <QVBoxLayout>

namespace mirovel::features::finance {

namespace {

using shared::MCell;
using shared::MCol;
using theme::ColorRole;

MCell dayCell(const std::optional<QDate> &day, ColorRole color = ColorRole::ink2)
{
    // A missing day shows as a muted dash whatever colour was asked for.
    MCell cell = MCell::plain(shownDay(day), day ? color : ColorRole::ink3);
    // The sort value is the date itself, because the shown text starts with the day of the month:
    // as text, 05.03.2026 would come before 28.02.2026. Without a day it is an invalid QVariant.
    cell.sortValue = day ? QVariant(*day) : QVariant();
    return cell;
}

/** The company's invoices with their customer's name and phone; `open` asks the service for the
 *  unpaid and partly paid ones alone. */
QCoro::Task<std::vector<Json>> readInvoices(data::Repo &repo, bool open)
{
    data::Repo::RowsQuery query;
    // The embedded customer arrives as an object under "customers" in each row, which is where the
    // name cells and debtsOf look for it.
    query.select = QStringLiteral("*, customers(name, phone)");
    if (open)
        query.in["status"] = Json::array({"open", "partial"});
    const QString table = QStringLiteral("invoices");
    const Json rows = co_await repo.rows(table, query);
    co_return std::vector<Json>(rows.begin(), rows.end());
}

} // namespace

ChipLook chipLook(InvoiceState state, const l10n::S &s)
{
    // There is no default label, so a compiler can warn when a new state is left out. The unpaid
    // case leaves the switch and shares the return below it, which gives the function a result on
    // all paths.
    switch (state) {
    case InvoiceState::cancelled:
        return {texts::cancelled(s), ColorRole::ink2, ColorRole::sunken};
    case InvoiceState::paid:
        return {texts::paid(s), ColorRole::success, ColorRole::successSoft};
    case InvoiceState::overdue:
        return {texts::overdue(s), ColorRole::danger, ColorRole::dangerSoft};
    case InvoiceState::partlyPaid:
        return {texts::partlyPaid(s), ColorRole::warn, ColorRole::warnSoft};
    case InvoiceState::unpaid:
        break;
    }
    return {texts::unpaid(s), ColorRole::info, ColorRole::infoSoft};
}

shared::TablePage<Json> *makeInvoiceList(data::Repo &repo, std::function<QDateTime()> now,
                                         std::function<void()> onNew, QWidget *parent)
{
    data::Repo *repoPtr = &repo;
    auto *list = new shared::TablePage<Json>(
        QStringLiteral("invoices"), [repoPtr] { return readInvoices(*repoPtr, false); }, parent);
    // This id is what the table reports when a row is activated, so it has to be the invoice's own
    // id.
    list->setRowId([](const Json &row) { return data::textOrEmpty(row, "id"); });
    list->setActivatable(true);
    const l10n::S &s = l10n::currentS();

    auto *empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("wallet")), texts::noInvoices(s));
    empty->setBody(texts::noInvoicesBody(s));
    empty->setAddAction(texts::newInvoice(s), QStringLiteral("invoicesEmptyNew"), std::move(onNew));
    list->setEmptyState(empty);

    list->setColumns({
        {.col = {s.number(), 1, 130, false},
         .cell = [](const Json &row) { return MCell::plain(data::textOrEmpty(row, "number")); }},
        {.col = {s.customer(), 3, std::nullopt, false},
         .cell =
             [](const Json &row) {
                 // An invoice without a customer falls back to a null Json here, which leads to an
                 // empty name.
                 return MCell::name(data::textOrEmpty(row.value("customers", Json()), "name"));
             }},
        {.col = {s.date(), 1, 110, false},
         .cell = [](const Json &row) { return dayCell(rowDay(row, "issue_date")); }},
        {.col = {s.status(), 1, 130, false},
         .cell =
             [now](const Json &row) {
                 // The state is worked out from the row and the current time on each call, because
                 // an unpaid invoice turns overdue by the clock alone, with no change to its row.
                 const InvoiceState state = invoiceState(row, now());
                 const ChipLook look = chipLook(state, l10n::currentS());
                 // The last argument is the state's position in the enum, from cancelled = 0 to
                 // unpaid = 4, so it does not depend on the translated text.
                 return MCell::chip(look.text, look.color, look.background, int(state));
             }},
        {.col = {s.total(), 1, 120, true},
         .cell = [](const Json &row) { return MCell::money(rowMoney(row, "total")); }},
        {.col = {texts::paid(s), 1, 120, true},
         .cell = [](const Json &row) { return MCell::money(rowMoney(row, "paid")); }},
    });
    return list;
}

DebtsTab::DebtsTab(data::Repo &repo, std::function<QDateTime()> now,
                   std::function<void(const QString &)> open, QWidget *parent)
    : QWidget(parent)
{
    const l10n::S &s = l10n::currentS();
    m_total = new shared::MLabel(theme::MText::numM(), ColorRole::ink, this);
    m_total->setObjectName(QStringLiteral("debtsTotal"));
    // Hidden until the first load has finished, so that no total stands there before the debts are
    // known.
    m_total->hide();
    data::Repo *repoPtr = &repo;
    m_list = new shared::TablePage<Debt>(
        QStringLiteral("debts"),
        [repoPtr]() -> QCoro::Task<std::vector<Debt>> {
            // The rows must stay in load order up to debtsOf, since it takes the first invoice of
            // a group as the one to open.
            const std::vector<Json> rows = co_await readInvoices(*repoPtr, true);
            co_return debtsOf(Json(rows));
        },
        this);
    // A debt has no id of its own. Using its first invoice's id lets the activated signal below
    // pass its argument straight to `open`.
    m_list->setRowId([](const Debt &debt) { return debt.firstInvoiceId; });
    m_list->setActivatable(true);
    auto *empty = new shared::EmptyState(shared::kitIcon(shared::KitIcon::check), texts::nobodyOwes(s));
    m_list->setEmptyState(empty);
    m_list->setColumns({
        {.col = {s.customer(), 3, std::nullopt, false},
         .cell =
             [](const Debt &debt) {
                 MCell cell =
                     MCell::plain(debt.name, debt.customerId.isEmpty() ? ColorRole::ink3 : ColorRole::ink);
                 // Only a group with a real customer is stacked; the group of invoices without one
                 // shows a plain muted dash.
                 cell.stacked = !debt.customerId.isEmpty();
                 return cell;
             }},
        {.col = {s.phone(), 2, std::nullopt, false},
         .cell =
             [](const Debt &debt) {
                 return debt.phone.isEmpty() ? MCell::plain(QStringLiteral("–"), ColorRole::ink3)
                                             : MCell::plain(debt.phone, ColorRole::ink2);
             }},
        {.col = {texts::invoicesColumn(s), 1, 90, true},
         .cell = [](const Debt &debt) { return MCell::number(debt.count, QString::number(debt.count)); }},
        {.col = {texts::oldestDue(s), 1, 140, false},
         .cell =
             [now](const Debt &debt) {
                 // A group without any due day is not late. The owed column repeats this test, so
                 // date and amount change colour together.
                 const bool late = debt.oldestDue && isOverdue(*debt.oldestDue, now());
                 return dayCell(debt.oldestDue, late ? ColorRole::danger : ColorRole::ink2);
             }},
        {.col = {texts::owed(s), 1, 130, true},
         .cell =
             [now](const Debt &debt) {
                 const bool late = debt.oldestDue && isOverdue(*debt.oldestDue, now());
                 return MCell::money(debt.owed, late ? ColorRole::danger : ColorRole::ink);
             }},
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_total);
    column->addWidget(m_list, 1);

    // The total is summed again after each load from the grouped rows. Two debts of 100 and 50
    // give 150, and an empty list hides the label instead of showing zero.
    connect(m_list, &shared::TablePageView::loaded, this, [this] {
        double total = 0;
        for (const Debt &debt : m_list->rows())
            total += debt.owed;
        m_total->setText(texts::totalOutstanding(l10n::currentS()) + QStringLiteral(": ") +
                         shared::euro(total));
        m_total->setVisible(!m_list->rows().empty());
    });
    connect(m_list, &shared::TablePageView::activated, this, [open](const QString &id) { open(id); });
}

} // namespace mirovel::features::finance
