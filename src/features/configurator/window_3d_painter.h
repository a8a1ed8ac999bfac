#pragma once

#include "drawing/window_3d_scene.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <memory>

class QPainter;

namespace mirovel::theme {
struct MColors;
}

namespace mirovel::engine {
class Construction;
}

namespace mirovel::features::configurator {

// The model's faces are the drawing's, so that the customer page's viewer shows the same solid.
using drawing::buildScene;
using drawing::Face3D;
using drawing::kDefaultGlass;
using drawing::kDefaultProfile;
using drawing::kHandleColor;
using drawing::SceneColors;
using drawing::Vec3;

/** What the 3D view shows of a position. */
struct Window3DScene
{
    std::shared_ptr<const engine::Construction> construction{};
    /** Leaf id → glass tint; a leaf without one gets the default glass. */
    std::map<std::string, std::uint32_t> paneLooks{};
    /** None: the default profile colour (the page leaves out near-white colours). */
    std::optional<QColor> colorIn{};
    /** None: the inside colour. */
    std::optional<QColor> colorOut{};
    std::optional<QColor> shutterColor{};
};

/** A face as it is drawn: its screen corners, its normal and depth in view space. */
struct ShownFace
{
    const Face3D *face = nullptr;
    std::array<QPointF, 4> corners;
    Vec3 normal;
    double depth = 0;
};

/** Draws a unit as a small solid with a hand-made projection: the faces turned toward the camera
 *  (yaw about the vertical axis, then pitch), culled, sorted far to near by layer and depth, filled with
 *  a light-dependent shade over a soft floor shadow. What does not change between the frames of a drag
 *  is kept: the model's faces until the construction, its colours, the sashes' opening or the theme
 *  change, and the blurred shadow, which is stretched to the shadow's new size until it differs by more
 *  than a tenth. */
class Window3DPainter
{
public:
    void setScene(Window3DScene scene);
    const Window3DScene &scene() const { return m_scene; }

    /** Paints into `size` from (0, 0); `open` is the eased opening, 0 … 1. */
    void paint(QPainter &painter, const QSizeF &size, const theme::MColors &colors, double yaw, double pitch,
               double open);

    /** The model's faces for `open` (kept between calls). Empty without a construction. */
    const std::vector<Face3D> &faces(const theme::MColors &colors, double open);
    /** The faces that are drawn, in drawing order. */
    std::vector<ShownFace> shownFaces(const QSizeF &size, const theme::MColors &colors, double yaw,
                                      double pitch, double open);
    /** The fill a drawn face gets: glass see-through, everything else shaded by its normal. */
    static QColor fillOf(const ShownFace &shown);

    /** How many times the faces and the shadow were built, for telling what was kept. */
    int sceneBuilds() const { return m_sceneBuilds; }
    int shadowBuilds() const { return m_shadowBuilds; }

private:
    struct Camera;
    Camera camera(const QSizeF &size, double yaw, double pitch) const;
    void paintShadow(QPainter &painter, const Camera &camera, bool dark);

    Window3DScene m_scene;

    // The faces as last built, and what they were built from.
    std::vector<Face3D> m_faces;
    bool m_facesValid = false;
    double m_facesOpen = 0;
    QRgb m_facesSunken = 0;
    int m_sceneBuilds = 0;

    // The blurred oval of the last shadow, in device pixels, with the oval's logical size.
    QImage m_shadow;
    QSizeF m_shadowOval;
    qreal m_shadowRatio = 0;
    int m_shadowBuilds = 0;
};

} // namespace mirovel::features::configurator
