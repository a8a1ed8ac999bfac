/*
 * Builds a Customer from a JSON row, requiring "id" and "name" and letting the other columns be
 * absent.
 */
#include "data/customer.h"

#include "data/row_reading.h"

namespace mirovel::data {

Customer Customer::fromJson(const Json &row)
{
    Customer customer;
    customer.id = requiredText(row, "id");
    customer.name = requiredText(row, "name");
    customer.kind = textOr(row, "kind", QStringLiteral("person"));
    customer.phone = optionalText(row, "phone");
    customer.email = optionalText(row, "email");
    customer.address = optionalText(row, "address");
    customer.city = optionalText(row, "city");
    customer.businessNo = optionalText(row, "business_no");
    customer.notes = optionalText(row, "notes");
    // Called only for its check of the time; the value is not kept in the Customer.
    optionalTime(row, "created_at");
    return customer;
}

} // namespace mirovel::data
