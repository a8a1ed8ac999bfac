/*
 * Turns stored measurement lines into values and back, judges whether a quote can take them, and
 * builds the design each one is made as. Stored JSON enters through measureLines and fromJson,
 * which throw on values of the wrong type but let through sizes and piece counts that make no
 * sense; valid and refusal judge those later. kindOf maps the free-text kind code to a closed
 * enumeration, and design, the short names, the pictures and the position kinds switch over it, so
 * they treat an unknown code alike. tooLarge asks the engine about the design instead of comparing
 * the raw sizes.
 */
#include "features/field/measure_line.h"

#include "engine/design_ops.h"
#include "engine/json_read.h"
#include "features/field/measure_texts.h"
#include "l10n/printed_names.h"
#include "l10n/strings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirovel::features::field {

namespace {

constexpr const char *kWhat = "measurement line";

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

/** A text key: a string, or empty when missing or null; any other type fails the read. */
QString textKey(const Json &json, const char *key)
{
    const std::optional<std::string> text = engine::optionalString(json, key, kWhat);
    return text ? QString::fromStdString(*text) : QString();
}

/** Pieces: any number, truncated towards zero; one that no whole number holds fails the read, so a
 *  stored 1e20 never becomes an undefined conversion. */
int qtyKey(const Json &json)
{
    const Json *value = engine::jsonMember(json, "qty");
    if (!value)
        return 1;
    // Integers are checked in their own signedness: a stored value above the signed 64-bit range
    // would wrap if it were read as std::int64_t first. 2147483647 passes and 2147483648 throws,
    // while 0 or -3 is read as it stands and refused later for having no pieces.
    if (value->is_number_integer()) {
        const bool fits = value->is_number_unsigned()
                              ? value->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                              : value->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                    value->get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits)
            throw engine::JsonReadError("measurement line: qty out of range");
        return int(value->get<std::int64_t>());
    }
    if (!value->is_number())
        throw engine::JsonReadError("measurement line: qty must be a number");
    // Truncation comes before the range check, so 2.9 gives 2 and 2147483647.5 still fits as
    // 2147483647. Both int limits are exact as doubles, so the comparison below does not round.
    const double truncated = std::trunc(value->get<double>());
    if (!std::isfinite(truncated) || truncated < double(std::numeric_limits<int>::min()) ||
        truncated > double(std::numeric_limits<int>::max()))
        throw engine::JsonReadError("measurement line: qty out of range");
    return int(truncated);
}

enum class Kind { window1, window2, fixed, balcony, door, sliding, shutter };

/** The kind a code stands for; an unknown code is the two-sash window it is drawn and priced as. */
Kind kindOf(const QString &code)
{
    // The comparison is exact and case-sensitive, so "Window1" falls through to the two-sash
    // window.
    static const std::pair<const char *, Kind> kinds[] = {
        {"window1", Kind::window1}, {"window2", Kind::window2}, {"fixed", Kind::fixed},
        {"balcony", Kind::balcony}, {"door", Kind::door},       {"sliding", Kind::sliding},
        {"shutter", Kind::shutter}};
    for (const auto &[name, kind] : kinds)
        if (code == QLatin1String(name))
            return kind;
    return Kind::window2;
}

// One source for a shutter on a window and a shutter alone, so both get the same box and drive.
engine::Shutter measuredShutter(std::optional<std::string> articleId)
{
    return engine::Shutter(false, "right", engine::ShutterMount::top, MeasureLine::kShutterBox,
                           engine::ShutterDrive::motor, std::move(articleId), std::nullopt);
}

} // namespace

MeasureLine MeasureLine::fromJson(const Json &json)
{
    engine::requireJsonObject(json, kWhat);
    MeasureLine line;
    line.room = textKey(json, "room");
    // textKey gives an empty string for a missing key, which would wipe out the window2 default.
    if (engine::jsonMember(json, "kind"))
        line.kind = textKey(json, "kind");
    line.width = engine::optionalNumber(json, "width", 0, kWhat);
    line.height = engine::optionalNumber(json, "height", 0, kWhat);
    line.qty = qtyKey(json);
    // Only the boolean true asks for a shutter; the text "true" or a 1 does not.
    line.shutter = engine::isTrue(json, "shutter");
    line.notes = textKey(json, "notes");
    return line;
}

