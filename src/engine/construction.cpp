/*
 * Turns a design and a system's geometry into the boxes, bars to cut and panes of a
 * `Construction`. `Construction::of` sets up a `Builder`, whose `walk` goes down the field tree,
 * shares out the outer rectangle in mm and records leaves, dividers and panes. The add steps then
 * work out the bars from those lists, so the walk has to come first. The finished lists are moved
 * into the `Construction`. Label words and `Box` arithmetic used along the way are defined here
 * too.
 */
#include "engine/construction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace mirovel::engine {

namespace {

/** An edge within this distance of the outer box's edge lies on the frame. */
constexpr double kEdgeTolerance = 0.01;
/** The adapter profile's width as a share of the mullion face. */
constexpr double kAdapterShare = 0.7;
/** Extra clearance beside the sash overlap where two sashes meet on an adapter. */
constexpr double kAdapterClearance = 2;
// Doubles as the mark of a welded bar: `addReinforcements` compares a piece's angle with this
// constant to decide whether a weld has to come off again. Beads share the angle without being
// welded, which works only because they are skipped before that test.
constexpr double kMitre = 45;
constexpr double kSquare = 90;

// The order in which the sash bars and beads of a leaf enter the piece list; `middle` is left out
// because it is no edge.
const Side kSashSides[] = {Side::top, Side::bottom, Side::left, Side::right};

// What lies between a field box's edges and its light, in the argument order of `Box::inset`.
struct Margins
{
    double left;
    double top;
    double right;
    double bottom;
};

/** Each passive leaf id with the id of the first adapter division, in pre-order, that names it. */
std::unordered_map<std::string, std::string> passiveDivisions(const Design &design)
{
    std::unordered_map<std::string, std::string> result;
    // `try_emplace` leaves an existing entry alone, so a leaf id named twice keeps its first
    // division; plain assignment would keep the last.
    for (const DivisionPtr &adapter : design.adapters())
        result.try_emplace(*adapter->passiveLeafId(), adapter->id());
    return result;
}

/** Walks a design's tree once and collects what the construction holds. */
class Builder
{
public:
    Builder(const Design &design, const SystemGeometry &geometry)
        : m_design(design), m_geometry(geometry), m_outer{0, 0, design.width(), design.height()},
          m_bottomFace(design.threshold() ? geometry.thresholdFace : geometry.frameFace),
          m_passiveDivisions(passiveDivisions(design)),
          m_adapterInset(geometry.sashOverlap + kAdapterClearance),
          m_weld(geometry.welded ? 2 * geometry.weldAllowance : 0)
    {}

    void build()
    {
        walk(m_design.root(), m_outer);
        addFramePieces();
        addDividerPieces();
        addLeafPieces();
        addAdapters();
        // Has to stay last: it derives steel from the pieces present at that moment, so a bar
        // added afterwards would get none.
        addReinforcements();
    }

    // `adapterIds` and `adapterBoxes` run in parallel: entry i of one belongs to entry i of the
    // other. `Construction::of` moves all these lists out, which leaves the builder spent.
    std::vector<std::string> adapterIds;
    std::vector<Box> adapterBoxes;
    std::vector<LeafLayout> leaves;
    std::vector<DividerLayout> dividers;
    std::vector<Piece> pieces;
    std::vector<GlassPane> panes;

private:
    // Positions are sums of part sizes, so an edge on the frame can miss the outer edge by a
    // rounding error; an exact comparison would then give it half a divider instead of the frame
    // face.
    bool near(double a, double b) const { return std::abs(a - b) <= kEdgeTolerance; }

    /** Frame face on the outer edges (the threshold's at the bottom when there is one), half a divider
     * inside. */
    Margins margins(const Box &box) const
    {
        const double inside = m_geometry.mullionFace / 2;
        return {near(box.x, m_outer.x) ? m_geometry.frameFace : inside,
                near(box.y, m_outer.y) ? m_geometry.frameFace : inside,
                near(box.right(), m_outer.right()) ? m_geometry.frameFace : inside,
                near(box.bottom(), m_outer.bottom()) ? m_bottomFace : inside};
    }

