/*
 * Checks optimiseCuts against plans worked by hand and against two slower planners written out
 * here. The planners take the pieces longest first, put each on the open bar that would have the
 * least room left, and turn to fresh stock only when no open bar takes it. The worked numbers rest
 * on 10 mm trimmed from the start of a bar, another 10 mm from the end of a new one, and 4 mm of
 * kerf for each cut. Generated orders come from fixed seeds, so a failing one can be repeated.
 */
#include "engine/cutting.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using mirovel::engine::CutBar;
using mirovel::engine::CutPlan;
using mirovel::engine::CutRequest;
using mirovel::engine::optimiseCuts;
using mirovel::engine::StockPiece;

namespace {

// Labels count from P1 in input order, before any sorting, so a test can tell which of two equal
// lengths ended up where.
std::vector<CutRequest> requestsOf(const std::vector<double> &lengths)
{
    std::vector<CutRequest> requests;
    for (double length : lengths)
        requests.push_back(CutRequest{length, "P" + std::to_string(requests.size() + 1), 45.0, 45.0});
    return requests;
}

// The placement rule written as plainly as possible: every open bar is looked at for every piece.
std::vector<std::vector<double>> plainBestFit(std::vector<double> lengths, double stock)
{
    // The lengths were taken by value, so this sort leaves the caller's list in input order.
    std::stable_sort(lengths.begin(), lengths.end(), std::greater<>());
    struct Bar
    {
        double usable, used = 0;
        int cuts = 0;
        std::vector<double> lengths;
    };
    std::vector<Bar> bars;
    for (double length : lengths) {
        // Opening a bar may move the elements of the vector, so this pointer is looked up afresh
        // for each piece and taken again from back() after a push_back.
        Bar *best = nullptr;
        double bestRoom = 0;
        for (auto &bar : bars) {
            // The piece brings a kerf of its own, hence cuts + 1: a usable 6480 holding 4000 takes
            // 2350 with 6480 - 4000 - 8 - 2350 = 122 to spare.
            const double room = bar.usable - bar.used - 4.0 * (bar.cuts + 1) - length;
            // The strict comparison leaves a tie with the bar opened first. The small tolerance
            // keeps rounding in the sums from turning away a piece that fits exactly.
            if (room >= -0.001 && (!best || room < bestRoom)) {
                best = &bar;
                bestRoom = room;
            }
        }
        if (!best) {
            // No kerf is counted when a bar is opened: with stock of 6500 a piece of 6480 gets its
            // own bar, while 6481 is left out of the result.
            if (length > stock - 20)
                continue;
            bars.push_back(Bar{stock - 20, 0, 0, {}});
            best = &bars.back();
        }
        best->used += length;
        ++best->cuts;
        best->lengths.push_back(length);
    }
    // Sorting waits until all pieces are placed, because the order of opening decides ties. Being
    // stable, it also keeps that order among equally used bars.
    std::stable_sort(bars.begin(), bars.end(), [](const Bar &a, const Bar &b) { return a.used > b.used; });
    std::vector<std::vector<double>> result;
    for (const auto &bar : bars)
        result.push_back(bar.lengths);
    return result;
}

// The placement as it was first written, kept as the reference for the ordered search: every
// open bar is looked at for every piece, and offcuts are searched in a sorted list.
CutPlan referenceCuts(const std::vector<CutRequest> &requests, double stockLength,
                      const std::vector<StockPiece> &offcuts)
{
    const auto &s = mirovel::engine::kCutSettings;
    const auto roomAfter = [&](const CutBar &bar, double length) {
        return bar.usable - bar.used - s.kerf * static_cast<double>(bar.cuts.size() + 1) - length;
    };
    std::vector<CutRequest> pieces = requests;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const CutRequest &a, const CutRequest &b) { return a.length > b.length; });
    // Worked on as a copy, since an offcut is erased once a bar has been made of it.
    std::vector<StockPiece> spare = offcuts;
    // With the shortest first, the first offcut found to fit is also the shortest that fits.
    std::stable_sort(spare.begin(), spare.end(),
                     [](const StockPiece &a, const StockPiece &b) { return a.length < b.length; });
    CutPlan plan;
    for (const CutRequest &piece : pieces) {
        const double length = piece.length;
        // The bar count means that no bar was found. It is also the index the next push_back
        // fills, so chosen already names the new bar if one is opened below.
        std::size_t chosen = plan.bars.size();
        double bestRoom = 0.0;
        for (std::size_t index = 0; index < plan.bars.size(); ++index) {
            const double room = roomAfter(plan.bars[index], length);
            if (room >= -0.001 && (chosen == plan.bars.size() || room < bestRoom)) {
                chosen = index;
                bestRoom = room;
            }
        }
        if (chosen == plan.bars.size()) {
            // An offcut loses only the start trim, and its first piece needs no kerf, so one of
            // 2000 takes pieces up to 1990.
            const auto fits = std::find_if(spare.begin(), spare.end(), [&](const StockPiece &offcut) {
                return offcut.length - s.trimStart >= length;
            });
            if (fits != spare.end()) {
                // The offcut has to be copied into the bar before the erase, which invalidates the
                // iterator.
                plan.bars.push_back(CutBar{*fits, fits->length - s.trimStart, {}, 0.0});
                spare.erase(fits);
            } else if (length > stockLength - s.trimStart - s.trimEnd) {
                // Reached only after the offcuts were tried. The continue matters, because chosen
                // names no existing bar here.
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
    }
    std::stable_sort(plan.bars.begin(), plan.bars.end(),
                     [](const CutBar &a, const CutBar &b) { return a.used > b.used; });
    return plan;
}

// Plans are the same when every bar has the same stock and the same pieces in the same order.
void expectSamePlan(const CutPlan &actual, const CutPlan &expected)
{
    // A failed ASSERT leaves only this helper. That keeps the indexing below in range, while the
    // calling test goes on with its next seed.
    ASSERT_EQ(actual.bars.size(), expected.bars.size());
    for (std::size_t i = 0; i < actual.bars.size(); ++i) {
        SCOPED_TRACE("bar " + std::to_string(i));
        EXPECT_EQ(actual.bars[i].stock, expected.bars[i].stock);
        EXPECT_EQ(actual.bars[i].usable, expected.bars[i].usable);
        // Exact equality also ties down the order of addition, since tenths of a millimetre summed
        // in another order may differ in the last bit.
        EXPECT_EQ(actual.bars[i].used, expected.bars[i].used);
        EXPECT_EQ(actual.bars[i].cuts, expected.bars[i].cuts);
    }
    EXPECT_EQ(actual.unplaced, expected.unplaced);
}

std::vector<double> lengthsOn(const CutBar &bar)
{
    std::vector<double> lengths;
    for (const auto &cut : bar.cuts)
        lengths.push_back(cut.length);
    return lengths;
}

} // namespace

