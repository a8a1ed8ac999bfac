// The price card as the user meets it: the total, the per-piece and VAT line, margin and cost, the
// quantity stepper's typing and buttons, the manual price, the add button with its reasons, and the
// rows of the breakdown.

#include "domain_widgets/price_dialog.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "engine/pricing.h"
#include "features/configurator/breakdown.h"
#include "features/configurator/price_card.h"
#include "features/configurator/qty_stepper.h"
#include "grab_on_failure.h"
#include "l10n/strings_scope.h"
#include "shared/counting_text.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "theme/colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using namespace mirovel;
using engine::Quote1;
using features::configurator::BreakdownRow;
using features::configurator::PriceCard;
using features::configurator::PriceCardCallbacks;
using features::configurator::PriceCardState;
using features::configurator::QtyStepper;
using theme::ColorRole;

// Operates a price card through simulated clicks and keys and reads the texts it shows. The
// fixture plays the page: a tap reaches a callback, which changes a copy of the card's state and
// hands it back with setState, and the new texts follow from that. Quotes are made by hand with a
// chosen total, cost and warnings, while their construction is worked out from a real design, so
// that the breakdown has pieces and panes to list. The last case calls the function behind the
// breakdown's rows directly, without a card.
Quote1 quoteOf(double total, std::optional<double> cost, std::vector<std::string> warnings = {},
               const engine::Design &design = engine::Design::single(1000, 1200))
{
    return Quote1{
        {}, total, cost, engine::Construction::of(design, engine::SystemGeometry{}), std::move(warnings)};
}

class PriceCardTest : public ::testing::Test
{
protected:
    PriceCardTest() { l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en)); }
    ~PriceCardTest() override
    {
        // Drops an answer that a test queued but didn't use, which would otherwise go to the next
        // dialog of another test.
        shared::DialogSeam::reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    /** A card whose callbacks act as the page does: each change comes back as the new state. */
    void build(PriceCardState state, bool withAdd = true)
    {
        PriceCardCallbacks callbacks;
        // No value means that the manual price was reset, so it is recorded like any other call.
        // The state is read from the card when the callback runs, which keeps earlier changes such
        // as the quantity.
        callbacks.onManual = [this](std::optional<double> price) {
            m_manualCalls.push_back(price);
            PriceCardState next = m_card->state();
            next.manualPrice = price;
            m_card->setState(next);
        };
        callbacks.onQty = [this](int qty) {
            m_qtyCalls.push_back(qty);
            PriceCardState next = m_card->state();
            next.qty = qty;
            m_card->setState(next);
        };
        // Opening and the chosen tab aren't recorded; tests read them from the card's state or
        // from what is visible.
        callbacks.onToggle = [this] {
            PriceCardState next = m_card->state();
            next.open = !next.open;
            m_card->setState(next);
        };
        callbacks.onTab = [this](int tab) {
            PriceCardState next = m_card->state();
            next.tab = tab;
            m_card->setState(next);
        };
        // The card takes a missing callback as having nowhere to add to and then has no add button
        // at all.
        if (withAdd)
            callbacks.onAdd = [this] { ++m_adds; };
        m_card = std::make_unique<PriceCard>(std::move(callbacks));
        m_grab = std::make_unique<test::GrabOnFailure>(m_card.get());
        m_card->setState(std::move(state));
        // The width matters: at 380 pixels a long per-piece line needs two lines, which the
        // line-break test relies on.
        m_card->resize(380, 260);
        m_card->show();
        QApplication::processEvents();
    }

    // Gives null when no child has this name or when the child is of another type, so a test can
    // also use it to prove that something is absent.
    template <typename T> T *find(const char *name) const
    {
        return m_card->findChild<T *>(QString::fromLatin1(name));
    }

    /** The words of a label as read; where its lines may break is checked apart. */
    QString text(const char *name) const
    {
        return find<QLabel>(name)->text().replace(QChar::Nbsp, QLatin1Char(' '));
    }

    static PriceCardState stateOf(Quote1 quote, int qty = 1)
    {
        PriceCardState state;
        // Copies of a state share this one quote and can't change it, so the callbacks can copy
        // states cheaply.
        state.quote = std::make_shared<const Quote1>(std::move(quote));
        state.qty = qty;
        return state;
    }

    std::unique_ptr<PriceCard> m_card;
    std::unique_ptr<test::GrabOnFailure> m_grab;
    std::vector<std::optional<double>> m_manualCalls;
    std::vector<int> m_qtyCalls;
    int m_adds = 0;
};

