#pragma once

#include <QStringList>

namespace mirovel::backend {

class SqlDialect;

/** The back office's counts kept by the store as the rows are written (see KeptSums), so that its
 *  figures read a row per company or per day instead of every row of the store:
 *  - company_quotes (company_id, quotes, quoted): each company's count of quotes and Σ of their
 *    totals, each counted within the bound of any amount (money in two integers: keptMoneyColumns);
 *  - active_days (day, people): the count of user_days rows of each day. */
QStringList operatorFigureStatements(const SqlDialect &dialect);

/** The rest of the overview's figures and the insights' count of people without a company, kept the
 *  same way:
 *  - company_counts (company_id, members, orders, invoices, customers, revenue): each company's
 *    active memberships, orders, invoices that are not cancelled, customers, and Σ of its payments
 *    with refunds taken off (each amount within the bound of any amount; money as above);
 *  - person_memberships (user_id, accounts, memberships, active): per person, 1 while the account
 *    exists, and the count of its memberships and of the active ones; the accounts without any
 *    membership, and those without an active one, are each read from an index of their own;
 *  - company_sign_ins (company_id, last_sign_in): the latest sign-in of the accounts that hold a
 *    membership of the company, active or not, and no row while none of them has signed in. Not a
 *    sum: a sign-in or a new membership raises it, and a write that may lower it (a membership
 *    removed or moved to another company or person, an account deleted, a time set back by hand)
 *    counts the companies it touches again from their memberships. On PostgreSQL that count first
 *    locks the companies' rows, so a sign-in committed meanwhile is either seen or raises the row
 *    after it, and a membership's write waits for a sign-in of its person that is under way.
 *  The statements make the tables when missing, count them from the rows there are and create the
 *  triggers; they may run again. */
QStringList operatorCountStatements(const SqlDialect &dialect);

/** The back office's kept tables that add money, company_quotes and company_counts: their tables, their
 *  count from the rows there are and their triggers, as the two above make them. */
QStringList companyMoneyStatements(const SqlDialect &dialect);

/** The part of operatorCountStatements that keeps company_sign_ins: its table, its count from the
 *  rows there are and its triggers. */
QStringList latestSignInStatements(const SqlDialect &dialect);

} // namespace mirovel::backend
