#pragma once

#include "engine/json.h"
#include "features/finance/invoice_status.h"
#include "shared/table_page.h"
#include "theme/colors.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::finance {

/** How an invoice's status chip looks. */
struct ChipLook
{
    QString text;
    theme::ColorRole color;
    theme::ColorRole background;
};
ChipLook chipLook(InvoiceState state, const l10n::S &s);

/** The Invoices tab's list: the company's invoices, newest created first, with number, customer,
 *  issue date, status chip, total and paid; an empty state with "New invoice" when there is none
 *  (`onNew`). Tapping a row reports its id through activated(). Object names: invoicesPage's own
 *  (invoicesTable, invoicesEmpty, invoicesLoader) and invoicesEmptyNew. */
shared::TablePage<Json> *makeInvoiceList(data::Repo &repo, std::function<QDateTime()> now,
                                         std::function<void()> onNew, QWidget *parent);

/** The Debts tab: "Total outstanding" over a table of the open invoices grouped by customer, largest
 *  debt first; the oldest due day and the debt in the danger colour once that day is overdue.
 *  Only open invoices are read (the service filters by status, so paid ones never crowd an open
 *  one out of the read). A tapped row reports its customer's newest open invoice through
 *  `open`. Object names: debtsTotal and the table page's (debtsTable, debtsEmpty, debtsLoader). */
class DebtsTab : public QWidget
{
    Q_OBJECT
public:
    DebtsTab(data::Repo &repo, std::function<QDateTime()> now, std::function<void(const QString &)> open,
             QWidget *parent = nullptr);

    shared::TablePage<Debt> *list() const { return m_list; }

private:
    shared::MLabel *m_total;
    shared::TablePage<Debt> *m_list;
};

} // namespace mirovel::features::finance