TEST_F(PriceCardTest, ThePerPieceLineShowsTheVatOfTheWholeQuantity)
{
    struct Case
    {
        const char *name;
        double vat;
        int qty;
        QString line;
    };
    // The price is per piece but the tax is on the whole quantity: 18 % of 2 × 100 € is 36 €. A
    // rate of zero or below leaves out the tax part together with its separator.
    const std::vector<Case> cases = {
        {"18 % on two", 18, 2, QStringLiteral("100,00 € per piece · VAT 18%: 36,00 €")},
        {"a broken rate", 8.5, 1, QStringLiteral("100,00 € per piece · VAT 8,5%: 8,50 €")},
        {"no VAT", 0, 2, QStringLiteral("100,00 € per piece")},
        {"a negative rate", -5, 2, QStringLiteral("100,00 € per piece")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PriceCardState state = stateOf(quoteOf(100, 60), c.qty);
        state.vatRate = c.vat;
        build(state);
        EXPECT_EQ(text("perPieceLine"), c.line);
        // The large total stays without tax: two pieces show 200, not 236.
        EXPECT_EQ(find<shared::CountingText>("priceTotal")->value(), 100.0 * c.qty);
    }
}

TEST_F(PriceCardTest, ANarrowPerPieceLineBreaksOnlyBetweenItsParts)
{
    // Twelve pieces at 389.37 € make 4672.44 €, and 18 % of that is 841.04 €: numbers long enough
    // to fill more than one line.
    PriceCardState state = stateOf(quoteOf(389.37, 300), 12);
    state.vatRate = 18;
    build(state);
    auto *line = find<QLabel>("perPieceLine");
    // Every line the label shows, as the label lays its text out at its width.
    QTextLayout layout(line->text(), line->font());
    layout.beginLayout();
    QStringList lines;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // The label's inner width is used, without its margins, so that the lines break where the
        // label breaks them.
        l.setLineWidth(line->contentsRect().width());
        // The space at which a line breaks still belongs to the line before it, hence the
        // trimming.
        lines << line->text().mid(l.textStart(), l.textLength()).trimmed();
    }
    layout.endLayout();
    // Has to stop the test on failure because both lines are indexed below. Non-breaking spaces
    // hold each part together, and the separator stays at the end of the first line.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0].replace(QChar::Nbsp, QLatin1Char(' ')), QStringLiteral("389,37 € per piece ·"));
    EXPECT_EQ(lines[1].replace(QChar::Nbsp, QLatin1Char(' ')), QStringLiteral("VAT 18%: 841,04 €"));
}

