/*
 * Turns one position of a sketch reading into a draft the user can correct, and the draft into the
 * design tree that is drawn and priced. fromJson checks and clamps the values but leaves the
 * column widths as read, because splitCoupled needs their raw sum to tell two coupled elements
 * from one that was measured badly. splitCoupled therefore comes next: it cuts the draft with
 * splitAt or evens it out with fitColumns, after which the columns add up to the width. design
 * only reads the draft, so it can be called again after each edit.
 */
#include "features/quotes/draft_position.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace mirovel::features::quotes {

namespace {

using engine::Opening;

/** A number of the reading; the fallback when missing or null; throws for another type. */
double draftNumberAt(const Json &json, const char *key, double fallback)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return fallback;
    if (!found->is_number())
        throw DraftReadError(std::string("a number was expected for ") + key);
    const double value = found->get<double>();
    // NaN would slip through the std::clamp calls in fromJson, since comparisons with it are
    // false, so it is refused here.
    if (!std::isfinite(value))
        throw DraftReadError(std::string("a finite number was expected for ") + key);
    return value;
}

// Flags are lenient where numbers are strict: an absent key, null or the text "true" count as
// false and nothing is thrown.
bool draftFlag(const Json &json, const char *key)
{
    const auto found = json.find(key);
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

// An absent key reads as "null", just like a null value. That equals none of the keywords the
// callers compare with, so both cases end in the callers' defaults.
QString draftTextAt(const Json &json, const char *key)
{
    const auto found = json.find(key);
    return found == json.end() ? QStringLiteral("null") : readingText(*found);
}

// Sums the half-open range from `from` to `to`, cut off at the number of columns; `to` = size - 1
// leaves out the last column.
double columnsWidth(const std::vector<DraftColumn> &columns, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double sum = 0;
    for (std::size_t i = from; i < std::min(to, columns.size()); ++i)
        sum += columns[i].width;
    return sum;
}

// A frosted column names its own glass only when the caller passes one; otherwise its leaf is
// built like that of a clear column.
engine::FieldPtr draftLeaf(const DraftColumn &column, const std::string &id,
                           const std::optional<std::string> &frostedGlass)
{
    return std::make_shared<engine::Leaf>(id, column.opening,
                                          column.panel ? engine::Fill::panel : engine::Fill::glass,
                                          std::nullopt, column.frosted ? frostedGlass : std::nullopt);
}

} // namespace

QString readingText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_unsigned())
        return QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole float loses its fraction, so 3.0 gives "3" while 12.5 stays "12.5". The 1e15
        // limit keeps the cast within the range of long long.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
            return QString::number(static_cast<long long>(number));
        return QString::number(number, 'g', 15);
    }
    return QString::fromStdString(value.dump());
}

DraftPosition DraftPosition::fromJson(const Json &json)
{
    if (!json.is_object())
        throw DraftReadError("a position must be an object");
    DraftPosition draft;
    // The kind has to be read before the columns, because openingOf accepts the opening "door"
    // only in a door.
    if (const auto kind = json.find("kind"); kind != json.end() && !kind->is_null()) {
        if (!kind->is_string())
            throw DraftReadError("kind must be a text");
        draft.kind = QString::fromStdString(kind->get<std::string>());
    }
    // An absent width counts as 0 and is lifted to 200; the height below is treated the same way.
    draft.width = std::clamp(draftNumberAt(json, "width_mm", 0), 200.0, 8000.0);
    if (const auto columns = json.find("columns"); columns != json.end() && !columns->is_null()) {
        if (!columns->is_array())
            throw DraftReadError("columns must be a list");
        for (const Json &column : *columns) {
            if (!column.is_object())
                throw DraftReadError("a column must be an object");
            DraftColumn read;
            // Kept as read, without a clamp: an absent width stays 0 until fitColumns gives the
            // column a share.
            read.width = draftNumberAt(column, "width_mm", 0);
            read.opening =
                openingOf(draft.kind, draftTextAt(column, "opening"), draftTextAt(column, "handle_side"));
            read.panel = draftTextAt(column, "fill") == u"panel";
            read.frosted = draftFlag(column, "frosted");
            draft.columns.push_back(read);
        }
    }
    if (const auto label = json.find("label"); label != json.end() && !label->is_null())
        draft.label = readingText(*label);
    // Cut to a whole number and clamped before the cast, so the value fits an int: 2.7 gives 2, 0
    // gives 1 and 500 gives 99.
    draft.qty = int(std::clamp(std::trunc(draftNumberAt(json, "qty", 1)), 1.0, 99.0));
    draft.height = std::clamp(draftNumberAt(json, "height_mm", 0), 200.0, 4000.0);
    // A reading without columns becomes a single field over the whole, already clamped width.
    if (draft.columns.empty())
        draft.columns.push_back({draft.width, Opening::tiltTurnRight, false, false});
    draft.shutter = draftFlag(json, "shutter");
    // Every value but "left" becomes "right", "none" included, so a strap drive does not come from
    // the reading.
    draft.motorSide =
        draftTextAt(json, "motor_side") == u"left" ? QStringLiteral("left") : QStringLiteral("right");
    draft.adapter = draftFlag(json, "adapter");
    draft.raff = draftFlag(json, "raff");
    draft.insectNet = draftFlag(json, "insect_net");
    draft.outerSill = draftFlag(json, "outer_sill");
    draft.extBottom = draftNumberAt(json, "ext_bottom_mm", 0);
    if (const auto uncertain = json.find("uncertain"); uncertain != json.end() && !uncertain->is_null()) {
        if (!uncertain->is_array())
            throw DraftReadError("uncertain must be a list");
        for (const Json &key : *uncertain)
            draft.addUncertain(readingText(key));
    }
    if (const auto note = json.find("note"); note != json.end() && !note->is_null())
        draft.note = readingText(*note);
    draft.box = 220;
    draft.name.reset();
    if (draft.kind == u"balcony_door")
        draft.kind = QStringLiteral("window");
    return draft;
}

