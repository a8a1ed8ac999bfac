#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace mirovel::engine {

/** Why a crew goes to a customer's place. The stored names are the enumerators' names. */
enum class VisitKind { measurement, installation, service };

inline constexpr std::array<VisitKind, 3> kVisitKinds = {VisitKind::measurement, VisitKind::installation,
                                                         VisitKind::service};

/** Where a visit stands: planned → in progress → done; "on the way" and "cancelled" are set by
 *  other writers. Stored as "planned", "on_the_way", "in_progress", "done", "cancelled". */
enum class VisitStatus { planned, onTheWay, inProgress, done, cancelled };

/** The statuses of visits still to be carried out, and of those that are over. */
inline constexpr std::array<VisitStatus, 3> kOpenVisitStatuses = {VisitStatus::planned, VisitStatus::onTheWay,
                                                                  VisitStatus::inProgress};
inline constexpr std::array<VisitStatus, 2> kClosedVisitStatuses = {VisitStatus::done,
                                                                    VisitStatus::cancelled};

std::string_view name(VisitKind kind);
/** The kind of a stored name; nullopt for any other text. */
std::optional<VisitKind> visitKindFromName(std::string_view name);
std::string_view name(VisitStatus status);
/** The status of a stored name; nullopt for any other text. */
std::optional<VisitStatus> visitStatusFromName(std::string_view name);

} // namespace mirovel::engine
