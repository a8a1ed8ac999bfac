/*
 * Computes the counts, areas and lengths of a finished `Construction` and gathers them into the
 * variables for norm formulas. Each measure goes through the stored lists again and caches
 * nothing, so the results follow from the lists alone. Lists are in mm; areas come out in m² and
 * bar lengths in m. `variables` calls the other measures and adds figures taken straight from the
 * design.
 */
#include "engine/construction.h"

#include <algorithm>

namespace mirovel::engine {

namespace {

constexpr double kMillimetresPerMetre = 1000;
constexpr double kSquareMillimetresPerSquareMetre = 1000000;

template <typename Predicate> int countLeaves(const std::vector<LeafLayout> &leaves, Predicate predicate)
{
    return static_cast<int>(std::count_if(leaves.begin(), leaves.end(), predicate));
}

// Adds up either the panels or the glass, so the two calls together cover each pane once. A pane
// of 1000 × 1200 mm counts as 1.2 m².
double paneArea(const std::vector<GlassPane> &panes, bool panel)
{
    double area = 0;
    for (const GlassPane &pane : panes)
        if (pane.panel == panel)
            area += pane.width * pane.height / kSquareMillimetresPerSquareMetre;
    return area;
}

} // namespace

int Construction::sashCount() const
{
    return countLeaves(m_leaves, [](const LeafLayout &layout) { return layout.sash.has_value(); });
}

// The exact complement of `sashCount`: the two add up to the number of leaves.
int Construction::fixedCount() const
{
    return countLeaves(m_leaves, [](const LeafLayout &layout) { return !layout.sash.has_value(); });
}

int Construction::handleCount() const
{
    // The passive sash of an adapter pair is opened from its active partner: no handle of its own.
    return countLeaves(m_leaves, [](const LeafLayout &layout) {
        return !layout.passive && hasHandle(layout.leaf->opening());
    });
}

// Tests what the builder tests before it adds an adapter, so the result matches the number of
// adapter boxes.
int Construction::adapterCount() const
{
    return countLeaves(m_leaves,
                       [](const LeafLayout &layout) { return layout.passive && layout.sash.has_value(); });
}

double Construction::glassArea() const
{
    return paneArea(m_panes, false);
}

double Construction::panelArea() const
{
    return paneArea(m_panes, true);
}

// Sums cut lengths, so weld and end allowances are included; a role without pieces gives 0.
double Construction::metres(PieceRole role) const
{
    double length = 0;
    for (const Piece &piece : m_pieces)
        if (piece.role == role)
            length += piece.length;
    return length / kMillimetresPerMetre;
}

int Construction::openingCount(const std::string &openingFamily) const
{
    // The comparison is exact, so a family name that no leaf has gives 0.
    return countLeaves(
        m_leaves, [&](const LeafLayout &layout) { return family(layout.leaf->opening()) == openingFamily; });
}

FormulaVariables Construction::variables(int qty) const
{
    // Taken from the design, so W, H, P and A keep their values for a shutter-only design, whose
    // empty lists turn the counts, glass areas and bar lengths into 0.
    const double w = m_design.width();
    const double h = m_design.height();
    const auto &shutter = m_design.shutter();
    // The shutter covers the extensions beside the frame and the height up to its box.
    const double shutterArea = shutter ? (w + m_design.extLeft() + m_design.extRight()) *
                                             m_design.shutterHeight() / kSquareMillimetresPerSquareMetre
                                       : 0;
    // W and H stay in mm while P is in m and A in m²: 1200 × 1500 gives P = 5.4 and A = 1.8. FL
    // includes the threshold, so the bottom bar counts in either form. `qty` only fills Q; the
    // other values are for one unit and are not multiplied by it.
    return FormulaVariables{
        {"W", w},
        {"H", h},
        {"P", (w + h) * 2 / kMillimetresPerMetre},
        {"A", w * h / kSquareMillimetresPerSquareMetre},
        {"S", static_cast<double>(sashCount())},
        {"F", static_cast<double>(fixedCount())},
        {"M", static_cast<double>(m_dividers.size())},
        {"HN", static_cast<double>(handleCount())},
        {"G", glassArea()},
        {"PA", panelArea()},
        {"FL", metres(PieceRole::frame) + metres(PieceRole::threshold)},
        {"SL", metres(PieceRole::sash)},
        {"ML", metres(PieceRole::mullion) + metres(PieceRole::transom)},
        {"BL", metres(PieceRole::bead)},
        {"AD", static_cast<double>(adapterCount())},
        {"AL", metres(PieceRole::adapter)},
        {"RL", metres(PieceRole::reinforcement)},
        {"TH", m_design.threshold() ? 1.0 : 0.0},
        {"RB", shutter ? shutter->box() : 0.0},
        {"RA", shutterArea},
        {"Q", static_cast<double>(qty)},
    };
}

} // namespace mirovel::engine
