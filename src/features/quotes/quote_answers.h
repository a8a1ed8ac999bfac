#pragma once

#include "data/quote_row.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace mirovel::features::quotes {

/** Before a change of what the customer accepted on the customer page: asks whether to change the
 *  quote and so take the acceptance back, naming who accepted it, when and at what total. True for
 *  yes. Dialog title: texts::takeBackTitle; buttons "takeBackNo" and "takeBackYes". */
QCoro::Task<bool> askTakeBack(QWidget *context, data::QuoteRow quote);

/** Before the customer of a quote that went out with its customer link is changed: says that the link
 *  stops working and that the quote gets a new one when it is sent to the new customer; for a quote the
 *  customer accepted online, as the question of askTakeBack() that says so as well. True for yes.
 *  Buttons "customerChangeNo" and "customerChangeYes", or those of askTakeBack(). */
QCoro::Task<bool> askCustomerChange(QWidget *context, data::QuoteRow quote);

/** Before a quote without a standing acceptance goes to production: asks whether to send it all the
 *  same, naming what it is: declined (with its day and reason), past its validity (by its status or by
 *  the date), or sent and not accepted. True for yes, and at once for an accepted quote. Buttons
 *  "productionNo" and "productionYes". */
QCoro::Task<bool> askProductionAnyway(QWidget *context, data::QuoteRow quote);

} // namespace mirovel::features::quotes
