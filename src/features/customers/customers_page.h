#pragma once

#include "data/customer.h"
#include "shared/table_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QAction;
class QLineEdit;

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

namespace mirovel::features::customers {

/** The name cell of a customer row: the first letter of the name upper-cased in a square ("?" for
 *  an empty name), the name, and "Business" muted under it for a business. */
shared::MCell nameCell(const data::Customer &customer);

/** The company's customers, newest first, searched on the service as the user types (name,
 *  phone, city or e-mail; offline in the last full list). Wide: name, phone, city, e-mail and a
 *  "New quote" button per row, which starts a quote for that customer through the navigator;
 *  below 700 px of window width only name and phone. A tapped row opens the customer dialog;
 *  "New customer" opens it empty; after a change or a deletion the list is read again.
 *
 *  Object names: customersPage, customersHeader, customersNew, customersSearch, customersEmptyNew
 *  and the table page's own (customersTable, customersEmpty, customersLoader). */
class CustomersPage : public QWidget
{
    Q_OBJECT
public:
    /** Below this window width the narrow layout is used. */
    static constexpr int kNarrowBelow = 700;

    CustomersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);

    shared::TablePage<data::Customer> *list() const { return m_list; }
    /** Raised by every dialog that changed or deleted a customer; each raise reads the list again. */
    int reloads() const { return m_reloads; }

    /** Opens the customer dialog for `customer` (a new one without) and reloads after a change. */
    QCoro::Task<> edit(std::optional<data::Customer> customer = std::nullopt);

private:
    void setTexts();
    void setColumns();
    void updateWidth();
    void tintSearchIcon();
    /** The empty state of the last answer: its explanation and button only for an empty search. */
    void updateEmpty();

    data::Repo &m_repo;
    shell::Navigator &m_navigator;
    shared::PageHeader *m_header;
    shared::MButton *m_new;
    QLineEdit *m_search;
    QAction *m_searchIcon;
    shared::EmptyState *m_empty;
    shared::MButton *m_emptyNew;
    shared::TablePage<data::Customer> *m_list;
    int m_reloads = 0;
};

} // namespace mirovel::features::customers
