/*
 * Draws the leading pages of a PDF held in memory as opaque images. pdfPages opens the bytes,
 * derives a pixel size for each page, renders it and lays it on white through onPaper; a single
 * page that fails drops the whole result.
 */
#include "drawing/pdf_page.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <algorithm>
#include <cmath>

namespace mirovel::drawing {

QImage onPaper(const QImage &drawn)
{
    QImage paper(drawn.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return paper;
}

std::optional<QList<QImage>> pdfPages(const QByteArray &pdf, int maxPages, int dpi, int maxSide)
{
    // QBuffer needs a non-const array. Both are declared before the document, which reads from
    // them while rendering, so they outlive it.
    QByteArray data = pdf;
    QBuffer source(&data);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    QList<QImage> pages;
    const int count = std::min(document.pageCount(), maxPages);
    for (int page = 0; page < count; ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (points.width() <= 0 || points.height() <= 0)
            return std::nullopt;
        // Page sizes are in points, 72 to the inch: 595 x 842 at 110 dpi gives about 909 x 1286
        // pixels.
        QSizeF pixels = points * dpi / 72.0;
        const double longer = std::max(pixels.width(), pixels.height());
        if (longer > maxSide)
            pixels *= maxSide / longer;
        const QSize size(std::max(1, int(std::lround(pixels.width()))),
                         std::max(1, int(std::lround(pixels.height()))));
        const QImage drawn = document.render(page, size);
        if (drawn.isNull())
            return std::nullopt;
        pages << onPaper(drawn);
    }
    return pages;
}

std::optional<QImage> firstPdfPage(const QByteArray &pdf, int dpi, int maxSide)
{
    std::optional<QList<QImage>> pages = pdfPages(pdf, 1, dpi, maxSide);
    if (!pages)
        return std::nullopt;
    // Never empty here: at least one page and a limit of 1 give exactly one image.
    return pages->front();
}

} // namespace mirovel::drawing
