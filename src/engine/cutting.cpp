#include "engine/cutting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

namespace mirovel::engine {

namespace {

// Room checks tolerate a thousandth of a millimetre of floating-point noise.
constexpr double kTolerance = 0.001;

} // namespace

double CutPlan::totalStock() const
{
    double sum = 0.0;
    for (const auto &bar : bars)
        sum += bar.stock.length;
    return sum;
}

double CutPlan::totalCut() const
{
    double sum = 0.0;
    for (const auto &bar : bars)
        sum += bar.used;
    return sum;
}

std::vector<double> CutPlan::newOffcuts() const
{
    std::vector<double> result;
    for (const auto &bar : bars)
        if (bar.remaining() >= settings.minOffcut)
            result.push_back(bar.remaining());
    return result;
}

double CutPlan::waste() const
{
    double kept = 0.0;
    for (double offcut : newOffcuts())
        kept += offcut;
    return totalStock() - totalCut() - kept;
}

double CutPlan::yieldRate() const
{
    const double stock = totalStock();
    return stock == 0.0 ? 1.0 : totalCut() / stock;
}

std::vector<CutBar> CutPlan::newBars() const
{
    std::vector<CutBar> result;
    for (const auto &bar : bars)
        if (!bar.stock.offcut)
            result.push_back(bar);
    return result;
}

namespace {

// An open bar in the search: the room it would have after one more cut of zero length, and its
// opening index. Ordered by room, then by opening index.
struct OpenBar
{
    double room;
    std::size_t index;

    friend auto operator<=>(const OpenBar &, const OpenBar &) = default;
};

// The room a bar would have after one more cut, before the piece's own length is taken off:
// a kerf after every cut on it, including the new one. The room after a piece is this minus the
// piece's length, always computed in this order so that ties between bars compare equal.
double roomBeforePiece(const CutBar &bar)
{
    return bar.usable - bar.used - kCutSettings.kerf * static_cast<double>(bar.cuts.size() + 1);
}

// Searches for the first open bar (in room order) that takes a piece of `length`. Subtracting
// the same length is monotone in the room, so the bars that take the piece are a suffix of the
// ordered set and a binary search finds where it starts.
struct TakesPiece
{
    double length;
};

struct OpenBarOrder
{
    using is_transparent = void;

    bool operator()(const OpenBar &a, const OpenBar &b) const { return a < b; }
    bool operator()(const OpenBar &bar, const TakesPiece &piece) const
    {
        return bar.room - piece.length < -kTolerance;
    }
    bool operator()(const TakesPiece &piece, const OpenBar &bar) const
    {
        return !(bar.room - piece.length < -kTolerance);
    }
};

// A spare offcut: its length and its place in the caller's list, which breaks ties between
// offcuts of the same length.
struct SpareOffcut
{
    double length;
    std::size_t index;

    friend auto operator<=>(const SpareOffcut &, const SpareOffcut &) = default;
};

struct TakesLength
{
    double length;
};

struct SpareOrder
{
    using is_transparent = void;

    bool operator()(const SpareOffcut &a, const SpareOffcut &b) const { return a < b; }
    bool operator()(const SpareOffcut &offcut, const TakesLength &piece) const
    {
        return !(offcut.length - kCutSettings.trimStart >= piece.length);
    }
    bool operator()(const TakesLength &piece, const SpareOffcut &offcut) const
    {
        return offcut.length - kCutSettings.trimStart >= piece.length;
    }
};

} // namespace

CutPlan optimiseCuts(const std::vector<CutRequest> &requests, double stockLength,
                     const std::vector<StockPiece> &offcuts)
{
    const CutSettings &s = kCutSettings;
    std::vector<CutRequest> pieces = requests;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const CutRequest &a, const CutRequest &b) { return a.length > b.length; });
    std::set<SpareOffcut, SpareOrder> spare;
    for (std::size_t i = 0; i < offcuts.size(); ++i)
        spare.insert(SpareOffcut{offcuts[i].length, i});

    CutPlan plan;
    // Every bar that was opened, ordered by the room it has left. The best fit is the first bar
    // whose room takes the piece; bars whose rooms differ but leave the same room after the cut
    // (rounding) tie, and the earliest opened of them wins.
    std::set<OpenBar, OpenBarOrder> open;

    for (const CutRequest &piece : pieces) {
        const double length = piece.length;
        std::size_t chosen = plan.bars.size();
        auto it = open.lower_bound(TakesPiece{length});
        if (it != open.end()) {
            const double bestRoom = it->room - length;
            chosen = it->index;
            // Bars of equal room are ordered by opening, so only the first of each room counts.
            for (it = open.upper_bound(OpenBar{it->room, SIZE_MAX});
                 it != open.end() && it->room - length == bestRoom;
                 it = open.upper_bound(OpenBar{it->room, SIZE_MAX}))
                chosen = std::min(chosen, it->index);
            open.erase(OpenBar{roomBeforePiece(plan.bars[chosen]), chosen});
        } else {
            // An offcut is trimmed at its start only; its far end is already a clean cut.
            const auto fits = spare.lower_bound(TakesLength{length});
            if (fits != spare.end()) {
                const StockPiece &offcut = offcuts[fits->index];
                plan.bars.push_back(CutBar{offcut, offcut.length - s.trimStart, {}, 0.0});
                spare.erase(fits);
            } else if (length > stockLength - s.trimStart - s.trimEnd) {
                plan.unplaced.push_back(piece);
                continue;
            } else {
                plan.bars.push_back(
                    CutBar{StockPiece{stockLength, false}, stockLength - s.trimStart - s.trimEnd, {}, 0.0});
            }
        }
        CutBar &bar = plan.bars[chosen];
        bar.cuts.push_back(piece);
        bar.used += length;
        open.insert(OpenBar{roomBeforePiece(bar), chosen});
    }

    std::stable_sort(plan.bars.begin(), plan.bars.end(),
                     [](const CutBar &a, const CutBar &b) { return a.used > b.used; });
    return plan;
}

} // namespace mirovel::engine
