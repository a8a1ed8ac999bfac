#pragma once

#include "engine/system_geometry.h"

#include <span>

namespace mirovel::backend::starter {

// The small working catalogue a new company starts with, as `seed_catalog` writes it. The
// built-in demonstration catalogue of the app shows the same glass list, colours, shutters,
// drives and extension profiles. Prices and costs are euro per unit; lengths are millimetres.

struct Color
{
    const char *code;
    const char *name;
    const char *hex; // "#RRGGBB"
    double surchargePct;
    bool isFoil;
};

struct Glass
{
    const char *code;
    const char *composition; // also the glass type's name
    int panes;
    double thicknessMm;
    double ug; // W/(m²·K); 0 means not known and is not written
    double priceM2;
    double minAreaM2;
};

/** One profile of a system; the article code is the system's prefix, "-" and the suffix. */
struct RoleArticle
{
    const char *kind;
    const char *suffix;
    const char *name;
    double sellPrice;
    double cost;
    int barLengthMm;
};

struct System
{
    const char *brand;
    const char *name;
    const char *material;
    const char *codePrefix;
    double frameFace;
    double mullionFace;
    double sashFace;
    double sashOverlap;
    double thresholdFace;
    double weldAllowance;
    double mullionAllowance;
    double glassGapFixed;
    double glassGapSash;
    double reinforcementDeduction;
    bool welded;
    std::span<const RoleArticle> articles;

    /** The figures above as the engine's construction reads them. */
    engine::SystemGeometry geometry() const;
};

/** A fitting, consumable or labour article and the norm rule that uses it in every system. */
struct Fitting
{
    const char *code;
    const char *name;
    const char *kind;
    const char *unit;
    double sellPrice;
    double cost;
    const char *qtyFormula;
    const char *opening; // an opening family, or null for every leaf
};

/** An article without system: shutters, drives, add-ons and extension profiles. */
struct Extra
{
    const char *code;
    const char *name;
    const char *kind;
    const char *unit;
    double sellPrice;
    double cost;
};

std::span<const Color> colors();
std::span<const Glass> glass();
/** P70 (PVC) and A65 (aluminium), in their sort order. */
std::span<const System> systems();
/** The opaque panel infill article (kind "panel", unit "m2"). */
const Extra &panel();
std::span<const Fitting> fittings();
/** The five "EXT-<mm>" extension profiles, smallest first. */
std::span<const Extra> extensionProfiles();
/** Shutters, drives, mosquito net, sills, then the extension profiles, in writing order. */
std::span<const Extra> extras();

/** Waste allowance of a role article in %: 8 for glazing beads, 5 for every other kind. */
double roleWastePct(const char *kind);
/** Reinforcements and thresholds are not painted with the profile colour. */
bool roleColorDependent(const char *kind);
/** 60 % of the price, to the cent (halves away from zero). */
double glassCost(double priceM2);

inline constexpr const char *kWarehouseName = "Magazina";

} // namespace mirovel::backend::starter
