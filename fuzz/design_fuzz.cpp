// A stored design as outside input (a cache file, a service row): the reader accepts it or throws
// DesignJsonError, and whatever it accepts survives everything the app runs on a read design —
// writing and reading back (to an equal design and the same text), construction, pricing, Uw and
// weight, cutting, validation and the edits that walk the whole tree.

#include "engine/construction.h"
#include "engine/cutting.h"
#include "engine/design.h"
#include "engine/design_ops.h"
#include "engine/pricing.h"
#include "engine/thermal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

using namespace mirovel;
using namespace mirovel::engine;

namespace {

ArticleRef article(const char *id, Unit unit)
{
    ArticleRef a;
    a.id = id;
    a.code = id;
    a.name = id;
    a.unit = unit;
    a.sellPrice = 4.5;
    a.cost = 2.25;
    a.wastePct = 5;
    a.barLength = unit == Unit::bar ? std::optional<int>(6500) : std::nullopt;
    a.weightPerUnit = 1.2;
    a.colorDependent = true;
    return a;
}

GlassRef glassRef(const char *id, const char *name, std::optional<double> ug)
{
    GlassRef g;
    g.id = id;
    g.name = name;
    g.ug = ug;
    g.priceM2 = 38;
    g.costM2 = 21;
    g.minArea = 0.3;
    return g;
}

PricingInput pricingInput(Design design)
{
    SystemRef system;
    system.id = "sys";
    system.name = "System";
    system.uf = 1.3;
    for (const PieceRole role : {PieceRole::frame, PieceRole::sash, PieceRole::mullion, PieceRole::transom,
                                 PieceRole::bead, PieceRole::threshold, PieceRole::adapter})
        system.roleArticles.emplace(role, article(toName(role).c_str(), Unit::m));
    system.roleArticles.emplace(PieceRole::reinforcement, article("steel", Unit::bar));
    PricingInput input{std::move(design),
                       system,
                       2,
                       glassRef("g1", "4/16/4 Low-E", 1.1),
                       glassRef("panel", "Panel", 0.9),
                       ColorRef{"white", "White", 0},
                       ColorRef{"oak", "Oak", 12},
                       {},
                       {}};
    input.norms = {
        {article("handle", Unit::pcs), "HN", std::nullopt, std::nullopt},
        {article("hinge", Unit::set), "N * 2", std::string("S > 0"), std::string("turn")},
        {article("seal", Unit::m), "FL + SL * 2 + ML", std::nullopt, std::nullopt},
        {article("door", Unit::pcs), "N", std::nullopt, std::string("door")},
        {article("foam", Unit::l), "G / (M - M)", std::nullopt, std::nullopt},
    };
    input.glassById.emplace("g2", glassRef("g2", "33.1 / 16 / 4", 0.7));
    return input;
}

void runEverything(const Design &design)
{
    const PricingInput input = pricingInput(design);
    const Quote1 quote = priceProduct(input);
    thermalOf(quote.construction, input.system, &input.glass, input.glassById, input.panel);
    std::map<PieceRole, std::vector<CutRequest>> requests;
    for (const Piece &piece : quote.construction.pieces())
        requests[piece.role].push_back({piece.length, piece.label, piece.angle1, piece.angle2});
    for (const auto &[role, pieces] : requests)
        optimiseCuts(pieces, 6500, {{800, true}, {2400, true}});
    quote.construction.variables();
    validateDesign(design);
    DesignOps::renumber(design);
    DesignOps::resize(design, design.width() + 100, std::nullopt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Json json = Json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    try {
        const Design design = Design::fromJson(json);
        // What the reader accepted is written so that it reads back equal, with the same text.
        const Json written = design.toJson();
        const Design again = Design::fromJson(written);
        if (!(again == design) || again.toJson().dump() != written.dump())
            std::abort();
        runEverything(design);
    } catch (const DesignJsonError &) {
    }
    return 0;
}
