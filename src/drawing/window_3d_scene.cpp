/*
 * Turns a computed construction into a flat list of coloured four-cornered faces for a 3D view.
 * buildScene sends each part through one SceneBuilder, which breaks boxes, bars and rings into
 * faces. For a leaf with a sash, motionOf picks one Motion, and the corners of the sash, its
 * adapter, infill and handle all pass through it, so they move as one piece. Order matters
 * wherever paint is used, because it recolours whatever the list already holds from a given index
 * on.
 */
#include "drawing/window_3d_scene.h"

#include "drawing/drawing_colors.h"
#include "engine/construction.h"

#include <algorithm>
#include <initializer_list>

namespace mirovel::drawing {

namespace {

using engine::Box;
using engine::Opening;

// Depths of the parts, in mm from the outside face.
constexpr double kFrameDepth = 70;
// A sash spans 24.5 to 78.4 and so stands 8.4 mm proud of the frame's inside face at 70. The
// adapter and the handle both start at kSashBack; their back depths must stay larger, or their
// faces would point inwards.
constexpr double kSashFront = 24.5;
constexpr double kSashBack = 78.4;
constexpr double kInfillFixed = 35;
constexpr double kInfillSash = 50.4;
constexpr double kAdapterBack = 92.4;
constexpr double kHandleBack = 104.4;
constexpr double kSlideInward = 38.5;

/** How a sash moves as it opens: a turn about a pivot, or a shift. Identity when closed. */
struct Motion
{
    enum class Kind { none, aboutX, aboutY, shift } kind = Kind::none;
    // The coordinate along the turning axis cancels out, so motionOf leaves it 0. The angle is in
    // radians.
    Vec3 pivot;
    double angle = 0;
    Vec3 offset;

    Vec3 operator()(const Vec3 &p) const
    {
        switch (kind) {
        case Kind::none:
            return p;
        case Kind::aboutX:
            return (p - pivot).rotX(angle) + pivot;
        case Kind::aboutY:
            return (p - pivot).rotY(angle) + pivot;
        case Kind::shift:
            return p + offset;
        }
        return p;
    }
};

// Decides both the pivot side and the handle side. Openings not listed count as not left, so
// sliding sashes get their handle on the left.
bool hingedLeft(Opening o)
{
    return o == Opening::turnLeft || o == Opening::tiltTurnLeft || o == Opening::doorInLeft ||
           o == Opening::doorOutLeft;
}

Motion motionOf(Opening o, const Box &s, double open)
{
    Motion m;
    // Written this way round so that NaN also leaves the sash closed.
    if (!(open > 0))
        return m;
    switch (o) {
    case Opening::tilt:
        // Tilts in about its bottom edge on the inside face.
        m.kind = Motion::Kind::aboutX;
        m.pivot = {0, s.y + s.h, kFrameDepth};
        m.angle = open * 0.22;
        return m;
    case Opening::topHung:
        m.kind = Motion::Kind::aboutX;
        m.pivot = {0, s.y, 0};
        m.angle = open * 0.35;
        return m;
    case Opening::slideLeft:
    case Opening::slideRight:
        // The sliding sash steps onto its inner track at once, then slides.
        m.kind = Motion::Kind::shift;
        // The inward step does not depend on how far the sash is open: a 1000 mm sash sliding left
        // at 0.5 shifts by -410 in x and by the full 38.5 in z.
        m.offset = {(o == Opening::slideLeft ? -1 : 1) * s.w * 0.82 * open, 0, kSlideInward};
        return m;
    default:
        break;
    }
    // Whatever the switch did not return is treated as hung on a side, so a new kind of opening
    // that moves otherwise needs its own case.
    const bool left = hingedLeft(o);
    const bool outward = o == Opening::doorOutLeft || o == Opening::doorOutRight;
    m.kind = Motion::Kind::aboutY;
    m.pivot = {left ? s.x : s.x + s.w, 0, outward ? 0.0 : kFrameDepth};
    // The free edge lies at +w from a left pivot and at -w from a right one, so the sign flips
    // with the side, and again for outward doors. A 1000 mm sash hung left and opening inwards, at
    // open 1, turns by -1.05: its free edge ends about 498 mm across and 867 mm further inside.
    m.angle = (left ? -1 : 1) * (outward ? -1 : 1) * 1.05 * open;
    return m;
}

struct Point2
{
    double x;
    double y;
};

class SceneBuilder
{
public:
    SceneBuilder(const SceneColors &colors) : m_in(colors.inside.rgba()), m_out(colors.outside.rgba()) {}

    std::vector<Face3D> &faces() { return m_faces; }

