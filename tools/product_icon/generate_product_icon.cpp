// Writes the product's icon in every size of the icon file into one .ico:
//   build/bin/product_icon_generate host/win32/mirovel.ico
// The sizes below 256 pixels are 32-bit bitmaps (colour with alpha, then the 1-bit mask that old
// readers want); 256 pixels is a PNG image, as the format allows from that size on.

#include "host/product_icon.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>
#include <cstdio>

namespace {

void putU16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void putU32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

/** One image as the icon format stores a bitmap: a BITMAPINFOHEADER of twice the height, the BGRA rows
 *  bottom up (straight alpha), then the AND mask, one bit a pixel, rows padded to 32 bits. */
QByteArray bitmapEntry(const QImage &drawn)
{
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    QByteArray out;
    putU32(out, 40);
    putU32(out, quint32(size));
    putU32(out, quint32(size * 2));
    putU16(out, 1);  // planes
    putU16(out, 32); // bits per pixel
    putU32(out, 0);  // BI_RGB
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            const char bgra[4] = {char(qBlue(row[x])), char(qGreen(row[x])), char(qRed(row[x])),
                                  char(qAlpha(row[x]))};
            out.append(bgra, 4);
        }
    }
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out.append(mask);
    }
    return out;
}

QByteArray pngEntry(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: product_icon_generate FILE.ico\n");
        return 2;
    }
    QList<QByteArray> images;
    QList<int> sizes;
    for (const int size : mirovel::host::kIconSizes) {
        const QImage image = mirovel::host::drawProductIcon(size);
        images.append(size >= 256 ? pngEntry(image) : bitmapEntry(image));
        sizes.append(size);
    }

    QByteArray file;
    putU16(file, 0); // reserved
    putU16(file, 1); // an icon
    putU16(file, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        file.append(char(sizes[i] >= 256 ? 0 : sizes[i])); // 0 stands for 256
        file.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        file.append(char(0)); // no palette
        file.append(char(0));
        putU16(file, 1);  // planes
        putU16(file, 32); // bits per pixel
        putU32(file, quint32(images[i].size()));
        putU32(file, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        file.append(image);

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "product_icon_generate: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d images, %lld bytes\n", argv[1], int(images.size()),
                static_cast<long long>(file.size()));
    return 0;
}