Json MeasureLine::toJson() const
{
    Json json = Json::object();
    json["room"] = room.toStdString();
    // The code is written back as it was read, so one that kindOf does not know survives a read
    // and a save.
    json["kind"] = kind.toStdString();
    json["width"] = double(width);
    json["height"] = double(height);
    json["qty"] = qty;
    json["shutter"] = shutter;
    json["notes"] = notes.toStdString();
    return json;
}

bool MeasureLine::valid() const
{
    // tooLarge comes last because it builds and validates a whole design, which the cheap
    // comparisons spare an undersized line.
    return width >= kMinSize && height >= kMinSize && qty > 0 && !tooLarge();
}

bool MeasureLine::tooLarge() const
{
    // The rule the configurator refuses a position by, on what the line would be made as.
    const std::vector<std::string> codes = engine::validateDesign(design());
    // Only this code counts; whatever else the validation reports does not refuse a line. design()
    // has replaced an undersized side by its default, so only a side of at least the minimum is
    // judged by its own size.
    return std::find(codes.begin(), codes.end(), "too_large") != codes.end();
}

std::optional<QString> MeasureLine::refusal(const l10n::S &s) const
{
    QStringList reasons;
    // Without any size the two "under" reasons would say the same thing twice, so one reason
    // replaces them: 0 × 0 with 0 pieces gives "no sizes, no pieces", while 0 × 1400 gives "width
    // under 300 mm".
    if (width <= 0 && height <= 0) {
        reasons << measure_texts::noSizes(s);
    } else {
        if (width < kMinSize)
            reasons << measure_texts::widthUnder(s);
        if (height < kMinSize)
            reasons << measure_texts::heightUnder(s);
        if (tooLarge())
            reasons << measure_texts::tooLarge(s);
    }
    if (qty <= 0)
        reasons << measure_texts::noPieces(s);
    // The reasons mirror the conditions of valid(); a condition added there needs a reason here,
    // because leftOutLines goes by this result.
    if (reasons.isEmpty())
        return std::nullopt;
    return reasons.join(QStringLiteral(", "));
}

MeasureLine MeasureLine::copyWith(const Changes &changes) const
{
    MeasureLine line = *this;
    line.room = changes.room.value_or(room);
    line.kind = changes.kind.value_or(kind);
    line.width = changes.width.value_or(width);
    line.height = changes.height.value_or(height);
    line.qty = changes.qty.value_or(qty);
    line.shutter = changes.shutter.value_or(shutter);
    line.notes = changes.notes.value_or(notes);
    return line;
}

engine::Design MeasureLine::design(std::optional<std::string> shutterArticleId) const
{
    using engine::Opening;
    // Each side is replaced on its own: 100 × 2000 becomes 1300 × 2000.
    const double w = width < kMinSize ? 1300 : width;
    const double h = height < kMinSize ? 1400 : height;
    const Kind k = kindOf(kind);
    // Each case below must fill this, since it is dereferenced after the switch without a check.
    std::optional<engine::Design> made;
    switch (k) {
    case Kind::window1:
    case Kind::balcony:
        made = engine::Design::single(w, h);
        break;
    case Kind::fixed:
        made = engine::Design::single(w, h, Opening::fixed);
        break;
    case Kind::door:
        made = engine::Design(
            w, h, std::make_shared<const engine::Leaf>("A1", Opening::doorInLeft, engine::Fill::panel), true);
        break;
    case Kind::sliding:
        made = engine::Design::columns({Opening::fixed, Opening::slideLeft}, w, h);
        break;
    case Kind::shutter:
        made = engine::Design::shutterAlone(measuredShutter(shutterArticleId), w, h);
        break;
    case Kind::window2:
        made = engine::Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, w, h);
        break;
    }
    // The box sits within the measured height: the frame gets what is left. Too low an opening
    // has no room for one, and a door or a shutter alone never takes another.
    if (shutter && k != Kind::shutter && k != Kind::door && h > 520) {
        // With 1400 measured the frame becomes 1400 - 220 = 1180 before the shutter is put on, so
        // both together fill the opening. The limit of 520 keeps the frame above 520 - 220 = 300,
        // the smallest measured size.
        const engine::Design framed = engine::DesignOps::resize(*made, std::nullopt, h - kShutterBox);
        return framed.copyWith({.shutter = measuredShutter(std::move(shutterArticleId))});
    }
    return *made;
}

