/*
 * Translates visit kinds and statuses to their stored names and back, through two constant tables
 * whose names stand in the order of the enumerators.
 */
#include "engine/visit.h"

#include "engine/stored_names.h"

namespace mirovel::engine {

namespace {

constexpr StoredNames<VisitKind, kVisitKinds.size()> kKindNames{{"measurement", "installation", "service"}};

// The size is written out here, so a new status needs both a name and a higher number.
constexpr StoredNames<VisitStatus, 5> kStatusNames{
    {"planned", "on_the_way", "in_progress", "done", "cancelled"}};

} // namespace

std::string_view name(VisitKind kind)
{
    return kKindNames.of(kind);
}

std::optional<VisitKind> visitKindFromName(std::string_view name)
{
    return kKindNames.find(name);
}

std::string_view name(VisitStatus status)
{
    return kStatusNames.of(status);
}

std::optional<VisitStatus> visitStatusFromName(std::string_view name)
{
    return kStatusNames.find(name);
}

} // namespace mirovel::engine
