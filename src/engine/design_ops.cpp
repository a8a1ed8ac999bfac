/*
 * Edits an immutable tree of divisions and leaves, and checks a finished tree against size rules.
 * An edit looks up its target by id, builds a replacement for it, and has replaceField copy the
 * path from the root down to it; withRoot then wraps the new root in a new design. Edits that add
 * or remove leaves end with renumber, so leaf ids follow tree order again, while edits inside one
 * leaf or division skip that step. A part stores its size along its division's axis, and full
 * boxes are worked out from the root down. Validation is a separate pass that the edits do not
 * run. The id counter is the one piece of mutable shared state.
 */
#include "engine/design_ops.h"

#include "engine/rounding.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace mirovel::engine {

namespace {

// The smallest parts an edit may leave, and the heights a top light needs.
constexpr double kMinEditPart = 200;
// addTop clamps to the range these two limits leave, and its height check keeps the lower bound
// from passing the upper one.
constexpr double kMinTopLight = 200;
constexpr double kMinBelowTopLight = 300;

// Validation limits.
constexpr double kMinOuter = 300;
// Higher than kMinEditPart: setPartSize accepts a part of 220 mm, and validation then reports it
// as field_too_small.
constexpr double kMinField = 250;
// Sizes are rounded to whole millimetres while a box may hold a fraction: parts totalling 1000 in
// a box of 1000.4 differ by 0.4 and pass.
constexpr double kSumTolerance = 0.5;

/** Feeds new ids; it only grows. Atomic, so designs may be edited on several threads at once
 *  (a design read off the UI thread, heavy work on a worker) without two fields sharing an id. */
std::atomic<std::uint64_t> s_idCounter{0};

// Digits come out lowest first, so each goes in at the front: 37 gives "1", then "11". The
// do-while lets 0 yield "0" rather than an empty string.
std::string base36(std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value > 0);
    return text;
}

/** Prefix, time in microseconds in base 36, then the counter: unique within the run. */
std::string newId(const std::string &prefix)
{
    // A clock set before the epoch gives a negative count; it is raised to 0 below, since the cast
    // to unsigned would wrap it to a huge number.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Two calls within the same microsecond still differ by the counter. Relaxed order is enough,
    // because the increment itself is atomic and no other data is published through it.
    return prefix + base36(static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 0))) +
           std::to_string(s_idCounter.fetch_add(1, std::memory_order_relaxed));
}

/** Each size to a whole millimetre; the last absorbs what the rounding lost against the rounded total. */
std::vector<double> roundKeepingTotal(std::vector<double> sizes, double total)
{
    double sum = 0;
    for (double &size : sizes) {
        size = roundMm(size);
        sum += size;
    }
    // Three sizes of 333.33 for a total of 1000 round to 333 each, 999 together, so the last
    // becomes 334. There must be at least one size, as back() on an empty vector is undefined.
    sizes.back() += roundMm(total) - sum;
    return sizes;
}

// The count must be above zero; split refuses anything below 2 before it gets here.
std::vector<double> equalSizes(int count, double total)
{
    return roundKeepingTotal(std::vector<double>(static_cast<std::size_t>(count), total / count), total);
}

// Null for any other kind of field and for a null pointer, so callers can test the kind and the
// presence in one step.
DivisionPtr asDivision(const FieldPtr &field)
{
    return std::dynamic_pointer_cast<const Division>(field);
}

LeafPtr asLeaf(const FieldPtr &field)
{
    return std::dynamic_pointer_cast<const Leaf>(field);
}