const std::vector<QString> &MeasureLine::offeredKinds()
{
    static const std::vector<QString> kinds = {QStringLiteral("window1"), QStringLiteral("window2"),
                                               QStringLiteral("fixed"),   QStringLiteral("door"),
                                               QStringLiteral("sliding"), QStringLiteral("shutter")};
    return kinds;
}

QString MeasureLine::kindName(const l10n::S &s, const QString &kind)
{
    return l10n::measuredKindName(kind, s);
}

QString MeasureLine::kindShort(const l10n::S &s, const QString &kind)
{
    switch (kindOf(kind)) {
    case Kind::window1:
        return s.t(q("1 krah"), q("1 sash"), q("1 krilo"));
    case Kind::window2:
        return s.t(q("2 krahë"), q("2 sashes"), q("2 krila"));
    case Kind::fixed:
        return s.t(q("Fikse"), q("Fixed"), q("Fiksni"));
    case Kind::balcony:
        return s.t(q("Ballkon"), q("Balcony"), q("Balkon"));
    case Kind::door:
        return s.t(q("Derë"), q("Door"), q("Vrata"));
    case Kind::sliding:
        return kindName(s, kind);
    case Kind::shutter:
        return s.t(q("Roletë"), q("Shutter"), q("Roletna"));
    }
    return QString();
}

MeasureKindIcon MeasureLine::kindIcon(const QString &kind)
{
    switch (kindOf(kind)) {
    case Kind::window1:
        return MeasureKindIcon::upright;
    case Kind::window2:
        return MeasureKindIcon::columns;
    case Kind::fixed:
        return MeasureKindIcon::square;
    case Kind::balcony:
        return MeasureKindIcon::balcony;
    case Kind::door:
        return MeasureKindIcon::frontDoor;
    case Kind::sliding:
        return MeasureKindIcon::slidingArrows;
    case Kind::shutter:
        return MeasureKindIcon::blinds;
    }
    return MeasureKindIcon::columns;
}

QString MeasureLine::positionKind(const QString &kind)
{
    switch (kindOf(kind)) {
    case Kind::fixed:
        return QStringLiteral("fixed");
    case Kind::balcony:
        return QStringLiteral("balcony_door");
    case Kind::door:
        return QStringLiteral("door");
    case Kind::sliding:
        return QStringLiteral("sliding");
    case Kind::shutter:
        return QStringLiteral("shutter");
    // Unknown codes come out here too, as kindOf turns them into window2.
    case Kind::window1:
    case Kind::window2:
        break;
    }
    return QStringLiteral("window");
}

std::vector<MeasureLine> measureLines(const Json &measurements)
{
    std::vector<MeasureLine> lines;
    if (measurements.is_null())
        return lines;
    if (!measurements.is_array())
        throw engine::JsonReadError("measurements must be a list");
    lines.reserve(measurements.size());
    // One unreadable line makes the whole read throw, so a caller never gets a list with silent
    // gaps.
    for (const Json &line : measurements)
        lines.push_back(MeasureLine::fromJson(line));
    return lines;
}

QStringList leftOutLines(const std::vector<MeasureLine> &lines, const l10n::S &s)
{
    // Rounding is for display only: a width of 299.6 prints as 300 and is still refused as under
    // 300, because refusal() compares the exact value.
    const auto whole = [](double mm) { return QString::number(std::llround(mm)); };
    QStringList leftOut;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MeasureLine &line = lines[i];
        const std::optional<QString> why = line.refusal(s);
        if (!why)
            continue;
        // The number is the place in the full list, not among the refused lines, so it matches the
        // badge on the line's card.
        QStringList parts{QStringLiteral("P%1").arg(i + 1)};
        if (const QString room = line.room.trimmed(); !room.isEmpty())
            parts << room;
        // One size is enough: a line with only a height prints as "0 × 1400 mm".
        if (line.width > 0 || line.height > 0)
            parts << whole(line.width) + QStringLiteral(" × ") + whole(line.height) + QStringLiteral(" mm");
        leftOut << parts.join(QStringLiteral(" · ")) + QStringLiteral(": ") + *why;
    }
    return leftOut;
}

} // namespace mirovel::features::field
