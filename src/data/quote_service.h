#pragma once

#include "engine/json.h"

#include <QString>
#include <optional>

namespace mirovel::data {

/** One service line of a quote (transport, removal, fitting …), stored as an element
 *  of the quote's `services` list. */
struct QuoteService
{
    /** "transport", "demontim", "montim" or "other". */
    QString kind = QStringLiteral("other");
    QString name;
    double qty = 1;
    /** "paushall" for a flat amount, "copë" for pieces. */
    QString unit = QStringLiteral("paushall");
    /** Euro per unit. */
    double price = 0;

    static QuoteService fromJson(const Json &service);
    /** kind, name, qty, unit, price. */
    Json toJson() const;
    /** A changed copy; the kind is always kept. */
    QuoteService copyWith(std::optional<QString> name = std::nullopt,
                          std::optional<double> qty = std::nullopt,
                          std::optional<QString> unit = std::nullopt,
                          std::optional<double> price = std::nullopt) const;

    bool operator==(const QuoteService &) const = default;
};

} // namespace mirovel::data
