#pragma once

#include "engine/json.h"
#include "engine/json_read.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::engine {

// Lengths are millimetres in double precision; the y axis of every box points
// downwards (top edge first).

enum class Opening {
    fixed,
    turnLeft,
    turnRight,
    tiltTurnLeft,
    tiltTurnRight,
    tilt,
    topHung,
    slideLeft,
    slideRight,
    doorInLeft,
    doorInRight,
    doorOutLeft,
    doorOutRight,
};

enum class Fill { glass, panel };

/** `horizontal`: parts stacked top to bottom with transoms; `vertical`: side by side with mullions. */
enum class SplitAxis { horizontal, vertical };

enum class ShutterDrive { strap, crank, motor, remote };

enum class ShutterMount { top, facade, wall };

/** Value names as stored in JSON. */
std::string toName(Opening opening);
std::string toName(Fill fill);
std::string toName(SplitAxis axis);
std::string toName(ShutterDrive drive);
std::string toName(ShutterMount mount);

/** The opening of that exact name (case matters); `fixed` when absent or unknown. */
Opening parseOpening(const std::optional<std::string> &name);

/** The family norm rules filter on: "fixed", "turn", "tilt_turn", "tilt", "top_hung", "sliding", "door". */
std::string family(Opening opening);

/** False for `fixed`, `tilt` and `topHung`, which carry no handle. */
bool hasHandle(Opening opening);

/** Thrown by the JSON readers when a stored design or shutter cannot be read; no partial value is returned.
 */
using DesignJsonError = JsonReadError;

/** The deepest nesting of divisions a design may have. A real design has a few levels (its outer size is at
 *  most 6000 × 4000 mm and an edit leaves no part under 200 mm), so this bound only stops trees that would
 *  exhaust the stack of every recursive walk: the reader refuses them and edits never build them. */
inline constexpr int kMaxDesignDepth = 64;

class Field;
class Division;
class Leaf;

/** Fields are shared between old and new trees, so they are only ever held as const. */
using FieldPtr = std::shared_ptr<const Field>;
using DivisionPtr = std::shared_ptr<const Division>;
using LeafPtr = std::shared_ptr<const Leaf>;

/** A node of the design tree; every id is unique within its design. */
class Field
{
public:
    virtual ~Field() = default;

    const std::string &id() const { return m_id; }

    virtual Json toJson() const = 0;

    /** A division when `type` is "split", a leaf otherwise; throws DesignJsonError for divisions nested
     *  deeper than kMaxDesignDepth. */
    static FieldPtr fromJson(const Json &json);

protected:
    explicit Field(std::string id) : m_id(std::move(id)) {}

private:
    std::string m_id;
};

/** Deep comparison of two subtrees (ids, sizes, openings, flags); null equals only null. */
bool sameField(const FieldPtr &a, const FieldPtr &b);

/** One share of a division: its size along the division's axis and the field filling it. */
class Part
{
public:
    Part(double size, FieldPtr field) : m_size(size), m_field(std::move(field)) {}

    /** A width in a vertical division, a height in a horizontal one. */
    double size() const { return m_size; }
    const FieldPtr &field() const { return m_field; }

    Json toJson() const;

    bool operator==(const Part &other) const;

private:
    double m_size;
    FieldPtr m_field;
};

/** Splits its area into parts along one axis; holds at least one part. */
class Division : public Field
{
public:
    struct Changes
    {
        std::optional<std::vector<Part>> parts{};
        std::optional<bool> adapter{};
        std::optional<int> passive{};
    };

    Division(std::string id, SplitAxis axis, std::vector<Part> parts, bool adapter = false, int passive = 0);

    SplitAxis axis() const { return m_axis; }
    const std::vector<Part> &parts() const { return m_parts; }
    /** The two parts are sashes meeting on an adapter profile, without a mullion. */
    bool adapter() const { return m_adapter; }
    /** Index of the passive sash of an adapter pair (0 or 1 meant; clamped where used). */
    int passive() const { return m_passive; }

    /** Flagged, vertical, exactly two parts, both leaves that open. */
    bool isAdapter() const;
    /** The id of the passive part's field when `isAdapter`, else absent. */
    std::optional<std::string> passiveLeafId() const;

    /** Id and axis are kept. */
    Division copyWith(const Changes &changes) const;

    Json toJson() const override;
    static Division fromJson(const Json &json);

private:
    SplitAxis m_axis;
    std::vector<Part> m_parts;
    bool m_adapter;
    int m_passive;
};

/** One infill, glass or panel, with its opening type. */
class Leaf : public Field
{
public:
    struct Changes
    {
        std::optional<Opening> opening{};
        std::optional<Fill> fill{};
        std::optional<std::string> panelModel{};
        /** Removes the panel model, even when `panelModel` is also given. */
        bool clearPanel = false;
    };

    Leaf(std::string id, Opening opening, Fill fill = Fill::glass,
         std::optional<std::string> panelModel = std::nullopt,
         std::optional<std::string> glassId = std::nullopt);

    Opening opening() const { return m_opening; }
    Fill fill() const { return m_fill; }
    /** Code of a door panel model. */
    const std::optional<std::string> &panelModel() const { return m_panelModel; }
    /** This leaf's own glass type, used for weight and thermal values. */
    const std::optional<std::string> &glassId() const { return m_glassId; }

    /** Id and glass id are kept. */
    Leaf copyWith(const Changes &changes) const;

    Json toJson() const override;
    static Leaf fromJson(const Json &json);