// The second 3000 joins the first and leaves 6480 - 6000 - 8 = 472. The 2000 no longer fits there,
// so it opens a bar with 6480 - 2000 - 4 = 4476 left.
TEST(OptimiseCuts, BestFitDecreasingOnNewBars)
{
    const CutPlan plan = optimiseCuts(requestsOf({2000, 3000, 3000}), 6500);
    ASSERT_EQ(plan.bars.size(), 2u);
    EXPECT_EQ(lengthsOn(plan.bars[0]), (std::vector<double>{3000, 3000}));
    EXPECT_DOUBLE_EQ(plan.bars[0].used, 6000);
    EXPECT_DOUBLE_EQ(plan.bars[0].usable, 6480);
    EXPECT_DOUBLE_EQ(plan.bars[0].remaining(), 472);
    EXPECT_EQ(lengthsOn(plan.bars[1]), (std::vector<double>{2000}));
    EXPECT_DOUBLE_EQ(plan.bars[1].remaining(), 4476);
    EXPECT_DOUBLE_EQ(plan.totalStock(), 13000);
    EXPECT_DOUBLE_EQ(plan.totalCut(), 8000);
    EXPECT_EQ(plan.newOffcuts(), std::vector<double>{4476});
    // This is 13000 of stock less 8000 cut and the 4476 kept as an offcut. The 472 on the first
    // bar is not among the new offcuts, so it counts as waste.
    EXPECT_DOUBLE_EQ(plan.waste(), 524);
    EXPECT_NEAR(plan.yieldRate(), 8000.0 / 13000.0, 1e-12);
    EXPECT_EQ(plan.newBars().size(), 2u);
    EXPECT_TRUE(plan.unplaced.empty());
    // The caller's list is left as it was, and pieces keep their labels and angles.
    EXPECT_EQ(plan.bars[1].cuts[0], (CutRequest{2000, "P1", 45.0, 45.0}));
}