TEST_F(PriceCardTest, TheMarginIsGreenOnlyAbove20Percent)
{
    struct Case
    {
        const char *name;
        double total;
        std::optional<double> cost;
        std::optional<double> manual;
        bool canSeeCosts;
        QString line; // empty: no margin line
        ColorRole role;
    };
    // The margin is (price - cost) / price, and the cost shown is for both pieces. A cost of 79.5
    // on 100 gives 20.5 %, shown as 21 % and green, while exactly 20 % isn't green yet. A manual
    // price of 200 on a cost of 80 gives 60 %. At a price of 0 the share has no meaning, so the
    // line is hidden, as it is when the cost is unknown or may not be seen.
    const std::vector<Case> cases = {
        {"exactly 20 %", 100, 80, std::nullopt, true, QStringLiteral("Margin 20% · Cost 160,00 €"),
         ColorRole::warn},
        {"20.5 %", 100, 79.5, std::nullopt, true, QStringLiteral("Margin 21% · Cost 159,00 €"),
         ColorRole::success},
        {"a loss", 100, 110, std::nullopt, true, QStringLiteral("Margin -10% · Cost 220,00 €"),
         ColorRole::warn},
        {"the manual price counts", 100, 80, 200.0, true, QStringLiteral("Margin 60% · Cost 160,00 €"),
         ColorRole::success},
        {"no cost known", 100, std::nullopt, std::nullopt, true, QString(), ColorRole::warn},
        {"a price of 0", 0, 0, std::nullopt, true, QString(), ColorRole::warn},
        {"costs hidden", 100, 80, std::nullopt, false, QString(), ColorRole::warn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PriceCardState state = stateOf(quoteOf(c.total, c.cost), 2);
        state.manualPrice = c.manual;
        state.canSeeCosts = c.canSeeCosts;
        build(state);
        auto *margin = find<shared::MLabel>("marginLine");
        EXPECT_EQ(margin->isVisible(), !c.line.isEmpty());
        // The role given for a case without a line is only a filler and is not compared.
        if (c.line.isEmpty())
            continue;
        EXPECT_EQ(text("marginLine"), c.line);
        EXPECT_EQ(margin->role(), c.role);
    }
}

TEST_F(PriceCardTest, AManualPriceReplacesTheCatalogueOneAndSaysSo)
{
    PriceCardState state = stateOf(quoteOf(100, 50), 3);
    build(state);
    EXPECT_FALSE(find<QLabel>("manualLine")->isVisible());

    // The manual price is for one piece, so three pieces at 120 € total 360 €. The second line
    // keeps quoting the catalogue's price per piece.
    state.manualPrice = 120;
    m_card->setState(state);
    EXPECT_EQ(find<shared::CountingText>("priceTotal")->value(), 360.0);
    EXPECT_TRUE(find<QLabel>("manualLine")->isVisible());
    EXPECT_EQ(text("manualLine"), QStringLiteral("Manual price · catalogue 100,00 €"));
    EXPECT_TRUE(text("perPieceLine").startsWith(QStringLiteral("120,00 € per piece")));
}

TEST_F(PriceCardTest, ATapOnTheTotalSetsOrResetsTheManualPrice)
{
    build(stateOf(quoteOf(100, 50), 2));
    auto *edit = find<QAbstractButton>("priceEdit");

    // The answer is queued before the click because the dialog takes it from the seam instead of
    // waiting for a user.
    shared::DialogSeam::answerNext(domain_widgets::PriceChoice(domain_widgets::PriceSet{150}));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_manualCalls.empty(); }));
    EXPECT_EQ(m_manualCalls.back(), std::optional<double>(150));
    // The new price has gone through the callback and back into the card: 2 × 150 = 300.
    EXPECT_EQ(find<shared::CountingText>("priceTotal")->value(), 300.0);

    shared::DialogSeam::dismissNext();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a wrong
    // report time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(m_manualCalls.size(), 1u) << "a dismissed dialog changes nothing";

    shared::DialogSeam::answerNext(domain_widgets::PriceChoice(domain_widgets::PriceReset{}));
    QTest::mouseClick(edit, Qt::LeftButton);
    // A reset is reported as a call without a value, unlike a dismissed dialog, which makes no
    // call. Counting to two tells them apart.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_manualCalls.size() == 2; }));
    EXPECT_EQ(m_manualCalls.back(), std::nullopt);
}

