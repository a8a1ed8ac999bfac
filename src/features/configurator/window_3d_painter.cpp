#include "features/configurator/window_3d_painter.h"

#include "drawing/drawing_colors.h"
#include "engine/construction.h"
#include "theme/colors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace mirovel::features::configurator {

namespace {

constexpr double kShadowSigma = 18;
constexpr double kEdgeWidth = 0.7;

QColor orDefault(const std::optional<QColor> &color, const QColor &fallback)
{
    return color ? *color : fallback;
}

/** Widths of three box blurs whose sequence approximates a Gaussian of `sigma` pixels. */
std::array<int, 3> gaussBoxes(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double mIdeal =
        (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const long m = std::lround(mIdeal);
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[static_cast<std::size_t>(i)] = i < m ? lower : upper;
    return sizes;
}

/** One box blur of radius `r` along rows (or, with `vertical`, columns) of an 8-bit alpha plane. */
void boxBlur(std::vector<std::uint8_t> &plane, int width, int height, int r, bool vertical)
{
    if (r <= 0)
        return;
    const int lines = vertical ? width : height;
    const int length = vertical ? height : width;
    const int step = vertical ? width : 1;
    const int lineStep = vertical ? 1 : width;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(length));
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        std::uint8_t *start = plane.data() + static_cast<std::ptrdiff_t>(l) * lineStep;
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = start[static_cast<std::ptrdiff_t>(i) * step];
        // Outside the plane counts as empty; the plane has a margin, so nothing is cut.
        int sum = 0;
        for (int i = 0; i <= r && i < length; ++i)
            sum += line[static_cast<std::size_t>(i)];
        for (int i = 0; i < length; ++i) {
            start[static_cast<std::ptrdiff_t>(i) * step] =
                static_cast<std::uint8_t>((sum + window / 2) / window);
            const int in = i + r + 1;
            const int out = i - r;
            if (in < length)
                sum += line[static_cast<std::size_t>(in)];
            if (out >= 0)
                sum -= line[static_cast<std::size_t>(out)];
        }
    }
}

/** A black oval of `oval` device pixels with a Gaussian blur of `sigma` device pixels, in an image with a
 *  margin of `pad` on every side. */
QImage blurredOval(const QSizeF &oval, double pad, double sigma)
{
    const int width = static_cast<int>(std::ceil(oval.width() + 2 * pad));
    const int height = static_cast<int>(std::ceil(oval.height() + 2 * pad));
    QImage alpha(width, height, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawEllipse(QRectF(QPointF(pad, pad), oval));
    }
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(alpha.constScanLine(y), width, plane.data() + static_cast<std::ptrdiff_t>(y) * width);
    for (const int box : gaussBoxes(sigma)) {
        boxBlur(plane, width, height, (box - 1) / 2, false);
        boxBlur(plane, width, height, (box - 1) / 2, true);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        const std::uint8_t *source = plane.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<QRgb>(source[x]) << 24; // black, premultiplied
    }
    return shadow;
}

} // namespace

/** The view transform of one frame: turn by yaw about the vertical axis, then by pitch, around the
 *  unit's centre; a perspective from `distance` in front of it. */
struct Window3DPainter::Camera
{
    Vec3 centre;
    double distance = 1;
    double scale = 1;
    QSizeF size;
    double cosYaw = 1, sinYaw = 0, cosPitch = 1, sinPitch = 0;

    Vec3 view(const Vec3 &p) const
    {
        const Vec3 v = p - centre;
        const double x = v.x * cosYaw + v.z * sinYaw;
        const double z = -v.x * sinYaw + v.z * cosYaw;
        return {x, v.y * cosPitch - z * sinPitch, v.y * sinPitch + z * cosPitch};
    }

    QPointF project(const Vec3 &v) const
    {
        const double q = distance / (distance - v.z);
        return {size.width() / 2 + v.x * q * scale, size.height() / 2 + v.y * q * scale};
    }
};