// For turn, door and tilt-turn the opening names the side opposite the handle, while a sliding
// sash takes the handle's own side. An unknown or absent opening falls through to tilt-turn, as
// does "door" in any kind other than a door.
Opening DraftPosition::openingOf(const QString &kind, const QString &opening, const QString &handle)
{
    const bool left = handle == u"left";
    if (opening == u"fixed")
        return Opening::fixed;
    if (opening == u"tilt")
        return Opening::tilt;
    if (opening == u"slide")
        return left ? Opening::slideLeft : Opening::slideRight;
    if (opening == u"turn")
        return left ? Opening::turnRight : Opening::turnLeft;
    if (opening == u"door" && kind == u"door")
        return left ? Opening::doorInRight : Opening::doorInLeft;
    return left ? Opening::tiltTurnRight : Opening::tiltTurnLeft;
}

void DraftPosition::addUncertain(const QString &key)
{
    if (!uncertain.contains(key))
        uncertain << key;
}

std::vector<DraftPosition> DraftPosition::splitCoupled()
{
    const double sum = columnsWidth(columns);
    // A surplus of up to 50 is taken as imprecise reading and evened out below. Beyond that, a
    // field edge within 30 of the width marks the end of the first element: width 1200 with
    // columns 1200 and 800 sums to 2000, the first edge lies at 1200, and the draft is cut after
    // column one.
    if (columns.size() > 1 && sum > width + 50) {
        double left = 0;
        for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
            left += columns[i].width;
            if (std::abs(left - width) <= 30) {
                DraftPosition second = splitAt(int(i + 1));
                // Only the width of the second element was read; its height is the first one's.
                second.addUncertain(QStringLiteral("height"));
                return {*this, second};
            }
        }
    }
    fitColumns();
    return {*this};
}

// Needs at least two columns. This draft keeps the left part, and both widths are set anew from
// the columns each part holds.
DraftPosition DraftPosition::splitAt(int at)
{
    const std::size_t index = std::clamp<std::size_t>(std::size_t(std::max(at, 1)), 1, columns.size() - 1);
    DraftPosition moved;
    moved.columns.assign(columns.begin() + std::ptrdiff_t(index), columns.end());
    columns.erase(columns.begin() + std::ptrdiff_t(index), columns.end());
    moved.width = columnsWidth(moved.columns);
    width = columnsWidth(columns);
    // Built before this draft's own label gets its "a", so "W1" becomes "W1a" and "W1b".
    moved.label = label.isEmpty() ? QString() : label + QLatin1Char('b');
    const bool allFixed =
        std::all_of(moved.columns.begin(), moved.columns.end(),
                    [](const DraftColumn &column) { return column.opening == Opening::fixed; });
    moved.kind = allFixed ? QStringLiteral("fixed") : QStringLiteral("window");
    moved.qty = qty;
    moved.height = height;
    moved.shutter = shutter;
    moved.box = box;
    moved.motorSide = motorSide;
    moved.extBottom = extBottom;
    moved.uncertain = uncertain;
    if (!label.isEmpty() && !label.endsWith(QLatin1Char('a')))
        label += QLatin1Char('a');
    fitColumns();
    moved.fitColumns();
    return moved;
}

