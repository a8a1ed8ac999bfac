#pragma once

#include <nlohmann/json.hpp>

namespace mirovel {

/** The one JSON value type of the system. Ordered, because key order is part of
 *  the stored formats (design trees, meta blocks) and must survive a round trip. */
using Json = nlohmann::ordered_json;

} // namespace mirovel