    // `left` and `right` replace the margin on that side, but only for a leaf. A division ignores
    // them and takes its margins from its own box.
    void walk(const FieldPtr &field, const Box &box, std::optional<double> left = std::nullopt,
              std::optional<double> right = std::nullopt)
    {
        if (const auto leaf = std::dynamic_pointer_cast<const Leaf>(field)) {
            walkLeaf(leaf, box, left, right);
            return;
        }
        const auto division = std::dynamic_pointer_cast<const Division>(field);
        // A null field adds nothing to the lists.
        if (!division)
            return;
        const auto &parts = division->parts();
        if (division->isAdapter()) {
            // Two sashes meet on the adapter: no divider, a small meeting margin on each side.
            const double first = parts[0].size();
            // Needs two parts and lays them side by side along x. Only the meeting edges get the
            // adapter inset; the outer edges pass no value and so keep the margins found from the
            // box.
            walk(parts[0].field(), {box.x, box.y, first, box.h}, std::nullopt, m_adapterInset);
            walk(parts[1].field(), {box.x + first, box.y, parts[1].size(), box.h}, m_adapterInset);
            return;
        }
        const bool vertical = division->axis() == SplitAxis::vertical;
        const Margins m = margins(box);
        const double half = m_geometry.mullionFace / 2;
        // Runs along the part boundaries, which are the centre lines of the dividers. Parts of 500
        // and 700 with a mullion face of 80 give fields 0–500 and 500–1200 and a divider from 460
        // to 540; each field then loses 40 to it through `margins`.
        double position = vertical ? box.x : box.y;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const double size = parts[i].size();
            const Box partBox =
                vertical ? Box{position, box.y, size, box.h} : Box{box.x, position, box.w, size};
            position += size;
            // No divider follows the last part. Each is recorded before the part ahead of it is
            // walked, so it precedes the dividers nested in that part.
            if (i + 1 < parts.size()) {
                // The length is cut back by the margins of the whole division's box, so the bar
                // ends at the face of the frame or of the enclosing divider and does not run
                // through it.
                const Box dividerBox = vertical ? Box{position - half, box.y + m.top, m_geometry.mullionFace,
                                                      box.h - m.top - m.bottom}
                                                : Box{box.x + m.left, position - half,
                                                      box.w - m.left - m.right, m_geometry.mullionFace};
                dividers.push_back(
                    {division->id() + "." + std::to_string(i + 1), division->axis(), dividerBox});
            }
            walk(parts[i].field(), partBox);
        }
    }

    void walkLeaf(const LeafPtr &leaf, const Box &box, std::optional<double> left,
                  std::optional<double> right)
    {
        Margins m = margins(box);
        m.left = left.value_or(m.left);
        m.right = right.value_or(m.right);
        const Box light = box.inset(m.left, m.top, m.right, m.bottom);
        std::optional<Box> sash;
        Box glassLine = light;
        if (leaf->opening() != Opening::fixed) {
            const double overlap = m_geometry.sashOverlap;
            const double face = m_geometry.sashFace;
            sash = light.inset(-overlap, -overlap, -overlap, -overlap);
            glassLine = sash->inset(face, face, face, face);
        }
        const bool passive = m_passiveDivisions.contains(leaf->id());
        leaves.push_back({leaf, passive, box, light, sash, glassLine});
        const double gap = sash ? m_geometry.glassGapSash : m_geometry.glassGapFixed;
        // Boxes keep negative sizes when the profiles take more than the field offers; only the
        // pane is held at zero, so its area can't turn negative.
        panes.push_back({leaf->id(), std::max(0.0, glassLine.w - 2 * gap),
                         std::max(0.0, glassLine.h - 2 * gap), leaf->glassId(), leaf->fill() == Fill::panel});
    }

    void addPiece(PieceRole role, double length, double angle, std::string label, Side side,
                  std::optional<std::string> leafId = std::nullopt)
    {
        pieces.push_back({role, length, angle, angle, std::move(label), side, std::move(leafId)});
    }

    void addFramePieces()
    {
        const double width = m_design.width();
        const double height = m_design.height();
        addPiece(PieceRole::frame, width + m_weld, kMitre,
                 labelWord(PieceRole::frame) + " · " + sideWord(Side::top), Side::top);
        addPiece(PieceRole::frame, height + m_weld, kMitre,
                 labelWord(PieceRole::frame) + " · " + sideWord(Side::left), Side::left);
        addPiece(PieceRole::frame, height + m_weld, kMitre,
                 labelWord(PieceRole::frame) + " · " + sideWord(Side::right), Side::right);
        // The threshold stands between the two upright frame bars, hence square cuts, no weld and
        // a face less at each end: width 1000 with a frame face of 70 gives 860. Without one, the
        // bottom bar is cut like the top bar.
        if (m_design.threshold())
            addPiece(PieceRole::threshold, width - 2 * m_geometry.frameFace, kSquare,
                     labelWord(PieceRole::threshold), Side::bottom);
        else
            addPiece(PieceRole::frame, width + m_weld, kMitre,
                     labelWord(PieceRole::frame) + " · " + sideWord(Side::bottom), Side::bottom);
    }

