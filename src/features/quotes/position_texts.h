#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the position rows, the services, the glass dialog and the cost sheet. */
namespace mirovel::features::quotes::texts {

QString edit(const l10n::S &s);
QString changePrice(const l10n::S &s);
QString rename(const l10n::S &s);
QString deleteEntry(const l10n::S &s);
QString manualPrice(const l10n::S &s);
QString services(const l10n::S &s);
QString otherService(const l10n::S &s);
QString servicesHint(const l10n::S &s);
QString description(const l10n::S &s);
QString quantity(const l10n::S &s);
QString unitPrice(const l10n::S &s);
QString editGlass(const l10n::S &s);
QString glassNoTypes(const l10n::S &s);
QString glassCaption(const l10n::S &s);
QString width(const l10n::S &s);
QString height(const l10n::S &s);
QString piecesLabel(const l10n::S &s);
QString pricePerM2(const l10n::S &s);
QString typeSizes(const l10n::S &s);
QString saveAndAnother(const l10n::S &s);
QString costWord(const l10n::S &s);
QString profit(const l10n::S &s);
QString quoteCost(const l10n::S &s);
QString internalOnly(const l10n::S &s);
QString materialCost(const l10n::S &s);
QString saleExVat(const l10n::S &s);
QString noCosts(const l10n::S &s);
QString perPosition(const l10n::S &s);
QString nameHead(const l10n::S &s);
QString qtyHead(const l10n::S &s);
QString sale(const l10n::S &s);
QString allMaterials(const l10n::S &s);
QString material(const l10n::S &s);
/** The add button of a service kind: the first word of its name ("Transport", "Removal",
 *  "Installation"). */
QString serviceButton(const l10n::S &s, const QString &kind);

} // namespace mirovel::features::quotes::texts
