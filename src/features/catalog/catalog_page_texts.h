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
QString newSystem(const l10n::S &s);
QString newRule(const l10n::S &s);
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

// Systems
QString systemsHint(const l10n::S &s);
QString material(const l10n::S &s);
QString faces(const l10n::S &s);
QString profiles(const l10n::S &s);
QString ufField(const l10n::S &s);
QString profileBrand(const l10n::S &s);
/** The four materials with their labels, in the order the system form offers them. */
QList<std::pair<QString, QString>> materials(const l10n::S &s);
QString frameWidth(const l10n::S &s);
QString sashWidth(const l10n::S &s);
QString mullionWidth(const l10n::S &s);
QString sashOverlap(const l10n::S &s);
QString weldAllowance(const l10n::S &s);
QString glassGap(const l10n::S &s);
QString reinforcementDeduction(const l10n::S &s);

// Norms
QString normsHint(const l10n::S &s);
QString article(const l10n::S &s);
QString formula(const l10n::S &s);
QString when(const l10n::S &s);
QString example(const l10n::S &s);
QString newNormRule(const l10n::S &s);
QString applies(const l10n::S &s);
QString quantityFormula(const l10n::S &s);
QString normAllSystems(const l10n::S &s);
QString formulaError(const l10n::S &s);
/** The opening families a rule may apply to, the empty key ("Every product") first. */
QList<std::pair<QString, QString>> openings(const l10n::S &s);

// Company
QString companyHint(const l10n::S &s);
QString brandImagesCaption(const l10n::S &s);
QString hideName(const l10n::S &s);
QString phone2(const l10n::S &s);
QString phone3(const l10n::S &s);
QString bank(const l10n::S &s);
QString bankTop(const l10n::S &s);
QString hideLogo(const l10n::S &s);
QString hideSignature(const l10n::S &s);
QString brandColor(const l10n::S &s);
/** The eight brand colours ("#E4521B", …) with their names. */
QList<std::pair<QString, QString>> brandColors(const l10n::S &s);
QString hideZeroVat(const l10n::S &s);
QString termsHint(const l10n::S &s);

// Brand images
QString logo(const l10n::S &s);
QString logoHint(const l10n::S &s);
QString signature(const l10n::S &s);
QString signatureHint(const l10n::S &s);
QString stamp(const l10n::S &s);
QString stampHint(const l10n::S &s);
QString upload(const l10n::S &s);
QString draw(const l10n::S &s);
QString imageTooLarge(const l10n::S &s);
QString drawSignature(const l10n::S &s);
QString clear(const l10n::S &s);
/** A file that holds no picture the app can read. */
QString notAnImage(const l10n::S &s);

// Photos
QString profilePhotos(const l10n::S &s);
QString shutterPhotos(const l10n::S &s);
QString outsideView(const l10n::S &s);
QString insideView(const l10n::S &s);
QString uploadPhoto(const l10n::S &s);
QString removePhoto(const l10n::S &s);
QString photoTooLarge(const l10n::S &s);

} // namespace mirovel::features::catalog::texts
