// The product's icon: the customer page's drawing of it (assets/portal/icon.svg) is the host's.

#include "host/product_icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

/** The largest difference of one channel between two pixels. */
int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(ProductIcon, ThePagesDrawingIsTheHosts)
{
    QFile file(qEnvironmentVariable("MIROVEL_SOURCE_DIR") + QStringLiteral("/assets/portal/icon.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSvgRenderer svg(file.readAll());
    ASSERT_TRUE(svg.isValid());
    // From 64 pixels up; below, the host snaps its strokes to whole pixels where the drawing does not
    // (the page names the icon file for those sizes).
    for (const int size : {64, 128, 256}) {
        SCOPED_TRACE(size);
        QImage page(size, size, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::transparent);
        QPainter painter(&page);
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QImage drawn = mirovel::host::drawProductIcon(size);
        // The two agree but for the edges, which each smooths its own way.
        int apart = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                apart += difference(page.pixel(x, y), drawn.pixel(x, y)) > 96 ? 1 : 0;
        EXPECT_LT(apart, size * size / 20);
        // A pane shows the accent through it in both.
        const int pane = size * 38 / 100;
        EXPECT_LT(difference(page.pixel(pane, pane), drawn.pixel(pane, pane)), 8);
        EXPECT_EQ(QColor(drawn.pixel(pane, pane)), QColor(0xE4, 0x52, 0x1B));
    }
}

} // namespace
