/*
 * Checks how positions in a quote get their label, such as P3, and their sort number. labelNumber
 * reads the number out of a label, placeAfter builds on the existing places to find the next free
 * one, and placeAmong decides whether a row keeps its own place, returns to its stored one or goes
 * last.
 */
#include "engine/position_places.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::engine {
namespace {

TEST(PositionPlaces, OnlyWholeNumbersAfterThePCountAsLabels)
{
    struct Case
    {
        // Held as Json because a label may also be a number or null, and both must read as 0.
        Json label;
        std::int64_t number;
    };
    // 0 doubles as the answer for "no usable number", so P-0 and P5x look alike to the caller. The
    // smallest 64-bit value is written as -9223372036854775807 - 1 because 9223372036854775808
    // does not fit the signed type before the minus is applied.
    const std::vector<Case> cases{
        {"P5", 5},
        {"P05", 5},
        {"P 5", 5},
        {"P5 ", 5},
        {"P\t5\n", 5},
        {"P\v5\r", 5},
        {"P+5", 5},
        {"P-5", -5},
        {"P-0", 0},
        {"P00000000000000000000001", 1},
        {"P9223372036854775807", 9223372036854775807},
        {"P-9223372036854775808", -9223372036854775807 - 1},
        {"P9223372036854775808", 0}, // past 64 bits
        {"P", 0},
        {"P+", 0},
        {"P-", 0},
        {"P+-5", 0},
        {"P + 5", 0},
        {"P5x", 0},
        {"P5 5", 0},
        {"P1,000", 0},
        {"P1e3", 0},
        {"P0x10", 0},
        {"P\u00a05", 0}, // a no-break space is no blank here
        {"P\uff15", 0},  // nor a full-width digit a digit
        {"p5", 0},
        {"5", 0},
        {"", 0},
        {" P5", 0},
        {5, 0},
        {nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.dump());
        EXPECT_EQ(labelNumber(c.label), c.number);
    }
}

TEST(PositionPlaces, ANewPositionGoesAfterTheLastLabelAndPlace)
{
    struct Case
    {
        const char *name;
        std::vector<Place> places;
        std::int64_t lastSort;
        std::string position;
        std::int64_t sort;
    };
    // The new label is one above the larger of the highest label number and the count: P1 and P7
    // give P8, while A and B count as two and give P3. The sort is one above the highest sort or
    // lastSort, whichever is larger, so places 0 and 0 with lastSort 1 give 2.
    const std::vector<Case> cases{
        {"an empty quote", {}, -1, "P1", 0},
        {"numbered in order", {{"P1", 0}, {"P2", 1}}, -1, "P3", 2},
        {"a gap in the labels", {{"P1", 0}, {"P7", 1}}, -1, "P8", 2},
        {"labels below the count", {{"A", 4}, {"B", 2}}, -1, "P3", 5},
        {"texts and numbers as labels", {{"Door", 0}, {nullptr, 3}, {12, 1}}, -1, "P4", 4},
        {"places below a given one", {{"P1", 0}, {"P2", 0}}, 1, "P3", 2},
        {"places above a given one", {{"P1", 0}, {"P2", 9}}, 1, "P3", 10},
        {"negative labels and places", {{"P-4", -7}}, -1, "P2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Place after = placeAfter(c.places, c.lastSort);
        EXPECT_EQ(after.position, c.position);
        EXPECT_EQ(after.sort, c.sort);
    }
}

TEST(PositionPlaces, APositionKeepsAFreePlaceElseItsStoredOneElseGoesLast)
{
    struct Case
    {
        const char *name;
        Json row;
        std::optional<Place> stored;
        std::string position;
        std::int64_t sort;
    };
    // Going last here means P5 and 4, one above label P4 and sort 3.
    const std::vector<Place> others{{"P1", 0}, {"P2", 1}, {"P4", 3}};
    // Label and sort must both be free: P3 with sort 1 is moved because P2 holds 1, and the stored
    // P2 with sort 7 is refused for its label alone.
    const std::vector<Case> cases{
        {"free", {{"position", "P3"}, {"sort", 2}}, std::nullopt, "P3", 2},
        {"its label taken", {{"position", "P2"}, {"sort", 2}}, std::nullopt, "P5", 4},
        {"its place taken", {{"position", "P3"}, {"sort", 1}}, std::nullopt, "P5", 4},
        {"no place of its own", {{"position", "P3"}}, std::nullopt, "P5", 4},
        {"taken, its stored one free", {{"position", "P1"}, {"sort", 0}}, Place{"P3", 2}, "P3", 2},
        {"taken, its stored one taken too", {{"position", "P1"}, {"sort", 0}}, Place{"P2", 7}, "P5", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // placeAmong writes the chosen place into the row, so it works on a copy of the constant
        // case.
        Json row = c.row;
        placeAmong(others, c.stored, row);
        EXPECT_EQ(row["position"], c.position);
        EXPECT_EQ(sortOf(row), c.sort);
    }
    // A sort that is not an integer, whether a fraction or text, reads as 0 and is neither rounded
    // nor converted.
    EXPECT_EQ(sortOf(Json{{"sort", 2.5}}), 0);
    EXPECT_EQ(sortOf(Json{{"sort", "2"}}), 0);
}

} // namespace
} // namespace mirovel::engine