    void box(double x0, double y0, double z0, double x1, double y1, double z1, const Motion &t = {},
             int layer = 0)
    {
        // Corners 0 to 3 go round at z0 and 4 to 7 at z1. The faces below point outwards only if
        // each first coordinate is smaller than its second; a turn or shift keeps that.
        const Vec3 c[8] = {t({x0, y0, z0}), t({x1, y0, z0}), t({x1, y1, z0}), t({x0, y1, z0}),
                           t({x0, y0, z1}), t({x1, y0, z1}), t({x1, y1, z1}), t({x0, y1, z1})};
        add({c[4], c[5], c[6], c[7]}, m_in, layer);
        add({c[1], c[0], c[3], c[2]}, m_out, layer);
        add({c[0], c[1], c[5], c[4]}, m_in, layer);
        add({c[3], c[7], c[6], c[2]}, m_in, layer);
        add({c[0], c[4], c[7], c[3]}, m_in, layer);
        add({c[1], c[2], c[6], c[5]}, m_out, layer);
    }

    /** A profile bar between depths za and zb over a quad q0..q3 that goes round clockwise on screen;
     *  `edges` get side faces (edge k runs from q_k to q_(k+1)). */
    void bar(const std::array<Point2, 4> &q, std::initializer_list<int> edges, const Motion &t, double za,
             double zb)
    {
        std::array<Vec3, 4> a, b;
        for (int k = 0; k < 4; ++k) {
            a[k] = t({q[k].x, q[k].y, za});
            b[k] = t({q[k].x, q[k].y, zb});
        }
        add({b[0], b[1], b[2], b[3]}, m_in);
        // Listed in reverse so that this face points to the outside, opposite to the one at zb.
        add({a[1], a[0], a[3], a[2]}, m_out);
        for (const int k : edges) {
            const int n = (k + 1) % 4;
            add({a[k], a[n], b[n], b[k]}, m_in);
        }
    }

    /** A rectangular frame of four bars between the outer and the inner rectangle: mitred corners, or
     *  with `squareBottom` side bars down to the outer bottom and the bottom bar between them. */
    void ring(const Box &o, const Box &i, const Motion &t, double za, double zb, bool squareBottom)
    {
        const Point2 o0{o.x, o.y}, o1{o.right(), o.y}, o2{o.right(), o.bottom()}, o3{o.x, o.bottom()};
        const Point2 i0{i.x, i.y}, i1{i.right(), i.y}, i2{i.right(), i.bottom()}, i3{i.x, i.bottom()};
        // Edges 0 and 2 are the outer and inner long sides. The mitres, edges 1 and 3, get no face
        // because the neighbouring bars meet there.
        bar({o0, o1, i1, i0}, {0, 2}, t, za, zb);
        if (!squareBottom) {
            bar({i1, o1, o2, i2}, {1, 3}, t, za, zb);
            bar({i3, i2, o2, o3}, {0, 2}, t, za, zb);
            bar({o0, i0, i3, o3}, {1, 3}, t, za, zb);
            return;
        }
        // w and v are the inner sides carried down to the outer bottom. The side bars now end
        // there, so their bottom edge 2 needs a face too.
        const Point2 w{i.right(), o.bottom()}, v{i.x, o.bottom()};
        bar({o0, i0, v, o3}, {1, 2, 3}, t, za, zb);
        bar({i1, o1, o2, w}, {1, 2, 3}, t, za, zb);
        bar({i3, i2, w, v}, {0, 2}, t, za, zb);
    }

    void face(const std::array<Vec3, 4> &points, QRgb color, bool glass)
    {
        m_faces.push_back({points, color, glass, 0});
    }

    /** Every face from `from` on takes one colour. */
    void paint(std::size_t from, QRgb color)
    {
        for (std::size_t k = from; k < m_faces.size(); ++k)
            m_faces[k].color = color;
    }

private:
    void add(const std::array<Vec3, 4> &points, QRgb color, int layer = 0)
    {
        m_faces.push_back({points, color, false, layer});
    }

