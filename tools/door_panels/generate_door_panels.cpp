// Draws the picture of every door-panel model into <dir>/<code>.jpg and writes <dir>/door_panels.qrc
// listing them. The pictures are our own drawings; the same code always gives the same picture, so
// running the program again changes no committed file (on the same Qt and JPEG library).
//
// Usage: door_panels_generate <dir>   (for example: build/bin/door_panels_generate assets/door_panels)

#include "drawing/door_panel_models.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>

namespace {

// The designs below mix shares of this size with fixed pixel offsets, so a new width or height
// means checking that glass, grooves and strips still fit the face.
constexpr int kWidth = 136;
constexpr int kHeight = 300;
constexpr int kQuality = 80;

/** A small deterministic generator, seeded by the model's place in the list. */
class Dice
{
public:
    // The product wraps modulo 2^32, which spreads neighbouring seeds far apart in the state.
    explicit Dice(quint32 seed) : m_state(seed * 2654435761u + 12345u) {}
    // Returns 0 to n - 1 and moves the state on; n must be above zero, as it is the divisor. Each
    // call shifts all later results, so adding, dropping or reordering a roll redraws the rest of
    // that picture.
    int roll(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The multiplier and the increment are both odd, so the lowest state bit merely flips at
        // each step. Dropping eight bits keeps that pattern out of small rolls such as roll(2).
        return static_cast<int>((m_state >> 8) % static_cast<quint32>(n));
    }
    // Steps of 1/10000 from 0 to 0.9999; 1 is not reached.
    double unit() { return roll(10000) / 10000.0; }

private:
    quint32 m_state;
};

// The initialisers in familyOf() go by position and all fields share one type, so reordering the
// fields would swap colours without a compile error.
struct Family
{
    QColor leaf;   // the panel's face
    QColor groove; // cut lines and shadows
    QColor light;  // highlights of mouldings
    QColor glass;  // inserts
    QColor steel;  // applied strips
};

Family familyOf(const QString &code)
{
    if (code.startsWith(QLatin1String("AN")))
        return {QColor(0x38, 0x3e, 0x42), QColor(0x22, 0x26, 0x29), QColor(0x55, 0x5c, 0x61),
                QColor(0xc9, 0xd6, 0xdc), QColor(0xb8, 0xbc, 0xbf)};
    if (code.startsWith(QLatin1String("BA")))
        return {QColor(0xf3, 0xf3, 0xf0), QColor(0xc4, 0xc4, 0xbe), QColor(0xff, 0xff, 0xff),
                QColor(0xc2, 0xd4, 0xdc), QColor(0x9a, 0x9e, 0xa2)};
    // Any other prefix ends here, not just KL; draw() still gives such a code a modern() design
    // unless it starts with KL.
    return {QColor(0x8a, 0x5a, 0x36), QColor(0x5e, 0x3a, 0x20), QColor(0xb0, 0x7c, 0x52),
            QColor(0xd8, 0xc8, 0x9a), QColor(0xc8, 0xa8, 0x5a)};
}

// Fills with a gradient from the lighter top left to the darker bottom right of the bounding box,
// then outlines the shape. Pen and brush are passed along with the calls, so the painter's own
// stay as they were.
void frosted(QPainter &p, const QPainterPath &shape, const Family &f)
{
    QLinearGradient g(shape.boundingRect().topLeft(), shape.boundingRect().bottomRight());
    g.setColorAt(0, f.glass.lighter(112));
    g.setColorAt(1, f.glass.darker(108));
    p.fillPath(shape, g);
    p.strokePath(shape, QPen(f.groove, 1.2));
}

// A dark line with a thin light one a pixel below and to the right reads as a cut in the surface.
// The painter is left with the light pen.
void groove(QPainter &p, const QPointF &a, const QPointF &b, const Family &f)
{
    p.setPen(QPen(f.groove, 1.6));
    p.drawLine(a, b);
    p.setPen(QPen(f.light, 0.8));
    p.drawLine(a + QPointF(1, 1), b + QPointF(1, 1));
}

/** Modern designs of the anthracite and white families. */
void modern(QPainter &p, Dice &dice, const Family &f)
{
    // Spans x 10 to 126 and y 10 to 290, leaving a margin inside the frame that draw() adds.
    const QRectF face(10, 10, kWidth - 20, kHeight - 20);
    switch (dice.roll(7)) {
    case 0: { // horizontal grooves, evenly spaced
        const int n = 3 + dice.roll(8);
        for (int i = 1; i <= n; ++i) {
            // Dividing by n + 1 leaves equal gaps at both ends too: with n = 3 the grooves lie at
            // 80, 150 and 220.
            const double y = face.top() + face.height() * i / (n + 1);
            groove(p, {face.left(), y}, {face.right(), y}, f);
        }
        break;
    }
    case 1: { // a vertical glass strip, off centre
        // The left edge falls between 33.2 and just under 91.2; with the widest strip, 23, the
        // right edge stays below 115, inside the face.
        const double x = face.left() + face.width() * (0.2 + 0.5 * dice.unit());
        const double w = 10 + dice.roll(14);
        QPainterPath strip;
        strip.addRect(QRectF(x, face.top() + 20, w, face.height() - 40));
        frosted(p, strip, f);
        break;
    }
    case 2: { // a column of small square lights
        const int n = 3 + dice.roll(4);
        const double side = 16 + dice.roll(10);
        const double x = dice.roll(2) ? face.center().x() - side / 2 : face.left() + 18;
        for (int i = 0; i < n; ++i) {
            QPainterPath light;
            // Even six lights are about 36.7 apart, more than the largest side of 25, so they do
            // not touch.
            light.addRect(QRectF(x, face.top() + 30 + i * (face.height() - 60) / n, side, side));
            frosted(p, light, f);
        }
        break;
    }
    case 3: { // steel strips across the face
        const int n = 2 + dice.roll(5);
        const double w = face.width() * (0.45 + 0.4 * dice.unit());
        // Strips start 8 pixels from the left edge or end 8 pixels from the right one; all strips
        // of a door share that side and width.
        const double x = dice.roll(2) ? face.left() + 8 : face.right() - 8 - w;
        for (int i = 0; i < n; ++i) {
            const double y = face.top() + face.height() * (i + 1) / (n + 1);
            p.fillRect(QRectF(x, y - 1.5, w, 3), f.steel);
        }
        break;
    }
    case 4: { // a slanted glass band
        const double tilt = 20 + dice.roll(40);
        const double y = face.top() + 40 + dice.roll(120);
        QPainterPath band;
        // The left end hangs lower than the right by the tilt. At the extremes, y = 169 and tilt =
        // 59, the lowest corner is at 242, still on the face.
        band.moveTo(face.left() + 14, y + tilt);
        band.lineTo(face.right() - 14, y);
        band.lineTo(face.right() - 14, y + 14);
        band.lineTo(face.left() + 14, y + tilt + 14);
        band.closeSubpath();
        frosted(p, band, f);
        break;
    }
    case 5: { // portholes
        const int n = 1 + dice.roll(3);
        const double r = 10 + dice.roll(10);
        for (int i = 0; i < n; ++i) {
            QPainterPath hole;
            // Centres three radii apart leave a gap of one radius between neighbouring holes.
            hole.addEllipse(QPointF(face.center().x(), face.top() + 50 + i * 3 * r), r, r);
            frosted(p, hole, f);
        }
        break;
    }
    default: { // a tall glass light with grooves beside it
        QPainterPath light;
        const double w = 24 + dice.roll(20);
        light.addRect(QRectF(face.center().x() - w / 2, face.top() + 24, w, face.height() * 0.6));
        frosted(p, light, f);
        const int n = 2 + dice.roll(4);
        for (int i = 0; i < n; ++i) {
            // The glass ends at 202 and the first groove lies at 206, so the grooves run the full
            // width below it.
            const double y = face.top() + face.height() * 0.7 + i * 14;
            if (y < face.bottom() - 4)
                groove(p, {face.left(), y}, {face.right(), y}, f);
        }
        break;
    }
    }
}

/** Raised panels with mouldings, some with an arched light, for the classic family. */
void classic(QPainter &p, Dice &dice, const Family &f)
{
    const QRectF face(12, 12, kWidth - 24, kHeight - 24);
    const int columns = 1 + dice.roll(2);
    const int rows = 2 + dice.roll(2);
    const bool arch = dice.roll(2) == 0;
    const double gap = 10;
    // Only the gaps between cells are taken off: two columns give (112 - 10) / 2 = 51 each.
    const double w = (face.width() - gap * (columns - 1)) / columns;
    const double h = (face.height() - gap * (rows - 1)) / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(face.left() + c * (w + gap), face.top() + r * (h + gap), w, h);
            QPainterPath outline;
            if (arch && r == 0) {
                outline.moveTo(cell.bottomLeft());
                outline.lineTo(cell.left(), cell.top() + cell.width() / 2);
                // The arc starts at the left, where the line above ended, and the negative sweep
                // takes it clockwise over the top to the right side. Its radius is half the cell
                // width, at most 56, which fits the lowest row height of about 85.
                outline.arcTo(QRectF(cell.left(), cell.top(), cell.width(), cell.width()), 180, -180);
                outline.lineTo(cell.bottomRight());
                outline.closeSubpath();
                frosted(p, outline, f);
                continue;
            }
            outline.addRect(cell);
            p.fillPath(outline, f.leaf.darker(108));
            p.setPen(QPen(f.groove, 1.4));
            // No brush has been set on the painter, so this adds the outline without covering the
            // fill.
            p.drawRect(cell);
            const QRectF raised = cell.adjusted(6, 6, -6, -6);
            // Light top and left edges against dark bottom and right ones make the panel stand
            // out, as if lit from the upper left.
            p.setPen(QPen(f.light, 1.2));
            p.drawLine(raised.topLeft(), raised.topRight());
            p.drawLine(raised.topLeft(), raised.bottomLeft());
            p.setPen(QPen(f.groove, 1.2));
            p.drawLine(raised.bottomLeft(), raised.bottomRight());
            p.drawLine(raised.topRight(), raised.bottomRight());
        }
    }
}

