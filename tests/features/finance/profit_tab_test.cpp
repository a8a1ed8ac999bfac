/*
 * Checks the figures, colours and fallbacks of the profit table and its cards. Most tests hand
 * made-up jobs straight to the function that builds the content and read the cells and cards back,
 * with no page involved. The last one stores a quote, an order and an expense, opens the finance
 * page, and waits until the same table shows them, which covers the way from the service to the
 * cell.
 */
#include "features/finance/figure_card.h"
#include "features/finance/finance_page.h"
#include "features/finance/profit_tab.h"
#include "finance_fixture.h"
#include "shared/m_table.h"
#include "shared/page.h"

#include <memory>

namespace mirovel::features::finance {
namespace {

using shared::LoaderView;
using test::FinanceFixture;
using theme::ColorRole;

// The number doubles as the order id, and the customer is null, so the customer column shows its
// dash. The last argument decides whether material and expenses are taken as a real cost at all.
Json job(const char *number, double sale, double planned, double material, double expenses, bool real)
{
    return Json{{"order_id", number},   {"number", number},        {"customer_name", nullptr},
                {"sale", sale},         {"planned_cost", planned}, {"material_cost", material},
                {"expenses", expenses}, {"has_real_cost", real}};
}

// Owns the built widget tree and lends out what is inside it, so the cards, the model and the
// cells must not be used after this object is gone. The model stays null when the content has no
// table, so cell() may be called just for content that has one.
struct Shown
{
    std::unique_ptr<QWidget> content;
    shared::MTableModel *model = nullptr;