// Pairs parts and sizes by index, so there must be a size for every part. The callback gets the
// new size as well, which lets it fit the subtree to it.
std::vector<Part> withSizes(const std::vector<Part> &parts, const std::vector<double> &sizes,
                            const std::function<FieldPtr(const Part &, double)> &field)
{
    std::vector<Part> result;
    result.reserve(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        result.emplace_back(sizes[i], field(parts[i], sizes[i]));
    return result;
}

/** The tree with the field of that id replaced; subtrees without it are shared, not copied. */
FieldPtr replaceField(const FieldPtr &field, const std::string &id,
                      const std::function<FieldPtr(const FieldPtr &)> &change)
{
    // Tested before descending, so the callback gets the whole subtree and its result is not
    // searched again.
    if (field->id() == id)
        return change(field);
    const auto division = asDivision(field);
    if (!division)
        return field;
    std::vector<Part> parts;
    parts.reserve(division->parts().size());
    bool changed = false;
    for (const Part &part : division->parts()) {
        FieldPtr replaced = replaceField(part.field(), id, change);
        // Compares pointers, not contents. A callback that returns its own argument therefore
        // counts as no change, which is how an edit can refuse from inside the callback.
        changed = changed || replaced != part.field();
        parts.emplace_back(part.size(), std::move(replaced));
    }
    // With an unknown id this holds at every level, and the caller gets back the very root it
    // passed in.
    if (!changed)
        return field;
    return std::make_shared<const Division>(division->copyWith({.parts = std::move(parts)}));
}

Design withRoot(const Design &design, FieldPtr root)
{
    return design.copyWith({.root = std::move(root)});
}

/** Every division's parts multiplied by the factor of its axis, rounded keeping their scaled total. */
FieldPtr scaleByFactors(const FieldPtr &field, double fx, double fy)
{
    const auto division = asDivision(field);
    if (!division)
        return field;
    // Parts of a vertical division stand side by side, so their sizes are widths; those of a
    // horizontal one are heights.
    const double f = division->axis() == SplitAxis::vertical ? fx : fy;
    std::vector<double> sizes;
    double sum = 0;
    for (const Part &part : division->parts()) {
        sizes.push_back(part.size() * f);
        sum += part.size();
    }
    // Parts of 400, 400 and 200 at a factor of 1.001 round to 400, 400 and 200; the scaled total
    // is 1001, so the last becomes 201.
    sizes = roundKeepingTotal(std::move(sizes), sum * f);
    return std::make_shared<const Division>(
        division->copyWith({.parts = withSizes(division->parts(), sizes, [&](const Part &part, double) {
                                return scaleByFactors(part.field(), fx, fy);
                            })}));
}

/** The subtree's heights fitted to a new height: each horizontal division's parts are scaled to the height
 *  its own box now has and rounded keeping that total, so nested divisions add up exactly. */
FieldPtr fitHeight(const FieldPtr &field, double height)
{
    const auto division = asDivision(field);
    if (!division)
        return field;
    // The sizes here are widths and stay as they are; each part spans the full height, so the same
    // height goes down to all of them.
    if (division->axis() == SplitAxis::vertical) {
        std::vector<Part> parts;
        parts.reserve(division->parts().size());
        for (const Part &part : division->parts())
            parts.emplace_back(part.size(), fitHeight(part.field(), height));
        return std::make_shared<const Division>(division->copyWith({.parts = std::move(parts)}));
    }
    double sum = 0;
    for (const Part &part : division->parts())
        sum += part.size();
    // Guards the division by the sum below, and written this way it also catches NaN. Past this
    // point there is at least one part, as roundKeepingTotal needs.
    if (!(sum > 0))
        return field;
    std::vector<double> sizes;
    for (const Part &part : division->parts())
        sizes.push_back(part.size() * height / sum);
    sizes = roundKeepingTotal(std::move(sizes), height);
    // Parts of 500 and 900 fitted to 1100 become 393 and 707. The rounded size is what goes down
    // to the subtree; passing the raw share would leave nested parts adding up to a different
    // height than their box.
    return std::make_shared<const Division>(
        division->copyWith({.parts = withSizes(division->parts(), sizes, [](const Part &part, double size) {
                                return fitHeight(part.field(), size);
                            })}));
}

// The counter is passed by reference through the whole recursion, so numbering carries on from one
// subtree into the next.
FieldPtr renumberField(const FieldPtr &field, int &next)
{
    if (const auto leaf = asLeaf(field)) {
        // The number is used up even when the leaf already has the right id; otherwise the
        // following leaves would get it again.
        const std::string id = "A" + std::to_string(next++);
        if (leaf->id() == id)
            return field;
        // The leaf is rebuilt value by value, so an attribute added to Leaf must be passed here
        // too, or renumbering would drop it.
        return std::make_shared<const Leaf>(id, leaf->opening(), leaf->fill(), leaf->panelModel(),
                                            leaf->glassId());
    }
    // Whatever is not a leaf is used as a division without a check; a third kind of field would
    // need its own branch before this.
    const auto division = asDivision(field);
    std::vector<Part> parts;
    parts.reserve(division->parts().size());
    bool changed = false;
    for (const Part &part : division->parts()) {
        FieldPtr renamed = renumberField(part.field(), next);
        changed = changed || renamed != part.field();
        parts.emplace_back(part.size(), std::move(renamed));
    }
    if (!changed)
        return field;
    return std::make_shared<const Division>(division->copyWith({.parts = std::move(parts)}));
}

/** The number of divisions around the field of that id (0 for the root), or absent for an unknown id. */
std::optional<int> nestingOf(const FieldPtr &field, const std::string &id, int around = 0)
{
    // Added to divisionDepth of the same field, this gives the deepest nesting through it, which
    // is what the depth checks compare with kMaxDesignDepth.
    if (field->id() == id)
        return around;
    if (const auto division = asDivision(field))
        for (const Part &part : division->parts())
            if (auto found = nestingOf(part.field(), id, around + 1))
                return found;
    return std::nullopt;
}

/** The most divisions on one path from the subtree's top to a leaf; 0 for a leaf. */
int divisionDepth(const FieldPtr &field)
{
    const auto division = asDivision(field);
    if (!division)
        return 0;
    int deepest = 0;
    for (const Part &part : division->parts())
        deepest = std::max(deepest, divisionDepth(part.field()));
    return deepest + 1;
}

std::optional<FieldParent> findParent(const FieldPtr &field, const std::string &id)
{
    const auto division = asDivision(field);
    if (!division)
        return std::nullopt;
    for (std::size_t i = 0; i < division->parts().size(); ++i) {
        const FieldPtr &child = division->parts()[i].field();
        // Children are compared, never the field passed in, so the root's id finds nothing. The
        // result shares ownership of the division and outlives the design it came from.
        if (child->id() == id)
            return FieldParent{division, static_cast<int>(i)};
        if (auto found = findParent(child, id))
            return found;
    }
    return std::nullopt;
}

std::optional<FieldSize> findSize(const FieldPtr &field, FieldSize box, const std::string &id)
{
    if (field->id() == id)
        return box;
    const auto division = asDivision(field);
    if (!division)
        return std::nullopt;
    // Each step down replaces one dimension of the box: in a 1200 × 1400 design, a 400 mm part of
    // a vertical division is 400 × 1400, and a 500 mm part of a horizontal division inside it is
    // 400 × 500.
    for (const Part &part : division->parts()) {
        const FieldSize partBox = division->axis() == SplitAxis::vertical ? FieldSize{part.size(), box.height}
                                                                          : FieldSize{box.width, part.size()};
        if (auto found = findSize(part.field(), partBox, id))
            return found;
    }
    return std::nullopt;
}

void validateField(const FieldPtr &field, FieldSize box, std::vector<std::string> &codes)
{
    const auto division = asDivision(field);
    if (!division)
        return;
    // The adapter flag alone is not enough; isAdapter() must agree with it.
    if (division->adapter() && !division->isAdapter())
        codes.push_back("adapter_needs_two_sashes:" + division->id());
    const bool vertical = division->axis() == SplitAxis::vertical;
    const double extent = vertical ? box.width : box.height;
    double sum = 0;
    for (const Part &part : division->parts())
        sum += part.size();
    if (std::abs(sum - extent) > kSumTolerance)
        codes.push_back("parts_do_not_add_up:" + division->id());
    for (const Part &part : division->parts()) {
        // The code carries the division's id, not the part's, so two small parts give the same
        // code twice. The check covers the size along the division's axis.
        if (part.size() < kMinField)
            codes.push_back("field_too_small:" + division->id());
        // The child is measured against the size its part states, so a wrong sum is reported at
        // this division and does not spread to those below.
        validateField(part.field(),
                      vertical ? FieldSize{part.size(), box.height} : FieldSize{box.width, part.size()},
                      codes);
    }
}

} // namespace