TEST_F(PriceCardTest, OnlyDesignProblemsDisableAddingAndAreListedOnce)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> warnings;
        bool blocked;
        QString message; // empty: none shown
    };
    // Warnings that start with "norm:" are left out of the message and don't count as design
    // problems. The same problem on one field given twice makes one sentence, and different
    // problems share a single closing piece of advice.
    const std::vector<Case> cases = {
        {"none", {}, false, QString()},
        {"only norm warnings", {"norm:N1:x", "norm:N2:y"}, false, QString()},
        {"two small fields",
         {"field_too_small:S1", "field_too_small:S1", "norm:N1:x"},
         true,
         QStringLiteral(
             "A field is narrower than 250 mm. Make it larger or remove a division, then add it.")},
        {"two problems",
         {"too_large", "field_too_small:S2"},
         true,
         QStringLiteral(
             "Too large for this system. A field is narrower than 250 mm. Make it larger or remove a "
             "division, then add it.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PriceCardState state = stateOf(quoteOf(100, 50, c.warnings));
        // Blocking is set by the owner and not worked out from the warnings by the card; the
        // warnings only supply the message.
        state.blocked = c.blocked;
        build(state);
        auto *add = find<shared::MButton>("addButton");
        EXPECT_EQ(add->isEnabled(), !c.blocked);
        // The key hint goes away together with the ability to add, so the card doesn't promise a
        // key that does nothing.
        EXPECT_EQ(add->shortcutHint(), c.blocked ? QString() : QStringLiteral("↵"));
        EXPECT_EQ(add->text(), QStringLiteral("Add to quote"));
        auto *message = find<QLabel>("blockedMessage");
        EXPECT_EQ(message->isVisible(), !c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(message->text(), c.message);
        }
        // Clicked in each case: a disabled button must swallow the click, and an enabled one must
        // report it exactly once.
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(m_adds, c.blocked ? 0 : 1);
        // The counter belongs to the fixture and outlives the card of one case, so it is cleared
        // for the next.
        m_adds = 0;
    }
}

TEST_F(PriceCardTest, WithoutAPlaceToAddToThereIsNoAddButton)
{
    build(stateOf(quoteOf(100, 50)), false);
    EXPECT_EQ(find<QWidget>("addButton"), nullptr);
}

TEST_F(PriceCardTest, TheStepperButtons)
{
    build(stateOf(quoteOf(100, 50), 1));
    auto *minus = find<QAbstractButton>("qtyMinus");
    auto *plus = find<QAbstractButton>("qtyPlus");
    auto *stepper = find<QtyStepper>("qtyStepper");
    EXPECT_FALSE(minus->isEnabled()) << "never below one piece";
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(m_qtyCalls, std::vector<int>{2});
    EXPECT_EQ(stepper->text(), QStringLiteral("2"));
    EXPECT_TRUE(minus->isEnabled());
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(m_qtyCalls, (std::vector<int>{2, 1}));
    EXPECT_EQ(stepper->text(), QStringLiteral("1"));

    // Starting from the card's current state keeps its quote and its other settings; only the
    // quantity jumps to the edge of what can be typed.
    PriceCardState state = m_card->state();
    state.qty = 9999;
    m_card->setState(state);
    QTest::mouseClick(plus, Qt::LeftButton);
    // The buttons aren't bound by the four-digit limit on typing: one step from 9999 reports
    // 10000, and the total follows with 10000 × 100 €.
    EXPECT_EQ(m_qtyCalls.back(), 10000);
    EXPECT_EQ(stepper->text(), QStringLiteral("10000")) << "shown although typing stops at four digits";
    EXPECT_EQ(find<shared::CountingText>("priceTotal")->value(), 1'000'000.0);
}

TEST_F(PriceCardTest, TypingIntoTheStepperReportsEachKeystroke)
{
    build(stateOf(quoteOf(100, 50), 1));
    // A field gets keyboard focus only in an active window, so the test has to wait for that
    // before it types.
    m_card->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_card.get()));
    auto *input = find<QLineEdit>("qtyInput");
    input->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([input] { return input->selectedText() == QStringLiteral("1"); }))
        << "gaining focus selects the text";

    // The selected "1" is replaced by the key, so the report is 2 and not 12.
    QTest::keyClick(input, Qt::Key_2);
    EXPECT_EQ(m_qtyCalls, std::vector<int>{2});
    // After the first key the new quantity has already come back through setState. That must not
    // select or rewrite the text under the cursor, or the 5 would replace the 2 instead of making
    // 25.
    QTest::keyClick(input, Qt::Key_5);
    EXPECT_EQ(m_qtyCalls, (std::vector<int>{2, 25}));
    EXPECT_EQ(input->text(), QStringLiteral("25"));
    // The first two zeros turn 25 into 250 and 2500; the third doesn't fit and is refused.
    for (const Qt::Key key : {Qt::Key_0, Qt::Key_0, Qt::Key_0})
        QTest::keyClick(input, key);
    EXPECT_EQ(input->text(), QStringLiteral("2500")) << "four digits at most";
    EXPECT_EQ(m_qtyCalls.back(), 2500);

    // Emptying the field or typing 0 changes nothing; leaving it shows the quantity again.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClick(input, Qt::Key_0);
    EXPECT_EQ(input->text(), QStringLiteral("0"));
    EXPECT_EQ(m_qtyCalls.back(), 2500);
    // The click lands on a label and not on another input, so the entry has to end without a new
    // field taking the focus.
    QTest::mouseClick(find<QWidget>("perPieceLine"), Qt::LeftButton);
    EXPECT_FALSE(input->hasFocus()) << "a tap elsewhere ends the entry";
    EXPECT_EQ(input->text(), QStringLiteral("2500"));

    input->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([input] { return input->selectedText() == QStringLiteral("2500"); }));
    // Gaining focus has selected the whole text, so one Backspace empties the field.
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_EQ(input->text(), QString());
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(input->hasFocus()) << "Enter ends the entry";
    EXPECT_EQ(input->text(), QStringLiteral("2500"));
    // The empty field never reached the owner, so the last reported quantity still stands.
    EXPECT_EQ(m_qtyCalls.back(), 2500);
}

