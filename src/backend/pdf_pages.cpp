/*
 * Draws the first pages of a PDF within the given limits and encodes each as JPEG in memory, in
 * the order drawn.
 */
#include "backend/pdf_pages.h"

#include "drawing/pdf_page.h"

#include <QBuffer>
#include <QImageWriter>

namespace mirovel::backend {

std::optional<QList<QByteArray>> pdfPagesAsJpeg(const QByteArray &pdf, const PdfPageLimits &limits)
{
    const std::optional<QList<QImage>> drawn =
        drawing::pdfPages(pdf, limits.maxPages, limits.dpi, limits.maxSide);
    if (!drawn)
        return std::nullopt;
    QList<QByteArray> pages;
    for (const QImage &paper : *drawn) {
        QByteArray jpeg;
        QBuffer target(&jpeg);
        target.open(QIODevice::WriteOnly);
        QImageWriter writer(&target, "JPEG");
        writer.setQuality(limits.jpegQuality);
        // One page that fails to encode discards those already done: the caller gets the full list
        // or nothing.
        if (!writer.write(paper))
            return std::nullopt;
        pages << jpeg;
    }
    return pages;
}

} // namespace mirovel::backend
