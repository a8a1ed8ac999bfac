#pragma once

#include "engine/design.h"

#include <string>
#include <unordered_map>

namespace mirovel::engine {

/** The names the workshop matches a unit's mullions and transoms by. Editing gives a new division an
 *  id made of a time and a counter ("Shp6ozdo7ac5"), which the cutter finds on no drawing; these
 *  names count the divisions "S1", "S2"… in the tree's order instead, so that the dividers read
 *  "S1.1", "S2.1"… as a new design's do (leaves are named "A1"… already, DesignOps::renumber). A
 *  design made from a template keeps its names. */
class DividerNames
{
public:
    explicit DividerNames(const Design &design);

    /** A divider's name ("S2.1" for "Shp6ozdo7ac5.1"); an id the design lacks as it is. */
    std::string divider(const std::string &dividerId) const;
    /** A piece's label (Construction's) with its divider's id put as its name:
     *  "Armaturë · Mbajtëse horizontale Shp6ozdo7ac5.1" → "Armaturë · Mbajtëse horizontale S2.1". */
    std::string label(const std::string &pieceLabel) const;

private:
    std::unordered_map<std::string, std::string> m_divisions;
};

} // namespace mirovel::engine
