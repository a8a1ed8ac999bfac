#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace mirovel::drawing {

/** The first page of a PDF drawn on white at `dpi`; a page larger than `maxSide` pixels on its longer
 *  side at that resolution is drawn scaled down to it. Nothing when the bytes hold no PDF that opens
 *  or it has no page. Heavy: run it off the UI thread. */
std::optional<QImage> firstPdfPage(const QByteArray &pdf, int dpi = 110, int maxSide = 4000);

} // namespace mirovel::drawing