QImage draw(const QString &code, int index)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const Family f = familyOf(code);
    image.fill(f.leaf);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The seed is the place in the list, not the code: inserting a model before others changes the
    // pictures of those behind it, while appending leaves earlier ones alone.
    Dice dice(static_cast<quint32>(index + 1));
    // A faint grain along the height, so large faces do not look flat.
    for (int x = 0; x < kWidth; x += 3) {
        QColor grain = f.leaf;
        // The grain uses the same dice as the design, two rolls for each of its 46 lines, so
        // changing its spacing also changes which design comes out.
        grain.setAlpha(18 + dice.roll(20));
        p.setPen(QPen(dice.roll(2) ? grain.lighter(120) : grain.darker(120), 1));
        p.drawLine(QPointF(x, 0), QPointF(x, kHeight));
    }
    if (code.startsWith(QLatin1String("KL")))
        classic(p, dice, f);
    else
        modern(p, dice, f);
    // Drawn last so that the frame lies over grain and design; a pen of 2 centred one pixel in
    // covers the outer two pixels.
    p.setPen(QPen(f.groove, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, kWidth - 2, kHeight - 2));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when the application object is constructed, so this has to
    // come first. Offscreen lets the tool run without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders as well and also succeeds when the folder exists.
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const QStringList &models = mirovel::drawing::doorPanelModels();
    QFile qrc(dir.filePath(QStringLiteral("door_panels.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    // Declared after qrc and so destroyed before it, which flushes the buffered text while the
    // file is still open.
    QTextStream list(&qrc);
    list << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
         << "  <!-- Written by tools/door_panels/generate_door_panels.cpp; run it again after a change. -->\n"
         << "  <qresource prefix=\"/assets/door_panels\">\n";
    for (int i = 0; i < models.size(); ++i) {
        const QString file = models[i] + QStringLiteral(".jpg");
        // A model is listed only once its picture is saved; the first failure ends the run with
        // status 1.
        if (!draw(models[i], i).save(dir.filePath(file), "JPG", kQuality)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(file)));
            return 1;
        }
        list << "    <file>" << file << "</file>\n";
    }
    list << "  </qresource>\n</RCC>\n";
    // The list size is a qsizetype, whose width depends on the platform, hence the cast to match
    // %lld.
    std::printf("%lld pictures in %s\n", static_cast<long long>(models.size()), qPrintable(dir.path()));
    return 0;
}
