#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <optional>

namespace mirovel::drawing {

/** A picture of a PDF page as Qt PDF draws it, clear wherever the page has nothing, laid on white
 *  paper: shown on a dark window or sent to a printer, the page is then white as on paper. */
QImage onPaper(const QImage &drawn);

/** The first `maxPages` pages of a PDF, each drawn on white at `dpi`; a page larger than `maxSide`
 *  pixels on its longer side at that resolution (a plan of several metres) is drawn scaled down to it.
 *  Nothing when the bytes hold no PDF that opens (damaged, locked by a password, no page) or a page
 *  cannot be drawn. Heavy: run it off the UI thread; safe on any thread. */
std::optional<QList<QImage>> pdfPages(const QByteArray &pdf, int maxPages, int dpi = 110, int maxSide = 4000);

/** pdfPages() of the first page alone. */
std::optional<QImage> firstPdfPage(const QByteArray &pdf, int dpi = 110, int maxSide = 4000);

} // namespace mirovel::drawing
