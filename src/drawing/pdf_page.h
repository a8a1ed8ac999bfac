#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace mirovel::drawing {

/** A picture of a PDF page as Qt PDF draws it, clear wherever the page has nothing, laid on white
 *  paper: shown on a dark window or sent to a printer, the page is then white as on paper. */
QImage onPaper(const QImage &drawn);

/** The first page of a PDF drawn on white at `dpi`; a page larger than `maxSide` pixels on its longer
 *  side at that resolution is drawn scaled down to it. Nothing when the bytes hold no PDF that opens
 *  or it has no page. Heavy: run it off the UI thread. */
std::optional<QImage> firstPdfPage(const QByteArray &pdf, int dpi = 110, int maxSide = 4000);

} // namespace mirovel::drawing
