#pragma once

#include "engine/json.h"
#include "shared/form.h"
#include "theme/colors.h"

#include <QString>
#include <QVariantMap>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::l10n {
class S;
}

/** The rules of a purchase order's lines, apart from the screens that show them. */
namespace mirovel::features::stock {

/** What an order's status chip says, and in which colours. */
struct PoChip
{
    QString text;
    theme::ColorRole color;
    theme::ColorRole background;
};
/** Sent in blue, partial in amber, received in green, cancelled in red, anything else a draft. */
PoChip poChip(const QString &status, const l10n::S &s);

/** Lines may be written while the order is a draft or sent to the supplier. */
bool isEditable(const Json &order);
/** "Mark as sent": a draft that has lines. */
bool canMarkSent(const Json &order, bool hasLines);

/** One line's amount, qty × unit price (a missing one as 0), to the cent. */
double lineAmount(const Json &line);
/** The order's total: the lines' amounts added up, to the cent. */
double linesTotal(const std::vector<Json> &lines);

/** The line form's fields: the stocked articles (any kind but "other", in catalogue order), the
 *  quantity and an optional purchase price. */
QList<shared::F> lineFields(const catalog::Catalog *catalog, const l10n::S &s);
/** The form's starting values for a stored line. */
QVariantMap lineInitial(const Json &line);
/** The line of `article` for order `poId`: "code · name", the article's unit, and the price given or
 *  else the article's cost (0 without one). */
Json lineRow(const catalog::CatalogArticle &article, const QString &poId, double qty,
             std::optional<double> unitCost);

/** "Add what is low": a line for every article of the catalogue (any kind, in catalogue order) that
 *  has a minimum, is not on the order yet and has less than its minimum on hand (none counts 0),
 *  ordering twice the minimum less what is on hand, rounded up. */
std::vector<Json> lowLines(const catalog::Catalog &catalog, const std::vector<Json> &lines,
                           const std::map<std::string, double> &onHand, const QString &poId);

} // namespace mirovel::features::stock