    void addDividerPieces()
    {
        // The divider's box shows only its visible length between the faces; the bar is longer by
        // the allowance at both ends.
        const double ends = 2 * m_geometry.mullionAllowance;
        for (const DividerLayout &divider : dividers) {
            if (divider.axis == SplitAxis::horizontal)
                addPiece(PieceRole::transom, divider.box.w + ends, kSquare,
                         labelWord(PieceRole::transom) + " " + divider.id, Side::middle);
            else
                addPiece(PieceRole::mullion, divider.box.h + ends, kSquare,
                         labelWord(PieceRole::mullion) + " " + divider.id, Side::middle);
        }
    }

    void addLeafPieces()
    {
        for (const LeafLayout &layout : leaves) {
            const std::string &id = layout.leaf->id();
            if (layout.sash)
                for (const Side side : kSashSides) {
                    // Top and bottom bars take the sash's width, the upright ones its height.
                    const bool across = side == Side::top || side == Side::bottom;
                    addPiece(PieceRole::sash, (across ? layout.sash->w : layout.sash->h) + m_weld, kMitre,
                             id + " · " + labelWord(PieceRole::sash) + " · " + sideWord(side), side, id);
                }
            // Beads are cut to the glass line itself: they are not welded.
            for (const Side side : kSashSides) {
                const bool across = side == Side::top || side == Side::bottom;
                addPiece(PieceRole::bead, across ? layout.glassBox.w : layout.glassBox.h, kMitre,
                         id + " · " + labelWord(PieceRole::bead) + " · " + sideWord(side), side, id);
            }
        }
    }

    void addAdapters()
    {
        const double width = kAdapterShare * m_geometry.mullionFace;
        for (const LeafLayout &layout : leaves) {
            if (!layout.passive || !layout.sash)
                continue;
            const Box &sash = *layout.sash;
            const Box &field = layout.fieldBox;
            // The adapter sits on the edge where this sash meets its partner; ties go left.
            const double toRight = std::abs(sash.right() - field.right());
            // On the meeting side the sash stops just the clearance of 2 mm short of the field's
            // edge, while on a frame side the gap is the frame face less the overlap, say 70 − 8 =
            // 62. The smaller gap therefore marks the meeting edge.
            const double toLeft = std::abs(sash.x - field.x);
            const double edge = toRight < toLeft ? field.right() : field.x;
            adapterBoxes.push_back({edge - width / 2, sash.y, width, sash.h});
            // `at` can't throw here: `passive` was set in `walkLeaf` from this same map.
            adapterIds.push_back(m_passiveDivisions.at(layout.leaf->id()));
        }
        // Same condition as in the loop above, so there is one piece per adapter box, in the same
        // order. A passive leaf that is fixed gets neither.
        for (const LeafLayout &layout : leaves)
            if (layout.passive && layout.sash)
                addPiece(PieceRole::adapter, layout.sash->h, kSquare,
                         labelWord(PieceRole::adapter) + " · " + layout.leaf->id(), Side::middle,
                         layout.leaf->id());
    }

    /** Steel inside every frame, divider, sash and adapter profile; thresholds and beads have none. */
    void addReinforcements()
    {
        // The count is taken before the loop because the loop appends to the same list; testing
        // against the growing size would reinforce the reinforcements without end.
        const std::size_t profiles = pieces.size();
        for (std::size_t i = 0; i < profiles; ++i) {
            // A copy, since `addPiece` may reallocate the vector and leave a reference into it
            // dangling.
            const Piece piece = pieces[i];
            if (piece.role == PieceRole::threshold || piece.role == PieceRole::bead)
                continue;
            // The weld allowance is burnt off the profile and the steel does not need it, so it
            // comes off along with the deduction at both ends: a bar of 1206 with a weld of 6 and
            // a deduction of 10 gives 1180.
            const double weld = piece.angle1 == kMitre ? m_weld : 0;
            const double length = std::max(0.0, piece.length - 2 * m_geometry.reinforcementDeduction - weld);
            addPiece(PieceRole::reinforcement, length, kSquare,
                     labelWord(PieceRole::reinforcement) + " · " + piece.label, piece.side, piece.leafId);
        }
    }

