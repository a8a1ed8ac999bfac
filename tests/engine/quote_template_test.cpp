/*
 * Checks that the print designs keep their stored names and order, and that a missing or unknown
 * name falls back to plan instead of failing.
 */
#include "engine/quote_template.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace mirovel::engine {
namespace {

TEST(QuoteTemplate, StoredNamesReadBackInTheirOrder)
{
    // Read in step with all(), so a new or moved design needs its name at the same position here.
    const char *expected[] = {"plan", "klasik", "modern", "minimal", "katalog", "kompakt"};
    std::set<std::string_view> seen;
    int index = 0;
    for (QuoteTemplate design : QuoteTemplate::all()) {
        SCOPED_TRACE(std::string(design.name()));
        EXPECT_EQ(design.name(), expected[index++]);
        EXPECT_EQ(QuoteTemplate::of(design.name()), design);
        EXPECT_TRUE(seen.insert(design.name()).second);
    }
    EXPECT_EQ(QuoteTemplate(), QuoteTemplate::plan);
}

TEST(QuoteTemplate, AnyOtherNamePrintsAsPlan)
{
    // Matching is exact: neither case nor blanks are forgiven.
    for (const char *stored :
         {"Plan", "", "classic", "Klasik", " modern", "kompakt ", "QuoteTemplate.katalog"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(QuoteTemplate::of(stored), QuoteTemplate::plan);
    }
    EXPECT_EQ(QuoteTemplate::of(std::nullopt), QuoteTemplate::plan);
}

} // namespace
} // namespace mirovel::engine
