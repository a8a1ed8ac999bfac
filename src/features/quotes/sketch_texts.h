#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the sketch page, the draft cards and the glass list import. */
namespace mirovel::features::quotes::texts {

// The readings' failures.
QString notConfigured(const l10n::S &s);
QString serviceBusy(const l10n::S &s);
QString pdfTooLarge(const l10n::S &s);
QString photoTooLarge(const l10n::S &s);
QString photoUnread(const l10n::S &s);
QString fileTooLarge(const l10n::S &s);
QString noGlassFound(const l10n::S &s);
QString sheetUnread(const l10n::S &s);

// The glass list import.
QString glassFromSheet(const l10n::S &s);
QString readingSheet(const l10n::S &s);
QString checkRows(const l10n::S &s);
/** "n pcs". */
QString piecesCount(const l10n::S &s, int pieces);
QString pickGlassType(const l10n::S &s);
QString deleteWord(const l10n::S &s);
QString totalWord(const l10n::S &s);
QString cancelWord(const l10n::S &s);
/** "Add n rows". */
QString addRows(const l10n::S &s, int rows);

// The sketch page.
QString positionsFromPhoto(const l10n::S &s);
QString sketchHint(const l10n::S &s);
QString readingSketch(const l10n::S &s);
QString tryAgain(const l10n::S &s);
QString noPositionsFound(const l10n::S &s);
/** "Add n positions to the quote". */
QString addPositions(const l10n::S &s, int count);
QString pdfNotOpened(const l10n::S &s);
QString forAllPositions(const l10n::S &s);
QString systemWord(const l10n::S &s);
QString glassWord(const l10n::S &s);
QString colourInside(const l10n::S &s);
QString colourOutside(const l10n::S &s);
QString customerOnSketch(const l10n::S &s);
QString notesOnSketch(const l10n::S &s);
QString catalogueIncomplete(const l10n::S &s);
QString doorWord(const l10n::S &s);
QString balconyDoor(const l10n::S &s);
QString fixedWord(const l10n::S &s);
QString slidingWord(const l10n::S &s);
QString windowWord(const l10n::S &s);
/** "n positions added." after a save that stopped part way. */
QString positionsAdded(const l10n::S &s, int count);

// The draft card.
QString widthWord(const l10n::S &s);
QString heightWord(const l10n::S &s);
QString qtyWord(const l10n::S &s);
QString fieldWord(const l10n::S &s);
QString panelWord(const l10n::S &s);
QString frostedWord(const l10n::S &s);
QString removeField(const l10n::S &s);
QString adapterWord(const l10n::S &s);
QString addField(const l10n::S &s);
QString shutterWord(const l10n::S &s);
QString boxWord(const l10n::S &s);
QString strapWord(const l10n::S &s);
QString motorLeft(const l10n::S &s);
QString motorRight(const l10n::S &s);
QString extensionBelow(const l10n::S &s);
QString insectScreen(const l10n::S &s);
QString aluminiumSill(const l10n::S &s);
QString positionWord(const l10n::S &s);
QString splitIntoTwo(const l10n::S &s);
/** "Split after field i". */
QString splitAfter(const l10n::S &s, int field);
QString removePosition(const l10n::S &s);
QString nameOnQuote(const l10n::S &s);

} // namespace mirovel::features::quotes::texts
