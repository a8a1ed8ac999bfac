#pragma once

#include "engine/json.h"

namespace mirovel::engine {

/** The profile dimensions of one system that a construction is built with; all lengths in mm. */
struct SystemGeometry
{
    /** Visible width of the frame profile. */
    double frameFace = 64;
    /** Visible width of a mullion or transom. */
    double mullionFace = 84;
    /** Visible width of the sash profile, from the sash outline to the glass line. */
    double sashFace = 76;
    /** How far a sash overlaps the clear opening on each side. */
    double sashOverlap = 8;
    /** Visible height of a threshold. */
    double thresholdFace = 20;
    /** Added per end to welded profiles. */
    double weldAllowance = 3;
    /** Added per end to mullions and transoms. */
    double mullionAllowance = 2;
    /** Clearance per side between glass and glass line in a fixed field. */
    double glassGapFixed = 12;
    /** Clearance per side between glass and glass line in a sash. */
    double glassGapSash = 12;
    /** Steel reinforcement is shorter than its profile by this at each end. */
    double reinforcementDeduction = 25;
    /** Frame and sash corners are welded, which adds the weld allowance. */
    bool welded = true;

    /** All eleven keys in declaration order, lengths as floating-point numbers. */
    Json toJson() const;
    /** Missing keys, or a null value, give the defaults; a mistyped key throws JsonReadError. */
    static SystemGeometry fromJson(const Json &json);

    bool operator==(const SystemGeometry &) const = default;
};

} // namespace mirovel::engine