FieldPtr DesignOps::find(const FieldPtr &root, const std::string &id)
{
    if (!root)
        return nullptr;
    if (root->id() == id)
        return root;
    if (const auto division = asDivision(root))
        for (const Part &part : division->parts())
            if (FieldPtr found = find(part.field(), id))
                return found;
    return nullptr;
}

std::optional<FieldParent> DesignOps::parentOf(const Design &design, const std::string &id)
{
    return findParent(design.root(), id);
}

std::optional<FieldSize> DesignOps::sizeOf(const Design &design, const std::string &id)
{
    return findSize(design.root(), {design.width(), design.height()}, id);
}

Design DesignOps::split(const Design &design, const std::string &leafId, SplitAxis axis, int count)
{
    const auto box = sizeOf(design, leafId);
    // Null for an unknown id and for a division alike, so both are refused by the check below.
    const auto leaf = asLeaf(find(design.root(), leafId));
    if (!box || !leaf || count < 2)
        return design;
    // The new division must stay readable: the reader refuses trees deeper than the limit.
    if (nestingOf(design.root(), leafId).value_or(0) + 1 > kMaxDesignDepth)
        return design;
    // No minimum applies here: a 600 mm wide leaf split in three gets parts of 200 mm, which
    // validateDesign reports as field_too_small.
    const std::vector<double> sizes =
        equalSizes(count, axis == SplitAxis::vertical ? box->width : box->height);
    std::vector<Part> parts;
    parts.reserve(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The glass id stays behind: each new field starts on the position's glass.
        const Opening opening = i == 0 ? leaf->opening() : Opening::fixed;
        parts.emplace_back(
            sizes[i], std::make_shared<const Leaf>(newId("L"), opening, leaf->fill(), leaf->panelModel()));
    }
    // This id stays with the division, while the leaf ids made above last only until renumber
    // replaces them.
    const auto division = std::make_shared<const Division>(newId("S"), axis, std::move(parts));
    return renumber(
        withRoot(design, replaceField(design.root(), leafId, [&](const FieldPtr &) { return division; })));
}