    FigureCard *card(const char *name) const
    {
        return content->findChild<FigureCard *>(QString::fromLatin1(name));
    }
    const shared::MCell *cell(int row, int column) const { return model->cell(row, column); }
};

Shown show(const Json &jobs)
{
    Shown shown;
    shown.content.reset(profitContent(jobs));
    if (auto *table = shown.content->findChild<shared::MTable *>(QStringLiteral("profitTable")))
        shown.model = qobject_cast<shared::MTableModel *>(table->model());
    return shown;
}

// The values are positions in the table, so they must keep the order of its columns.
enum Column { orderCol, customerCol, saleCol, plannedCol, realCol, profitCol, marginCol };

/** The company's world, for its texts in English and its service. */
class ProfitTabTest : public FinanceFixture
{
};

TEST_F(ProfitTabTest, RealCostTurnsDangerPastFivePercentOverPlan)
{
    // Against a plan of 1000 the limit is 1050. The first job costs exactly that and keeps its
    // normal colour, the second costs 1000 + 50.01 = 1050.01 and turns danger. It also shows that
    // expenses count towards the real cost together with material.
    const Shown shown =
        show(Json::array({job("P-1", 2000, 1000, 1050, 0, true), job("P-2", 2000, 1000, 1000, 50.01, true)}));
    ASSERT_TRUE(shown.model);
    EXPECT_EQ(shown.cell(0, realCol)->text, QStringLiteral("1.050,00 €"));
    EXPECT_EQ(shown.cell(0, realCol)->color, ColorRole::ink2);
    EXPECT_EQ(shown.cell(1, realCol)->text, QStringLiteral("1.050,01 €"));
    EXPECT_EQ(shown.cell(1, realCol)->color, ColorRole::danger);
    EXPECT_EQ(shown.cell(0, customerCol)->text, QStringLiteral("–"));
}

TEST_F(ProfitTabTest, MarginChipsFollowTheShareOfTheSale)
{
    struct Case
    {
        double sale, cost;
        const char *text;
        ColorRole color;
    };
    // The margin is (sale − cost) / sale, and both limits belong to the better colour: exactly 25%
    // is still success and exactly 10% still warn. A sale of 0 gives 0% instead of a division by
    // zero, and a cost of 130 on 100 gives −30%.
    const Case cases[] = {{100, 75, "25%", ColorRole::success},
                          {100, 90, "10%", ColorRole::warn},
                          {100, 90.01, "10%", ColorRole::danger}, // 9.99 %: shown rounded, coloured as it is
                          {0, 0, "0%", ColorRole::danger},
                          {100, 130, "-30%", ColorRole::danger}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The cost goes in as material with the real cost flag set, so the plan of 0 has no part
        // in the margin.
        const Shown shown = show(Json::array({job("P-1", c.sale, 0, c.cost, 0, true)}));
        EXPECT_EQ(shown.cell(0, marginCol)->text, QString::fromUtf8(c.text));
        EXPECT_EQ(shown.cell(0, marginCol)->color, c.color);
        EXPECT_EQ(shown.cell(0, marginCol)->kind, shared::MCellKind::chip);
    }
}

TEST_F(ProfitTabTest, WithoutRealCostTheRowAndTheCardFallBackOnThePlan)
{
    // Without a real cost the row's profit is 1000 − 600 = 400, or 40% of the sale. Were the zero
    // material and expenses taken as real, it would wrongly show the full 1000.
    const Shown shown = show(Json::array({job("P-1", 1000, 600, 0, 0, false)}));
    EXPECT_EQ(shown.cell(0, realCol)->text, QStringLiteral("–"));
    EXPECT_EQ(shown.cell(0, realCol)->color, ColorRole::ink2);
    EXPECT_EQ(shown.cell(0, profitCol)->text, QStringLiteral("400,00 €"));
    EXPECT_EQ(shown.cell(0, marginCol)->text, QStringLiteral("40%"));
    // The card does not borrow the plan as the row does: it shows a dash in a muted colour, and
    // its foot tells how to get a real figure.
    FigureCard *realCard = shown.card("profitReal");
    EXPECT_EQ(realCard->value(), QStringLiteral("–"));
    EXPECT_EQ(realCard->valueColor(), ColorRole::ink3);
    EXPECT_EQ(realCard->foot(), QStringLiteral("take material from stock on the order"));
    EXPECT_EQ(shown.card("profitPlanned")->foot(), QStringLiteral("40%"));
    EXPECT_EQ(shown.card("profitSales")->foot(), QStringLiteral("1 job"));
}

TEST_F(ProfitTabTest, CardsSumTheJobsAndASaleOfNothingHasNoPercentage)
{
    // The plan card adds 400 + 300 + 200 = 900 over the three jobs. The real card leaves out P-2,
    // which has no real cost.
    const Shown some =
        show(Json::array({job("P-1", 1000, 600, 700, 100, true), job("P-2", 500, 200, 0, 0, false),
                          job("P-3", 300, 100, 400, 0, true)}));
    EXPECT_EQ(some.card("profitSales")->value(), QStringLiteral("1.800,00 €"));
    EXPECT_EQ(some.card("profitPlanned")->value(), QStringLiteral("900,00 €"));
    FigureCard *realCard = some.card("profitReal");
    EXPECT_EQ(realCard->value(), QStringLiteral("100,00 €")); // 200 − 100 over the two with real cost
    EXPECT_EQ(realCard->valueColor(), ColorRole::success);
    // The share is taken of the sales of those two jobs: 100 / 1300 is 7.7%, shown as 8%. Over all
    // sales of 1800 it would be 6%.
    EXPECT_EQ(realCard->foot(), QStringLiteral("8% · 2 jobs"));

    const Shown nothing = show(Json::array({job("P-1", 0, 50, 80, 0, true)}));
    // With no sale the planned card leaves its percentage out, while the real card still writes 0%
    // beside the job count. The loss of 80 makes that card danger.
    EXPECT_TRUE(nothing.card("profitPlanned")->foot().isEmpty());
    EXPECT_EQ(nothing.card("profitReal")->valueColor(), ColorRole::danger);
    EXPECT_EQ(nothing.card("profitReal")->foot(), QStringLiteral("0% · 1 job"));

    // No jobs at all give a different widget instead of an empty table, so the model is null here.
    const Shown none = show(Json::array());
    EXPECT_TRUE(none.content->objectName() == QStringLiteral("profitEmpty"));
}

TEST_F(ProfitTabTest, TheTabShowsTheServicesJobs)
{
    // The local variable hides the fixture's method of the same name, hence the explicit this. A
    // quote of 1200 less 200 gives the sale of 1000 expected below.
    const QString quote = this->quote("Q-1", "converted", 1200, 200);
    const QString orderId = backend::crypto::uuidV4();
    insertRow(QStringLiteral("orders"), Json{{"id", orderId.toStdString()},
                                             {"number", "P-2026-1"},
                                             {"status", "new"},
                                             {"quote_id", quote.toStdString()}});
    // The expense reaches the job through its order_id. It is the job's sole real cost, so the row
    // shows 30 and a profit of 1000 − 30 = 970.
    insertRow(QStringLiteral("expenses"), Json{{"category", "fuel"},
                                               {"amount", 30},
                                               {"spent_at", "2026-03-01"},
                                               {"order_id", orderId.toStdString()}});

    // The role is set on a copy, so the fixture's own company keeps the one it has.
    app::Company company = m_company;
    company.role = engine::roles::Accountant;
    FinancePage *page =
        showPage(new FinancePage(*m_repo, company, [] { return QDateTime::currentDateTime(); }));
    page->setTab(FinancePage::profitTab);
    shared::MTable *table = nullptr;
    // The table appears once the jobs have been loaded, so it is searched for again in each round.
    // Finding it is not enough, it must also be visible.
    ASSERT_TRUE(waitUntil([&] {
        table = page->findChild<shared::MTable *>(QStringLiteral("profitTable"));
        return table && table->isVisible();
    }));
    auto *model = qobject_cast<shared::MTableModel *>(table->model());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->cell(0, orderCol)->text, QStringLiteral("P-2026-1"));
    EXPECT_EQ(model->cell(0, saleCol)->text, QStringLiteral("1.000,00 €"));
    EXPECT_EQ(model->cell(0, realCol)->text, QStringLiteral("30,00 €"));
    EXPECT_EQ(model->cell(0, profitCol)->text, QStringLiteral("970,00 €"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("profitNote")));
}

} // namespace
} // namespace mirovel::features::finance
