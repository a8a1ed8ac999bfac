/*
 * Works out a unit's weight and its area-weighted heat transmittance from its panes, pieces and
 * leaves plus the system and glass values. thermalOf is the entry: it takes the weight first,
 * since that needs no U values, then averages glass, panel, frame and glass edge over the outer
 * area. Glass weight is read from the glass name by glassWeightM2, whose fallback keeps a pane
 * with an unreadable name from weighing nothing. Lengths come in millimetres and are turned into
 * metres or square metres here.
 */
#include "engine/thermal.h"

#include <charconv>

namespace mirovel::engine {

namespace {

constexpr double kPanelKgPerM2 = 12.0;
constexpr double kHardwareKgPerSash = 2.0;
constexpr double kEdgePsi = 0.04; // W/(m·K) per metre of glass edge

// kg per metre of a profile whose article gives no weight.
double defaultKgPerMetre(PieceRole role)
{
    switch (role) {
    case PieceRole::frame:
        return 1.25;
    case PieceRole::sash:
        return 1.35;
    case PieceRole::mullion:
    case PieceRole::transom:
        return 1.4;
    case PieceRole::adapter:
        return 0.9;
    case PieceRole::bead:
        return 0.22;
    case PieceRole::reinforcement:
        return 1.5;
    case PieceRole::threshold:
        return 0.9;
    }
    // Reached just for a value outside the roles above; such a piece adds weight only if its
    // article gives one.
    return 0.0;
}

double weightOf(const Construction &construction, const SystemRef &system, const GlassRef *glass,
                const std::map<std::string, GlassRef> &glassById)
{
    double kg = 0.0;
    for (const GlassPane &pane : construction.panes()) {
        const double area = pane.width * pane.height / 1'000'000.0;
        if (pane.panel) {
            kg += area * kPanelKgPerM2;
        } else {
            // When no glass is found, the empty name makes glassWeightM2 return its fallback of
            // 20, so the pane still counts.
            const GlassRef *paneGlass = leafGlass(pane.glassId, glass, glassById);
            kg += area * glassWeightM2(paneGlass ? paneGlass->name : std::string());
        }
    }
    for (const Piece &piece : construction.pieces()) {
        double perMetre = defaultKgPerMetre(piece.role);
        // A weight given by the role's article replaces the default and is used as kg per metre.
        // Without one, a frame piece of 2000 mm adds 2 * 1.25 = 2.5 kg.
        if (const auto it = system.roleArticles.find(piece.role);
            it != system.roleArticles.end() && it->second.weightPerUnit)
            perMetre = *it->second.weightPerUnit;
        kg += piece.length / 1000.0 * perMetre;
    }
    return kg + kHardwareKgPerSash * construction.sashCount();
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length in bytes of a blank at `i` (ASCII blanks, no-break and narrow no-break space), or 0.
std::size_t blankAt(std::string_view text, std::size_t i)
{
    // Needs i below text.size(), as the byte is read directly. The substr calls below clip at the
    // end, so a cut-off multi-byte blank does not match.
    if (isBlank(text[i]))
        return 1;
    if (text.substr(i, 2) == "\xC2\xA0")
        return 2;
    if (text.substr(i, 3) == "\xE2\x80\xAF")
        return 3;
    return 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// For "4mm Float / 16 / 33.1 Low-E" the 4 adds 4 mm, the 16 adds nothing and 33.1 adds 6.4 mm,
// which makes 10.4 mm and 26 kg per m².
double glassWeightM2(std::string_view name)
{
    // Reads every number of the form 4, 4.5 or 4,5; a number followed by "%" is a share, not a
    // thickness. Numbers of 0 < t < 10 are single panes in mm; 33.x, 44.x and 55.x are laminated
    // panes; anything else (cavities such as 16) weighs nothing.
    double thickness = 0.0;
    std::size_t i = 0;
    while (i < name.size()) {
        if (!isDigit(name[i])) {
            ++i;
            continue;
        }
        std::string number;
        while (i < name.size() && isDigit(name[i]))
            number += name[i++];
        // The separator belongs to the number only if a digit follows, so in "4, clear" the value
        // stays 4. A comma becomes a point because from_chars reads no other.
        if (i + 1 < name.size() && (name[i] == '.' || name[i] == ',') && isDigit(name[i + 1])) {
            number += '.';
            ++i;
            while (i < name.size() && isDigit(name[i]))
                number += name[i++];
        }
        // Blanks are skipped before the test for "%", so "30 %" is dropped as a share just like
        // "30%".
        while (i < name.size()) {
            const std::size_t blank = blankAt(name, i);
            if (blank == 0)
                break;
            i += blank;
        }
        if (i < name.size() && name[i] == '%') {
            ++i;
            continue;
        }
        // from_chars ignores the process locale, which may use a decimal comma.
        double value = 0.0;
        std::from_chars(number.data(), number.data() + number.size(), value);
        if (value > 0 && value < 10)
            thickness += value;
        else if (value >= 33 && value < 34)
            thickness += 6.4;
        else if (value >= 44 && value < 45)
            thickness += 8.8;
        else if (value >= 55 && value < 56)
            thickness += 10.8;
    }
    // The exact comparison with 0.0 works because thickness keeps its starting value unless some
    // number added to it.
    if (thickness == 0.0 || thickness > 40.0)
        return 20.0;
    return thickness * 2.5;
}

Thermal thermalOf(const Construction &construction, const SystemRef &system, const GlassRef *glass,
                  const std::map<std::string, GlassRef> &glassById, const GlassRef &panel)
{
    Thermal result;
    // A unit of shutters alone gets no values at all, and its weight stays 0.
    if (construction.design().shutterOnly())
        return result;

    result.weight = weightOf(construction, system, glass, glassById);
    result.uf = system.uf;

    // Settled before the main loop, which may break off at an earlier leaf and never reach the
    // glass ones.
    bool anyGlassLeaf = false;
    for (const LeafLayout &layout : construction.leaves())
        if (layout.leaf->fill() == Fill::glass)
            anyGlassLeaf = true;

    // Without a frame value there is no Uw, and no glass or panel value is reported either.
    if (!system.uf || *system.uf <= 0.0 || construction.leaves().empty())
        return result;

    double areaTimesU = 0.0;
    double area = 0.0;
    double edgeMetres = 0.0;
    bool complete = true;
    for (const LeafLayout &layout : construction.leaves()) {
        const bool isPanel = layout.leaf->fill() == Fill::panel;
        std::optional<double> u;
        if (isPanel) {
            u = panel.ug;
        } else if (const GlassRef *chosen = leafGlass(layout.leaf->glassId(), glass, glassById)) {
            u = chosen->ug;
        }
        // One leaf without a positive U value rules out uw for the whole unit. Values already
        // taken from earlier leaves stay in the result.
        if (!u || *u <= 0.0) {
            complete = false;
            break;
        }
        const double w = layout.glassBox.w;
        const double h = layout.glassBox.h;
        const double a = w * h / 1'000'000.0;
        areaTimesU += a * *u;
        area += a;
        if (isPanel) {
            if (!result.up)
                result.up = u;
        } else {
            // The edge is the glass perimeter in metres: a box of 1000 by 1200 mm adds 4.4 m.
            edgeMetres += 2.0 * (w + h) / 1000.0;
            if (!result.ug)
                result.ug = u;
        }
    }
    const double frameArea = construction.design().width() * construction.design().height() / 1'000'000.0;
    // A unit of 1200 by 1400 mm (1.68 m²) with that glass (1.2 m²), ug 1.1 and uf 1.3 gives (1.32
    // + 0.624 + 0.176) / 1.68, about 1.26. The area test makes sure some frame is left over.
    if (complete && frameArea > 0.0 && area < frameArea)
        result.uw = (areaTimesU + (frameArea - area) * *system.uf + edgeMetres * kEdgePsi) / frameArea;

    // The loop fills ug from any leaf that is not a panel, so it is cleared when no leaf has a
    // glass fill. Otherwise the position's glass steps in if the loop found no value.
    if (!anyGlassLeaf)
        result.ug.reset();
    else if (!result.ug && glass)
        result.ug = glass->ug;
    return result;
}

} // namespace mirovel::engine
