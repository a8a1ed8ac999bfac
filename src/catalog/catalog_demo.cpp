/*
 * Builds a complete catalogue in memory from constant tables and the starter data, with no query
 * to the service. The tables here give the profiles, the hardware rules and the colour ids; the
 * starter data gives geometry, extras, glass and the names and surcharges of the colours. Articles
 * are gathered before the norms, because the rule loop checks their ids so as not to add one
 * twice. CatalogRepo::load() answers with this catalogue when a company has no active system and
 * seeding is not allowed.
 */
#include "backend/starter_catalog.h"
#include "catalog/catalog.h"

#include <cmath>
#include <set>

namespace mirovel::catalog {

namespace {

namespace starter = backend::starter;

/** One profile of a demonstration system; its kind is that of its role. */
struct DemoProfile
{
    const char *kind;
    const char *entryId;
    const char *code;
    const char *name;
    double sell;
    double cost;
    double wastePct;
    // Without a value, as for the threshold, the article has no bar length rather than a length of
    // 0.
    std::optional<int> barLengthMm;
    bool colorDependent;
};

// The threshold stands in both profile tables under the same entry id. The system id that
// addProfiles() puts in front keeps the two articles apart: "demo-pvc70-demo-th" and
// "demo-alu65-demo-th".
const DemoProfile kPvcProfiles[] = {
    {"frame", "demo-pf", "D-PVC70-R", "Rama PVC 70", 7.8, 4.9, 6, 6500, true},
    {"sash", "demo-ps", "D-PVC70-K", "Krah PVC 70", 8.6, 5.4, 6, 6500, true},
    {"mullion", "demo-pm", "D-PVC70-M", "Mbajtëse PVC 70", 9.2, 5.8, 6, 6500, true},
    {"glazing_bead", "demo-pb", "D-PVC70-L", "Llajsne PVC", 1.4, 0.8, 8, 6000, true},
    {"reinforcement", "demo-st", "D-ARM-15", "Armaturë çeliku 1.5 mm", 2.1, 1.3, 4, 6000, false},
    {"threshold", "demo-th", "D-PRAG-AL", "Prag alumini", 14.0, 8.5, 3, std::nullopt, false},
};

const DemoProfile kAluProfiles[] = {
    {"frame", "demo-af", "D-ALU65-R", "Rama alumini 65 termik", 19.5, 12.8, 5, 6500, true},
    {"sash", "demo-as", "D-ALU65-K", "Krah alumini 65 termik", 21.0, 13.9, 5, 6500, true},
    {"mullion", "demo-am", "D-ALU65-M", "Mbajtëse alumini 65", 22.5, 14.6, 5, 6500, true},
    {"glazing_bead", "demo-ab", "D-ALU-L", "Llajsne alumini", 3.2, 1.9, 6, 6500, true},
    {"threshold", "demo-th", "D-PRAG-AL", "Prag alumini", 14.0, 8.5, 3, std::nullopt, false},
};

// A hardware article and the norm for its quantity in one entry; Catalog::demo() splits it into
// the two.
struct DemoRule
{
    const char *articleId;
    const char *code;
    const char *name;
    const char *unit;
    double sell;
    double cost;
    double wastePct;
    // Passed on as text and not evaluated here. By plain arithmetic, "1 + S*0.5 + M*0.3" with S =
    // 2 and M = 1 comes to 2.3.
    const char *qtyFormula;
    // Null leaves the norm's opening unset. The pointer is tested before it is copied, since a
    // std::string cannot be made from null.
    const char *opening;
};

const DemoRule kRules[] = {
    {"demo-hd", "D-DOR", "Dorezë dritareje", "pcs", 9.0, 4.2, 0, "HN", nullptr},
    {"demo-tt", "D-MEK-HK", "Mekanizëm hap-kip", "set", 38.0, 22.0, 0, "N", "tilt_turn"},
    {"demo-tu", "D-MEK-H", "Mekanizëm hapje", "set", 26.0, 15.0, 0, "N", "turn"},
    {"demo-dl", "D-BRAVA", "Bravë dere me cilindër", "set", 65.0, 38.0, 0, "N", "door"},
    {"demo-gm", "D-GOM", "Gomë EPDM", "m", 0.55, 0.28, 5, "FL + ML + 2*SL", nullptr},
    {"demo-vd", "D-VIDA", "Vida dhe kapëse", "set", 3.5, 1.4, 0, "1 + S", nullptr},
    {"demo-lb", "D-PUNA", "Prodhimi (punë)", "pcs", 18.0, 9.0, 0, "1 + S*0.5 + M*0.3", nullptr},
};

struct DemoColor
{
    const char *id;
    // Laid out as 0xFFRRGGBB: 0xFF3B4045 is opaque with red 3B, green 40 and blue 45.
    std::uint32_t value;
};

// In the order of the starter colours, whose names and surcharges they take.
const DemoColor kColorIds[] = {
    {"demo-c-white", 0xFFFFFFFF},
    {"demo-c-anth", 0xFF3B4045},
    {"demo-c-oak", 0xFFB47A3C},
    {"demo-c-black", 0xFF1E1E1E},
};

// Appends to the list and keeps what it already holds, so one call per system builds it up. The
// system id goes into an article twice, as the start of its id and as the link to its system, so
// it must equal an id in the systems list.
void addProfiles(std::vector<CatalogArticle> &articles, const std::string &systemId,
                 std::span<const DemoProfile> profiles)
{
    for (const DemoProfile &profile : profiles) {
        CatalogArticle article;
        article.id = systemId + "-" + profile.entryId;
        article.code = profile.code;
        article.name = profile.name;
        article.kind = profile.kind;
        article.unit = "m";
        article.systemId = systemId;
        article.sellPrice = profile.sell;
        article.cost = profile.cost;
        article.wastePct = profile.wastePct;
        article.barLengthMm = profile.barLengthMm;
        article.colorDependent = profile.colorDependent;
        articles.push_back(std::move(article));
    }
}

// System, bar length and waste are not set here and keep the defaults of CatalogArticle. The id is
// "demo-" plus the code, so the codes of extras and extension profiles must differ for the ids to
// be unique.
CatalogArticle extraArticle(const starter::Extra &extra)
{
    CatalogArticle article;
    article.id = std::string("demo-") + extra.code;
    article.code = extra.code;
    article.name = extra.name;
    article.kind = extra.kind;
    article.unit = extra.unit;
    article.sellPrice = extra.sellPrice;
    article.cost = extra.cost;
    return article;
}

} // namespace

std::shared_ptr<const Catalog> Catalog::demo()
{
    // Both demonstration systems carry the material "pvc", as the shop's demonstration shows them.
    const starter::System &pvc = starter::systems()[0];
    // Both positions are read without a check, so the starter data must hold at least two systems,
    // in this order.
    const starter::System &alu = starter::systems()[1];
    std::vector<CatalogSystem> systems{
        {"demo-pvc70", "PVC 70 · 5 dhoma (demo)", "", "pvc", pvc.geometry(), 1.3},
        {"demo-alu65", "Alumin 65 termik (demo)", "", "pvc", alu.geometry(), std::nullopt},
    };

    std::vector<CatalogArticle> articles;
    addProfiles(articles, "demo-pvc70", kPvcProfiles);
    addProfiles(articles, "demo-alu65", kAluProfiles);
    // Shutters and drives (the first five extras), then the extension profiles; no add-ons.
    for (const starter::Extra &extra : starter::extras().first(5))
        articles.push_back(extraArticle(extra));
    for (const starter::Extra &extra : starter::extensionProfiles()) {
        CatalogArticle article = extraArticle(extra);
        // Replaces the kind and unit that extraArticle() copied from the starter entry.
        article.kind = "accessory";
        article.unit = "m";
        articles.push_back(std::move(article));
    }

    std::vector<CatalogNorm> norms;
    // Ids already taken. insert().second is true only for a new id, so two rules for one article
    // would add the article once, with the first rule's values, and still give two norms.
    std::set<std::string> ids;
    for (const CatalogArticle &article : articles)
        ids.insert(article.id);
    int position = 0;
    for (const DemoRule &rule : kRules) {
        if (ids.insert(rule.articleId).second) {
            CatalogArticle article;
            article.id = rule.articleId;
            article.code = rule.code;
            article.name = rule.name;
            article.kind = "hardware";
            article.unit = rule.unit;
            article.sellPrice = rule.sell;
            article.cost = rule.cost;
            article.wastePct = rule.wastePct;
            articles.push_back(std::move(article));
        }
        CatalogNorm norm;
        // Numbered by table position: the seven rules get "n0" to "n6".
        norm.id = "n" + std::to_string(position++);
        norm.articleId = rule.articleId;
        norm.qtyFormula = rule.qtyFormula;
        if (rule.opening)
            norm.opening = rule.opening;
        norms.push_back(std::move(norm));
    }

    std::vector<engine::GlassRef> glass;
    for (const starter::Glass &entry : starter::glass()) {
        engine::GlassRef ref;
        ref.id = std::string("demo-") + entry.code;
        ref.name = entry.composition;
        ref.priceM2 = entry.priceM2;
        ref.costM2 = starter::glassCost(entry.priceM2);
        ref.minArea = entry.minAreaM2;
        ref.code = entry.code;
        // A value of 0 or less means none is given, so ref.ug stays unset instead of holding 0.
        if (entry.ug > 0)
            ref.ug = entry.ug;
        glass.push_back(std::move(ref));
    }

    std::vector<engine::ColorRef> colors;
    ColorValues values;
    // The bound is the local table, so the starter data must hold at least four colours; further
    // ones would be left out. The same id goes into both the colour list and the value map, which
    // ties the two together.
    for (std::size_t i = 0; i < std::size(kColorIds); ++i) {
        const starter::Color &color = starter::colors()[i];
        colors.push_back({kColorIds[i].id, color.name, color.surchargePct, color.code});
        values[kColorIds[i].id] = kColorIds[i].value;
    }

    // The last argument is true here and false in CatalogRepo::build(), which sets this catalogue
    // apart from a company's own.
    return std::make_shared<const Catalog>(std::move(articles), std::move(values), std::move(colors),
                                           std::move(glass), std::move(norms), std::move(systems), true);
}

} // namespace mirovel::catalog
