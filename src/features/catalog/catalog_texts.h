#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace mirovel::l10n {
class S;
}

/** Words of the catalogue page: tabs, header actions, the article, glass and colour tables and
 *  forms, and the article import. */
namespace mirovel::features::catalog::texts {

/** The article kinds with their labels, in the order the article form offers them. */
QList<std::pair<QString, QString>> kindLabels(const l10n::S &s);
/** The kind's label, or the kind as stored when it has none. */
QString kindLabel(const l10n::S &s, const QString &kind);

QString title(const l10n::S &s);
/** The label of tab 0 to 5. */
QString tab(const l10n::S &s, int tab);
QString newArticle(const l10n::S &s);
QString newGlass(const l10n::S &s);
QString newColor(const l10n::S &s);
QString templateButton(const l10n::S &s);
QString importButton(const l10n::S &s);
QString codeExists(const l10n::S &s);

// Articles
QString chipAll(const l10n::S &s);
QString chipNoSystem(const l10n::S &s);
QString code(const l10n::S &s);
QString type(const l10n::S &s);
QString price(const l10n::S &s);
QString allSystems(const l10n::S &s);
QString unit(const l10n::S &s);
QString sellingPrice(const l10n::S &s);
QString purchaseCost(const l10n::S &s);
QString barLength(const l10n::S &s);
QString boxHeight(const l10n::S &s);
QString weight(const l10n::S &s);
QString waste(const l10n::S &s);
QString upValue(const l10n::S &s);
QString minimumStock(const l10n::S &s);
QString colorDependent(const l10n::S &s);

// Glass
QString composition(const l10n::S &s);
QString pricePerM2Column(const l10n::S &s);
QString costPerM2Column(const l10n::S &s);
QString favouriteTip(const l10n::S &s);
QString compositionField(const l10n::S &s);
QString pricePerM2(const l10n::S &s);
QString costPerM2(const l10n::S &s);
QString minimumArea(const l10n::S &s);
QString ugField(const l10n::S &s);

// Colours
QString surcharge(const l10n::S &s);
QString codeRal(const l10n::S &s);
QString screenColor(const l10n::S &s);
QString surchargeField(const l10n::S &s);
QString colorCheck(const l10n::S &s);

// Import
QString importTitle(const l10n::S &s, int total);
QString importSummary(const l10n::S &s, int added, int existing);
QString importMore(const l10n::S &s, int rest);
QString importNew(const l10n::S &s);
QString importUpdate(const l10n::S &s);
QString importAction(const l10n::S &s);
QString importNoHeader(const l10n::S &s);
QString importEmpty(const l10n::S &s);
QString importUnreadable(const l10n::S &s);
/** The line of the confirmation that names rows whose numbers may be misread. */
QString importDoubtful(const l10n::S &s, int count, const QString &codes);
QString importCheck(const l10n::S &s);
QString importReading(const l10n::S &s);
QString importWriting(const l10n::S &s, int total);
QString importResultTitle(const l10n::S &s);
QString importResult(const l10n::S &s, int written, int refused);
/** Why the service refused a row, by the reason it gave. */
QString refusal(const l10n::S &s, const QString &reason);

} // namespace mirovel::features::catalog::texts
