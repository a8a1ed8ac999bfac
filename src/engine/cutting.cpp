#include "engine/cutting.h"

#include <algorithm>
#include <cstddef>

namespace mirovel::engine {

namespace {

// Room checks tolerate a thousandth of a millimetre of floating-point noise.
constexpr double kTolerance = 0.001;

// What is left on the bar after one more cut of `length`, with a kerf after every cut on it
// including the new one. Written in exactly this order so that ties between bars compare equal.
double roomAfter(const CutBar &bar, double length)
{
    return bar.usable - bar.used - kCutSettings.kerf * static_cast<double>(bar.cuts.size() + 1) - length;
}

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

CutPlan optimiseCuts(const std::vector<CutRequest> &requests, double stockLength,
                     const std::vector<StockPiece> &offcuts)
{
    const CutSettings &s = kCutSettings;
    std::vector<CutRequest> pieces = requests;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const CutRequest &a, const CutRequest &b) { return a.length > b.length; });
    std::vector<StockPiece> spare = offcuts;
    std::stable_sort(spare.begin(), spare.end(),
                     [](const StockPiece &a, const StockPiece &b) { return a.length < b.length; });

    CutPlan plan;
    // Indices of the bars that may still take a piece, in opening order. Pieces only get
    // shorter, so a bar without room for the shortest piece never has room again and is dropped
    // from the search; this keeps large orders fast without changing which bar is chosen.
    std::vector<std::size_t> open;
    const double shortest = pieces.empty() ? 0.0 : pieces.back().length;

    for (const CutRequest &piece : pieces) {
        const double length = piece.length;
        std::size_t chosen = plan.bars.size();
        double bestRoom = 0.0;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < open.size(); ++k) {
            const std::size_t index = open[k];
            const CutBar &bar = plan.bars[index];
            if (roomAfter(bar, shortest) < -kTolerance)
                continue; // full for good
            open[kept++] = index;
            const double room = roomAfter(bar, length);
            if (room >= -kTolerance && (chosen == plan.bars.size() || room < bestRoom)) {
                chosen = index;
                bestRoom = room;
            }
        }
        open.resize(kept);

        if (chosen == plan.bars.size()) {
            // An offcut is trimmed at its start only; its far end is already a clean cut.
            const auto fits = std::find_if(spare.begin(), spare.end(), [&](const StockPiece &offcut) {
                return offcut.length - s.trimStart >= length;
            });
            if (fits != spare.end()) {
                plan.bars.push_back(CutBar{*fits, fits->length - s.trimStart, {}, 0.0});
                spare.erase(fits);
            } else if (length > stockLength - s.trimStart - s.trimEnd) {
                plan.unplaced.push_back(piece);
                continue;
            } else {
                plan.bars.push_back(
                    CutBar{StockPiece{stockLength, false}, stockLength - s.trimStart - s.trimEnd, {}, 0.0});
            }
            open.push_back(chosen);
        }
        CutBar &bar = plan.bars[chosen];
        bar.cuts.push_back(piece);
        bar.used += length;
    }

    std::stable_sort(plan.bars.begin(), plan.bars.end(),
                     [](const CutBar &a, const CutBar &b) { return a.used > b.used; });
    return plan;
}

} // namespace mirovel::engine
