#pragma once

#include "data/customer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {

/** What the customer choice ends with: nothing when the user dismissed it (nothing may change), an
 *  empty inner value for the explicit "No customer", or the customer tapped or just created. */
using CustomerChoice = std::optional<std::optional<data::Customer>>;

/** The one dialog in which a quote or an invoice gets its customer: a search over the company's
 *  customers (name, phone, city or e-mail, any case; a new read at every keystroke, the newest read
 *  alone shown), "No customer" and "New customer". A customer created here is the answer even when
 *  the search would not find it. Object names: customerChoice, customerSearch, customerList,
 *  customerNone, customerNew. */
QCoro::Task<CustomerChoice> pickCustomer(QWidget *context, data::Repo &repo);

/** The customer form: name (required, "Enter a name."), phone, e-mail, address and city; empty
 *  fields are stored as null. Saves through `repo` (a change of `existing`, else a new customer)
 *  and ends with the stored customer, or nothing when cancelled. A failed save says why in a toast
 *  and shows the form again with what was typed, so nothing typed is lost. */
QCoro::Task<std::optional<data::Customer>> showCustomerDialog(QWidget *context, data::Repo &repo,
                                                              std::optional<data::Customer> existing = {});

/** The customers' list in the choice: name over "phone · city" (the present ones). */
QString customerSubline(const data::Customer &customer);

} // namespace mirovel::shared