TEST(OptimiseCuts, PlacesPiecesOfTheEdgeCasesWhereTheyBelong)
{
    struct Case
    {
        std::string name;
        std::vector<double> lengths;
        std::vector<std::vector<double>> bars; // cut lengths per bar, in plan order
        std::vector<double> remaining;
        double waste;
    };
    // The 6480 case ends at -4 because remaining() charges a kerf even for a cut that ends with
    // the bar. In the tightest-bar case 2350 would leave 122 beside 4000 but 1122 beside 3000, so
    // it joins the 4000. Its waste is trim and kerf for two bars plus that 122, while the 1172 is
    // kept as an offcut.
    const std::vector<Case> cases = {
        {"four of 1500 share a bar",
         {1500, 1500, 1000, 1500, 1500},
         {{1500, 1500, 1500, 1500}, {1000}},
         {464, 5476},
         524},
        {"6480 fills a bar alone", {6480}, {{6480}}, {-4}, 20},
        {"each piece to the tightest bar",
         {4000, 3000, 2350, 2300},
         {{4000, 2350}, {3000, 2300}},
         {122, 1172},
         20 + 8 + 20 + 8 + 122},
        {"no requests", {}, {}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CutPlan plan = optimiseCuts(requestsOf(c.lengths), 6500);
        ASSERT_EQ(plan.bars.size(), c.bars.size());
        for (std::size_t i = 0; i < plan.bars.size(); ++i) {
            EXPECT_EQ(lengthsOn(plan.bars[i]), c.bars[i]);
            EXPECT_DOUBLE_EQ(plan.bars[i].remaining(), c.remaining[i]);
        }
        EXPECT_DOUBLE_EQ(plan.waste(), c.waste);
        EXPECT_TRUE(plan.unplaced.empty());
    }
}

TEST(OptimiseCuts, EmptyPlanYieldsOne)
{
    const CutPlan plan = optimiseCuts({}, 6500);
    EXPECT_TRUE(plan.bars.empty());
    EXPECT_EQ(plan.totalStock(), 0);
    // No stock would make this 0 / 0, so an empty plan has a defined yield of 1.
    EXPECT_EQ(plan.yieldRate(), 1);
    EXPECT_TRUE(plan.newOffcuts().empty());
}

TEST(OptimiseCuts, ChoosesTheOpenBarWithTheLeastRoomLeft)
{
    // 5000 opens a new bar; 2900 does not fit beside it and goes to the offcut. The last piece
    // would leave 100 on the bar opened first and 50 on the offcut, so it goes to the offcut.
    const CutPlan plan = optimiseCuts(requestsOf({5000, 2900, 1372}), 6500, {{4340, true}});
    // On the new bar 1372 would leave 6480 - 5000 - 8 - 1372 = 100. The offcut offers 4340 - 10 =
    // 4330 and would leave 4330 - 2900 - 8 - 1372 = 50.
    ASSERT_EQ(plan.bars.size(), 2u);
    EXPECT_EQ(lengthsOn(plan.bars[0]), std::vector<double>{5000});
    EXPECT_EQ(lengthsOn(plan.bars[1]), (std::vector<double>{2900, 1372}));
    EXPECT_TRUE(plan.bars[1].stock.offcut);
    EXPECT_DOUBLE_EQ(plan.bars[1].remaining(), 50);
}

// Either bar would have 6480 - 5000 - 8 - 1000 = 472 left. The label P1 shows that the sort kept
// equal pieces in input order and that the earlier bar won.
TEST(OptimiseCuts, EqualRoomGoesToTheBarOpenedFirst)
{
    const CutPlan plan = optimiseCuts(requestsOf({5000, 5000, 1000}), 6500);
    ASSERT_EQ(plan.bars.size(), 2u);
    EXPECT_EQ(lengthsOn(plan.bars[0]), (std::vector<double>{5000, 1000}));
    EXPECT_EQ(plan.bars[0].cuts[0].label, "P1");
}

TEST(OptimiseCuts, UsesTheShortestOffcutThatTakesThePiece)
{
    struct Case
    {
        double piece;
        bool onOffcut;
    };
    // The offcuts are passed longest first, so taking the first that fits without sorting would
    // fail. 1990 fills the shorter one exactly after its trim, and one millimetre more needs the
    // longer.
    for (const Case &c : {Case{1990, true}, Case{1991, false}}) {
        SCOPED_TRACE(c.piece);
        const CutPlan plan = optimiseCuts(requestsOf({c.piece}), 6500, {{3000, true}, {2000, true}});
        ASSERT_EQ(plan.bars.size(), 1u);
        EXPECT_EQ(plan.bars[0].stock.offcut, true);
        EXPECT_DOUBLE_EQ(plan.bars[0].stock.length, c.onOffcut ? 2000 : 3000);
        EXPECT_DOUBLE_EQ(plan.bars[0].usable, c.onOffcut ? 1990 : 2990);
        EXPECT_TRUE(plan.newBars().empty());
    }
    // Without a fitting offcut a new bar is opened, and it is among the new bars.
    const CutPlan plan = optimiseCuts(requestsOf({2500}), 6500, {{2000, true}});
    ASSERT_EQ(plan.bars.size(), 1u);
    EXPECT_FALSE(plan.bars[0].stock.offcut);
    EXPECT_EQ(plan.newBars().size(), 1u);
}

TEST(OptimiseCuts, ListsPiecesLongerThanABarInsteadOfLosingThem)
{
    const CutPlan plan = optimiseCuts(requestsOf({7000, 1000, 6481, 6480}), 6500);
    // Pieces are tried longest first, so 7000 is listed before 6481, while the labels still give
    // their places in the request.
    ASSERT_EQ(plan.unplaced.size(), 2u);
    EXPECT_EQ(plan.unplaced[0], (CutRequest{7000, "P1", 45.0, 45.0}));
    EXPECT_EQ(plan.unplaced[1], (CutRequest{6481, "P3", 45.0, 45.0}));
    // The rest of the plan is as if the long pieces had not been asked for.
    ASSERT_EQ(plan.bars.size(), 2u);
    EXPECT_EQ(lengthsOn(plan.bars[0]), std::vector<double>{6480});
    EXPECT_EQ(lengthsOn(plan.bars[1]), std::vector<double>{1000});
    EXPECT_DOUBLE_EQ(plan.totalCut(), 7480);
}

// 6600 exceeds the 6480 of a new bar but not the offcut's 7000 - 10 = 6990, so offcuts must be
// tried before a piece is called unplaced.
TEST(OptimiseCuts, ALongPieceStillFitsALongOffcut)
{
    const CutPlan plan = optimiseCuts(requestsOf({6600}), 6500, {{7000, true}});
    EXPECT_TRUE(plan.unplaced.empty());
    ASSERT_EQ(plan.bars.size(), 1u);
    EXPECT_TRUE(plan.bars[0].stock.offcut);
}

TEST(OptimiseCuts, LargeOrderKeepsEveryPiece)
{
    std::vector<double> lengths;
    // The remainder of 7919 by 2600 is 119, which shares no factor with 2600, so these are 2000
    // different whole lengths between 400 and 2999.
    for (int i = 0; i < 2000; ++i)
        lengths.push_back(400 + (i * 7919) % 2600);
    const CutPlan plan = optimiseCuts(requestsOf(lengths), 6500);
    std::size_t placed = 0;
    double cut = 0;
    for (const auto &bar : plan.bars) {
        placed += bar.cuts.size();
        EXPECT_GE(bar.remaining(), -4 - 1e-9);
        EXPECT_LE(bar.used, bar.usable);
        cut += bar.used;
    }
    EXPECT_EQ(placed, lengths.size());
    double asked = 0;
    for (double length : lengths)
        asked += length;
    // Whole millimetres add up exactly in a double, so the order of summing cannot hide or fake a
    // difference.
    EXPECT_DOUBLE_EQ(cut, asked);
    for (std::size_t i = 1; i < plan.bars.size(); ++i)
        EXPECT_GE(plan.bars[i - 1].used, plan.bars[i].used);
}

TEST(OptimiseCuts, SkippingFullBarsChangesNoPlacement)
{
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<double> lengths;
        unsigned state = static_cast<unsigned>(seed);
        for (int i = 0; i < 600; ++i) {
            state = state * 1103515245u + 12345u;
            // These are multiples of half a millimetre, which doubles hold exactly, so bars with
            // equal room really tie in both planners.
            lengths.push_back(150 + (state >> 8) % 3200 + ((state >> 4) % 2) * 0.5);
        }
        const CutPlan plan = optimiseCuts(requestsOf(lengths), 6500);
        std::vector<std::vector<double>> bars;
        for (const auto &bar : plan.bars)
            bars.push_back(lengthsOn(bar));
        EXPECT_EQ(bars, plainBestFit(lengths, 6500));
    }
}

