#pragma once

#include "data/customer.h"
#include "engine/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace mirovel::data {

/** The header of a production order, an `orders` row with its customer embedded. */
struct OrderRow
{
    QString id;
    QString number;
    /** The order's stage as stored; "done", "cancelled" and "ready" count on the dashboard. */
    QString status;
    QDateTime createdAt;
    std::optional<Customer> customer;
    std::optional<QDate> dueDate;
    /** The quote the order came from. */
    std::optional<QString> quoteId;

    static OrderRow fromJson(const Json &row);
};

} // namespace mirovel::data