Design DesignOps::merge(const Design &design, const std::string &fieldId)
{
    const auto parent = parentOf(design, fieldId);
    if (!parent)
        return design;
    const FieldPtr kept = parent->division->parts()[static_cast<std::size_t>(parent->index)].field();
    // The parent is what gets replaced, so the field's siblings and their subtrees drop out of the
    // tree. When the parent is the root, the kept field becomes the new root.
    return renumber(withRoot(
        design, replaceField(design.root(), parent->division->id(), [&](const FieldPtr &) { return kept; })));
}

Design DesignOps::addTop(const Design &design, double height)
{
    // Below 500 mm there is no room for a 200 mm top light over 300 mm of window: refuse.
    if (!(design.height() >= kMinTopLight + kMinBelowTopLight) || std::isnan(height))
        return design;
    // The whole tree goes one level down; it must stay readable.
    if (divisionDepth(design.root()) + 1 > kMaxDesignDepth)
        return design;
    // On a 1400 mm design a request for 1300 becomes 1100 and leaves 300 below. NaN had to be
    // refused earlier, as clamp would hand it straight through.
    const double h = std::clamp(height, kMinTopLight, design.height() - kMinBelowTopLight);
    const double rest = design.height() - h;
    // The old tree is fitted to the remaining height; left at its former heights, its horizontal
    // divisions would no longer add up to their boxes.
    std::vector<Part> parts{{h, std::make_shared<const Leaf>(newId("L"), Opening::fixed)},
                            {rest, fitHeight(design.root(), rest)}};
    // The top light is the first part, so renumber names it "A1" and every former leaf moves up by
    // one.
    return renumber(withRoot(
        design, std::make_shared<const Division>(newId("S"), SplitAxis::horizontal, std::move(parts))));
}

Design DesignOps::setLeaf(const Design &design, const std::string &leafId,
                          const std::function<Leaf(const Leaf &)> &change)
{
    return withRoot(design, replaceField(design.root(), leafId, [&](const FieldPtr &field) -> FieldPtr {
                        const auto leaf = asLeaf(field);
                        // The id of a division leaves the tree as it was, and the change is not
                        // called.
                        return leaf ? std::make_shared<const Leaf>(change(*leaf)) : field;
                    }));
}

Design DesignOps::setAdapter(const Design &design, const std::string &divisionId, bool adapter,
                             std::optional<int> passive)
{
    return withRoot(design, replaceField(design.root(), divisionId, [&](const FieldPtr &field) -> FieldPtr {
                        const auto division = asDivision(field);
                        if (!division)
                            return field;
                        // Without a passive index the division keeps the one it has, so the
                        // adapter can be switched on and off without losing it.
                        return std::make_shared<const Division>(division->copyWith(
                            {.adapter = adapter, .passive = passive.value_or(division->passive())}));
                    }));
}

