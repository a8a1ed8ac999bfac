#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
struct Noun;
} // namespace mirovel::l10n

/** Words of the site measurements (editor, list, hub and the field worker's home) that the shared
 *  text table does not hold. */
namespace mirovel::features::field::measure_texts {

// The editor.
QString measurement(const l10n::S &s);
QString measurements(const l10n::S &s);
QString customer(const l10n::S &s);
QString fullName(const l10n::S &s);
QString phone(const l10n::S &s);
QString address(const l10n::S &s);
QString sizes(const l10n::S &s);
QString addSize(const l10n::S &s);
QString notesForOffice(const l10n::S &s);
QString sendToOffice(const l10n::S &s);
QString sentToOffice(const l10n::S &s);
QString enterOneSize(const l10n::S &s);
QString roomHint(const l10n::S &s);
QString copy(const l10n::S &s);
QString pieces(const l10n::S &s);
QString enterSizes(const l10n::S &s);
QString view(const l10n::S &s);
QString withShutter(const l10n::S &s);
QString noteHint(const l10n::S &s);
QString pcs(const l10n::S &s);
QString withShutterLower(const l10n::S &s);
QString previewNote(const l10n::S &s);
// Lines a quote cannot take: the warning before sending and the report of a made quote.
QString widthUnder(const l10n::S &s);
QString heightUnder(const l10n::S &s);
/** A line larger than a system makes, as a quote's reason to leave it out. */
QString tooLarge(const l10n::S &s);
/** The field form's word under the sizes of such a line: the largest a system makes. */
QString sizeBound(const l10n::S &s);
QString noSizes(const l10n::S &s);
QString noPieces(const l10n::S &s);
QString cannotTakeTitle(const l10n::S &s);
QString cannotTakeIntro(const l10n::S &s);
QString correctSizes(const l10n::S &s);
QString sendAnyway(const l10n::S &s);
/** The question before leaving a measurement whose input is not stored. */
QString leaveTitle(const l10n::S &s);
QString leaveText(const l10n::S &s);
QString keepEditing(const l10n::S &s);
QString discard(const l10n::S &s);
QString leftOutTitle(const l10n::S &s);
QString leftOutIntro(const l10n::S &s);

// The list.
QString myMeasurements(const l10n::S &s);
QString myMeasurementsBody(const l10n::S &s);
QString noneSentYet(const l10n::S &s);
QString noneYet(const l10n::S &s);
QString newMeasurement(const l10n::S &s);
QString quoted(const l10n::S &s);
QString draft(const l10n::S &s);
QString sentStatus(const l10n::S &s);
QString noName(const l10n::S &s);
QString positions(const l10n::S &s);
QString createQuote(const l10n::S &s);
QString openQuote(const l10n::S &s);
QString quoteCreated(const l10n::S &s);
// Why "Create quote" made no quote.
QString catalogNotReady(const l10n::S &s);
QString unreadableLines(const l10n::S &s);
QString notSent(const l10n::S &s);
QString measurementGone(const l10n::S &s);
QString beyondQuoteLimits(const l10n::S &s);
QString serviceBusy(const l10n::S &s);
/** A refusal without words of its own, named by its code. */
QString quoteRefused(const l10n::S &s, const QString &code);
QString quoteNotMade(const l10n::S &s);

// The hub and the field worker's home.
QString agenda(const l10n::S &s);
QString siteMeasurements(const l10n::S &s);

} // namespace mirovel::features::field::measure_texts
