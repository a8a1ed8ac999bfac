#pragma once

#include <string>
#include <vector>

namespace mirovel::engine {

/** One profile piece to cut from a bar; lengths in millimetres, angles in degrees. */
struct CutRequest
{
    double length = 0.0;
    std::string label;
    double angle1 = 90.0;
    double angle2 = 90.0;

    friend bool operator==(const CutRequest &, const CutRequest &) = default;
};

/** A new stock bar or an offcut from stock to cut pieces from. */
struct StockPiece
{
    double length = 0.0;
    bool offcut = false;

    friend bool operator==(const StockPiece &, const StockPiece &) = default;
};

/** The fixed allowances of the saw, in millimetres. */
struct CutSettings
{
    double kerf = 4.0;        // lost to every cut
    double trimStart = 10.0;  // cut off the start of a bar
    double trimEnd = 10.0;    // cut off the end of a new bar
    double minOffcut = 500.0; // the least remainder kept as an offcut
};

inline constexpr CutSettings kCutSettings{};

/** One bar with the pieces placed on it, in the order they were placed. */
struct CutBar
{
    StockPiece stock;
    double usable = 0.0; // stock length after the end trims
    std::vector<CutRequest> cuts;
    double used = 0.0; // sum of the cut lengths, kerf not included

    /** usable − used − kerf per cut; −kerf when a single piece takes the whole usable length. */
    double remaining() const { return usable - used - kCutSettings.kerf * static_cast<double>(cuts.size()); }
};

/** How the pieces of one profile article are cut from bars. */
struct CutPlan
{
    std::vector<CutBar> bars; // by used length, largest first
    CutSettings settings = kCutSettings;
    /** Pieces longer than a new bar's usable length for which no open bar or offcut had room:
     *  they are on no bar, and callers warn about them instead of losing them silently.
     *  Longest first. */
    std::vector<CutRequest> unplaced;

    double totalStock() const;
    double totalCut() const;
    /** remaining() of each bar, in bar order, for the bars whose remainder is at least minOffcut. */
    std::vector<double> newOffcuts() const;
    /** Stock that is neither cut nor kept: kerf, trims and remainders under minOffcut. */
    double waste() const;
    /** totalCut ÷ totalStock; 1 for a plan without stock. */
    double yieldRate() const;
    /** The bars cut from new stock, not from offcuts. */
    std::vector<CutBar> newBars() const;
};

/** Best-fit decreasing: each piece, longest first, goes to the open bar it leaves the least room
 *  on (the earliest opened on a tie), else to the shortest offcut that takes it, else to a new
 *  bar of `stockLength`. Pieces that fit nowhere are listed in `CutPlan::unplaced`. */
CutPlan optimiseCuts(const std::vector<CutRequest> &requests, double stockLength,
                     const std::vector<StockPiece> &offcuts = {});

} // namespace mirovel::engine
