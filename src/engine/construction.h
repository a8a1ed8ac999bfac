#pragma once

#include "engine/design.h"
#include "engine/formula.h"
#include "engine/system_geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace mirovel::engine {

/** A rectangle in mm with its origin at the frame's top-left outer corner; y grows downwards. */
struct Box
{
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    /** Shrunk by the margins on each side; negative margins grow it. */
    Box inset(double left, double top, double right, double bottom) const;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    /** "Box(x, y, w × h)" with one decimal per number. */
    std::string toString() const;

    bool operator==(const Box &) const = default;
};

enum class Side { top, bottom, left, right, middle };

/** The Albanian word for a side in piece labels ("lart", "poshtë", "majtas", "djathtas"); empty for `middle`.
 */
std::string sideWord(Side side);

enum class PieceRole { frame, threshold, mullion, transom, sash, bead, reinforcement, adapter };

/** The role's value name, e.g. "frame". */
std::string toName(PieceRole role);

/** The Albanian word a piece label names the role with ("Rama", "Krah", "Mbajtëse vertikale"…). */
std::string labelWord(PieceRole role);

/** One profile bar to cut. */
struct Piece
{
    PieceRole role = PieceRole::frame;
    /** mm, allowances included. */
    double length = 0;
    /** Cut angles in degrees at the two ends; always equal, 45 or 90. */
    double angle1 = 90;
    double angle2 = 90;
    /** Fixed Albanian text that travels into cutting lists and labels unchanged. */
    std::string label;
    Side side = Side::middle;
    /** The leaf the piece belongs to; absent for frame and divider pieces. */
    std::optional<std::string> leafId;

    bool operator==(const Piece &) const = default;
};

/** One infill; sizes in mm, never negative. */
struct GlassPane
{
    std::string leafId;
    double width = 0;
    double height = 0;
    /** The leaf's own glass type, when it has one. */
    std::optional<std::string> glassId;
    /** A panel rather than glass. */
    bool panel = false;

    bool operator==(const GlassPane &) const = default;
};

/** One leaf as built. */
struct LeafLayout
{
    LeafPtr leaf;
    /** Passive sash of an adapter pair. */
    bool passive = false;
    /** The leaf's share of the outer rectangle. */
    Box fieldBox;
    /** Clear opening inside frame and dividers. */
    Box light;
    /** Sash outline; absent for a fixed leaf. */
    std::optional<Box> sash;
    /** Glass line, where the beads sit. */
    Box glassBox;
};

/** One mullion (vertical division) or transom (horizontal division). */
struct DividerLayout
{
    /** Division id, a point and the divider's number from 1, as in "S1.1". */
    std::string id;
    SplitAxis axis = SplitAxis::vertical;
    Box box;

    bool operator==(const DividerLayout &) const = default;
};

/** The unit as built from a design and a system's geometry: leaves, dividers, pieces to cut and panes.
 *  Never changed after it is built; callers build a new one after every edit. */
class Construction
{
public:
    /** Degenerate sizes give zero or negative boxes, never a failure; a shutter-only design gives empty
     * lists. */
    static Construction of(const Design &design, const SystemGeometry &geometry);

    /** The id of the adapter division of each adapter box. */
    const std::vector<std::string> &adapterIds() const { return m_adapterIds; }
    /** One adapter profile per passive sash. */
    const std::vector<Box> &adapterBoxes() const { return m_adapterBoxes; }
    const Design &design() const { return m_design; }
    const SystemGeometry &geometry() const { return m_geometry; }
    /** In the order of `Design::leaves`. */
    const std::vector<LeafLayout> &leaves() const { return m_leaves; }
    const std::vector<DividerLayout> &dividers() const { return m_dividers; }
    /** Frame, dividers, sashes and beads per leaf, adapters, then all reinforcements. */
    const std::vector<Piece> &pieces() const { return m_pieces; }
    /** One per leaf, in leaf order. */
    const std::vector<GlassPane> &panes() const { return m_panes; }

    // Measures, computed from the lists on every call.

    int sashCount() const;
    int fixedCount() const;
    /** Leaves that are not passive and whose opening carries a handle. */
    int handleCount() const;
    /** Passive sashes, each with its adapter profile. */
    int adapterCount() const;
    /** m² of glass panes. */
    double glassArea() const;
    /** m² of panels. */
    double panelArea() const;
    /** Total length in m of the pieces of that role. */
    double metres(PieceRole role) const;
    /** Leaves whose opening belongs to the family, e.g. "door". */
    int openingCount(const std::string &openingFamily) const;
    /** The named numbers norm formulas are evaluated against, in their fixed order (W, H, P, A, … Q). */
    FormulaVariables variables(int qty = 1) const;

private:
    Construction(Design design, SystemGeometry geometry);

    std::vector<std::string> m_adapterIds;
    std::vector<Box> m_adapterBoxes;
    Design m_design;
    SystemGeometry m_geometry;
    std::vector<LeafLayout> m_leaves;
    std::vector<DividerLayout> m_dividers;
    std::vector<Piece> m_pieces;
    std::vector<GlassPane> m_panes;
};

} // namespace mirovel::engine
