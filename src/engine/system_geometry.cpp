/*
 * Writes a system's profile dimensions to JSON and reads them back, both ways walking the kLengths
 * table, so a new length needs an entry there to be stored at all. The boolean welded does not fit
 * that table and is handled by name in both methods.
 */
#include "engine/system_geometry.h"

#include "engine/json_read.h"

namespace mirovel::engine {

namespace {

/** The length fields with their stored keys, in the order they are written. */
constexpr std::pair<double SystemGeometry::*, const char *> kLengths[] = {
    {&SystemGeometry::frameFace, "frame_face"},
    {&SystemGeometry::mullionFace, "mullion_face"},
    {&SystemGeometry::sashFace, "sash_face"},
    {&SystemGeometry::sashOverlap, "sash_overlap"},
    {&SystemGeometry::thresholdFace, "threshold_face"},
    {&SystemGeometry::weldAllowance, "weld_allowance"},
    {&SystemGeometry::mullionAllowance, "mullion_allowance"},
    {&SystemGeometry::glassGapFixed, "glass_gap_fixed"},
    {&SystemGeometry::glassGapSash, "glass_gap_sash"},
    {&SystemGeometry::reinforcementDeduction, "reinforcement_deduction"},
};

} // namespace

Json SystemGeometry::toJson() const
{
    Json json = Json::object();
    for (const auto &[field, key] : kLengths)
        json[key] = this->*field;
    json["welded"] = welded;
    return json;
}

SystemGeometry SystemGeometry::fromJson(const Json &json)
{
    SystemGeometry geometry;
    if (json.is_null())
        return geometry;
    requireJsonObject(json, "SystemGeometry");
    // Each field's current value, still the header's default, serves as its fallback: without
    // "sash_face" it stays 76.
    for (const auto &[field, key] : kLengths)
        geometry.*field = optionalNumber(json, key, geometry.*field, "SystemGeometry");
    // This fallback repeats the header's default for welded, so the two must change together.
    geometry.welded = optionalBool(json, "welded", true, "SystemGeometry");
    return geometry;
}

} // namespace mirovel::engine