TEST_F(PriceCardTest, TheBreakdownOpensOnItsViews)
{
    // Two equal halves, one glazed and one with a panel filling, so the glass list has a row of
    // each kind.
    const engine::Design design(
        1400, 1200,
        std::make_shared<const engine::Division>(
            "S1", engine::SplitAxis::vertical,
            std::vector<engine::Part>{
                {700, std::make_shared<const engine::Leaf>("A1", engine::Opening::turnLeft)},
                {700,
                 std::make_shared<const engine::Leaf>("A2", engine::Opening::fixed, engine::Fill::panel)}}));
    Quote1 quote = quoteOf(100, 50, {}, design);
    // These lines add up to 88.75 € and not to the total of 100 €: the breakdown lists them as
    // given and doesn't balance them against the price.
    quote.lines = {{"Profile", 2.5, engine::Unit::m, 31.25, "p1", 20},
                   {"Handle", 3, engine::Unit::pcs, 45, "h1", 30},
                   {"Glass", 0.625, engine::Unit::m2, 12.5, std::nullopt, std::nullopt}};
    build(stateOf(quote));
    auto *panel = find<QWidget>("breakdownPanel");
    EXPECT_FALSE(panel->isVisible());
    auto *toggle = find<QAbstractButton>("breakdownToggle");
    EXPECT_EQ(toggle->text(), QStringLiteral("PRICE BREAKDOWN"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Being visible isn't enough: the panel must also have grown before its tabs can be clicked,
    // so the height is awaited too.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->isVisible() && panel->height() > 100; }));

    auto *list = find<features::configurator::Breakdown>("breakdownList");
    // Measured quantities get two decimals and a comma, pieces none. 0.625 is exact in a double,
    // so it is a true tie and goes up to 0,63.
    EXPECT_EQ(list->rows(),
              (std::vector<BreakdownRow>{
                  {QStringLiteral("Profile"), QStringLiteral("2,50 m"), QStringLiteral("31,25 €")},
                  {QStringLiteral("Handle"), QStringLiteral("3 pcs"), QStringLiteral("45,00 €")},
                  {QStringLiteral("Glass"), QStringLiteral("0,63 m2"), QStringLiteral("12,50 €")},
              }));

    auto *tabs = find<shared::MSegmented>("breakdownTabs");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    EXPECT_EQ(m_card->state().tab, 1);
    // The reference stays valid because the card keeps the quote alive; changing tabs copies the
    // state but shares the same quote.
    const engine::Construction &built = m_card->state().quote->construction;
    // Counts what the cutting list should show, straight from the construction, so the test
    // doesn't fix a number that depends on the geometry.
    std::size_t cut = 0;
    for (const engine::Piece &piece : built.pieces())
        cut += piece.role == engine::PieceRole::reinforcement ? 0 : 1;
    ASSERT_EQ(list->rows().size(), cut) << "every piece but the reinforcements";
    // Each piece has one angle for each end, and both must be 45 or 90 degrees.
    const QRegularExpression angles(QStringLiteral("^(45|90)°/(45|90)°$"));
    const QRegularExpression length(QStringLiteral("^\\d+ mm$"));
    for (const BreakdownRow &row : list->rows()) {
        EXPECT_TRUE(angles.match(row.middle).hasMatch()) << row.middle.toStdString();
        EXPECT_TRUE(length.match(row.right).hasMatch()) << row.right.toStdString();
    }

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(2).center().toPoint());
    ASSERT_EQ(list->rows().size(), 2u);
    // Panes come in the order of the fields, so index 1 is the right-hand one, whose row shows its
    // width and height rounded to whole millimetres.
    const engine::GlassPane &pane = built.panes()[1];
    EXPECT_EQ(list->rows()[0].left, QStringLiteral("A1 · Xham"));
    EXPECT_EQ(list->rows()[1].left, QStringLiteral("A2 · Panel"));
    EXPECT_EQ(list->rows()[1].right,
              QStringLiteral("%1 × %2").arg(std::llround(pane.width)).arg(std::llround(pane.height)));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+,\\d\\d m²$")).match(list->rows()[1].middle).hasMatch());

    QTest::mouseClick(toggle, Qt::LeftButton);
    // Closing is awaited like opening, since the panel needn't vanish within the click.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return !panel->isVisible(); }));
}

TEST(BreakdownRows, GlassListAndQuantitiesAsTheWorkshopReadsThem)
{
    // The pane's area with two decimals after a comma, as on the cutting lists.
    const engine::Design design = engine::Design::single(700, 900, engine::Opening::fixed);
    Quote1 quote = quoteOf(0, 0, {}, design);
    // The view number 7 lies beyond the card's three tabs and still gives the glass list, so an
    // unknown view doesn't lead to an empty or failing breakdown.
    const std::vector<BreakdownRow> panes = features::configurator::breakdownRows(quote, 7);
    ASSERT_EQ(panes.size(), 1u);
    const engine::GlassPane &pane = quote.construction.panes()[0];
    // Pane sizes are in millimetres, so dividing their product by 1e6 gives square metres. The
    // expected text is computed from the construction itself and not written down as a number.
    EXPECT_EQ(
        panes[0].middle,
        QString::number(pane.width * pane.height / 1e6, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
            QStringLiteral(" m²"));

    // Two roundings that look alike differ: 1.005 is stored slightly below its decimal value and
    // gives 1,00, while 0.125 is exact and goes up to 0,13. A negative quantity keeps its sign,
    // and sets show no decimals.
    quote.lines = {{"Sill", 1.005, engine::Unit::m, 0.125, std::nullopt, std::nullopt},
                   {"Kit", -2, engine::Unit::set, -10, std::nullopt, std::nullopt}};
    const std::vector<BreakdownRow> lines = features::configurator::breakdownRows(quote, 0);
    EXPECT_EQ(lines[0].middle, QStringLiteral("1,00 m"));
    EXPECT_EQ(lines[0].right, QStringLiteral("0,13 €"));
    EXPECT_EQ(lines[1].middle, QStringLiteral("-2 set"));
}

} // namespace