    // Both are held by reference, so the caller's objects must outlive the builder;
    // `Construction::of` uses it only within its own call.
    const Design &m_design;
    const SystemGeometry &m_geometry;
    const Box m_outer;
    const double m_bottomFace;
    /** The id of the adapter division of each passive leaf id; a lookup per leaf keeps building linear in
     *  the number of fields however many adapter pairs a design has. */
    const std::unordered_map<std::string, std::string> m_passiveDivisions;
    // Distance from the meeting edge to the light. With an overlap of 8 it is 10; the sash grows
    // back by 8 and ends 2 mm short of the edge, so the two sashes stand 4 mm apart.
    const double m_adapterInset;
    /** Weld allowance of both ends of a welded profile. */
    const double m_weld;
};

/** The number with exactly one decimal and a decimal point whatever the process locale; a value
 *  lying exactly halfway between two tenths goes away from zero, where printf would go to even. */
std::string oneDecimal(double value)
{
    // 0.25 gives 5, an odd count, so it becomes (5 + 1) / 2 / 10 = 0.3. 0.15 has no exact binary
    // form; the `fma` test finds the remainder lost in the product and leaves the value to normal
    // rounding.
    const double twentieths = value * 20;
    // A tie is an odd number of twentieths with nothing lost in the multiplication.
    if (std::isfinite(twentieths) && twentieths == std::trunc(twentieths) &&
        std::fma(value, 20, -twentieths) == 0 && std::fmod(twentieths, 2) != 0)
        value = (twentieths + (twentieths > 0 ? 1 : -1)) / 2 / 10;
    // Fixed notation writes out all digits: the largest double has 309 before the point, which
    // fits together with sign, point and decimal.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

} // namespace

Box Box::inset(double left, double top, double right, double bottom) const
{
    // Nothing is clamped: a width of 50 less 40 on both sides becomes −30.
    return {x + left, y + top, w - left - right, h - top - bottom};
}

std::string Box::toString() const
{
    return "Box(" + oneDecimal(x) + ", " + oneDecimal(y) + ", " + oneDecimal(w) + " × " + oneDecimal(h) + ")";
}

std::string sideWord(Side side)
{
    switch (side) {
    case Side::top:
        return "lart";
    case Side::bottom:
        return "poshtë";
    case Side::left:
        return "majtas";
    case Side::right:
        return "djathtas";
    case Side::middle:
        return "";
    }
    return "";
}

std::string labelWord(PieceRole role)
{
    switch (role) {
    case PieceRole::frame:
        return "Rama";
    case PieceRole::threshold:
        return "Pragu";
    case PieceRole::mullion:
        return "Mbajtëse vertikale";
    case PieceRole::transom:
        return "Mbajtëse horizontale";
    case PieceRole::sash:
        return "Krah";
    case PieceRole::bead:
        return "Llajsne";
    case PieceRole::reinforcement:
        return "Armaturë";
    case PieceRole::adapter:
        return "Adapter";
    }
    return "";
}

std::string toName(PieceRole role)
{
    switch (role) {
    case PieceRole::frame:
        return "frame";
    case PieceRole::threshold:
        return "threshold";
    case PieceRole::mullion:
        return "mullion";
    case PieceRole::transom:
        return "transom";
    case PieceRole::sash:
        return "sash";
    case PieceRole::bead:
        return "bead";
    case PieceRole::reinforcement:
        return "reinforcement";
    case PieceRole::adapter:
        return "adapter";
    }
    // Reached only by a value outside the enumerators, which is then named like a frame.
    return "frame";
}

Construction::Construction(Design design, SystemGeometry geometry)
    : m_design(std::move(design)), m_geometry(geometry)
{}

Construction Construction::of(const Design &design, const SystemGeometry &geometry)
{
    Construction construction(design, geometry);
    // A shutter-only design keeps its design and geometry but skips the builder, so no frame bars
    // arise from its width and height.
    if (design.shutterOnly())
        return construction;
    Builder builder(design, geometry);
    builder.build();
    construction.m_adapterIds = std::move(builder.adapterIds);
    construction.m_adapterBoxes = std::move(builder.adapterBoxes);
    construction.m_leaves = std::move(builder.leaves);
    construction.m_dividers = std::move(builder.dividers);
    construction.m_pieces = std::move(builder.pieces);
    construction.m_panes = std::move(builder.panes);
    return construction;
}

} // namespace mirovel::engine
