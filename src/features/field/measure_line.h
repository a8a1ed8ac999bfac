#pragma once

#include "engine/design.h"
#include "engine/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::field {

/** The pictures of the kinds of openings, drawn by the screens (measure_icons). */
enum class MeasureKindIcon { upright, columns, square, balcony, frontDoor, slidingArrows, blinds };

/** One measured opening of a site measurement: room, kind, overall size, pieces, roller shutter
 *  and a note. A value; every change makes a new one (copyWith). Stored as one element of the
 *  JSON list `measurements` of a `visits` row of kind "measurement".
 *
 *  Kind codes: window1, window2, fixed, balcony, door, sliding, shutter. Any other code stands
 *  for what it is drawn and priced as, a two-sash window, and is named so. */
struct MeasureLine
{
    /** Named arguments of copyWith: each one left out keeps the line's value. */
    struct Changes
    {
        std::optional<QString> room{};
        std::optional<QString> kind{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<int> qty{};
        std::optional<bool> shutter{};
        std::optional<QString> notes{};
    };

    QString room{};
    QString kind = QStringLiteral("window2");
    /** Millimetres. */
    double width = 0;
    /** Millimetres, overall: the shutter box included. */
    double height = 0;
    int qty = 1;
    bool shutter = false;
    QString notes{};

    /** The smallest width and height of a line that is measured, in millimetres. */
    static constexpr double kMinSize = 300;
    /** The shutter box a measured window gets, in millimetres. */
    static constexpr double kShutterBox = 220;

    /** Reads one stored line; a missing or null key takes its default. Throws
     *  engine::JsonReadError for a value of another type, and for a qty that is not a finite
     *  number within the range of a whole number (stored lines are outside input). */
    static MeasureLine fromJson(const Json &json);
    /** The seven keys in their order; width and height as floating-point numbers. */
    Json toJson() const;

    /** Width and height at least 300 mm, no larger than a system makes, and at least one piece:
     *  only such lines are priced, drawn in lists, previewed and sent. */
    bool valid() const;
    /** Whether what the line would be made as is larger than any system makes (wider than
     *  engine::kMaxOuterWidth or higher than engine::kMaxOuterHeight overall). */
    bool tooLarge() const;
    /** Why a quote cannot take the line, in the language of `s` ("width under 300 mm", "no sizes",
     *  "too large for this system", "no pieces", joined by ", "); nothing for a valid line. */
    std::optional<QString> refusal(const l10n::S &s) const;
    MeasureLine copyWith(const Changes &changes) const;

    /** The window or door the line stands for; `shutterArticleId` goes into the shutter it makes.
     *  A line without sizes is drawn 1300 × 1400. */
    engine::Design design(std::optional<std::string> shutterArticleId = std::nullopt) const;

    /** The six kinds the editor offers, in their order (balcony doors are only read). */
    static const std::vector<QString> &offeredKinds();
    static QString kindName(const l10n::S &s, const QString &kind);
    static QString kindShort(const l10n::S &s, const QString &kind);
    static MeasureKindIcon kindIcon(const QString &kind);
    /** The position kind of a quote made from the line: "window", "fixed", "balcony_door",
     *  "door", "sliding" or "shutter". */
    static QString positionKind(const QString &kind);

    bool operator==(const MeasureLine &other) const = default;
};

/** The lines of a stored `measurements` value in order; none for a missing or null value. Throws
 *  engine::JsonReadError when the value is not a list or a line cannot be read. */
std::vector<MeasureLine> measureLines(const Json &measurements);

/** The lines a quote cannot take, in line order, each as "P3 · Kitchen · 100 × 5000 mm: width under
 *  300 mm" (the room only when not blank, the sizes only when there are any). */
QStringList leftOutLines(const std::vector<MeasureLine> &lines, const l10n::S &s);

} // namespace mirovel::features::field
