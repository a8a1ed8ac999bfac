/*
 * Holds a small starter catalogue as compile-time tables and hands it out through read-only views,
 * so nothing is built or allocated when it is read. The tables live in an unnamed namespace, and
 * callers reach them through the accessor functions at the end. Each system row points at its own
 * table of profile articles and can turn its measurements into the engine's geometry. Figures that
 * follow from a rule, such as waste, colour dependence and glass cost, are computed by small
 * functions instead of being stored in the rows. There is no mutable state, so the calls need no
 * order.
 */
#include "backend/starter_catalog.h"

#include <cmath>
#include <cstring>

namespace mirovel::backend::starter {

// Copies by field name, so the order of members in either struct does not matter here. A
// measurement added to both structs must also be assigned here, or it never reaches the engine.
engine::SystemGeometry System::geometry() const
{
    engine::SystemGeometry geometry;
    geometry.frameFace = frameFace;
    geometry.mullionFace = mullionFace;
    geometry.sashFace = sashFace;
    geometry.sashOverlap = sashOverlap;
    geometry.thresholdFace = thresholdFace;
    geometry.weldAllowance = weldAllowance;
    geometry.mullionAllowance = mullionAllowance;
    geometry.glassGapFixed = glassGapFixed;
    geometry.glassGapSash = glassGapSash;
    geometry.reinforcementDeduction = reinforcementDeduction;
    geometry.welded = welded;
    return geometry;
}

namespace {

// Rows are filled by position: code, name, hex, surcharge in percent, foil flag.
constexpr Color kColors[] = {
    {"9016", "E bardhë", "#FFFFFF", 0.0, false},
    {"7016", "Antracit RAL 7016", "#3B4045", 18.0, true},
    {"GO", "Dru lisi (Golden Oak)", "#B47A3C", 22.0, true},
    {"9005", "E zezë mat RAL 9005", "#1E1E1E", 20.0, true},
};

constexpr Glass kGlass[] = {
    {"XH-01", "4mm Float / 16 / 4mm Float", 2, 24.0, 2.6, 27.42, 0.4},
    {"XH-02", "4mm Float / 16 / 4mm Low-E (CG Premium)", 2, 24.0, 1.1, 29.97, 0.4},
    {"XH-03", "4mm Solar (CG Solar) / 16 / 4mm Float", 2, 24.0, 1.1, 30.81, 0.4},
    {"XH-04", "4mm Solar (CG Solar) / 16 / 4mm Low-E (CG Premium)", 2, 24.0, 1.1, 32.51, 0.4},
    {"XH-05", "4mm Parsoll GREY / 16 / 4mm Low-E (CG Premium)", 2, 24.0, 1.1, 42.68, 0.4},
    {"XH-06", "4mm Stopsoll (Kaft, Kalter, Gjelbert) / 16 / 4mm Low-E", 2, 24.0, 1.1, 50.31, 0.4},
    {"XH-07", "4mm MATT (Qumeshte) / 16 / 4mm Low-E", 2, 24.0, 1.1, 35.9, 0.4},
    {"XH-08", "4mm MATT (Qumeshte) / 16 / 4mm Float", 2, 24.0, 2.7, 35.05, 0.4},
    {"XH-09", "4mm Solar / 16 / 4mm MATT (Qumeshte)", 2, 24.0, 1.1, 37.59, 0.4},
    {"XH-10", "4mm GRIZ (Qorr) / 16 / 4mm Low-E", 2, 24.0, 1.1, 32.51, 0.4},
    {"XH-11", "4mm GRIZ (Qorr) / 16 / 4mm Float", 2, 24.0, 2.7, 29.97, 0.4},
    {"XH-12", "4mm Solar / 16 / 4mm GRIZ (Qorr)", 2, 24.0, 1.1, 33.36, 0.4},
    {"XH-13", "4mm Solar / 16 / 4mm Float / 16 / 4mm Low-E", 3, 44.0, 0.5, 46.37, 0.4},
    {"XH-14", "4mm Solar / 16 / 4mm Float / 16 / 4mm Float", 3, 44.0, 0.8, 44.68, 0.4},
    {"XH-15", "4mm Float / 16 / 4mm Float / 16 / 4mm Low-E", 3, 44.0, 0.9, 42.14, 0.4},
    {"XH-16", "4mm Low-E / 16 / 4mm Float / 16 / 4mm Low-E", 3, 44.0, 0.6, 43.83, 0.4},
    {"XH-17", "4mm Solar / 16 / 4mm MATT (Qumeshte) / 16 / 4mm Low-E", 3, 44.0, 0.5, 51.46, 0.4},
    {"XH-18", "4mm Solar / 16 / 4mm MATT (Qumeshte) / 16 / 4mm Float", 3, 44.0, 0.8, 50.61, 0.4},
    {"XH-19", "4mm Float / 16 / 4mm MATT (Qumeshte) / 16 / 4mm Low-E", 3, 44.0, 0.9, 48.07, 0.4},
    {"XH-20", "4mm Solar / 16 / 4mm GRIZ (Qorr) / 16 / 4mm Low-E", 3, 44.0, 0.5, 48.07, 0.4},
    {"XH-21", "4mm Solar / 16 / 4mm GRIZ (Qorr) / 16 / 4mm Float", 3, 44.0, 0.8, 45.53, 0.4},
    {"XH-22", "4mm Stopsoll (Kaft, Kalter, Gjelbert) / 16 / 4mm Float / 16 / 4mm Low-E", 3, 44.0, 1.0, 43.83,
     0.4},
    {"XH-23", "33.1 Solar / 14 / 4mm Float / 14 / 33.1 Low-E", 3, 44.8, 0.6, 40.44, 0.4},
    {"XH-24", "4mm Float / 16 / 4mm GRIZ (Qorr) / 16 / 4mm Low-E", 3, 44.0, 0.9, 49.76, 0.4},
    {"XH-25", "4mm Float / 16 / 4mm Float / 16 / 4mm Float", 3, 44.0, 1.7, 45.53, 0.4},
    {"XH-26", "4mm Low-E / 16 / 4mm MATT (Qumeshte) / 16 / 4mm Low-E", 3, 44.0, 0.6, 59.93, 0.4},
    {"XH-27", "4mm Low-E / 16 / 4mm GRIZ (Qorr) / 16 / 4mm Low-E", 3, 44.0, 0.6, 67.56, 0.4},
    {"XH-28", "4mm Parsoll GREY / 16 / 4mm Float / 16 / 4mm Low-E", 3, 44.0, 0.0, 70.1, 0.4},
    {"XH-29", "33.1 Low-E / 14 / 4mm Float / 14 / 33.1 Low-E", 3, 44.8, 0.6, 68.41, 0.4},
    {"XH-30", "33.1 Float / 14 / 4mm Float / 14 / 33.1 Low-E", 3, 44.8, 0.9, 65.02, 0.4},
    {"XH-31", "33.1 Solar / 15 / 4mm Float / 15 / 4mm Low-E", 3, 44.4, 0.6, 62.47, 0.4},
    {"XH-32", "4mm Solar / 15 / 4mm Float / 15 / 33.1 Low-E", 3, 44.4, 0.6, 62.47, 0.4},
    {"XH-33", "33.1 Float / 15 / 4mm Float / 15 / 4mm Low-E", 3, 44.4, 0.9, 59.08, 0.4},
    {"XH-34", "33.1 Low-E / 14 / 4mm Float / 14 / 4mm Low-E", 3, 42.4, 0.6, 61.63, 0.4},
    {"XH-35", "6mm Solar / 16 / 6mm Low-E", 2, 28.0, 1.0, 45.22, 0.4},
    {"XH-36", "6mm Float / 16 / 6mm Low-E", 2, 28.0, 1.1, 41.83, 0.4},
    {"XH-37", "6mm Solar / 16 / 6mm Float", 2, 28.0, 1.0, 43.53, 0.4},
};

// The suffix is joined to the system's prefix, so "R" under P70 becomes P70-R. Suffixes therefore
// need to be unique only within one table.
constexpr RoleArticle kPvcArticles[] = {
    {"frame", "R", "Rama PVC 70", 7.8, 4.9, 6500},
    {"sash", "K", "Krah PVC 70", 8.6, 5.4, 6500},
    {"mullion", "M", "Mbajtëse PVC 70", 9.2, 5.8, 6500},
    {"glazing_bead", "L", "Llajsne PVC", 1.4, 0.8, 6000},
    {"reinforcement", "ARM", "Armaturë çeliku 1.5 mm", 2.1, 1.3, 6000},
    {"threshold", "PRAG", "Prag alumini", 14.0, 8.5, 6000},
};

// Has no reinforcement row, in line with the reinforcement deduction of 0 in the ALU system.
constexpr RoleArticle kAluArticles[] = {
    {"frame", "R", "Rama alumini 65 termik", 19.5, 12.8, 6500},
    {"sash", "K", "Krah alumini 65 termik", 21.0, 13.9, 6500},
    {"mullion", "M", "Mbajtëse alumini 65", 22.5, 14.6, 6500},
    {"glazing_bead", "L", "Llajsne alumini", 3.2, 1.9, 6500},
    {"threshold", "PRAG", "Prag alumini termik", 16.0, 9.5, 6000},
};

// Ten doubles stand side by side in the order of System's members, so two swapped figures still
// compile. The last entry is a view of an article table, not a copy, which is why those tables are
// declared first.
constexpr System kSystems[] = {
    {"PVC", "PVC 70 · 5 dhoma", "pvc", "P70", 64, 84, 76, 8, 20, 3, 2, 12, 12, 25, true, kPvcArticles},
    {"ALU", "Alumin 65 termik", "aluminium", "A65", 54, 74, 72, 6, 20, 0, 2, 12, 12, 0, false, kAluArticles},
};

// Kept apart from kExtras, so a caller that walks extras() does not meet it and has to ask for
// panel() as well.
constexpr Extra kPanel{"PANEL-24", "Panel PVC 24 mm", "panel", "m2", 45, 26.0};

// Quantities are formula text that is not evaluated here. With S = 2 and M = 1, "1 + S*0.5 +
// M*0.3" comes to 2.3. The opening may be null, so test it before reading it as a string.
constexpr Fitting kFittings[] = {
    {"DOR", "Dorezë dritareje", "handle", "pcs", 9.0, 4.2, "HN", nullptr},
    {"MEK-HK", "Mekanizëm hap-kip", "hardware", "set", 38.0, 22.0, "N", "tilt_turn"},
    {"MEK-H", "Mekanizëm hapje", "hardware", "set", 26.0, 15.0, "N", "turn"},
    {"MEK-K", "Mekanizëm kip", "hardware", "set", 18.0, 10.0, "N", "tilt"},
    {"MEK-RR", "Mekanizëm rrëshqitës", "hardware", "set", 85.0, 52.0, "N", "sliding"},
    {"BRAVA", "Bravë dere me cilindër", "hardware", "set", 65.0, 38.0, "N", "door"},
    {"GOM", "Gomë EPDM", "gasket", "m", 0.55, 0.28, "FL + ML + 2*SL", nullptr},
    {"VIDA", "Vida dhe kapëse", "consumable", "set", 3.5, 1.4, "1 + S", nullptr},
    {"PUNA", "Prodhimi (punë)", "other", "pcs", 18.0, 9.0, "1 + S*0.5 + M*0.3", nullptr},
};

// The extension profiles close the extras list; extensionProfiles() is its tail.
constexpr Extra kExtras[] = {
    {"ROL-PVC", "Roletë e jashtme PVC", "shutter", "m2", 68.0, 42.0},
    {"ROL-ALU", "Roletë e jashtme alumini", "shutter", "m2", 95.0, 61.0},
    {"ROL-SHK", "Mekanizëm rolete me shkop", "accessory", "pcs", 25.0, 15.0},
    {"ROL-MOT", "Motor rolete me ndërprerës", "accessory", "pcs", 85.0, 55.0},
    {"ROL-MOT-RC", "Motor rolete me telekomandë", "accessory", "pcs", 125.0, 82.0},
    {"RRJ", "Rrjetë kundër insekteve", "mosquito_net", "m2", 24.0, 13.0},
    {"PRG-B", "Prag i brendshëm PVC", "sill", "m", 15.0, 8.5},
    {"PRG-J", "Prag i jashtëm alumini", "sill", "m", 13.0, 7.5},
    {"EXT-10", "Profil shtesë 10 mm", "accessory", "m", 2.0, 1.2},
    {"EXT-30", "Profil shtesë 30 mm", "accessory", "m", 3.5, 2.1},
    {"EXT-50", "Profil shtesë 50 mm", "accessory", "m", 5.0, 3.0},
    {"EXT-100", "Profil shtesë 100 mm", "accessory", "m", 9.0, 5.4},
    {"EXT-150", "Profil shtesë 150 mm", "accessory", "m", 13.0, 7.8},
};

// Must equal the number of EXT rows at the end of kExtras. If a sixth were appended without
// raising it, EXT-10 would drop out of extensionProfiles().
constexpr std::size_t kExtensionProfiles = 5;

} // namespace

// The view refers to a constant with static storage, so it stays valid for the life of the
// process.
std::span<const Color> colors()
{
    return kColors;
}

std::span<const Glass> glass()
{
    return kGlass;
}

std::span<const System> systems()
{
    return kSystems;
}

const Extra &panel()
{
    return kPanel;
}

std::span<const Fitting> fittings()
{
    return kFittings;
}

std::span<const Extra> extensionProfiles()
{
    // Of the 13 rows this skips the first 8 and starts at EXT-10. last() requires a count no
    // larger than the table.
    return std::span<const Extra>(kExtras).last(kExtensionProfiles);
}

// Already includes the rows of extensionProfiles(), so handling both lists would process those
// twice.
std::span<const Extra> extras()
{
    return kExtras;
}

// Compares the characters, not the pointers, so the kind may come from any buffer, but it must not
// be null. An unknown kind gets 5.
double roleWastePct(const char *kind)
{
    return std::strcmp(kind, "glazing_bead") == 0 ? 8 : 5;
}

// Works by exclusion: a kind not named here, including a new one, counts as colour dependent.
bool roleColorDependent(const char *kind)
{
    return std::strcmp(kind, "reinforcement") != 0 && std::strcmp(kind, "threshold") != 0;
}

double glassCost(double priceM2)
{
    // Multiplying by 60 gives 60 % of the price in cents, which is rounded before going back to
    // euro: 27.42 gives 1645.2, then 1645, then 16.45.
    return std::round(priceM2 * 60) / 100;
}

} // namespace mirovel::backend::starter