TEST(OptimiseCuts, PlansMatchTheReferencePlacement)
{
    struct Case
    {
        std::string name;
        int pieces;
        unsigned lengthSpread; // lengths from 150 mm up to 150 + spread
        bool fractions;        // lengths in tenths of a millimetre
        int offcuts;
        double stock;
    };
    // The narrow spreads make many equal lengths, which tests the tie rules: a spread of 6 gives
    // 1000 pieces only seven lengths. A spread of 7000 reaches 7150, beyond the 6480 of a new bar,
    // so some pieces may stay unplaced.
    const std::vector<Case> cases = {
        {"whole millimetres", 800, 3200, false, 0, 6500},
        {"tenths with many ties", 800, 40, true, 0, 6500},
        {"short pieces on offcuts", 500, 900, true, 30, 6500},
        {"long pieces some unplaced", 300, 7000, false, 10, 6500},
        {"few lengths on short bars", 1000, 6, false, 5, 3000},
    };
    for (const auto &c : cases) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
            unsigned state = seed;
            // The state is captured by reference, so pieces and offcuts draw on one running
            // sequence and a seed fixes the whole order.
            const auto next = [&] {
                state = state * 1103515245u + 12345u;
                return state >> 8;
            };
            std::vector<CutRequest> requests;
            for (int i = 0; i < c.pieces; ++i) {
                double length = 150 + next() % (c.lengthSpread + 1);
                if (c.fractions)
                    length += (next() % 10) / 10.0;
                requests.push_back(CutRequest{length, "P" + std::to_string(i), 45.0, 90.0});
            }
            std::vector<StockPiece> offcuts;
            for (int i = 0; i < c.offcuts; ++i)
                offcuts.push_back(StockPiece{500.0 + next() % 3000 + (next() % 2) * 0.5, true});
            expectSamePlan(optimiseCuts(requests, c.stock, offcuts),
                           referenceCuts(requests, c.stock, offcuts));
        }
    }
}
