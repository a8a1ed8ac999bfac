#include "engine/divider_names.h"

#include <vector>

namespace mirovel::engine {

namespace {

/** The divisions that make dividers, in the tree's order (a division before its parts). */
void collectDivisions(const FieldPtr &field, std::vector<std::string> &ids)
{
    const auto division = std::dynamic_pointer_cast<const Division>(field);
    if (!division)
        return;
    // An adapter pair meets without a divider, so it takes no number.
    if (!division->isAdapter())
        ids.push_back(division->id());
    for (const Part &part : division->parts())
        collectDivisions(part.field(), ids);
}

} // namespace

DividerNames::DividerNames(const Design &design)
{
    std::vector<std::string> divisions;
    if (design.root())
        collectDivisions(design.root(), divisions);
    int number = 0;
    for (const std::string &id : divisions)
        m_divisions.try_emplace(id, "S" + std::to_string(++number));
}

std::string DividerNames::divider(const std::string &dividerId) const
{
    const std::size_t dot = dividerId.rfind('.');
    if (dot == std::string::npos)
        return dividerId;
    const auto found = m_divisions.find(dividerId.substr(0, dot));
    return found == m_divisions.end() ? dividerId : found->second + dividerId.substr(dot);
}

std::string DividerNames::label(const std::string &pieceLabel) const
{
    // A divider's id is the last word of its label ("Mbajtëse vertikale S1.1"), a reinforcement's
    // label ends with its profile's; no other label ends with a word holding a point.
    const std::size_t space = pieceLabel.rfind(' ');
    if (space == std::string::npos)
        return pieceLabel;
    return pieceLabel.substr(0, space + 1) + divider(pieceLabel.substr(space + 1));
}

} // namespace mirovel::engine
