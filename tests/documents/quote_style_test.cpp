/*
 * Pins how a quote's colours, drawing size and switches follow from its design and the company's
 * stored brand colour. The stored design name and brandColor() are tried on their own with good
 * and malformed strings; quoteStyle() then runs on companies built by companyWithBrand(). Colours
 * are compared as text through hex(), and the tests share no state.
 */
#include "data/company_info.h"
#include "documents/quote_style.h"
#include "engine/quote_template.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace mirovel::documents {
namespace {

using engine::QuoteTemplate;

data::CompanyInfo companyWithBrand(std::optional<QString> brand)
{
    data::CompanyInfo company;
    company.name = QStringLiteral("Drita Windows");
    company.brandColor = std::move(brand);
    return company;
}

// An invalid colour reads as "none", which is how the tables below say that a design leaves a part
// unpainted. QColor::name() would give "#000000" for it, the same as real black. HexRgb drops the
// alpha, so opacity needs a check of its own.
std::string hex(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb).toUpper().toStdString() : "none";
}

TEST(QuoteStyle, TheStoredNameChoosesTheDesign)
{
    // An empty name and "classic", which is none of the designs listed further down, both end at
    // plan, so a quote stored with such a name still gets a design.
    for (const char *stored : {"Plan", "", "classic"})
        EXPECT_EQ(QuoteTemplate::of(stored), QuoteTemplate::plan) << stored;
    EXPECT_EQ(QuoteTemplate::of("katalog"), QuoteTemplate::katalog);
}

TEST(QuoteStyle, BrandColourIsSixHexDigitsOrTheHouseOrange)
{
    // Leading hashes may be missing or doubled, but six hex digits must remain. "+12345" and "
    // 12345" have the right length and would pass a lenient number parse, so they pin that each
    // character has to be a digit.
    const struct
    {
        std::optional<QString> stored;
        const char *expected;
    } rows[] = {
        {QStringLiteral("#1f6feb"), "#1F6FEB"},
        {QStringLiteral("1F6FEB"), "#1F6FEB"},
        {QStringLiteral("##00aa11"), "#00AA11"},
        {QStringLiteral("#12345"), "#E4521B"},
        {QStringLiteral("blue"), "#E4521B"},
        {QStringLiteral("#GG0000"), "#E4521B"},
        {QStringLiteral("+12345"), "#E4521B"},
        {QStringLiteral(" 12345"), "#E4521B"},
        {std::nullopt, "#E4521B"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored.value_or(QStringLiteral("(none)")).toStdString());
        const QColor color = brandColor(row.stored);
        EXPECT_EQ(hex(color), row.expected);
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(QuoteStyle, PlanTakesItsSecondColourFromWhetherABrandIsStored)
{
    const QuoteStyle none = quoteStyle(QuoteTemplate::plan, companyWithBrand(std::nullopt));
    EXPECT_EQ(hex(none.accent), "#E4521B");
    EXPECT_EQ(hex(none.accent2), "#B83E0E");
    // A stored but unreadable brand counts as stored: the accent falls back to the house orange
    // and the second colour repeats it, instead of the darker #B83E0E used when nothing is stored.
    const QuoteStyle unreadable = quoteStyle(QuoteTemplate::plan, companyWithBrand(QStringLiteral("blue")));
    EXPECT_EQ(hex(unreadable.accent), "#E4521B");
    EXPECT_EQ(hex(unreadable.accent2), "#E4521B");
    const QuoteStyle branded = quoteStyle(QuoteTemplate::plan, companyWithBrand(QStringLiteral("#1f6feb")));
    EXPECT_EQ(hex(branded.accent), "#1F6FEB");
    EXPECT_EQ(hex(branded.accent2), "#1F6FEB");
}

TEST(QuoteStyle, EachDesignsColoursSizesAndSwitches)
{
    struct Row
    {
        QuoteTemplate design;
        const char *accent, *accent2, *band, *tableHeader, *totalBox;
        double w, h;
        bool showDrawing, cards, thickRule;
    };
    // The company below has a brand, yet klasik and minimal keep greys of their own. kompakt hides
    // the drawing but still carries its size.
    const Row rows[] = {
        {QuoteTemplate::plan, "#1F6FEB", "#1F6FEB", "none", "none", "none", 124, 112, true, false, true},
        {QuoteTemplate::klasik, "#17181A", "#54565B", "#17181A", "#ECE9E2", "none", 124, 112, true, false,
         false},
        {QuoteTemplate::modern, "#1F6FEB", "#1F6FEB", "#1F6FEB", "#17181A", "#1F6FEB", 124, 112, true, false,
         false},
        {QuoteTemplate::minimal, "#6B6D72", "#6B6D72", "none", "none", "none", 104, 96, true, false, false},
        {QuoteTemplate::katalog, "#1F6FEB", "#1F6FEB", "none", "none", "none", 220, 190, true, true, true},
        {QuoteTemplate::kompakt, "#1F6FEB", "#1F6FEB", "none", "#ECE9E2", "none", 124, 112, false, false,
         true},
    };
    const data::CompanyInfo company = companyWithBrand(QStringLiteral("1f6feb"));
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.design.name()));
        const QuoteStyle style = quoteStyle(row.design, company);
        EXPECT_EQ(hex(style.accent), row.accent);
        EXPECT_EQ(hex(style.accent2), row.accent2);
        EXPECT_EQ(hex(style.headerBand), row.band);
        EXPECT_EQ(hex(style.tableHeader), row.tableHeader);
        EXPECT_EQ(hex(style.totalBox), row.totalBox);
        EXPECT_EQ(style.drawingW, row.w);
        EXPECT_EQ(style.drawingH, row.h);
        EXPECT_EQ(style.showDrawing, row.showDrawing);
        EXPECT_EQ(style.cards, row.cards);
        EXPECT_EQ(style.thickRule, row.thickRule);
        EXPECT_EQ(hex(style.paper), "#FFFFFF");
    }
}

} // namespace
} // namespace mirovel::documents
