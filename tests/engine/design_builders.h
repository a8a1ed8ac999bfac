#pragma once

#include "engine/design.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mirovel::engine::test {

/** A leaf of the design tree, fixed glass unless told otherwise. */
inline LeafPtr leaf(const std::string &id, Opening opening = Opening::fixed, Fill fill = Fill::glass)
{
    return std::make_shared<const Leaf>(id, opening, fill);
}

inline DivisionPtr division(const std::string &id, SplitAxis axis, std::vector<Part> parts,
                            bool adapter = false, int passive = 0)
{
    return std::make_shared<const Division>(id, axis, std::move(parts), adapter, passive);
}

/** The field as a division, null when it is a leaf. */
inline DivisionPtr asDivision(const FieldPtr &field)
{
    return std::dynamic_pointer_cast<const Division>(field);
}

} // namespace mirovel::engine::test
