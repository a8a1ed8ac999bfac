#include "backend/pdf_pages.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <algorithm>
#include <cmath>

namespace mirovel::backend {

std::optional<QList<QByteArray>> pdfPagesAsJpeg(const QByteArray &pdf, const PdfPageLimits &limits)
{
    QByteArray data = pdf;
    QBuffer source(&data);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    QList<QByteArray> pages;
    const int count = std::min(document.pageCount(), limits.maxPages);
    for (int page = 0; page < count; ++page) {
        const QSizeF points = document.pagePointSize(page);
        if (points.width() <= 0 || points.height() <= 0)
            return std::nullopt;
        double width = points.width() * limits.dpi / 72.0;
        double height = points.height() * limits.dpi / 72.0;
        // A huge page (a plan of several metres) is drawn within the longer side, never at full size.
        const double longer = std::max(width, height);
        if (longer > limits.maxSide) {
            width = width * limits.maxSide / longer;
            height = height * limits.maxSide / longer;
        }
        const QSize size(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
        QImage drawn = document.render(page, size);
        if (drawn.isNull())
            return std::nullopt;
        // Pages without a background of their own would turn black in a JPEG.
        QImage paper(drawn.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            painter.drawImage(0, 0, drawn);
        }
        QByteArray jpeg;
        QBuffer target(&jpeg);
        target.open(QIODevice::WriteOnly);
        QImageWriter writer(&target, "JPEG");
        writer.setQuality(limits.jpegQuality);
        if (!writer.write(paper))
            return std::nullopt;
        pages << jpeg;
    }
    return pages;
}

} // namespace mirovel::backend