Design DesignOps::adapterPair(const Design &design, const std::string &divisionId, int index, int passive)
{
    const auto division = asDivision(find(design.root(), divisionId));
    if (!division || index < 0)
        return design;
    const auto &parts = division->parts();
    const auto first = static_cast<std::size_t>(index);
    // The pair needs a right-hand part, so the last index is refused along with those beyond it.
    if (first + 1 >= parts.size())
        return design;
    // The division is itself the pair: no level is added and no leaf moves, so neither the depth
    // check nor renumbering is needed.
    if (parts.size() == 2)
        return setAdapter(design, divisionId, true, passive);
    // The pair becomes a division inside this one, taking both parts' subtrees a level down.
    const int pairDepth =
        nestingOf(design.root(), divisionId).value_or(0) + 2 +
        std::max(divisionDepth(parts[first].field()), divisionDepth(parts[first + 1].field()));
    // The 2 stands for this division and the new pair inside it: two leaves paired in a root
    // division give 0 + 2 + 0 = 2.
    if (pairDepth > kMaxDesignDepth)
        return design;
    const auto pair = std::make_shared<const Division>(
        newId("S"), division->axis(), std::vector<Part>{parts[first], parts[first + 1]}, true, passive);
    std::vector<Part> outer(parts.begin(), parts.begin() + index);
    // The pair takes the place of both parts at their combined size, so the outer total holds:
    // 400, 500 and 600 paired at index 1 become 400 and 1100, with 500 and 600 inside.
    outer.emplace_back(parts[first].size() + parts[first + 1].size(), pair);
    outer.insert(outer.end(), parts.begin() + index + 2, parts.end());
    const auto rebuilt = std::make_shared<const Division>(division->copyWith({.parts = std::move(outer)}));
    return renumber(
        withRoot(design, replaceField(design.root(), divisionId, [&](const FieldPtr &) { return rebuilt; })));
}

// Leaf ids a caller kept from before an edit may now name another leaf: splitting "A1" in two
// turns the old "A2" into "A3".
Design DesignOps::renumber(const Design &design)
{
    int next = 1;
    return withRoot(design, renumberField(design.root(), next));
}

Design DesignOps::resize(const Design &design, std::optional<double> width, std::optional<double> height)
{
    const double newWidth = width.value_or(design.width());
    const double newHeight = height.value_or(design.height());
    // The current width and height must not be zero. A side that is not given has a factor of 1,
    // yet its parts still go through the rounding.
    const double fx = newWidth / design.width();
    const double fy = newHeight / design.height();
    return design.copyWith(
        {.width = newWidth, .height = newHeight, .root = scaleByFactors(design.root(), fx, fy)});
}

Design DesignOps::setPartSize(const Design &design, const std::string &divisionId, int index, double size)
{
    return withRoot(design, replaceField(design.root(), divisionId, [&](const FieldPtr &field) -> FieldPtr {
                        const auto division = asDivision(field);
                        if (!division || division->parts().size() < 2 || index < 0 ||
                            static_cast<std::size_t>(index) >= division->parts().size())
                            return field;
                        const auto &parts = division->parts();
                        const auto at = static_cast<std::size_t>(index);
                        // The next part gives or takes the difference, and for the last part the
                        // one before it. The check for two parts keeps at - 1 from wrapping below
                        // zero.
                        const std::size_t neighbour = at + 1 < parts.size() ? at + 1 : at - 1;
                        if (size < kMinEditPart)
                            return field;
                        // With parts of 500 and 700, setting the first to 600 leaves 700 - (600 -
                        // 500) = 600, so the sum stays at 1200.
                        const double neighbourSize = parts[neighbour].size() - (size - parts[at].size());
                        if (neighbourSize < kMinEditPart)
                            return field;
                        std::vector<Part> changed = parts;
                        changed[at] = Part(size, parts[at].field());
                        changed[neighbour] = Part(neighbourSize, parts[neighbour].field());
                        return std::make_shared<const Division>(
                            division->copyWith({.parts = std::move(changed)}));
                    }));
}

std::vector<std::string> validateDesign(const Design &design)
{
    std::vector<std::string> codes;
    // The minimum applies to the bare width and height, while the maximum below counts extensions
    // too. Exactly 300 mm passes, as do the maximum values themselves.
    if (design.width() < kMinOuter || design.height() < kMinOuter)
        codes.emplace_back("too_small");
    if (design.extLeft() + design.width() + design.extRight() > kMaxOuterWidth ||
        design.totalHeight() > kMaxOuterHeight)
        codes.emplace_back("too_large");
    // The tree is walked even when the outer size has already failed, so one call returns the
    // codes for both.
    validateField(design.root(), {design.width(), design.height()}, codes);
    return codes;
}

} // namespace mirovel::engine
