#pragma once

#include "engine/pricing.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mirovel::engine {

/** Thermal transmittance of one unit in W/(m²·K), with the frame, glass and panel values it
 *  used, and the unit's weight in kg. */
struct Thermal
{
    std::optional<double> uw;
    std::optional<double> uf; // the system's value exactly as given
    std::optional<double> ug; // of the first glass leaf
    std::optional<double> up; // of the first panel leaf
    double weight = 0.0;
};

/** Uw and weight of a built unit. `glass` is the position's glass (may be null); `glassById`
 *  holds the catalogue's glass types so a leaf's own glass is found by its id; `panel` is the
 *  catalogue's panel. Uw needs a frame value above 0 and a Ug (or panel U) for every leaf. */
Thermal thermalOf(const Construction &construction, const SystemRef &system, const GlassRef *glass,
                  const std::map<std::string, GlassRef> &glassById, const GlassRef &panel);

/** kg per m² of a glass type, from the pane thicknesses written in its name ("4mm Float / 16 /
 *  33.1 Low-E"): 2.5 kg per mm of glass; 20 when no thickness is found or the sum is implausible. */
double glassWeightM2(std::string_view name);

} // namespace mirovel::engine
