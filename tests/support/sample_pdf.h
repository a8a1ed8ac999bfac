#pragma once

// A small PDF written by Qt for the suites that read PDFs back as pictures.

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

namespace mirovel::test {

/** A PDF of `pages` pages of that size in millimetres, each with a black box from 20 to 220 points
 *  across and 20 to 120 down and nothing else (no background of its own). */
inline QByteArray samplePdf(int pages, QSizeF pageMm = {210, 297})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(pageMm, QPageSize::Millimeter));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(20, 20, 200, 100, Qt::black);
    }
    painter.end();
    return bytes;
}

} // namespace mirovel::test
