#pragma once

#include "engine/json.h"
#include "shared/form.h"
#include "shared/table_page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::finance {

/** The eight expense categories, key and label, in the order the form offers them. */
QList<std::pair<QString, QString>> expenseCategories(const l10n::S &s);
/** A category's label; empty for a key that is none of the eight. */
QString categoryLabel(const l10n::S &s, const QString &key);

/** The Expenses tab's list: the company's newest 1000 expenses by their day, with day, category (the
 *  stored key when it is none of the eight), description and amount; an empty state with "New
 *  expense" (`onNew`). A tapped row reports its id through activated(). Object names: expensesTable,
 *  expensesEmpty, expensesLoader, expensesEmptyNew. */
shared::TablePage<Json> *makeExpenseList(data::Repo &repo, std::function<void()> onNew, QWidget *parent);

/** What the expense form asks and starts with, for `row` (null for a new expense). A stored order
 *  that is not among `orders` (older than the offered ones, or unreadable) and a stored category
 *  outside the eight stay offered as they are, so saving unchanged writes them back unchanged. */
struct ExpenseForm
{
    QList<shared::F> fields;
    shared::FormOptions options;
    QString title;
};
ExpenseForm expenseForm(const Json &row, const QList<std::pair<QString, QString>> &orders,
                        const QString &keptOrderLabel, const QDate &today, const l10n::S &s);

/** The values of a saved form as the row to write; with `createdBy` for a new expense. */
Json expenseRow(const shared::FormValues &values, const QString &createdBy);

/** The orders the form offers (the newest 300, each "number · customer"), and the label of a stored
 *  order that is not among them (its number, read by its id; the id itself when unreadable). A failed
 *  read offers no order. */
QCoro::Task<std::pair<QList<std::pair<QString, QString>>, QString>> expenseOrders(data::Repo &repo,
                                                                                  QString keptOrderId);

} // namespace mirovel::features::finance