void Window3DPainter::setScene(Window3DScene scene)
{
    const bool same = scene.construction == m_scene.construction && scene.paneLooks == m_scene.paneLooks &&
                      scene.colorIn == m_scene.colorIn && scene.colorOut == m_scene.colorOut &&
                      scene.shutterColor == m_scene.shutterColor;
    m_scene = std::move(scene);
    if (!same)
        m_facesValid = false;
}

const std::vector<Face3D> &Window3DPainter::faces(const theme::MColors &colors, double open)
{
    if (m_facesValid && m_facesOpen == open && m_facesSunken == colors.sunken.rgba())
        return m_faces;
    m_faces.clear();
    if (m_scene.construction) {
        SceneColors sceneColors;
        sceneColors.inside = orDefault(m_scene.colorIn, QColor::fromRgba(kDefaultProfile));
        sceneColors.outside = orDefault(m_scene.colorOut, sceneColors.inside);
        sceneColors.shutter = m_scene.shutterColor;
        sceneColors.sunken = colors.sunken;
        m_faces = buildScene(*m_scene.construction, sceneColors, m_scene.paneLooks, open);
    }
    m_facesValid = true;
    m_facesOpen = open;
    m_facesSunken = colors.sunken.rgba();
    ++m_sceneBuilds;
    return m_faces;
}

Window3DPainter::Camera Window3DPainter::camera(const QSizeF &size, double yaw, double pitch) const
{
    Camera camera;
    camera.size = size;
    camera.cosYaw = std::cos(yaw);
    camera.sinYaw = std::sin(yaw);
    camera.cosPitch = std::cos(pitch);
    camera.sinPitch = std::sin(pitch);
    if (!m_scene.construction)
        return camera;
    const engine::Design &design = m_scene.construction->design();
    const double W = design.width();
    const double H = design.height();
    const double totalW = design.extLeft() + W + design.extRight();
    const double totalH = design.above() + H + design.extBottom();
    camera.centre = {(W + design.extRight() - design.extLeft()) / 2,
                     (H + design.extBottom() - design.above()) / 2, 35};
    camera.distance = 3.2 * std::max(totalW, totalH);
    camera.scale = 0.95 * std::min(size.width() / (1.25 * totalW), size.height() / (1.2 * totalH));
    return camera;
}

std::vector<ShownFace> Window3DPainter::shownFaces(const QSizeF &size, const theme::MColors &colors,
                                                   double yaw, double pitch, double open)
{
    const std::vector<Face3D> &all = faces(colors, open);
    const Camera cam = camera(size, yaw, pitch);
    const Vec3 eye{0, 0, cam.distance};
    std::vector<ShownFace> shown;
    shown.reserve(all.size());
    for (const Face3D &face : all) {
        const Vec3 p0 = cam.view(face.points[0]);
        const Vec3 p1 = cam.view(face.points[1]);
        const Vec3 p2 = cam.view(face.points[2]);
        const Vec3 p3 = cam.view(face.points[3]);
        const Vec3 normal = (p1 - p0).cross(p2 - p0).unit();
        const Vec3 mean = (p0 + p1 + p2 + p3) * 0.25;
        // A degenerate face has no direction (NaN) and is kept.
        if (!face.glass && normal.dot(eye - mean) <= 0)
            continue;
        shown.push_back(
            {&face, {cam.project(p0), cam.project(p1), cam.project(p2), cam.project(p3)}, normal, mean.z});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const ShownFace &a, const ShownFace &b) {
        if (a.face->layer != b.face->layer)
            return a.face->layer < b.face->layer;
        return a.depth < b.depth;
    });
    return shown;
}

