#pragma once

#include <QColor>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::engine {
class Construction;
}

namespace mirovel::drawing {

/** A point or direction of the 3D view, in millimetres. */
struct Vec3
{
    double x = 0;
    double y = 0;
    double z = 0;

    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec3 &o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3 &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    /** Turned about the x axis by `a` radians. */
    Vec3 rotX(double a) const
    {
        const double c = std::cos(a), s = std::sin(a);
        return {x, y * c - z * s, y * s + z * c};
    }
    /** Turned about the y axis by `a` radians. */
    Vec3 rotY(double a) const
    {
        const double c = std::cos(a), s = std::sin(a);
        return {x * c + z * s, y, -x * s + z * c};
    }
    /** Of length 1; the zero vector stays as it is. */
    Vec3 unit() const
    {
        const double length = std::sqrt(dot(*this));
        return length == 0 ? *this : *this * (1 / length);
    }
};

/** One flat four-cornered face of the model. Its corners go round so that the cross product of its
 *  first two edges points outwards. */
struct Face3D
{
    std::array<Vec3, 4> points;
    QRgb color = 0;
    /** A pane of glass: drawn see-through and from both sides. */
    bool glass = false;
    /** Faces of layer 1 are drawn over every face of layer 0. */
    int layer = 0;
};

/** The colours of the model; the view's defaults stand in for the ones a position leaves out. */
struct SceneColors
{
    QColor inside;
    QColor outside;
    /** None, or near-white: the shutter takes the inside colour. */
    std::optional<QColor> shutter;
    /** The theme's sunken colour, which panels are mixed with. */
    QColor sunken;
};

/** The tint of glass without a look of its own; drawn more see-through than tinted glass. */
inline constexpr QRgb kDefaultGlass = 0xFF9FC4CC;
/** The profiles' colour when the position gives none (or a near-white one). */
inline constexpr QRgb kDefaultProfile = 0xFFF3F1EC;
inline constexpr QRgb kHandleColor = 0xFF2A2C30;

/** The model of one unit as faces in model space: x to the right from the frame's outer left edge, y
 *  downwards from its outer top edge, z from the outside face (0) to the inside face (70 mm). In this
 *  order: the shutter (box, and for a shutter alone the slats and guide rails), the extension profiles,
 *  the frame, the mullions and transoms, then each leaf with its sash moved `open` (0 … 1, eased) of the
 *  way open, its infill, the adapter of a passive sash and the handle. */
std::vector<Face3D> buildScene(const engine::Construction &construction, const SceneColors &colors,
                               const std::map<std::string, std::uint32_t> &paneLooks, double open);

} // namespace mirovel::drawing
