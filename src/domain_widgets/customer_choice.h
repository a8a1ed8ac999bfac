#pragma once

#include "data/customer.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace mirovel::data {
class Repo;
}

namespace mirovel::domain_widgets {

/** What the customer choice ends with: nothing when the user dismissed it (nothing may change), an
 *  empty inner value for the explicit "No customer", or the customer tapped or just created. */
using CustomerChoice = std::optional<std::optional<data::Customer>>;

/** The one dialog in which a quote or an invoice gets its customer: a search over the company's
 *  customers (name, phone, city or e-mail, any case; a new read at every keystroke, the newest read
 *  alone shown), "No customer" and "New customer". A customer created here is the answer even when
 *  the search would not find it. Object names: customerChoice, customerSearch, customerList,
 *  customerNone, customerNew. */
QCoro::Task<CustomerChoice> pickCustomer(QWidget *context, data::Repo &repo);

/** How the customer dialog closed after a change: the customer as the service stored it, or the
 *  customer just deleted (then `deleted`). */
struct CustomerDialogResult
{
    data::Customer customer;
    bool deleted = false;
};

/** The one dialog in which a customer is created, changed or deleted: kind (person or business),
 *  name (required: "Enter a name."), phone, e-mail, address, city, the business number (shown for
 *  a business, kept while hidden) and notes. Save stores through `repo` (a change of `existing`,
 *  else a new customer) while the button shows it is busy; Delete (existing customers only)
 *  deletes at once. A refused save or delete shows the failure in the dialog, which stays open
 *  with everything typed. Ends with what happened, or nothing when cancelled or dismissed.
 *
 *  Object names: customerDialog, customerKind, customerName, customerPhone, customerEmail,
 *  customerAddress, customerCity, customerBusinessNo, customerNotes, customerError,
 *  customerDelete, customerCancel, customerSave. */
QCoro::Task<std::optional<CustomerDialogResult>>
showCustomerDialog(QWidget *context, data::Repo &repo, std::optional<data::Customer> existing = {});

/** The row the dialog stores, keys in this order: kind, name, phone, email, address, city,
 *  business_no, notes. Every text trimmed; an empty optional text is null. */
Json customerRow(const QString &kind, const QString &name, const QString &phone, const QString &email,
                 const QString &address, const QString &city, const QString &businessNo,
                 const QString &notes);

/** The customers' list in the choice: name over "phone · city" (the present ones). */
QString customerSubline(const data::Customer &customer);

} // namespace mirovel::domain_widgets