    QRgb m_in;
    QRgb m_out;
    std::vector<Face3D> m_faces;
};

} // namespace

std::vector<Face3D> buildScene(const engine::Construction &construction, const SceneColors &colors,
                               const std::map<std::string, std::uint32_t> &paneLooks, double open)
{
    const engine::Design &design = construction.design();
    const engine::SystemGeometry &geometry = construction.geometry();
    const double W = design.width();
    const double H = design.height();
    const double extTop = design.extTop();
    const double above = design.above();
    const double bottom = H + design.extBottom();

    SceneBuilder scene(colors);
    scene.faces().reserve(64 + construction.dividers().size() * 6 + construction.leaves().size() * 40);

    if (design.shutter()) {
        if (design.shutterOnly()) {
            // Slats are at least 55 mm high and at most about 32 in number: 1400 mm gives 26
            // slats, the last only 25 mm high, while 2400 mm gives 32 of 75 mm.
            const double e = std::max(H / 32, 55.0);
            // The half millimetre keeps rounding in the repeated sum from adding a sliver of a
            // slat at the end.
            for (double g = 0; g < H - 0.5; g += e)
                scene.box(45, g, 14, W - 45, std::min(g + e, H), 26.6);
            scene.box(0, 0, 0, 45, H, 42, {}, 1);
            scene.box(W - 45, 0, 0, W, H, 42, {}, 1);
            scene.box(0, -above, -63, W, -extTop, 70, {}, 1);
        } else {
            scene.box(0, -above, -63, W, -extTop, 70);
        }
        const bool ownColour = colors.shutter && drawing::relativeLuminance(*colors.shutter) <= 0.8;
        // Must run before other parts are added: from index 0 it repaints everything, and here the
        // list holds only the shutter.
        scene.paint(0, ownColour ? colors.shutter->rgba() : colors.inside.rgba());
    }

    if (design.extBottom() > 0)
        scene.box(0, H, 0, W, H + design.extBottom(), kFrameDepth);
    if (extTop > 0)
        scene.box(0, -extTop, 0, W, 0, kFrameDepth);
    // The side profiles also cover the corners, from the top of the upper profile to the end of
    // the lower one, which themselves stop at 0 and W.
    if (design.extLeft() > 0)
        scene.box(-design.extLeft(), -extTop, 0, 0, bottom, kFrameDepth);
    if (design.extRight() > 0)
        scene.box(W, -extTop, 0, W + design.extRight(), bottom, kFrameDepth);

    if (design.shutterOnly())
        return std::move(scene.faces());

    const double f = geometry.frameFace;
    const double t = design.threshold() ? geometry.thresholdFace : geometry.frameFace;
    scene.ring({0, 0, W, H}, {f, f, W - 2 * f, H - f - t}, {}, 0, kFrameDepth, design.threshold());

    for (const engine::DividerLayout &divider : construction.dividers())
        scene.box(divider.box.x, divider.box.y, 0, divider.box.right(), divider.box.bottom(), kFrameDepth);

    const QRgb panel = QColor(drawing::blendColors(colors.inside, colors.sunken, 0.5)).rgba();
    for (const engine::LeafLayout &layout : construction.leaves()) {
        const Opening o = layout.leaf->opening();
        const std::optional<Box> &s = layout.sash;
        const Motion motion = s ? motionOf(o, *s, open) : Motion{};
        const Box &g = layout.glassBox;
        if (s) {
            scene.ring(*s, g, motion, kSashFront, kSashBack, false);
            // Only adapters that overlap this sash in x are taken; one that merely touches its
            // edge is not.
            if (layout.passive)
                for (const Box &a : construction.adapterBoxes())
                    if (a.x < s->right() && s->x < a.right())
                        scene.box(a.x, a.y, kSashBack, a.right(), a.bottom(), kAdapterBack, motion);
        }
        const double depth = s ? kInfillSash : kInfillFixed;
        const std::array<Vec3, 4> infill = {motion({g.x, g.y, depth}), motion({g.right(), g.y, depth}),
                                            motion({g.right(), g.bottom(), depth}),
                                            motion({g.x, g.bottom(), depth})};
        if (layout.leaf->fill() == engine::Fill::panel) {
            scene.face(infill, panel, false);
        } else {
            const auto look = paneLooks.find(layout.leaf->id());
            scene.face(infill, look == paneLooks.end() ? kDefaultGlass : look->second, true);
        }
        if (s && !layout.passive && o != Opening::fixed && o != Opening::tilt && o != Opening::topHung) {
            const double sf = geometry.sashFace;
            // The handle is centred on the upright opposite the hinges: a left-hung sash at x 0,
            // 800 wide with an 80 mm face, has it at 760.
            const double hx = hingedLeft(o) ? s->right() - sf / 2 : s->x + sf / 2;
            const double cy = s->y + s->h / 2;
            // Remembered so that paint recolours the handle's faces alone.
            const std::size_t from = scene.faces().size();
            scene.box(hx - 9, cy - 55, kSashBack, hx + 9, cy + 55, kHandleBack, motion);
            scene.paint(from, kHandleColor);
        }
    }
    // faces() returns a reference, so without the move the whole list would be copied.
    return std::move(scene.faces());
}

} // namespace mirovel::drawing
