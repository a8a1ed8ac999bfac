/*
 * Builds, copies, compares and stores the tree that describes one drawn position. Reading starts
 * in Design::fromJson, which takes the scalar values and hands the root to Field::fromJson; from
 * there readField and readDivision call each other down to the leaves, counting depth on the way.
 * Writing runs the same path back through the toJson methods, leaving out several values that the
 * readers restore as defaults, so the two sides must change together. Nodes are held as const and
 * shared, so copyWith returns new objects that reuse the untouched subtrees. Queries on the whole
 * design go through walkPreOrder.
 */
#include "engine/design.h"

#include "engine/json_read.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

namespace mirovel::engine {

namespace {

/** An extension profile is as wide as it is given; a width of 0 or less (or no number) means none. */
double extensionWidth(double mm)
{
    // The comparison is false for NaN, so NaN becomes 0 as well; std::max(mm, 0.0) would let it
    // through.
    return mm > 0 ? mm : 0.0;
}

// Used in both directions, by nameIn and parseIn. The first row is the fallback for both, so
// `fixed` has to stay on top. The strings are the stored names: renaming one makes designs saved
// with it read as `fixed`. The array size must equal the number of rows, since a spare row would
// hold a null name.
constexpr std::array<std::pair<Opening, const char *>, 13> kOpeningNames{{
    {Opening::fixed, "fixed"},
    {Opening::turnLeft, "turnLeft"},
    {Opening::turnRight, "turnRight"},
    {Opening::tiltTurnLeft, "tiltTurnLeft"},
    {Opening::tiltTurnRight, "tiltTurnRight"},
    {Opening::tilt, "tilt"},
    {Opening::topHung, "topHung"},
    {Opening::slideLeft, "slideLeft"},
    {Opening::slideRight, "slideRight"},
    {Opening::doorInLeft, "doorInLeft"},
    {Opening::doorInRight, "doorInRight"},
    {Opening::doorOutLeft, "doorOutLeft"},
    {Opening::doorOutRight, "doorOutRight"},
}};

// `strap` comes first because it is the fallback, matching the default drive of the Shutter
// constructor.
constexpr std::array<std::pair<ShutterDrive, const char *>, 4> kDriveNames{{
    {ShutterDrive::strap, "strap"},
    {ShutterDrive::crank, "crank"},
    {ShutterDrive::motor, "motor"},
    {ShutterDrive::remote, "remote"},
}};

// `top` must stay first: Shutter::toJson leaves this mount out, and an absent key is read back as
// the first row.
constexpr std::array<std::pair<ShutterMount, const char *>, 3> kMountNames{{
    {ShutterMount::top, "top"},
    {ShutterMount::facade, "facade"},
    {ShutterMount::wall, "wall"},
}};

// Linear search by value; the tables are short, and their order matters only for the fallback.
template <typename Enum, std::size_t N>
std::string nameIn(const std::array<std::pair<Enum, const char *>, N> &names, Enum value)
{
    for (const auto &[candidate, name] : names)
        if (candidate == value)
            return name;
    // Reached only by a value without a row, which is then stored under the fallback name. A new
    // enumerator therefore needs its row, or it is lost on the next save.
    return names.front().second;
}

/** The value of that name in declaration order; the first value for any other JSON value. */
template <typename Enum, std::size_t N>
Enum parseIn(const std::array<std::pair<Enum, const char *>, N> &names, const Json *value)
{
    // A null pointer stands for an absent key. The type is tested first because get_ref demands a
    // string, and it returns a reference, so the text is not copied.
    if (value && value->is_string()) {
        const auto &text = value->get_ref<const std::string &>();
        for (const auto &[candidate, name] : names)
            if (text == name)
                return candidate;
    }
    return names.front().first;
}

/** Truncates towards zero; values beyond int are held at its limits instead of overflowing. */
int truncatedInt(double value)
{
    // std::clamp passes NaN through, and converting NaN to int is undefined behaviour.
    if (std::isnan(value))
        return 0;
    // Clamping happens while the value is still a double, because the cast is only defined within
    // the range of int. 1.9 gives 1, -1.9 gives -1, and 1e12 gives INT_MAX.
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

// Declared ahead because readDivision and readField call each other.
FieldPtr readField(const Json &json, int depth);

/** `depth` counts the divisions around this one. The check comes before any child is read, so a
 *  stored tree of any depth costs at most kMaxDesignDepth frames of the stack. */
Division readDivision(const Json &json, int depth)
{
    // readField has already checked this, but Division::fromJson arrives here directly.
    requireJsonObject(json, "Division");
    // The outermost division has depth 0, so with a limit of 64 the depths 0 to 63 are accepted
    // and a 65th nested division is refused.
    if (depth >= kMaxDesignDepth)
        throw JsonReadError("Design: divisions are nested deeper than " + std::to_string(kMaxDesignDepth) +
                            " levels");
    std::string id = requiredString(json, "id", "Division");
    // Anything but the text "horizontal" gives a vertical division; an unknown axis is not an
    // error.
    const SplitAxis axis =
        equalsText(json, "axis", "horizontal") ? SplitAxis::horizontal : SplitAxis::vertical;
    const bool adapter = isTrue(json, "adapter");
    // Kept as stored, without limiting it to 0 or 1; passiveLeafId clamps it when it picks a part.
    const int passive = truncatedInt(optionalNumber(json, "passive", 0, "Division"));
    const Json *partsJson = jsonMember(json, "parts");
    if (!partsJson || !partsJson->is_array())
        throw JsonReadError("Division: 'parts' must be a list");
    // Every edit and the rounding of part sizes rely on a division holding at least one part.
    if (partsJson->empty())
        throw JsonReadError("Division: 'parts' must hold at least one part");
    std::vector<Part> parts;
    parts.reserve(partsJson->size());
    for (const Json &entry : *partsJson) {
        requireJsonObject(entry, "Part");
        const double size = requiredNumber(entry, "size", "Part");
        const Json *field = jsonMember(entry, "field");
        if (!field || !field->is_object())
            throw JsonReadError("Part: 'field' must be an object");
        // One more division surrounds the child. If reading it throws, the parts collected so far
        // are released with the local vector and no half-built division escapes.
        parts.emplace_back(size, readField(*field, depth + 1));
    }
    return Division(std::move(id), axis, std::move(parts), adapter, passive);
}

FieldPtr readField(const Json &json, int depth)
{
    requireJsonObject(json, "Field");
    // The depth is passed on unchanged, as only the step into a part adds one. Leaves are not
    // checked against the limit, so the deepest permitted division can still hold them.
    if (equalsText(json, "type", "split"))
        return std::make_shared<const Division>(readDivision(json, depth));
    return std::make_shared<const Leaf>(Leaf::fromJson(json));
}

// Visits a node before its parts, and the parts in stored order. For S1 holding A1 and S2, with A2
// and A3 inside S2, the order is S1, A1, S2, A2, A3. It recurses once per level, which is why the
// nesting of divisions is bounded.
template <typename Visit> void walkPreOrder(const FieldPtr &field, const Visit &visit)
{
    visit(field);
    if (auto division = std::dynamic_pointer_cast<const Division>(field))
        for (const Part &part : division->parts())
            walkPreOrder(part.field(), visit);
}

} // namespace

std::string toName(Opening opening)
{
    return nameIn(kOpeningNames, opening);
}
std::string toName(Fill fill)
{
    return fill == Fill::panel ? "panel" : "glass";
}
std::string toName(SplitAxis axis)
{
    return axis == SplitAxis::horizontal ? "horizontal" : "vertical";
}
std::string toName(ShutterDrive drive)
{
    return nameIn(kDriveNames, drive);
}
std::string toName(ShutterMount mount)
{
    return nameIn(kMountNames, mount);
}

Opening parseOpening(const std::optional<std::string> &name)
{
    if (!name)
        return Opening::fixed;
    // Wrapped as a JSON string so that the lookup and its fallback are the same as for a stored
    // leaf.
    const Json value = *name;
    return parseIn(kOpeningNames, &value);
}

std::string family(Opening opening)
{
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // without a case.
    switch (opening) {
    case Opening::fixed:
        return "fixed";
    case Opening::turnLeft:
    case Opening::turnRight:
        return "turn";
    case Opening::tiltTurnLeft:
    case Opening::tiltTurnRight:
        return "tilt_turn";
    case Opening::tilt:
        return "tilt";
    case Opening::topHung:
        return "top_hung";
    case Opening::slideLeft:
    case Opening::slideRight:
        return "sliding";
    case Opening::doorInLeft:
    case Opening::doorInRight:
    case Opening::doorOutLeft:
    case Opening::doorOutRight:
        return "door";
    }
    // Reached only by a value outside the enumerators; it gives every path a result.
    return "fixed";
}

bool hasHandle(Opening opening)
{
    // Written as exclusions, so a newly added opening counts as having a handle unless it is
    // listed here.
    return opening != Opening::fixed && opening != Opening::tilt && opening != Opening::topHung;
}

// Field ----------------------------------------------------------------------

FieldPtr Field::fromJson(const Json &json)
{
    return readField(json, 0);
}

bool sameField(const FieldPtr &a, const FieldPtr &b)
{
    // Copies share their unchanged subtrees, so equal pointers settle a whole branch without
    // walking it. This also covers two nulls.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const auto divisionA = std::dynamic_pointer_cast<const Division>(a);
    const auto divisionB = std::dynamic_pointer_cast<const Division>(b);
    // Comparing the parts calls Part::operator==, which calls sameField again for each child; that
    // is where the recursion happens.
    if (divisionA && divisionB)
        return divisionA->id() == divisionB->id() && divisionA->axis() == divisionB->axis() &&
               divisionA->adapter() == divisionB->adapter() &&
               // The stored form keeps `passive` only on a division flagged as an adapter.
               (!divisionA->adapter() || divisionA->passive() == divisionB->passive()) &&
               divisionA->parts() == divisionB->parts();
    // A leaf compared with a division ends here with one of the casts null, and so counts as
    // different.
    const auto leafA = std::dynamic_pointer_cast<const Leaf>(a);
    const auto leafB = std::dynamic_pointer_cast<const Leaf>(b);
    return leafA && leafB && *leafA == *leafB;
}

// Part -----------------------------------------------------------------------

Json Part::toJson() const
{
    Json json = Json::object();
    json["size"] = m_size;
    // The field must not be null. The virtual call picks the leaf or division form, which writes
    // its own `type`.
    json["field"] = m_field->toJson();
    return json;
}

bool Part::operator==(const Part &other) const
{
    // Sizes are compared exactly, without a tolerance, so a rounding difference makes two parts
    // unequal.
    return m_size == other.m_size && sameField(m_field, other.m_field);
}

// Division -------------------------------------------------------------------

Division::Division(std::string id, SplitAxis axis, std::vector<Part> parts, bool adapter, int passive)
    : Field(std::move(id)), m_axis(axis), m_parts(std::move(parts)), m_adapter(adapter), m_passive(passive)
{}

// Stricter than adapter(), which only returns the stored flag. The flag may remain set while the
// parts do not qualify, for example after one sash became fixed; the division then simply does not
// act as an adapter.
bool Division::isAdapter() const
{
    if (!m_adapter || m_axis != SplitAxis::vertical || m_parts.size() != 2)
        return false;
    // A nested division in either part makes the cast null and fails the test.
    return std::all_of(m_parts.begin(), m_parts.end(), [](const Part &part) {
        const auto leaf = std::dynamic_pointer_cast<const Leaf>(part.field());
        return leaf && leaf->opening() != Opening::fixed;
    });
}

std::optional<std::string> Division::passiveLeafId() const
{
    if (!isAdapter())
        return std::nullopt;
    // isAdapter has guaranteed exactly two parts, so the clamped index is valid: -3 picks part 0
    // and 7 picks part 1.
    return m_parts[std::clamp(m_passive, 0, 1)].field()->id();
}

Division Division::copyWith(const Changes &changes) const
{
    // Copying the parts copies sizes and shared pointers, not the fields, so old and new division
    // refer to the same children.
    return Division(id(), m_axis, changes.parts.value_or(m_parts), changes.adapter.value_or(m_adapter),
                    changes.passive.value_or(m_passive));
}

Json Division::toJson() const
{
    Json json = Json::object();
    json["type"] = "split";
    json["id"] = id();
    json["axis"] = toName(m_axis);
    // Tests the flag rather than isAdapter, so a flag on a division that does not qualify at the
    // moment survives saving. Without the flag `passive` is dropped, which is why sameField
    // ignores it there.
    if (m_adapter) {
        json["adapter"] = true;
        json["passive"] = m_passive;
    }
    Json parts = Json::array();
    for (const Part &part : m_parts)
        parts.push_back(part.toJson());
    json["parts"] = std::move(parts);
    return json;
}

Division Division::fromJson(const Json &json)
{
    // Does not look at `type`, unlike Field::fromJson, and counts this division as the outermost.
    return readDivision(json, 0);
}

// Leaf -----------------------------------------------------------------------

Leaf::Leaf(std::string id, Opening opening, Fill fill, std::optional<std::string> panelModel,
           std::optional<std::string> glassId)
    : Field(std::move(id)), m_opening(opening), m_fill(fill), m_panelModel(std::move(panelModel)),
      m_glassId(std::move(glassId))
{}

Leaf Leaf::copyWith(const Changes &changes) const
{
    // An absent change means "keep", so it cannot express removal; clearPanel does that and is
    // applied last so that it wins.
    std::optional<std::string> panelModel = changes.panelModel ? changes.panelModel : m_panelModel;
    if (changes.clearPanel)
        panelModel.reset();
    return Leaf(id(), changes.opening.value_or(m_opening), changes.fill.value_or(m_fill),
                std::move(panelModel), m_glassId);
}

Json Leaf::toJson() const
{
    Json json = Json::object();
    json["type"] = "leaf";
    json["id"] = id();
    json["opening"] = toName(m_opening);
    json["fill"] = toName(m_fill);
    if (m_glassId)
        json["glass_id"] = *m_glassId;
    if (m_panelModel)
        json["panel_model"] = *m_panelModel;
    return json;
}

Leaf Leaf::fromJson(const Json &json)
{
    requireJsonObject(json, "Leaf");
    std::string id = requiredString(json, "id", "Leaf");
    // An unknown, mistyped or absent opening becomes `fixed` instead of making the leaf
    // unreadable.
    const Opening opening = parseIn(kOpeningNames, jsonMember(json, "opening"));
    const Fill fill = equalsText(json, "fill", "panel") ? Fill::panel : Fill::glass;
    auto glassId = optionalString(json, "glass_id", "Leaf");
    auto panelModel = optionalString(json, "panel_model", "Leaf");
    return Leaf(std::move(id), opening, fill, std::move(panelModel), std::move(glassId));
}

bool Leaf::operator==(const Leaf &other) const
{
    return id() == other.id() && m_opening == other.m_opening && m_fill == other.m_fill &&
           m_panelModel == other.m_panelModel && m_glassId == other.m_glassId;
}

// Shutter --------------------------------------------------------------------

Shutter::Shutter(bool raff, std::string side, ShutterMount mount, double box, ShutterDrive drive,
                 std::optional<std::string> articleId, std::optional<std::string> colorId)
    : m_raff(raff), m_side(std::move(side)), m_mount(mount), m_box(box), m_drive(drive),
      m_articleId(std::move(articleId)), m_colorId(std::move(colorId))
{}

Shutter Shutter::copyWith(const Changes &changes) const
{
    // An absent article or colour keeps the current one, so both can be replaced here but not
    // removed.
    return Shutter(changes.raff.value_or(m_raff), changes.side.value_or(m_side),
                   changes.mount.value_or(m_mount), changes.box.value_or(m_box),
                   changes.drive.value_or(m_drive), changes.articleId ? changes.articleId : m_articleId,
                   changes.colorId ? changes.colorId : m_colorId);
}

Json Shutter::toJson() const
{
    Json json = Json::object();
    json["box"] = m_box;
    json["drive"] = toName(m_drive);
    // The default mount, side and `raff` are omitted, and fromJson restores them; changing a
    // default on one side only would alter stored shutters.
    if (m_mount != ShutterMount::top)
        json["mount"] = toName(m_mount);
    if (m_articleId)
        json["article_id"] = *m_articleId;
    if (m_colorId)
        json["color_id"] = *m_colorId;
    if (m_side != "right")
        json["side"] = m_side;
    if (m_raff)
        json["raff"] = true;
    return json;
}

Shutter Shutter::fromJson(const Json &json)
{
    requireJsonObject(json, "Shutter");
    // The same 200 as the constructor's default box height.
    const double box = optionalNumber(json, "box", 200, "Shutter");
    const ShutterDrive drive = parseIn(kDriveNames, jsonMember(json, "drive"));
    const ShutterMount mount = parseIn(kMountNames, jsonMember(json, "mount"));
    auto articleId = optionalString(json, "article_id", "Shutter");
    auto colorId = optionalString(json, "color_id", "Shutter");
    std::string side = equalsText(json, "side", "left") ? "left" : "right";
    return Shutter(isTrue(json, "raff"), std::move(side), mount, box, drive, std::move(articleId),
                   std::move(colorId));
}

// Design ---------------------------------------------------------------------

Design::Design(double width, double height, FieldPtr root, bool threshold, std::optional<Shutter> shutter,
               bool shutterOnly, bool glassOnly, double m2Price, double extBottom, double extTop,
               double extLeft, double extRight)
    : m_width(width), m_height(height), m_root(std::move(root)), m_threshold(threshold),
      m_shutter(std::move(shutter)), m_shutterOnly(shutterOnly), m_glassOnly(glassOnly), m_m2Price(m2Price),
      m_extBottom(extensionWidth(extBottom)), m_extTop(extensionWidth(extTop)),
      m_extLeft(extensionWidth(extLeft)), m_extRight(extensionWidth(extRight))
{}

Design Design::columns(const std::vector<Opening> &openings, double width, double height)
{
    // Needs at least one opening, as the width is divided by their count. Three openings over 1800
    // give parts of 600 with leaves A1, A2 and A3.
    const double share = width / static_cast<double>(openings.size());
    std::vector<Part> parts;
    parts.reserve(openings.size());
    for (std::size_t i = 0; i < openings.size(); ++i)
        parts.emplace_back(share, std::make_shared<const Leaf>("A" + std::to_string(i + 1), openings[i]));
    return Design(width, height,
                  std::make_shared<const Division>("S1", SplitAxis::vertical, std::move(parts)));
}

Design Design::single(double width, double height, Opening opening)
{
    return Design(width, height, std::make_shared<const Leaf>("A1", opening));
}

Design Design::shutterAlone(const Shutter &shutter, double width, double totalHeight)
{
    // A total of 1400 with a box of 200 stores a height of 1200, and totalHeight() adds the box
    // again to give 1400. The fixed leaf is there because saving and the tree walks need a root.
    return Design(width, totalHeight - shutter.box(), std::make_shared<const Leaf>("A1", Opening::fixed),
                  false, shutter, true);
}

Design Design::glass(double width, double height, double m2Price)
{
    return Design(width, height, std::make_shared<const Leaf>("A1", Opening::fixed), false, std::nullopt,
                  false, true, m2Price);
}

double Design::above() const
{
    return (m_shutter ? m_shutter->box() : 0.0) + m_extTop;
}

double Design::totalHeight() const
{
    // With height 1200, box 200, top extension 30 and bottom extension 20 this is 1450.
    return m_height + above() + m_extBottom;
}

double Design::shutterHeight() const
{
    // Leaves out the bottom extension: the same example gives 1430.
    return m_height + above();
}

std::vector<LeafPtr> Design::leaves() const
{
    // The returned pointers share ownership, so the leaves stay valid even after this design is
    // gone.
    std::vector<LeafPtr> result;
    walkPreOrder(m_root, [&](const FieldPtr &field) {
        if (auto leaf = std::dynamic_pointer_cast<const Leaf>(field))
            result.push_back(std::move(leaf));
    });
    return result;
}

std::vector<DivisionPtr> Design::adapters() const
{
    std::vector<DivisionPtr> result;
    walkPreOrder(m_root, [&](const FieldPtr &field) {
        auto division = std::dynamic_pointer_cast<const Division>(field);
        if (division && division->isAdapter())
            result.push_back(std::move(division));
    });
    return result;
}

std::vector<std::string> Design::passiveLeafIds() const
{
    std::vector<std::string> result;
    walkPreOrder(m_root, [&](const FieldPtr &field) {
        // passiveLeafId tests isAdapter itself, so the result has one id for each entry of
        // adapters(), in the same order.
        if (auto division = std::dynamic_pointer_cast<const Division>(field))
            if (auto id = division->passiveLeafId())
                result.push_back(std::move(*id));
    });
    return result;
}

Design Design::copyWith(const Changes &changes) const
{
    std::optional<Shutter> shutter = changes.shutter ? changes.shutter : m_shutter;
    bool shutterOnly = m_shutterOnly;
    // Applied after the replacement was chosen, so clearing wins. `shutterOnly` goes with it,
    // since a design cannot be a shutter alone without a shutter.
    if (changes.clearShutter) {
        shutter.reset();
        shutterOnly = false;
    }
    // A null root means "keep". Extension widths pass through the constructor again, so a change
    // to 0 or less removes that extension.
    return Design(changes.width.value_or(m_width), changes.height.value_or(m_height),
                  changes.root ? changes.root : m_root, changes.threshold.value_or(m_threshold),
                  std::move(shutter), shutterOnly, m_glassOnly, m_m2Price,
                  changes.extBottom.value_or(m_extBottom), changes.extTop.value_or(m_extTop),
                  changes.extLeft.value_or(m_extLeft), changes.extRight.value_or(m_extRight));
}

Json Design::toJson() const
{
    Json json = Json::object();
    json["width"] = m_width;
    json["height"] = m_height;
    json["threshold"] = m_threshold;
    if (m_shutter)
        json["shutter"] = m_shutter->toJson();
    if (m_shutterOnly)
        json["shutter_only"] = true;
    // The price is stored only for a glass pane alone; operator== leaves it out of the comparison
    // in the other cases.
    if (m_glassOnly) {
        json["glass_only"] = true;
        json["m2_price"] = m_m2Price;
    }
    // The constructor holds missing extensions as 0, so these tests omit exactly the sides without
    // a profile.
    if (m_extBottom > 0)
        json["ext_bottom"] = m_extBottom;
    if (m_extTop > 0)
        json["ext_top"] = m_extTop;
    if (m_extLeft > 0)
        json["ext_left"] = m_extLeft;
    if (m_extRight > 0)
        json["ext_right"] = m_extRight;
    json["root"] = m_root->toJson();
    return json;
}

Design Design::fromJson(const Json &json)
{
    requireJsonObject(json, "Design");
    const double width = requiredNumber(json, "width", "Design");
    const double height = requiredNumber(json, "height", "Design");
    const bool threshold = optionalBool(json, "threshold", false, "Design");
    std::optional<Shutter> shutter;
    // A `shutter` that is null or otherwise not an object counts as no shutter and raises no
    // error.
    if (const Json *value = jsonMember(json, "shutter"); value && value->is_object())
        shutter = Shutter::fromJson(*value);
    // The flag is ignored without a shutter, the same rule that copyWith keeps when it clears one.
    const bool shutterOnly = shutter && isTrue(json, "shutter_only");
    const bool glassOnly = isTrue(json, "glass_only");
    const double m2Price = optionalNumber(json, "m2_price", 0, "Design");
    // The fallback 0 stands for no extension, matching the keys that toJson leaves out.
    const double extBottom = optionalNumber(json, "ext_bottom", 0, "Design");
    const double extTop = optionalNumber(json, "ext_top", 0, "Design");
    const double extLeft = optionalNumber(json, "ext_left", 0, "Design");
    const double extRight = optionalNumber(json, "ext_right", 0, "Design");
    const Json *root = jsonMember(json, "root");
    if (!root || !root->is_object())
        throw JsonReadError("Design: 'root' must be an object");
    return Design(width, height, Field::fromJson(*root), threshold, std::move(shutter), shutterOnly,
                  glassOnly, m2Price, extBottom, extTop, extLeft, extRight);
}

// The scalar values come first and the tree last, so a difference in size or flags is found
// without walking the fields.
bool Design::operator==(const Design &other) const
{
    // The stored form keeps the price per m² only for a glass pane alone.
    return m_width == other.m_width && m_height == other.m_height && m_threshold == other.m_threshold &&
           m_shutter == other.m_shutter && m_shutterOnly == other.m_shutterOnly &&
           m_glassOnly == other.m_glassOnly && (!m_glassOnly || m_m2Price == other.m_m2Price) &&
           m_extBottom == other.m_extBottom && m_extTop == other.m_extTop && m_extLeft == other.m_extLeft &&
           m_extRight == other.m_extRight && sameField(m_root, other.m_root);
}

} // namespace mirovel::engine
