#pragma once

#include "engine/design.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::engine {

/** Width and height of a field's box in mm. */
struct FieldSize
{
    double width = 0;
    double height = 0;

    bool operator==(const FieldSize &) const = default;
};

/** The division that directly holds a field, and the index of its part. */
struct FieldParent
{
    DivisionPtr division;
    int index = 0;
};

/** Every structural edit of a design tree. Each returns a new design and leaves its argument as it was;
 *  edits that are refused return the design unchanged, silently. An edit that would nest divisions deeper
 *  than kMaxDesignDepth is refused, so every edited design reads back. */
class DesignOps
{
public:
    DesignOps() = delete;

    /** The field with that id in the subtree, or null. */
    static FieldPtr find(const FieldPtr &root, const std::string &id);
    /** Absent for the root and for unknown ids. */
    static std::optional<FieldParent> parentOf(const Design &design, const std::string &id);
    /** The field's box, or absent for an unknown id. */
    static std::optional<FieldSize> sizeOf(const Design &design, const std::string &id);

    /** The leaf replaced by `count` equal whole-millimetre parts; part 0 keeps the opening, the rest are
     * fixed. */
    static Design split(const Design &design, const std::string &leafId, SplitAxis axis, int count);
    /** The division directly holding the field replaced by that field alone. */
    static Design merge(const Design &design, const std::string &fieldId);
    /** A fixed glass top light of 200 … height − 300 mm above the whole tree, whose heights are scaled
     *  into the rest; refused on a design lower than 500 mm. */
    static Design addTop(const Design &design, double height);
    static Design setLeaf(const Design &design, const std::string &leafId,
                          const std::function<Leaf(const Leaf &)> &change);
    static Design setAdapter(const Design &design, const std::string &divisionId, bool adapter,
                             std::optional<int> passive = std::nullopt);
    /** Parts index and index + 1 of the division made an adapter pair, nested when it has more parts. */
    static Design adapterPair(const Design &design, const std::string &divisionId, int index, int passive);
    /** Leaves named "A1" … "An" in depth-first order; divisions keep their ids. */
    static Design renumber(const Design &design);
    /** The design at the new outer size, every division's parts scaled and rounded keeping their total. */
    static Design resize(const Design &design, std::optional<double> width, std::optional<double> height);
    /** One part set to the size and its neighbour taking up the difference; refused under 200 mm. */
    static Design setPartSize(const Design &design, const std::string &divisionId, int index, double size);
};

/** The widest and highest a system makes, in mm, extensions and shutter box included: a larger
 *  design is "too_large". */
inline constexpr double kMaxOuterWidth = 6000;
inline constexpr double kMaxOuterHeight = 4000;

/** The codes of what is wrong with a design, in walking order; empty when it is sound. Never throws. */
std::vector<std::string> validateDesign(const Design &design);

} // namespace mirovel::engine