void DraftPosition::fitColumns()
{
    if (columns.empty())
        return;
    if (columns.size() == 1) {
        columns[0].width = width;
        return;
    }
    // The widths before the last are trusted first and the last column takes the rest: width 1200
    // with columns 500 and 600 gives 500 and 700. This holds only if the rest and all columns
    // reach kMinColumn.
    const double rest = width - columnsWidth(columns, 0, columns.size() - 1);
    const bool narrow = std::any_of(columns.begin(), columns.end(),
                                    [](const DraftColumn &column) { return column.width < kMinColumn; });
    if (rest >= kMinColumn && !narrow) {
        columns.back().width = rest;
        return;
    }
    // Otherwise the columns are scaled in proportion: width 1000 with columns 900 and 300 gives
    // 750 and 250. Counting each column as at least 1 avoids a division by zero and gives unread
    // widths a share.
    double total = 0;
    for (const DraftColumn &column : columns)
        total += std::max(column.width, 1.0);
    for (DraftColumn &column : columns)
        column.width = std::round(std::max(column.width, 1.0) / total * width);
    // The last column absorbs the rounding: three unread widths in 1000 become 333, 333 and 334.
    columns.back().width = width - columnsWidth(columns, 0, columns.size() - 1);
}

void DraftPosition::setLastColumnWidth(double value)
{
    if (columns.size() < 2) {
        fitColumns();
        return;
    }
    // Only the last two columns change. With width 1800, three columns of 600 and a value of 1000,
    // the others hold 600, the last gets 1000 and the middle one 200; a value of 1100 stops at
    // 1050.
    const double others = columnsWidth(columns, 0, columns.size() - 2);
    // The field before the last keeps at least the narrowest width a field can be given.
    const double last = std::min(value, width - others - kMinColumn);
    columns.back().width = last;
    columns[columns.size() - 2].width = width - others - last;
}

bool DraftPosition::canAdapter() const
{
    return columns.size() == 2 && columns[0].opening != Opening::fixed &&
           columns[1].opening != Opening::fixed;
}

// Fields are numbered A1, A2 and so on from left to right. Quantity, label and insect screen do
// not enter the tree.
engine::Design DraftPosition::design(const std::optional<std::string> &frostedGlass,
                                     const std::optional<std::string> &shutterArticle,
                                     const std::optional<std::string> &shutterColor) const
{
    engine::FieldPtr root;
    if (columns.size() <= 1) {
        const DraftColumn column = columns.empty() ? DraftColumn{width} : columns.front();
        root = draftLeaf(column, "A1", frostedGlass);
    } else {
        std::vector<engine::Part> parts;
        for (std::size_t i = 0; i < columns.size(); ++i)
            parts.emplace_back(columns[i].width,
                               draftLeaf(columns[i], "A" + std::to_string(i + 1), frostedGlass));
        const bool pair = columns.size() == 2;
        // Index 1 is passed only for a pair whose second sash merely turns; every other layout
        // passes 0.
        const int passive =
            pair && (columns[1].opening == Opening::turnLeft || columns[1].opening == Opening::turnRight) ? 1
                                                                                                          : 0;
        root = std::make_shared<engine::Division>("S1", engine::SplitAxis::vertical, std::move(parts),
                                                  adapter && canAdapter(), passive);
    }
    // A door has a threshold at any height, other kinds only with an outer sill and a height of at
    // least 1900.
    const bool threshold = kind == u"door" || (outerSill && height >= 1900);
    std::optional<engine::Shutter> roller;
    // The drive "none" becomes a strap, with "right" passed as its side, and a box height of 0 or
    // less is replaced by 220.
    if (shutter)
        roller = engine::Shutter(
            raff, motorSide == u"left" ? "left" : "right", engine::ShutterMount::top, box > 0 ? box : 220,
            motorSide == u"none" ? engine::ShutterDrive::strap : engine::ShutterDrive::motor, shutterArticle,
            shutterColor);
    return engine::Design(width, height, root, threshold, roller, false, false, 0, extBottom, 0, 0, 0);
}

} // namespace mirovel::features::quotes
