#pragma once

#include <QStringList>

namespace mirovel::backend {

class SqlDialect;

/** The back office's counts kept by the store as the rows are written (see KeptSums), so that its
 *  figures read a row per company or per day instead of every row of the store:
 *  - company_quotes (company_id, quotes, quoted): each company's count of quotes and Σ of their
 *    totals, each total counted within the bound of any amount;
 *  - active_days (day, people): the count of user_days rows of each day. */
QStringList operatorFigureStatements(const SqlDialect &dialect);

} // namespace mirovel::backend