QColor Window3DPainter::fillOf(const ShownFace &shown)
{
    QColor color = QColor::fromRgba(shown.face->color);
    if (shown.face->glass) {
        // Clear glass lets more of the room through than a tinted one.
        color.setAlphaF(shown.face->color == kDefaultGlass ? 0.28f : 0.88f);
        return color;
    }
    static const Vec3 light = Vec3{-0.35, -0.55, 0.75}.unit();
    double facing = shown.normal.dot(light);
    if (std::isnan(facing))
        facing = 0;
    const double shade = std::clamp(0.62 + 0.38 * std::clamp(facing, -1.0, 1.0), 0.35, 1.0);
    float h = 0, s = 0, l = 0, a = 0;
    color.getHslF(&h, &s, &l, &a);
    const float lightness = std::clamp(static_cast<float>(l * (0.55 + 0.45 * shade)), 0.0f, 1.0f);
    return QColor::fromHslF(h, s, lightness, a);
}

void Window3DPainter::paintShadow(QPainter &painter, const Camera &cam, bool dark)
{
    const engine::Design &design = m_scene.construction->design();
    const double bottom = design.height() + design.extBottom();
    const QPointF a = cam.project(cam.view({0, bottom, -40}));
    const QPointF b = cam.project(cam.view({design.width(), bottom, 160}));
    const QRectF oval = QRectF(a, b).normalized().adjusted(-12, -12, 12, 12).translated(0, 16);
    if (!(oval.width() > 0 && oval.height() > 0))
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double pad = 3 * kShadowSigma;
    const bool fits = !m_shadow.isNull() && m_shadowRatio == ratio &&
                      std::abs(oval.width() / m_shadowOval.width() - 1) <= 0.1 &&
                      std::abs(oval.height() / m_shadowOval.height() - 1) <= 0.1;
    if (!fits) {
        m_shadow = blurredOval(oval.size() * ratio, pad * ratio, kShadowSigma * ratio);
        m_shadowOval = oval.size();
        m_shadowRatio = ratio;
        ++m_shadowBuilds;
    }
    const double sx = oval.width() / m_shadowOval.width();
    const double sy = oval.height() / m_shadowOval.height();
    const QRectF target(oval.x() - pad * sx, oval.y() - pad * sy, m_shadow.width() / ratio * sx,
                        m_shadow.height() / ratio * sy);
    painter.save();
    painter.setOpacity(dark ? 0.35 : 0.1);
    // A blur has no detail to lose: the plain (fast) scaling looks the same as the smooth one.
    painter.drawImage(target, m_shadow);
    painter.restore();
}

void Window3DPainter::paint(QPainter &painter, const QSizeF &size, const theme::MColors &colors, double yaw,
                            double pitch, double open)
{
    if (!m_scene.construction || size.isEmpty())
        return;
    const Camera cam = camera(size, yaw, pitch);
    if (!(cam.scale > 0) || !std::isfinite(cam.scale))
        return;
    painter.save();
    paintShadow(painter, cam, colors.dark);

    QColor edge = colors.ink;
    edge.setAlphaF(colors.dark ? 0.55f : 0.4f);
    QPen edgePen(edge, kEdgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QColor light = Qt::white;
    light.setAlphaF(0.3f);
    QPen lightPen(light, kEdgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Without a transform a cosmetic pen of the same width looks the same and strokes much faster.
    edgePen.setCosmetic(true);
    lightPen.setCosmetic(true);

    for (const ShownFace &shown : shownFaces(size, colors, yaw, pitch, open)) {
        const QColor fill = fillOf(shown);
        // The fill is not smoothed: its edges lie under the smoothed outline, and a plain fill costs a
        // fraction of a smoothed one, which decides whether a large unit turns fluently.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(shown.corners.data(), 4);
        // A dark face gets a light outline, so its edges still read.
        const bool lightEdge = !shown.face->glass && drawing::relativeLuminance(fill) < 0.18;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(lightEdge ? lightPen : edgePen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(shown.corners.data(), 4);
    }
    painter.restore();
}

} // namespace mirovel::features::configurator
