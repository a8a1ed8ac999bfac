/*
 * Drives the quote's positions, services, glass form and cost figures with values built in memory,
 * so no store or network takes part. Small builders make a configured item, a catalogue and costed
 * positions. The tests pass them through conversion functions or into widgets, then read results
 * from return values or from child widgets found by object name. The screen language is one
 * instance shared by the whole process, so tests that compare widget texts set it before they
 * build or read the widgets.
 */
#include "../../support/qt_printers.h"
#include "catalog/catalog.h"
#include "domain_widgets/window_thumb.h"
#include "engine/construction.h"
#include "engine/design_ops.h"
#include "features/quotes/glass_position.h"
#include "features/quotes/position_row.h"
#include "features/quotes/positions.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/services_block.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace mirovel::features::quotes {
namespace {

using mirovel::test::str;

// An empty article makes a line that is priced but has no stock behind it, such as labour;
// billOfMaterials leaves such lines out.
engine::PriceLine line(std::string name, double qty, engine::Unit unit, std::optional<std::string> article)
{
    engine::PriceLine priced;
    priced.name = std::move(name);
    priced.qty = qty;
    priced.unit = unit;
    priced.articleId = std::move(article);
    return priced;
}

// The one configured item the storing tests start from: two pieces at a computed 312.5 each, with
// no typed price. It comes back by value, so each case can set its own typed price without
// touching the next one.
catalog::ConfiguredItem configured()
{
    const engine::Design design = engine::Design::single(1200, 1400);
    // The three lines probe the bill: a quantity with more decimals than it keeps, a line without
    // an article that must drop out, and a plain one after it that must move up to index 1.
    engine::Quote1 unit{.lines = {line("Frame", 1.23456, engine::Unit::m, "a-frame"),
                                  line("Labour", 1, engine::Unit::pcs, {}),
                                  line("Glass 4-16-4", 1.5, engine::Unit::m2, "g-1")},
                        .total = 312.5,
                        .cost = 180.25,
                        .construction = engine::Construction::of(design, engine::SystemGeometry{}),
                        .warnings = {}};
    data::ItemExtra extra;
    extra.kind = QStringLiteral("shutter");
    extra.name = QStringLiteral("Shutter");
    extra.qty = 1;
    // The article id is the part of an extra that survives the way back into the configurator,
    // where it is expected again in extraIds.
    extra.articleId = QStringLiteral("a-shutter");
    return catalog::ConfiguredItem{.manualPrice = std::nullopt,
                                   .extras = {extra},
                                   .design = design,
                                   .qty = 2,
                                   .quote = unit,
                                   .systemId = "sys-1",
                                   .glassId = "g-1",
                                   .colorInId = "c-white",
                                   .colorOutId = "c-anth",
                                   .kind = QStringLiteral("window"),
                                   .name = QStringLiteral("Kitchen")};
}

// Covers both directions: a configured item becomes the input for the store, and the same item
// becomes the configurator's input again. Price, cost and bill are for one piece; the quantity of
// 2 travels beside them unmultiplied.
TEST(Positions, AConfiguredPositionIsStoredWithItsBillPriceAndCost)
{
    // Taken once outside the cases, since neither a typed price nor the right to see costs may
    // change the bill.
    const Json bom = billOfMaterials(configured().quote);
    ASSERT_EQ(bom.size(), 2u) << "only lines with an article";
    // The quantity is rounded to three decimals: 1.23456 becomes 1.235.
    EXPECT_EQ(bom[0], (Json{{"article_id", "a-frame"}, {"qty", 1.235}, {"unit", "m"}, {"label", "Frame"}}));
    EXPECT_EQ(bom[1]["unit"], "m2");

    struct Case
    {
        const char *name;
        std::optional<double> manual;
        bool seesCosts;
        double price;
        std::optional<double> cost;
    };
    // A typed price replaces only the price: with 299 typed, 312.5 gives way but the cost stays
    // 180.25. The last case takes away only the right to see costs.
    for (const Case &c :
         {Case{"computed price", std::nullopt, true, 312.5, 180.25},
          Case{"typed price", 299.0, true, 299.0, 180.25},
          Case{"no cost from a user who may not see it", std::nullopt, false, 312.5, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        catalog::ConfiguredItem item = configured();
        item.manualPrice = c.manual;
        const data::Repo::ItemInput input =
            positionInput(item, QStringLiteral("q-1"), std::nullopt, c.seesCosts);
        EXPECT_EQ(input.unitPrice, c.price);
        // The flag follows the presence of a typed price, not its difference from the computed
        // one, so the stored position can later tell the two apart.
        EXPECT_EQ(input.manual, c.manual.has_value());
        // Without the right to see costs the cost is left empty. A 0 here would read as a known
        // cost of nothing.
        EXPECT_EQ(input.unitCost, c.cost);
        EXPECT_EQ(input.bom, bom);
        EXPECT_EQ(input.meta.colorOut, "c-anth");
        EXPECT_EQ(input.qty, 2);
        EXPECT_EQ(input.extras.size(), 1u);
    }
    // An id passed in is carried through to the input; the cases above pass none, as for a
    // position not yet stored.
    EXPECT_EQ(positionInput(configured(), QStringLiteral("q-1"), QStringLiteral("i-7"), true).itemId, "i-7");

    // Opened again after a failed store: exactly what was configured.
    catalog::ConfiguredItem item = configured();
    // A typed price differing from the computed 312.5 shows that the typed one comes back, not the
    // total.
    item.manualPrice = 280;
    const catalog::ConfiguratorInput again = configuratorInput(item);
    EXPECT_EQ(again.design, item.design);
    EXPECT_EQ(again.qty, 2);
    EXPECT_EQ(again.manualPrice, 280);
    EXPECT_EQ(again.extraIds, std::vector<std::string>{"a-shutter"});
    EXPECT_EQ(again.systemId, "sys-1");
    EXPECT_EQ(again.name, "Kitchen");
}

// The flag passed as true drops the typed price, so 250 comes back empty and the price is computed
// afresh; with false it is kept.
TEST(Positions, AStoredPositionOpensWithOrWithoutItsTypedPrice)
{
    data::QuoteItem item(engine::Design::single(900, 1200));
    item.unitPrice = 250;
    item.manualPrice = true;
    item.qty = 3;
    item.meta.system = QStringLiteral("sys-1");
    EXPECT_EQ(configuratorInput(item, false).manualPrice, 250);
    EXPECT_EQ(configuratorInput(item, true).manualPrice, std::nullopt);
    // The stored meta holds ids as plain strings, where empty means none. It must turn into no
    // value here, or the configurator would look for a glass with an empty id.
    EXPECT_EQ(configuratorInput(item, false).glassId, std::nullopt) << "an empty id starts from the default";
    EXPECT_EQ(configuratorInput(item, false).qty, 3);
}

// The order of the systems matters: the first one stands in for a system id the catalogue does not
// know. Cream has a colour value but no entry among the named colours, which is enough for the
// tone test.
std::shared_ptr<const catalog::Catalog> smallCatalog()
{
    std::vector<catalog::CatalogArticle> articles;
    const auto article = [&](std::string id, std::string name, std::string unit, std::optional<double> cost) {
        catalog::CatalogArticle a;
        a.id = std::move(id);
        a.name = std::move(name);
        a.unit = std::move(unit);
        a.cost = cost;
        articles.push_back(a);
    };
    // Article costs are for one unit of the article, so 30 m of frame cost 30 × 4 = 120 in the
    // material list.
    article("a-frame", "Frame profile", "m", 4.0);
    article("a-shutter", "Shutter", "pcs", 60.0);
    article("a-drive", "Motor", "pcs", 45.0);
    article("a-sill", "Sill", "m", 7.0);
    engine::GlassRef glass;
    glass.id = "g-1";
    glass.name = "4-16-4 Float";
    glass.priceM2 = 45.5;
    glass.costM2 = 20;
    catalog::CatalogSystem system;
    system.id = "sys-1";
    system.name = "Alpha 70";
    // Copied before the id and name are changed, so the two systems differ in nothing else.
    catalog::CatalogSystem second = system;
    second.id = "sys-2";
    second.name = "Beta 82";
    return std::make_shared<const catalog::Catalog>(
        articles,
        catalog::Catalog::ColorValues{
            {"c-white", 0xFFFFFFFF}, {"c-cream", 0xFFF2EEE0}, {"c-anth", 0xFF3B4045}},
        std::vector<engine::ColorRef>{{"c-white", "White", 0}, {"c-anth", "Anthracite", 0}},
        std::vector<engine::GlassRef>{glass}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{system, second});
}

// tone() gives a colour only for a known id that is dark enough. White and cream lie above the
// luminance limit of 0.8 and give none, while anthracite at about 0.05 comes back unchanged.
TEST(Positions, ThumbnailTonesAndDetails)
{
    const auto catalog = smallCatalog();
    EXPECT_EQ(tone(*catalog, QStringLiteral("c-white")), std::nullopt) << "luminance 1";
    EXPECT_EQ(tone(*catalog, QStringLiteral("c-cream")), std::nullopt) << "luminance above 0.8";
    EXPECT_EQ(tone(*catalog, QStringLiteral("c-anth")), QColor::fromRgba(0xFF3B4045));
    EXPECT_EQ(tone(*catalog, QStringLiteral("nope")), std::nullopt);

    data::QuoteItem window(engine::Design::single(1000, 1000));
    window.id = QStringLiteral("w");
    window.meta.system = QStringLiteral("gone");
    window.meta.glass = QStringLiteral("g-1");
    window.meta.colorIn = QStringLiteral("c-white");
    data::ItemExtra sill;
    sill.name = QStringLiteral("Sill");
    sill.qty = 1;
    window.extras = {sill};
    // A system that left the catalogue is drawn and named as the first one.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    // The parts come in a fixed order: system, glass, colour, opening, then the names of the
    // extras. The system part reads Alpha 70 although the stored id is unknown.
    EXPECT_EQ(str(ItemRow::details(window, *catalog)),
              "Alpha 70 · 4-16-4 Float · White · Tilt-turn right · Sill");
    ItemRow row(window, *catalog, true, false, false);
    ASSERT_TRUE(row.thumb());
    EXPECT_EQ(row.thumb()->options().frameColor, std::nullopt) << "a white frame keeps the default look";

    engine::Shutter shutter;
    // A shutter without a window is described by its extras alone. System and colour are set on
    // purpose, to show that they stay out of the text.
    data::QuoteItem shutterOnly(engine::Design::shutterAlone(shutter, 1000, 1400));
    shutterOnly.meta.system = QStringLiteral("sys-2");
    shutterOnly.meta.colorIn = QStringLiteral("c-anth");
    data::ItemExtra box;
    box.name = QStringLiteral("Shutter 1000");
    box.qty = 1;
    shutterOnly.extras = {box};
    EXPECT_EQ(str(ItemRow::details(shutterOnly, *catalog)), "Shutter 1000");
    // The language outlives the test, so it is put back to Albanian; otherwise a later test in the
    // same process would start in English.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

// What is named follows the fills of the leaves, not the glass id alone: the id is set in every
// case, yet a door with only panels must not mention glass.
TEST(Positions, ARowNamesTheGlassOrPanelsItsLeavesHoldAsTheQuotesPdfDoes)
{
    const auto catalog = smallCatalog();
    struct Case
    {
        const char *name;
        std::vector<engine::Fill> fills;
        l10n::Lang lang;
        const char *details;
    };
    // The last case has the panel in the first leaf but still expects the glass first, so the
    // order of the text does not follow the leaves. Two leaves with the same opening name it once.
    const std::vector<Case> cases = {
        {"a plain-panel door",
         {engine::Fill::panel},
         l10n::Lang::en,
         "Alpha 70 · Plain panel · White · Door in, left"},
        {"the same in Serbian",
         {engine::Fill::panel},
         l10n::Lang::sr,
         "Alpha 70 · Običan panel · White · Vrata unutra, levo"},
        {"a glazed door",
         {engine::Fill::glass},
         l10n::Lang::en,
         "Alpha 70 · 4-16-4 Float · White · Door in, left"},
        {"panel beside glass",
         {engine::Fill::panel, engine::Fill::glass},
         l10n::Lang::en,
         "Alpha 70 · 4-16-4 Float · Plain panel · White · Door in, left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        l10n::StringsScope::instance().setS(l10n::S(c.lang));
        // One opening for each fill gives as many leaves as fills, which makes the index into
        // leaves() below valid. The total width grows with them, 1000 mm for each column.
        std::vector<engine::Opening> openings(c.fills.size(), engine::Opening::doorInLeft);
        engine::Design design = engine::Design::columns(openings, 1000 * int(c.fills.size()), 2100);
        for (std::size_t i = 0; i < c.fills.size(); ++i) {
            const engine::Fill fill = c.fills[i];
            // setLeaf hands back the changed design, so the result is assigned and the next round
            // builds on it. The leaf's id is read from the current design for the same reason.
            design =
                engine::DesignOps::setLeaf(design, design.leaves()[i]->id(), [fill](const engine::Leaf &l) {
                    return l.copyWith({.fill = fill});
                });
        }
        data::QuoteItem door(design);
        door.id = QStringLiteral("d");
        door.kind = QStringLiteral("door");
        door.meta.system = QStringLiteral("sys-1");
        door.meta.glass = QStringLiteral("g-1"); // the glass it was priced with
        door.meta.colorIn = QStringLiteral("c-white");
        ItemRow row(door, *catalog, true, false, false);
        auto *details = row.findChild<shared::MLabel *>(QStringLiteral("rowDetails"));
        ASSERT_TRUE(details);
        EXPECT_EQ(str(details->text()), c.details);
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

// A stored name that equals the automatic one of a language counts as automatic and is shown in
// the screen's language. Anything else is the user's own text and stays, even if it happens to be
// in another language.
TEST(Positions, AutomaticNamesReadInTheScreensLanguageAndTypedOnesAsTyped)
{
    const auto catalog = smallCatalog();
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    data::QuoteItem window(engine::Design::single(1000, 1000));
    window.kind = QStringLiteral("door");
    window.meta.system = QStringLiteral("sys-1");
    // Builds a fresh row for each stored name, so nothing shown for the previous name can linger.
    // A missing button gives a marker text, which fails the comparison instead of crashing on a
    // null pointer.
    const auto shownName = [&](const QString &stored) {
        window.name = stored;
        ItemRow row(window, *catalog, true, false, false);
        auto *name = row.findChild<QAbstractButton *>(QStringLiteral("rowName"));
        return name ? name->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(shownName(QString::fromUtf8("Derë")), QStringLiteral("Door")) << "made in Albanian";
    EXPECT_EQ(shownName(QStringLiteral("Vrata")), QStringLiteral("Door")) << "made in Serbian";
    EXPECT_EQ(shownName(QStringLiteral("Hyrja kryesore")), QStringLiteral("Hyrja kryesore")) << "typed";

    // A service line made in Albanian reads in English; what the user typed stays as typed.
    const std::vector<data::QuoteService> lines{
        {QStringLiteral("demontim"), QString::fromUtf8("Demontimi i dritareve të vjetra"), 1,
         QStringLiteral("paushall"), 0},
        {QStringLiteral("montim"), QStringLiteral("Montim me silikon"), 1, QStringLiteral("paushall"), 0}};
    ServicesBlock block;
    block.setLines(lines, 1, false);
    // The object names carry the line's index in the list, so 0 is the automatic text and 1 the
    // typed one.
    auto *made = block.findChild<QPlainTextEdit *>(QStringLiteral("serviceName_0Edit"));
    auto *typed = block.findChild<QPlainTextEdit *>(QStringLiteral("serviceName_1Edit"));
    ASSERT_TRUE(made && typed);
    EXPECT_EQ(made->toPlainText(), QStringLiteral("Removal of old windows"));
    EXPECT_EQ(typed->toPlainText(), QStringLiteral("Montim me silikon"));
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

// A text field can hold the right text and still show only part of it, so this measures the
// laid-out line against the viewport. That needs a shown window, because the layout settles its
// sizes only then.
TEST(Services, TheDescriptionShowsItsWholeLine)
{
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *block = new ServicesBlock(&window);
    column->addWidget(block);
    // Takes up the spare height of the window. Without it the block itself could be stretched, and
    // the field might be high enough by accident.
    column->addStretch(1);
    window.resize(1000, 400);
    block->setLines(withService({}, QStringLiteral("demontim"), 2, l10n::S(l10n::Lang::en)), 2, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *edit = block->findChild<QPlainTextEdit *>(QStringLiteral("serviceName_0Edit"));
    ASSERT_TRUE(edit);
    // The line's box within the viewport, as the editor lays it out.
    const QRect line = edit->cursorRect(QTextCursor(edit->document()));
    EXPECT_GE(edit->viewport()->height(), QFontMetrics(edit->font()).height())
        << "the viewport is as high as a line of text";
    EXPECT_LE(line.bottom(), edit->viewport()->height()) << "the whole line is in sight, not its top half";
    // A negative top would mean the text is scrolled up, with its upper edge cut off even if the
    // bottom fits.
    EXPECT_GE(line.top(), 0);
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

// The kind decides the starting quantity: removal takes the quote's 5 pieces, transport starts at
// 1 as a flat rate. The language object is passed in, so the shared screen language plays no part.
TEST(Services, NewLinesTakeTheKindsNameUnitAndPieces)
{
    const l10n::S s(l10n::Lang::en);
    std::vector<data::QuoteService> lines = withService({}, QStringLiteral("demontim"), 5, s);
    lines = withService(lines, QStringLiteral("transport"), 5, s);
    lines = withService(lines, QStringLiteral("other"), 5, s);
    lines = withService(lines, QStringLiteral("other"), 5, s);
    ASSERT_EQ(lines.size(), 4u);
    // The name is in English but the unit stays the stored word "copë". Units are kept in one form
    // in the data and translated only when shown.
    EXPECT_EQ(lines[0],
              (data::QuoteService{QStringLiteral("demontim"), QStringLiteral("Removal of old windows"), 5,
                                  QString::fromUtf8("copë"), 0}));
    EXPECT_EQ(lines[1], (data::QuoteService{QStringLiteral("transport"), QStringLiteral("Transport"), 1,
                                            QStringLiteral("paushall"), 0}));
    // The kind "other" may be added again and again; each call appends a line of its own instead
    // of raising the quantity of the first.
    EXPECT_EQ(lines[2].name, "Service");
    EXPECT_EQ(lines[3].name, "Service");
    // No pieces would give a line of quantity 0, so the quantity starts at 1 instead.
    EXPECT_EQ(withService({}, QStringLiteral("montim"), 0, s)[0].qty, 1) << "a quote without pieces";
    // Quantity times price, with a fractional quantity: 2.5 × 40 = 100.
    EXPECT_EQ(
        serviceAmount(data::QuoteService{QStringLiteral("other"), QString(), 2.5, QStringLiteral("m"), 40}),
        100);
}

// The lock comes and goes with every change of the quote: it hides adding and deleting and stops the
// line's controls where they are, built once, and nothing in the block or below it moves.
TEST(Services, TheLockStopsTheControlsInPlaceWithoutMovingAnything)
{
    const l10n::S s(l10n::Lang::en);
    std::vector<data::QuoteService> lines = withService({}, QStringLiteral("transport"), 3, s);
    lines = withService(lines, QStringLiteral("other"), 3, s);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *block = new ServicesBlock(&window);
    column->addWidget(block);
    auto *below = new QLabel(QStringLiteral("below"), &window);
    column->addWidget(below);
    column->addStretch(1);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto child = [block](const char *name) {
        return block->findChild<QWidget *>(QString::fromLatin1(name));
    };
    // Widgets given to deleteLater() are still found by findChild until their deletion is
    // delivered, and processEvents() alone does not deliver it here. So deletions are sent first,
    // then the layout changes that follow from them are processed.
    const auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    block->setLines(lines, 3, false);
    settle();
    // These pointers are kept to compare identity later: a control built anew would be another
    // object under the same name.
    QWidget *add = child("addService_montim");
    QWidget *remove = child("serviceDelete_1");
    ASSERT_TRUE(add && remove);
    EXPECT_FALSE(child("addService_transport")) << "a kind that is there is not offered again";
    // The positions to compare with are taken after settling and while the block is free, so the
    // first lock already has something to differ from.
    const int height = block->height();
    const QRect belowAt = below->geometry();
    const QRect lineAt = child("serviceRow_1")->geometry();

    // Starts from the free state above, so the three rounds cover locking, freeing and locking
    // again.
    for (const bool locked : {true, false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        block->setLines(lines, 3, locked);
        settle();
        EXPECT_EQ(child("addService_montim"), add) << "the same controls, not built anew";
        EXPECT_EQ(child("serviceDelete_1"), remove);
        EXPECT_EQ(add->isVisible(), !locked);
        EXPECT_EQ(remove->isVisible(), !locked);
        EXPECT_EQ(block->findChild<QPlainTextEdit *>(QStringLiteral("serviceName_0Edit"))->isReadOnly(),
                  locked);
        EXPECT_EQ(child("serviceUnit_0")->isEnabled(), !locked);
        // A change running leaves the numbers open to typing; they commit when left, after it.
        EXPECT_FALSE(block->findChild<shared::MmField *>(QStringLiteral("servicePrice_0"))->isReadOnly());
        // The hidden buttons must keep their room in the layout. If hiding them gave it up, the
        // block would shrink at each lock and the label below would jump.
        EXPECT_EQ(block->height(), height);
        EXPECT_EQ(below->geometry(), belowAt);
        EXPECT_EQ(child("serviceRow_1")->geometry(), lineAt);
    }

    // Read-only from the start, as a converted quote is: the same block without adding or deleting,
    // its numbers shown read-only and deaf to typing.
    ServicesBlock converted;
    // Attached before the lines are set, so a change reported merely by filling the block would be
    // counted too.
    QSignalSpy changes(&converted, &ServicesBlock::changed);
    // The lock is off and only the last argument is set, so read-only has to work on its own.
    // Unlike the lock, it also closes the number fields.
    converted.setLines(lines, 3, false, true);
    // isVisible() is false for every child of a window that is not shown, so without this the
    // checks for hidden buttons would pass whatever the block does.
    converted.show();
    settle();
    EXPECT_FALSE(converted.findChild<QWidget *>(QStringLiteral("addService_other"))->isVisible());
    EXPECT_FALSE(converted.findChild<QWidget *>(QStringLiteral("serviceDelete_0"))->isVisible());
    EXPECT_FALSE(converted.findChild<QWidget *>(QStringLiteral("serviceUnit_1"))->isEnabled());
    EXPECT_TRUE(converted.findChild<QPlainTextEdit *>(QStringLiteral("serviceName_0Edit"))->isReadOnly());
    for (const char *name : {"serviceQty_0", "servicePrice_0", "serviceQty_1", "servicePrice_1"}) {
        SCOPED_TRACE(name);
        auto *field = converted.findChild<shared::MmField *>(QString::fromLatin1(name));
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isReadOnly());
        // The text is compared before and after typed digits, a step with the Up key and a commit
        // with Return, the ways the keyboard could change the number.
        const QString shown = field->text();
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("99"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Up);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(field->text(), shown);
    }
    EXPECT_EQ(changes.count(), 0);
}

// The fields take centimetres as text, while the entry holds millimetres. entry() gives nothing as
// long as one field is unusable, so the other fields are filled with valid values before one is
// varied.
TEST(GlassForm, ReadsCentimetresIntoWholeMillimetres)
{
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    engine::GlassRef type;
    type.id = "g-1";
    type.name = "4-16-4 Float";
    type.priceM2 = 45.5;
    type.costM2 = 20;
    GlassForm form({type}, std::nullopt, std::nullopt, std::nullopt);
    // setText() emits textChanged but not textEdited, and the form's sums follow it, so the labels
    // can be read right after the call.
    const auto set = [&form](const char *field, const QString &text) {
        form.findChild<QLineEdit *>(QString::fromLatin1(field))->setText(text);
    };
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("glassPrice"))->text(), "45,50")
        << "the first type's";
    set("glassHeight", QStringLiteral("50"));
    struct Case
    {
        const char *width;
        std::optional<double> mm;
    };
    // Comma and dot both work as the decimal sign, and 123,45 cm is 1234.5 mm, rounded up to 1235.
    // 1000 cm is the largest size accepted. "1.234,5" reads as 1234.5, as checked further down,
    // and so lies over that limit.
    for (const Case &c : {Case{"123,45", 1235}, Case{"12,5", 125}, Case{"12.5", 125}, Case{"1000", 10000},
                          Case{"1000.1", std::nullopt}, Case{"0", std::nullopt}, Case{"", std::nullopt},
                          Case{"1.234,5", std::nullopt}}) {
        SCOPED_TRACE(c.width);
        set("glassWidth", QString::fromLatin1(c.width));
        const std::optional<GlassEntry> entry = form.entry();
        EXPECT_EQ(entry ? std::optional<double>(entry->widthMm) : std::nullopt, c.mm);
    }
    set("glassWidth", QStringLiteral("100"));
    set("glassPieces", QStringLiteral("0"));
    EXPECT_FALSE(form.entry()) << "no pieces";
    set("glassPieces", QStringLiteral("3"));
    set("glassPrice", QStringLiteral("0"));
    // The argument comes back as the entry's "another". A price of 0 is a valid entry, unlike 0
    // pieces, and it leaves the type's cost of 20 untouched.
    const std::optional<GlassEntry> free = form.entry(true);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->priceM2, 0);
    EXPECT_EQ(free->costM2, 20);
    EXPECT_TRUE(free->another);
    EXPECT_EQ(form.findChild<shared::MLabel *>(QStringLiteral("glassAmount"))->text(), "0,00 €");
    // With a comma present the dot separates thousands; alone, as in "12.5" above, it is the
    // decimal sign. Negative numbers are refused.
    EXPECT_EQ(readDecimal(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_EQ(readDecimal(QStringLiteral("-2")), std::nullopt);

    // The figures multiply out: area of all panes × price = the amount.
    set("glassWidth", QStringLiteral("33,3"));
    set("glassHeight", QStringLiteral("33,3"));
    set("glassPrice", QStringLiteral("45,50"));
    // Still three pieces from above: 0.333 × 0.333 × 3 = 0.332667 m², shown as 0,3327, and times
    // 45.50 that is 15.14. Rounding the price of each pane first would give 3 × 5.05 = 15.15,
    // which does not match the figures shown.
    EXPECT_EQ(form.findChild<shared::MLabel *>(QStringLiteral("glassSummary"))->text(),
              "0,3327 m² × 45,50 €");
    EXPECT_EQ(form.findChild<shared::MLabel *>(QStringLiteral("glassAmount"))->text(), "15,14 €");

    // Editing a stored line offers no "Save and add another".
    data::QuoteItem stored(engine::Design::glass(1234, 567, 45.5));
    stored.qty = 2;
    stored.name = QStringLiteral("4-16-4 Float");
    stored.meta.glass = QStringLiteral("g-1");
    GlassForm editing({type}, std::nullopt, stored, std::nullopt);
    EXPECT_FALSE(editing.findChild<QWidget *>(QStringLiteral("glassAnother")));
    EXPECT_EQ(editing.findChild<QLineEdit *>(QStringLiteral("glassWidth"))->text(), "123,4");
    // 1234 mm is shown as 123,4 cm and read back as 1234, so opening a stored line and saving it
    // unchanged does not alter its size.
    EXPECT_EQ(editing.entry()->widthMm, 1234);
    // With no glass types to choose from, a notice stands in the form and there is never an entry
    // to save.
    GlassForm none({}, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(none.findChild<QWidget *>(QStringLiteral("glassNoTypes")));
    EXPECT_FALSE(none.entry());
}

// The line total covers all pieces, while the costs and bills given to QuoteCost are for one. The
// design only fills the constructor; the cost figures do not depend on it.
data::QuoteItem costed(QString id, int qty, double lineTotal)
{
    data::QuoteItem item(engine::Design::single(1000, 1000));
    item.id = std::move(id);
    item.position = QStringLiteral("P1");
    item.qty = qty;
    item.lineTotal = lineTotal;
    return item;
}

// Position a has 2 pieces and b has 3, so each expected quantity shows whether the bill of one
// piece was multiplied by the right count.
TEST(QuoteCost, FiguresMarginAndMaterials)
{
    const auto catalog = smallCatalog();
    data::QuoteItem a = costed(QStringLiteral("a"), 2, 200);
    data::QuoteItem b = costed(QStringLiteral("b"), 3, 300);
    // A position with a shutter, its drive and an add-on: their lines are in the bill already.
    for (const auto &[article, name] :
         std::vector<std::pair<QString, QString>>{{QStringLiteral("a-shutter"), QStringLiteral("Shutter")},
                                                  {QStringLiteral("a-drive"), QStringLiteral("Motor")},
                                                  {QStringLiteral("a-sill"), QStringLiteral("Sill")}}) {
        data::ItemExtra extra;
        extra.name = name;
        extra.qty = 1;
        // Differs from the catalogue's costs on purpose: the shutter must come out at 3 × 60 = 180
        // from its bill line, so neither this cost nor a second count of the extra may slip in.
        extra.cost = 99;
        extra.articleId = article;
        b.extras.push_back(extra);
    }
    // Has no article, so no bill line stands for it and it must be taken from the extras: 2 + 3
    // pieces at 2 each make the 10 expected below.
    data::ItemExtra loose;
    loose.name = QStringLiteral("Fitting kit");
    loose.qty = 1;
    loose.cost = 2;
    a.extras = {loose};
    b.extras.push_back(loose);
    const Json frame = {{"article_id", "a-frame"}, {"qty", 6}, {"unit", "m"}, {"label", "Frame"}};
    // Keyed by the position's id, with cost and bill for one piece. The unreadable cost of b must
    // not spoil its bill, which is still used for the materials.
    std::map<QString, Json> costs = {
        {QStringLiteral("a"), {{"item_id", "a"}, {"unit_cost", 40}, {"bom", {frame}}}},
        {QStringLiteral("b"),
         {{"item_id", "b"},
          {"unit_cost", "not a number"},
          {"bom",
           {frame,
            {{"article_id", "a-shutter"}, {"qty", 1}, {"unit", "pcs"}, {"label", "Shutter"}},
            {{"article_id", "a-drive"}, {"qty", 1}, {"unit", "pcs"}, {"label", "Motor"}},
            {{"article_id", "a-sill"}, {"qty", 1.2}, {"unit", "m"}, {"label", "Sill"}},
            {{"article_id", "gone"}, {"qty", 12.345}, {"unit", "m2"}, {"label", "Old glass"}}}}}}};
    const QuoteCost cost({a, b}, costs, 500);
    EXPECT_EQ(cost.unitCost(b), 0) << "a cost that is not a number is unknown";
    // Only a contributes: 2 × 40 = 80. The margin is then (500 - 80) / 500 = 0.84, and the cost
    // counts as known although that of b is missing.
    EXPECT_EQ(cost.total(), 80);
    EXPECT_DOUBLE_EQ(*cost.margin(), 0.84);
    EXPECT_TRUE(cost.known());

    // Collected by label because the order of the list is not what is tested. A second line with
    // the same label would overwrite the first, and its partial quantity would then fail the
    // checks below.
    std::map<QString, std::pair<double, std::optional<double>>> byLabel;
    for (const MaterialLine &m : cost.materials(*catalog))
        byLabel[m.label] = {m.qty, m.cost};
    EXPECT_EQ(byLabel.size(), 6u);
    // The label is the catalogue's "Frame profile", not the "Frame" of the bill. An article the
    // catalogue no longer has falls back to its bill label and has no cost.
    EXPECT_EQ(byLabel[QStringLiteral("Frame profile")], (std::pair<double, std::optional<double>>{30, 120}))
        << "6 × 2 + 6 × 3 m merged";
    EXPECT_EQ(byLabel[QStringLiteral("Shutter")], (std::pair<double, std::optional<double>>{3, 180}))
        << "once";
    EXPECT_EQ(byLabel[QStringLiteral("Motor")].first, 3);
    EXPECT_DOUBLE_EQ(byLabel[QStringLiteral("Sill")].first, 3.6);
    EXPECT_EQ(byLabel[QStringLiteral("Fitting kit")], (std::pair<double, std::optional<double>>{5, 10}))
        << "an extra without article merges by name";
    EXPECT_EQ(byLabel[QStringLiteral("Old glass")].second, std::nullopt) << "not in the catalogue";
    // Quantities and units in the screen's language and number format.
    struct Words
    {
        l10n::Lang lang;
        const char *fraction;
        const char *pieces;
    };
    for (const Words &words : {Words{l10n::Lang::sq, "12,35", "copë"}, Words{l10n::Lang::en, "12,35", "pcs"},
                               Words{l10n::Lang::sr, "12,35", "kom"}}) {
        SCOPED_TRACE(words.pieces);
        l10n::StringsScope::instance().setS(l10n::S(words.lang));
        EXPECT_EQ(str(materialQty(12)), "12");
        EXPECT_EQ(str(materialQty(12.345)), words.fraction);
        EXPECT_EQ(str(unitText(QStringLiteral("m2"))), "m²");
        EXPECT_EQ(str(unitText(QStringLiteral("sqm"))), "m²");
        EXPECT_EQ(str(unitText(QStringLiteral("meter"))), "m");
        // Stored units come in several spellings, and each must lead to the same word of the
        // current language.
        for (const char *stored : {"pcs", "piece", "copë"})
            EXPECT_EQ(str(unitText(QString::fromUtf8(stored))), words.pieces) << stored;
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));

    // Margins at the colour threshold, and no margin without a positive net.
    struct Case
    {
        double net;
        const char *margin;
        bool good;
    };
    // The cost of a is 80, so a net of 100 gives exactly 20 percent, which is good. 80 / 0.8001
    // gives 19.99 percent: it is shown as 20% but is not good, because the exact margin is
    // compared, not the rounded text.
    for (const Case &c :
         {Case{100, "20%", true}, Case{80 / 0.8001, "20%", false}, Case{0, "", false}, Case{-5, "", false}}) {
        SCOPED_TRACE(c.net);
        QuoteCostLine line;
        line.setCost(QuoteCost({a}, costs, c.net));
        EXPECT_EQ(str(line.marginText()), c.margin);
        EXPECT_EQ(line.marginGood(), c.good);
    }
    // A failed load shows its message in place of the figures. The margin stays empty even with a
    // positive net of 500, since a margin reckoned from missing costs would look like pure profit.
    QuoteCostLine failed;
    failed.setCost(QuoteCost::failed({a}, 500, QStringLiteral("Something went wrong. Please try again.")));
    EXPECT_EQ(str(failed.text()), "Something went wrong. Please try again.");
    EXPECT_TRUE(failed.marginText().isEmpty());
}

} // namespace
} // namespace mirovel::features::quotes
