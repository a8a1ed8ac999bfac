#pragma once

#include "engine/json.h"

#include <QString>
#include <optional>

namespace mirovel::data {

/** One row of the company's customer register; quote and order rows embed it. */
struct Customer
{
    QString id;
    QString name;
    /** "person" or "business". */
    QString kind = QStringLiteral("person");
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> city;
    /** Business registration number. */
    std::optional<QString> businessNo;
    std::optional<QString> notes;

    /** Reads a `customers` row; a present `created_at` must be an ISO 8601 time. */
    static Customer fromJson(const Json &row);

    bool operator==(const Customer &) const = default;
};

} // namespace mirovel::data
