#pragma once

#include <QStringList>

namespace mirovel::backend {

class SqlDialect;
class Store;

/** The statements that make the store keep three sums of every job where they are read, instead of
 *  adding up a company's positions, consumption and expenses at each read of the job profits:
 *  - quotes.planned_cost: Σ unit_cost × qty over the quote's positions that have a cost row (null
 *    when none has);
 *  - orders.material_cost: Σ |qty| × the article's current purchase price over the order's
 *    consumption moves (null when it has none; an article without a price adds 0);
 *  - orders.linked_expenses: Σ amount over the expenses linked to the order (null when none is),
 *    counted in whole cents and kept as the real nearest them, so exact to the cent.
 *  Triggers on quote_items, quote_item_costs, stock_moves, article_costs and expenses recount the sums of the
 *  quotes and orders a write touches, whichever path wrote it (the row writer, the procedures, a
 *  cascade of a delete, a change made by hand), from a fresh reading of their rows. On PostgreSQL
 *  they first lock the quote or order (and the prices a consumption reads), so that of two writers
 *  the later one counts the earlier one's rows. In a transaction that gathers (gatherJobSums) they
 *  only note the quotes and orders, in the undeclared table job_sums_pending, and each is recounted
 *  once, with the same locks, just before the transaction commits. The columns are not declared: no
 *  client or generic path reads or writes them. The statements fill the columns (which must exist)
 *  for the rows there are and create the triggers; they may run again. */
QStringList jobCostSumStatements(const SqlDialect &dialect);

/** True for a table whose rows the kept sums count (a write of it may change them). */
bool countsInJobSums(const QString &table);

/** Makes the rest of the store's open transaction gather: a write of many rows of one quote or order
 *  (an array of a thousand expenses) recounts it once, at the commit, instead of once per row,
 *  whose cost grew with the square of the rows. Nothing outside a transaction; asking again in the
 *  same transaction changes nothing. */
void gatherJobSums(Store &store);

/** A column a job's sum is kept in (REAL, null when the sum is over no rows). */
struct KeptJobSum
{
    const char *table;
    const char *column;
};
inline constexpr KeptJobSum kKeptJobSums[] = {
    {"quotes", "planned_cost"}, {"orders", "material_cost"}, {"orders", "linked_expenses"}};

/** The statements that make the store keep on each order what the job list reads of its quote and
 *  customer, so that the list reads the company's orders alone, in its order, instead of joining every
 *  quote and customer of the company:
 *  - orders.quote_subtotal, quote_discount, quote_planned_cost: the subtotal, discount and kept planned
 *    cost of the order's quote, as the quote holds them (null without a quote);
 *  - orders.customer_name: the name of the order's customer (null without one).
 *  Triggers copy them when an order is written with a quote or a customer, or moved to another one
 *  (a delete of the quote or customer clears the link, and so the copy), and when a quote's figures or a
 *  customer's name change, whichever path wrote them. On PostgreSQL an order reads its quote and
 *  customer under a share lock, so that a change of either committed meanwhile is seen there or reaches
 *  the order once it commits. The columns are not declared, as the kept sums are not; the statements
 *  fill them for the orders there are (the columns must exist) and create the triggers; they may run
 *  again. */
QStringList jobListStatements(const SqlDialect &dialect);

/** A column of orders that the job list reads instead of its quote's or customer's. */
struct KeptJobCopy
{
    const char *column;
    bool text;
};
inline constexpr KeptJobCopy kKeptJobCopies[] = {{"quote_subtotal", false},
                                                 {"quote_discount", false},
                                                 {"quote_planned_cost", false},
                                                 {"customer_name", true}};

} // namespace mirovel::backend
