/*
 * Checks the stock arithmetic of production and the widgets that show it and the cutting plan. The
 * quantities run through a chain of plain functions: orderNeed turns items into a need per
 * article, shortagesOf sets that against the stock on hand, bannerText words the result, and
 * consumeMoves turns a need into stock moves. The cut tests run the real optimiser and read the
 * texts of BarView and CutSection. Those texts follow the language in StringsScope, which is
 * shared by the whole process, so tests that switch it set Albanian again at their end.
 */
#include "../../catalog/catalog_builders.h"
#include "../../support/outside_text.h"
#include "data/stock_on_hand.h"
#include "features/production/order_widgets.h"
#include "features/production/plan_views.h"
#include "features/production/stock_check.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"

#include <QHelpEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QToolTip>
#include <gtest/gtest.h>

namespace mirovel::features::production {
namespace {

using catalog::test::article;

// One article for each way the stock check treats them: a1 and a2 can run short, while a3 is of
// kind "other" and is left out of shortages.
std::shared_ptr<const catalog::Catalog> catalogue()
{
    catalog::CatalogArticle profile = article("a1", "PR", "frame", "m");
    profile.name = "Profile";
    catalog::CatalogArticle glass = article("a2", "GL", "glass", "m2");
    glass.name = "Glass";
    catalog::CatalogArticle screws = article("a3", "SC", "other", "pcs");
    screws.name = "Screws";
    return catalog::test::catalogOf({profile, glass, screws});
}

data::OrderItem item(int qty, std::vector<data::OrderItem::BomLine> bom)
{
    data::OrderItem i(engine::Design::single(1000, 1000));
    i.qty = qty;
    i.bom = std::move(bom);
    return i;
}

TEST(StockCheckTest, NeedAddsUpPerArticleInTheOrderFirstMet)
{
    const auto catalog = catalogue();
    // a1 needs 2 × 2.5 + 3 × 1 = 8 and a2 needs 2 × 1.25 = 2.5. a2 leads because the first item
    // names it first, and "gone" drops out because the catalogue does not have it.
    const Need need =
        orderNeed({item(2, {{"a2", 1.25}, {"a1", 2.5}, {"gone", 9}}), item(3, {{"a1", 1}})}, *catalog);
    EXPECT_EQ(need, (Need{{"a2", 2.5}, {"a1", 8.0}}));
}

TEST(StockCheckTest, ShortagesAllowForRoundingAndLeaveOutOtherArticles)
{
    const auto catalog = catalogue();
    struct Case
    {
        const char *name;
        double onHand;
        bool short_;
    };
    // Against a need of 10, having 9.996 leaves 0.004 missing and passes, while 9.99 leaves 0.01
    // missing and counts; the tolerance lies between the two.
    for (const Case &c : {Case{"0.004 short is rounding", 9.996, false}, Case{"0.01 short", 9.99, true},
                          Case{"enough", 12, false}}) {
        SCOPED_TRACE(c.name);
        const Json levels = Json::array({{{"article_id", "a1"}, {"on_hand", c.onHand}}});
        EXPECT_EQ(shortagesOf(Need{{"a1", 10.0}}, data::onHandByArticle(levels), *catalog).size(),
                  c.short_ ? 1u : 0u);
    }
    // Rows of one article add up; none counts nothing; "other" articles are never short.
    const Json levels = Json::array({{{"article_id", "a1"}, {"on_hand", 4}},
                                     {{"article_id", "a1"}, {"on_hand", 4}},
                                     {{"article_id", "a2"}, {"on_hand", nullptr}}});
    // a1 has 4 + 4 = 8 of 10, a2 has a null level that counts as 0, and a3 has no level at all for
    // a need of 100 yet does not appear. The result keeps the order of the need.
    const std::vector<Shortage> shortages =
        shortagesOf(Need{{"a1", 10.0}, {"a2", 2.5}, {"a3", 100.0}}, data::onHandByArticle(levels), *catalog);
    ASSERT_EQ(shortages.size(), 2u);
    EXPECT_EQ(shortages[0].name, "Profile");
    EXPECT_EQ(shortages[0].have, 8);
    EXPECT_EQ(shortages[1].unit, "m2");
    EXPECT_EQ(shortages[1].have, 0);
    const l10n::S en(l10n::Lang::en);
    // Two decimals with a comma, dropped when the rounded value is whole: 2.999 rounds to 3,00 and
    // shows as 3.
    EXPECT_EQ(shortageQuantity(2.5, en), "2,50");
    EXPECT_EQ(shortageQuantity(3, en), "3");
    EXPECT_EQ(shortageQuantity(2.999, en), "3");
}

TEST(StockCheckTest, ConsumptionMovesTakeEachArticleOnceRoundedToThreeDecimals)
{
    // Quantities are negative because consumption takes stock away: 1.23456 becomes -1.235.
    const Json moves = consumeMoves(Need{{"a1", 1.23456}, {"a2", 2.0}});
    EXPECT_EQ(moves, (Json::array(
                         {{{"article_id", "a1"}, {"qty", -1.235}}, {{"article_id", "a2"}, {"qty", -2.0}}})));
}

TEST(StockCheckTest, TheBannerNamesTheFirstThree)
{
    const l10n::S en(l10n::Lang::en);
    std::vector<Shortage> shortages;
    for (const char *name : {"A", "B", "C"})
        shortages.push_back(Shortage{0, QString::fromLatin1(name), 1, QStringLiteral("m")});
    EXPECT_EQ(bannerText(en, shortages), "Stock is short for 3 articles: A, B, C");
    // The fourth name changes the count and adds the ellipsis, but is not itself shown. With
    // exactly three there is no ellipsis.
    shortages.push_back(Shortage{0, QStringLiteral("D"), 1, QStringLiteral("m")});
    EXPECT_EQ(bannerText(en, shortages), "Stock is short for 4 articles: A, B, C…");
    EXPECT_EQ(bannerText(l10n::S(l10n::Lang::sq), shortages),
              "Mungon material në stok për 4 artikuj: A, B, C…");
}

TEST(CutViewTest, ARemainderOfFiveHundredIsAnOffcutAndOneLessIsNot)
{
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    // A single piece leaves 6480 − length − 4 mm on a 6500 mm bar.
    for (const auto &[length, offcut] : {std::pair{5976.0, true}, std::pair{5977.0, false}}) {
        SCOPED_TRACE(length);
        catalog::ArticlePlan plan;
        plan.article.name = "Frame";
        // 6480 − 5976 − 4 leaves 500, which is an offcut; one millimetre more on the piece leaves
        // 499, which is not.
        plan.plan = engine::optimiseCuts({engine::CutRequest{length, "P1 · Rama · lart", 45, 45}}, 6500);
        const BarView bar(1, plan.plan.bars.front());
        EXPECT_EQ(bar.remainderIsOffcut(), offcut);
        // The cells run along the bar: the piece's length, then the remainder, which is shown
        // whether or not it is an offcut.
        EXPECT_EQ(bar.cellTexts(), (QStringList{QString::number(length), offcut ? "500" : "499"}));
        const QString figures = CutSection::figures(plan);
        EXPECT_EQ(figures.contains(QStringLiteral("Offcut 500 ·")), offcut) << figures.toStdString();
        EXPECT_TRUE(figures.startsWith(QStringLiteral("1 × 6500 mm · Yield ")));
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

TEST(OutsideWordsTest, TheShortageBannerAndACutsTipShowThemAsWritten)
{
    const QString words = test::markup();
    ShortageBanner banner;
    banner.resize(900, 60);
    banner.setTexts(words, QStringLiteral("View"));
    EXPECT_TRUE(test::showsAsWritten(banner.findChild<QLabel *>(QStringLiteral("shortageText")), words));
    EXPECT_EQ(test::shownToolTip(banner.findChild<QLabel *>(QStringLiteral("shortageText"))->toolTip()),
              words);

    // A piece's label comes from the quote's position: its tip, shown where the piece is drawn.
    const engine::CutPlan plan =
        engine::optimiseCuts({engine::CutRequest{3000, words.toStdString(), 45, 45}}, 6500);
    BarView bar(1, plan.bars.front());
    // The bar stands in no layout, so it takes its own size hint; it must have a size and be shown
    // before a tip can be asked for.
    bar.resize(bar.sizeHint());
    bar.show();
    QString shown;
    // Probes downwards in steps of 4 pixels until a tip appears, so the test need not know at what
    // height the bar is painted. The piece takes 3000 of 6500 mm, about 46 % of the length, and
    // the probe stays a quarter of the way across.
    for (int y = 2; y < bar.height() && shown.isEmpty(); y += 4) {
        QHelpEvent help(QEvent::ToolTip, QPoint(bar.width() / 4, y),
                        bar.mapToGlobal(QPoint(bar.width() / 4, y)));
        QCoreApplication::sendEvent(&bar, &help);
        if (QToolTip::isVisible())
            shown = QToolTip::text();
    }
    QToolTip::hideText();
    EXPECT_EQ(test::shownToolTip(shown), words);
}

TEST(CutViewTest, FiguresAreInTheScreensNumberFormatAndEachBarIsNamedByItsNumber)
{
    catalog::ArticlePlan plan;
    plan.article.name = "Frame";
    // 1234 + 6000 mm do not fit on one bar of 6500 mm, so the plan has two bars and the figures
    // sum over both.
    plan.plan = engine::optimiseCuts(
        {engine::CutRequest{1234, "P1 · Rama · lart", 45, 45}, engine::CutRequest{6000, "P2", 90, 90}}, 6500);
    struct Words
    {
        l10n::Lang lang;
        const char *bar;
    };
    for (const Words &words : {Words{l10n::Lang::sq, "Shufra 2"}, Words{l10n::Lang::en, "Bar 2"}}) {
        SCOPED_TRACE(words.bar);
        l10n::StringsScope::instance().setS(l10n::S(words.lang));
        const QString figures = CutSection::figures(plan);
        // Decimals after a comma in every language the screens speak; no point anywhere.
        EXPECT_TRUE(figures.contains(QRegularExpression(QStringLiteral("\\d+,\\d%"))))
            << figures.toStdString();
        EXPECT_TRUE(figures.contains(QRegularExpression(QStringLiteral("\\d+,\\d\\d m$"))))
            << figures.toStdString();
        EXPECT_FALSE(figures.contains(QLatin1Char('.'))) << figures.toStdString();
        const BarView bar(2, plan.plan.bars.back());
        // The number in the caption is the one given to the constructor; the plan's bar does not
        // carry it.
        EXPECT_EQ(bar.caption(), QString::fromUtf8(words.bar));
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

} // namespace
} // namespace mirovel::features::production