    bool operator==(const Leaf &other) const;

private:
    Opening m_opening;
    Fill m_fill;
    std::optional<std::string> m_panelModel;
    std::optional<std::string> m_glassId;
};

/** A roller shutter or raff store whose box sits above the frame. */
class Shutter
{
public:
    struct Changes
    {
        std::optional<double> box{};
        std::optional<ShutterDrive> drive{};
        std::optional<ShutterMount> mount{};
        std::optional<std::string> articleId{};
        std::optional<std::string> colorId{};
        std::optional<std::string> side{};
        std::optional<bool> raff{};
    };

    explicit Shutter(bool raff = false, std::string side = "right", ShutterMount mount = ShutterMount::top,
                     double box = 200, ShutterDrive drive = ShutterDrive::strap,
                     std::optional<std::string> articleId = std::nullopt,
                     std::optional<std::string> colorId = std::nullopt);

    bool raff() const { return m_raff; }
    /** Motor or strap side: "left" or "right". */
    const std::string &side() const { return m_side; }
    ShutterMount mount() const { return m_mount; }
    /** Box height in mm. */
    double box() const { return m_box; }
    ShutterDrive drive() const { return m_drive; }
    const std::optional<std::string> &articleId() const { return m_articleId; }
    const std::optional<std::string> &colorId() const { return m_colorId; }

    Shutter copyWith(const Changes &changes) const;

    Json toJson() const;
    static Shutter fromJson(const Json &json);

    bool operator==(const Shutter &other) const = default;

private:
    bool m_raff;
    std::string m_side;
    ShutterMount m_mount;
    double m_box;
    ShutterDrive m_drive;
    std::optional<std::string> m_articleId;
    std::optional<std::string> m_colorId;
};

/** One position as drawn: outer size, threshold, shutter, extensions and the field tree. An extension
 *  width of 0 or less means no extension profile on that side and is held as 0. */
class Design
{
public:
    struct Changes
    {
        std::optional<double> width{};
        std::optional<double> height{};
        FieldPtr root{};
        std::optional<bool> threshold{};
        std::optional<Shutter> shutter{};
        /** Removes the shutter (even when `shutter` is also given) and clears `shutterOnly`. */
        bool clearShutter = false;
        std::optional<double> extBottom{};
        std::optional<double> extTop{};
        std::optional<double> extLeft{};
        std::optional<double> extRight{};
    };

    Design(double width, double height, FieldPtr root, bool threshold = false,
           std::optional<Shutter> shutter = std::nullopt, bool shutterOnly = false, bool glassOnly = false,
           double m2Price = 0, double extBottom = 0, double extTop = 0, double extLeft = 0,
           double extRight = 0);

    /** A vertical division "S1" with one equal, unrounded part per opening, leaves "A1" … "An" of glass. */
    static Design columns(const std::vector<Opening> &openings, double width, double height);
    /** One glass leaf "A1". */
    static Design single(double width, double height, Opening opening = Opening::tiltTurnRight);
    /** The shutter alone; the frame height is the total height less the box. */
    static Design shutterAlone(const Shutter &shutter, double width, double totalHeight);
    /** A glass pane alone, priced per m². */
    static Design glass(double width, double height, double m2Price);

    /** Outer frame width; extensions not included. */
    double width() const { return m_width; }
    /** Frame height; shutter box and top/bottom extensions not included. */
    double height() const { return m_height; }
    const FieldPtr &root() const { return m_root; }
    /** The bottom frame bar is replaced by a threshold (a door). */
    bool threshold() const { return m_threshold; }
    const std::optional<Shutter> &shutter() const { return m_shutter; }
    /** The shutter without a window: construction and pricing yield nothing for the frame. */
    bool shutterOnly() const { return m_shutterOnly; }
    bool glassOnly() const { return m_glassOnly; }
    double m2Price() const { return m_m2Price; }
    double extBottom() const { return m_extBottom; }
    double extTop() const { return m_extTop; }
    double extLeft() const { return m_extLeft; }
    double extRight() const { return m_extRight; }

    /** Height above the frame: shutter box plus top extension. */
    double above() const;
    double totalHeight() const;
    /** The height the shutter curtain covers. */
    double shutterHeight() const;
    /** Every leaf, depth-first with parts in stored order; walked on each call. */
    std::vector<LeafPtr> leaves() const;
    /** Every division that `isAdapter`, a division before its children. */
    std::vector<DivisionPtr> adapters() const;
    /** `passiveLeafId` of every division in pre-order, absent ones skipped. */
    std::vector<std::string> passiveLeafIds() const;

    /** `glassOnly` and `m2Price` are always kept. */
    Design copyWith(const Changes &changes) const;

    Json toJson() const;
    /** Throws DesignJsonError on a missing or mistyped key; ignores unknown keys such as `meta`. */
    static Design fromJson(const Json &json);

    /** Equal values and equal trees, as far as the stored form keeps them: `m2Price` counts only with
     *  `glassOnly`, a division's `passive` only on a division flagged as an adapter. */
    bool operator==(const Design &other) const;

private:
    double m_width;
    double m_height;
    FieldPtr m_root;
    bool m_threshold;
    std::optional<Shutter> m_shutter;
    bool m_shutterOnly;
    bool m_glassOnly;
    double m_m2Price;
    double m_extBottom;
    double m_extTop;
    double m_extLeft;
    double m_extRight;
};

} // namespace mirovel::engine
