/*
 * Turns one construction into the two forms the offer page carries: a flat elevation as SVG text
 * and a 3D scene as JSON. The elevation is painted into a memory buffer and then cut down by text
 * replacements, so the generator must have finished before the text is read. The scene is built
 * once per opening value, and the frames are compared face by face so that a face at rest is
 * stored a single time.
 */
#include "portal/portal_drawing.h"

#include "drawing/window_3d_scene.h"
#include "drawing/window_painter.h"
#include "engine/construction.h"
#include "theme/colors.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <cmath>

namespace mirovel::portal {

namespace {

/** A coordinate to a tenth of a millimetre: finer than any screen shows, and a third of the text. */
double sceneCoordinate(double value)
{
    // Halves round away from zero: 12.34 becomes 123.4, then 123, then 12.3, and -0.25 becomes
    // -0.3.
    return std::round(value * 10) / 10;
}

// Flattens the points into one run of numbers, x, y, z after x, y, z, so four points give twelve
// entries.
Json sceneCorners(const drawing::Face3D &face)
{
    Json corners = Json::array();
    for (const drawing::Vec3 &point : face.points) {
        corners.push_back(sceneCoordinate(point.x));
        corners.push_back(sceneCoordinate(point.y));
        corners.push_back(sceneCoordinate(point.z));
    }
    return corners;
}

} // namespace

QByteArray positionSvg(const std::shared_ptr<const engine::Construction> &construction, const QColor &frame,
                       const QSizeF &size)
{
    QByteArray bytes;
    {
        // Leaving this scope destroys painter, generator and buffer in that order, which completes
        // the SVG in bytes; a search made earlier could meet unfinished text.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size.toSize());
        svg.setViewBox(QRectF(QPointF(0, 0), size));
        QPainter painter(&svg);
        drawing::WindowPainterOptions options;
        options.frameColor = frame;
        drawing::WindowPainter(theme::lightPalette(), construction, options).paint(painter, size);
    }
    // The page takes the element alone: no prolog, no fixed size (the box sizes it), no title.
    const qsizetype start = bytes.indexOf("<svg");
    if (start < 0)
        return {};
    QString svg = QString::fromUtf8(bytes.mid(start));
    // The leading space and the closing mm confine the match to lengths given in millimetres; a
    // shape's width without a unit stays.
    static const QRegularExpression fixedSize(QStringLiteral(R"( (width|height)="[^"]*mm")"));
    svg.replace(fixedSize, QString());
    static const QRegularExpression titles(QStringLiteral(R"(<(title|desc)>[^<]*</\1>\s*)"));
    svg.replace(titles, QString());
    // Styles in attributes would need 'unsafe-inline' under the page's policy; the generator writes
    // presentation attributes only, and anything else is dropped.
    static const QRegularExpression styles(QStringLiteral(R"( style="[^"]*")"));
    svg.replace(styles, QString());
    svg.replace(QStringLiteral("<svg "), QStringLiteral("<svg preserveAspectRatio=\"xMidYMid meet\" "));
    return svg.trimmed().toUtf8();
}

Json sceneJson(const engine::Construction &construction, std::optional<QColor> inside,
               std::optional<QColor> outside)
{
    drawing::SceneColors colors;
    colors.inside = inside ? *inside : QColor::fromRgba(drawing::kDefaultProfile);
    // The outside falls back on the inside colour already settled above, so the default profile
    // colour covers both sides when neither is given.
    colors.outside = outside ? *outside : colors.inside;
    colors.sunken = theme::lightPalette().sunken;
    std::vector<std::vector<drawing::Face3D>> frames;
    for (const double open : kSceneFrames)
        frames.push_back(drawing::buildScene(construction, colors, {}, open));
    // Every frame holds the same faces in the same order, the sashes moved; should one not, the view
    // shows the closed unit alone.
    bool alike = true;
    // Compares the number of faces per frame, which is what makes the index i below valid in each
    // of them.
    for (const auto &frame : frames)
        alike = alike && frame.size() == frames.front().size();
    Json faces = Json::array();
    for (std::size_t i = 0; i < frames.front().size(); ++i) {
        const drawing::Face3D &face = frames.front()[i];
        Json corners = Json::array({sceneCorners(face)});
        if (alike) {
            bool moves = false;
            // Starts at 1 because corners already holds the closed frame. The comparison uses
            // rounded coordinates, so a shift that vanishes in rounding counts as rest; a moving
            // face ends with five entries, a resting one with one.
            for (std::size_t f = 1; f < frames.size(); ++f)
                moves = moves || sceneCorners(frames[f][i]) != corners[0];
            if (moves)
                for (std::size_t f = 1; f < frames.size(); ++f)
                    corners.push_back(sceneCorners(frames[f][i]));
        }
        faces.push_back(Json{{"c", QColor::fromRgba(face.color).name().toStdString()},
                             {"g", face.glass},
                             {"l", face.layer},
                             {"p", std::move(corners)}});
    }
    Json frameValues = Json::array();
    if (alike)
        for (const double open : kSceneFrames)
            frameValues.push_back(open);
    else
        frameValues.push_back(0);

    const engine::Design &design = construction.design();
    const double width = design.width();
    const double height = design.height();
    bool sashes = false;
    for (const auto &leaf : design.leaves())
        sashes = sashes || leaf->opening() != engine::Opening::fixed;
    // The drawing reaches from -extLeft to width + extRight, and the centre is the middle of that
    // span: width 1000 with 100 on the right gives 550. Height 1200 with 200 above gives 500, and
    // the distance is then 3.2 × 1400 = 4480.
    return Json{{"faces", std::move(faces)},
                {"frames", std::move(frameValues)},
                {"centre", Json::array({(width + design.extRight() - design.extLeft()) / 2,
                                        (height + design.extBottom() - design.above()) / 2, 35})},
                {"distance", 3.2 * std::max(design.extLeft() + width + design.extRight(),
                                            design.above() + height + design.extBottom())},
                {"width", design.extLeft() + width + design.extRight()},
                {"height", design.above() + height + design.extBottom()},
                {"sashes", sashes}};
}

} // namespace mirovel::portal
