#pragma once

#include "data/quote_row.h"
#include "shared/table_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MButton;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::quotes {

/** The customer cell of a quote row: the customer's name ("No customer" muted when none), the
 *  quote's title under it when it has one, and in the narrow layout the status chip below. */
shared::MCell customerCell(const data::QuoteRow &quote, bool withChip);

/** The company's quotes, newest first, in one table (wide: number, customer, date, status, total;
 *  below 700 px: number, customer with the chip under it, total); a tapped row opens its quote
 *  through the navigator. "New quote" asks for the customer first and opens the new quote.
 *
 *  Object names: quotesPage, quotesHeader, quotesNew, quotesEmptyNew, and the table page's own
 *  (quotesTable, quotesEmpty, quotesLoader). */
class QuotesPage : public QWidget
{
    Q_OBJECT
public:
    /** Below this window width the narrow layout is used. */
    static constexpr int kNarrowBelow = 700;

    QuotesPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);

    shared::TablePage<data::QuoteRow> *list() const { return m_list; }

    /** Asks for the customer, creates the quote and opens it; a dismissed choice creates nothing. */
    QCoro::Task<> newQuote();

private:
    void setTexts();
    void setColumns();

    data::Repo &m_repo;
    shell::Navigator &m_navigator;
    shared::PageHeader *m_header;
    shared::MButton *m_new;
    shared::MButton *m_emptyNew;
    shared::EmptyState *m_empty;
    shared::TablePage<data::QuoteRow> *m_list;
};

} // namespace mirovel::features::quotes
