#pragma once

#include "engine/design.h"
#include "engine/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mirovel::features::quotes {

/** A reading that does not fit the draft positions (a number given as text, columns that are no
 *  list). */
class DraftReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** One field of a draft position: sashes and fixed panes side by side, left to right. */
struct DraftColumn
{
    double width = 0;
    engine::Opening opening = engine::Opening::tiltTurnRight;
    bool panel = false;
    bool frosted = false;
};

/** One window or door read from a sketch, as the user corrects it on the sketch page; it gives the
 *  design tree that is drawn and priced. Once read and split, and after every edit of its card, the
 *  column widths add up to `width`. */
class DraftPosition
{
public:
    /** The narrowest field the draft card lets a user give. */
    static constexpr double kMinColumn = 150;

    QString label;
    QString kind = QStringLiteral("window");
    QString note;
    std::optional<QString> name;
    bool adapter = false;
    bool raff = false;
    QString motorSide = QStringLiteral("right");
    int qty = 1;
    double width = 200;
    double height = 200;
    double box = 220;
    double extBottom = 0;
    std::vector<DraftColumn> columns;
    bool shutter = false;
    bool insectNet = false;
    bool outerSill = false;
    /** Keys of the values to look at carefully, in the order first given. */
    QStringList uncertain;

    /** One position object of a sketch reading; throws DraftReadError for a value of the wrong type. */
    static DraftPosition fromJson(const Json &json);
    /** The opening of a read column. */
    static engine::Opening openingOf(const QString &kind, const QString &opening, const QString &handle);

    /** This draft, and a second one when the reader put two coupled elements side by side into it. */
    std::vector<DraftPosition> splitCoupled();
    /** Moves the columns from index `at` on into a new draft, which it returns. */
    DraftPosition splitAt(int at);
    /** Makes the column widths add up to `width`. */
    void fitColumns();
    /** Sets the width of the last column; the one before it takes what is left of the width, at least
     *  kMinColumn (the last one then stops short of the value). */
    void setLastColumnWidth(double value);
    /** Exactly two columns and neither fixed. */
    bool canAdapter() const;
    void addUncertain(const QString &key);
    bool isUncertain(const QString &key) const { return uncertain.contains(key); }

    /** The design tree: `frostedGlass` for frosted columns, the shutter's article and colour. */
    engine::Design design(const std::optional<std::string> &frostedGlass = std::nullopt,
                          const std::optional<std::string> &shutterArticle = std::nullopt,
                          const std::optional<std::string> &shutterColor = std::nullopt) const;
};

/** The text form of a value of a reading: a text as it is, a whole number as its digits, another
 *  number as written, null and everything else as its JSON text ("null" for null). */
QString readingText(const Json &value);

} // namespace mirovel::features::quotes
