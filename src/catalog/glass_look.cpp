/*
 * Picks the tint a drawing gives a pane from words in the name of its glass. paneLooks resolves
 * the glass id of a leaf to a catalogue entry and hands that entry's name to glassLook, which
 * scans a fixed keyword table. Neither function keeps state, so a changed name or id shows at the
 * next call.
 */
#include "catalog/glass_look.h"

#include "catalog/catalog.h"
#include "engine/construction.h"

#include <QString>

namespace mirovel::catalog {

namespace {

struct Look
{
    std::uint32_t value;
    const char *keywords[8]; // lower case, matched anywhere in the name; unused entries null
};

// Row order settles names that match twice: "Satin Grey" gives 0xFFF6F7F5, because the first row
// is searched before the grey one.
const Look kLooks[] = {
    {0xFFF6F7F5, {"matt", "qumesht", "qumësht", "milch", "milk", "satin", "zall", "ornament"}}, // frosted
    {0xFFAEB3B8, {"griz", "grey", "gray", "parsol"}},                                           // grey
    {0xFFCDB091, {"bronc", "bronz"}},                                                           // bronze
    {0xFFC3DDBE, {"gjelb", "green"}},                                                           // green
};

} // namespace

std::optional<std::uint32_t> glassLook(const std::optional<std::string> &glassName)
{
    const QString name = QString::fromStdString(glassName.value_or(std::string())).toLower();
    for (const Look &look : kLooks)
        for (const char *keyword : look.keywords)
            if (keyword && name.contains(QString::fromUtf8(keyword)))
                return look.value;
    return std::nullopt;
}

std::map<std::string, std::uint32_t> paneLooks(const engine::Construction &construction,
                                               const Catalog &catalog,
                                               const std::optional<std::string> &defaultGlassId)
{
    std::map<std::string, std::uint32_t> looks;
    for (const engine::LeafLayout &layout : construction.leaves()) {
        const std::optional<std::string> &glassId =
            layout.leaf->glassId() ? layout.leaf->glassId() : defaultGlassId;
        // The default stands in only for a leaf without an id. An own id the catalogue lacks
        // leaves the leaf without a tint.
        if (!glassId)
            continue;
        for (const engine::GlassRef &glass : catalog.glass()) {
            if (glass.id != *glassId)
                continue;
            if (const std::optional<std::uint32_t> look = glassLook(glass.name))
                looks[layout.leaf->id()] = *look;
            break;
        }
    }
    return looks;
}

} // namespace mirovel::catalog
