#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace mirovel::engine {
class Construction;
}

namespace mirovel::catalog {

class Catalog;

/** The tint drawings give a pane of that glass, as 0xAARRGGBB, read from words in its name:
 *  frosted, grey, bronze or green, tested in that order; none for clear glass. */
std::optional<std::uint32_t> glassLook(const std::optional<std::string> &glassName);

/** Leaf id → tint, for the leaves whose glass (their own glass id, else `defaultGlassId`) is a
 *  catalogue glass with a tint. */
std::map<std::string, std::uint32_t> paneLooks(const engine::Construction &construction,
                                               const Catalog &catalog,
                                               const std::optional<std::string> &defaultGlassId);

} // namespace mirovel::catalog
