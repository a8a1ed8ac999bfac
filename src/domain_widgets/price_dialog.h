#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class QWidget;

namespace mirovel::domain_widgets {

/** A manual price per piece in euro: at least 0, rounded to cents. */
struct PriceSet
{
    double value = 0;
    bool operator==(const PriceSet &) const = default;
};

/** Back to the catalogue price. */
struct PriceReset
{
    bool operator==(const PriceReset &) const = default;
};

/** What the price dialog decides. */
using PriceChoice = std::variant<PriceSet, PriceReset>;

/** A typed price: spaces and "€" dropped; with a comma, points are thousands separators and the comma is
 *  the decimal sign; rounded to cents half away from zero on the typed digits. Nothing when the text is
 *  no number or below 0. */
std::optional<double> readPrice(const QString &text);

/** Sets or resets the manual price per piece of a position. Ends with PriceSet, PriceReset (only offered
 *  when manual is set), or nothing when cancelled. Widgets: "priceInput", "priceInfo", "priceDiff",
 *  "priceReset", "priceCancel", "priceSave". */
QCoro::Task<std::optional<PriceChoice>> showPriceDialog(QWidget *context, std::optional<double> catalogPrice,
                                                        bool manual, int qty, double current);

} // namespace mirovel::domain_widgets
