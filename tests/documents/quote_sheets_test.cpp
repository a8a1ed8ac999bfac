/*
 * Checks the workshop's order sheet and the customer's sketches by rendering them and reading the
 * text back, and the sheet totals by calling QuotePdf::sheetTotals directly. sheetItem and
 * quotePosition make the input for the two kinds of sheet. The fixture supplies the demo catalogue
 * and the company, and its two methods fix the dates and numbers, so a test passes just its
 * positions and, where it matters, a language.
 */
#include "../support/qt_printers.h"
#include "catalog/catalog.h"
#include "documents/document_catalog.h"
#include "documents/quote_pdf.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "pdf_reader.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

using engine::Design;
using engine::Opening;
using l10n::Lang;
using test::PdfReader;
using test::str;

// By default items share system, glass and both colours, which lets the sheet print these once in
// its header. A test that wants them to differ passes another `glass`; the id is not checked here,
// so an unknown one goes through.
SheetItem sheetItem(Design design, const char *glass = "demo-XH-02", double qty = 1)
{
    SheetItem item(std::move(design));
    item.name = QStringLiteral("Kitchen");
    item.qty = qty;
    item.meta.system = QStringLiteral("demo-pvc70");
    item.meta.glass = QString::fromUtf8(glass);
    item.meta.colorIn = QStringLiteral("demo-c-white");
    item.meta.colorOut = QStringLiteral("demo-c-white");
    return item;
}

data::QuoteItem quotePosition(Design design, const char *kind, const char *name)
{
    data::QuoteItem position(std::move(design));
    position.kind = QString::fromLatin1(kind);
    position.name = QString::fromUtf8(name);
    position.qty = 1;
    return position;
}

// GoogleTest makes a new fixture for each test, so nothing carries over in its members. The
// catalogue is held by shared pointer because both methods pass it on by reference.
class Sheets : public ::testing::Test
{
protected:
    QByteArray sketched(const std::vector<data::QuoteItem> &positions, Lang lang = Lang::en)
    {
        data::QuoteRow quote;
        quote.number = QStringLiteral("2026-0142");
        quote.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 0), QTimeZone::utc());
        return QuotePdf::sketches(m_company, positions, quote, l10n::S(lang), *m_catalog);
    }

    QByteArray order(const std::vector<SheetItem> &items, Lang lang = Lang::en)
    {
        return QuotePdf::orderSheet(m_company, QStringLiteral("Arben Krasniqi"), QDate(2026, 3, 5), items,
                                    QStringLiteral("P-2026-007"), l10n::S(lang), *m_catalog);
    }

    std::shared_ptr<const catalog::Catalog> m_catalog = catalog::Catalog::demo();
    data::CompanyInfo m_company = [] {
        data::CompanyInfo company;
        company.name = QStringLiteral("Drita");
        return company;
    }();
};

TEST_F(Sheets, SixCellsAPageAndTheTotalsOnTheLastOnly)
{
    // Seven is one more than a page holds: six cells go on the first page, one on the second, and
    // the totals follow it there.
    const std::vector<SheetItem> seven(7, sheetItem(Design::single(1000, 1200)));
    PdfReader reader(order(seven));
    EXPECT_EQ(reader.pageCount(), 2);
    const QString first = reader.pageText(1);
    const QString second = reader.pageText(2);
    EXPECT_FALSE(first.contains(QStringLiteral("PIECES")));
    EXPECT_TRUE(second.contains(QStringLiteral("PIECES")));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("1\\s*/\\s*2"))));
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("2\\s*/\\s*2"))));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("Order sheet\\s+P-2026-007"))));
    EXPECT_TRUE(first.contains(QStringLiteral("05.03.2026")));

    // A sheet without items still has one page, numbered 1/1, with its totals printed as zero.
    PdfReader empty(order({}));
    const QString none = empty.text();
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(none.contains(QRegularExpression(QStringLiteral("1\\s*/\\s*1"))));
    EXPECT_TRUE(none.contains(QStringLiteral("0 · 0,00 m²")));
}

TEST_F(Sheets, CellsNameTheirPositionAndLabelTheirPanes)
{
    // Both sides are rounded to whole millimetres, 612.4 down and 1130.6 up.
    EXPECT_EQ(paneLabel(612.4, 1130.6), QStringLiteral("612×1131"));

    std::vector<SheetItem> items(3, sheetItem(Design::single(1000, 1200)));
    items[0].position = QStringLiteral("P1");
    const QString text = PdfReader(order(items)).text();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Position: P1\\s+\\[Kitchen\\]"))));
    EXPECT_TRUE(text.contains(QStringLiteral("×")));

    // These positions carry no label of their own, so a cell is numbered by its place in the list
    // and the third copy prints as 3.
    const data::QuoteItem position = quotePosition(Design::single(800, 900), "window", "Bathroom");
    const QString sketches = PdfReader(sketched({position, position, position})).text();
    EXPECT_TRUE(sketches.contains(QRegularExpression(QStringLiteral("Position: 3\\s+\\[Bathroom\\]"))));
    EXPECT_TRUE(sketches.contains(QStringLiteral("Customer: -")));
    EXPECT_TRUE(sketches.contains(QStringLiteral("Sizes in mm · seen from inside")));
    EXPECT_FALSE(sketches.contains(QStringLiteral("PIECES")));
}

TEST_F(Sheets, AutomaticNamesReadInTheSheetsLanguageTypedNamesAsTyped)
{
    // Named by a member whose screen is in Serbian.
    SheetItem window = sheetItem(Design::columns({Opening::turnLeft, Opening::fixed}, 1200, 1400));
    window.name = QStringLiteral("Prozor · 2 polja");
    SheetItem door = sheetItem(Design::single(900, 2100));
    door.meta.kind = QStringLiteral("door");
    door.name = QStringLiteral("Vrata");
    SheetItem measured = sheetItem(Design::single(900, 900));
    measured.name = QStringLiteral("Kuhinja · Fiksni prozor");
    // Opens with the same word as a generated Serbian name but matches none as a whole, so it must
    // not be translated even in part.
    SheetItem typed = sheetItem(Design::single(900, 900));
    typed.name = QStringLiteral("Prozor kupatila");
    const QString sq = PdfReader(order({window, door, measured, typed}, Lang::sq)).text();
    EXPECT_TRUE(sq.contains(QStringLiteral("[Dritare · 2 fusha]"))) << str(sq);
    EXPECT_TRUE(sq.contains(QStringLiteral("[Derë]")));
    EXPECT_TRUE(sq.contains(QStringLiteral("[Kuhinja · Dritare fikse]")));
    EXPECT_TRUE(sq.contains(QStringLiteral("[Prozor kupatila]")));
    EXPECT_FALSE(sq.contains(QStringLiteral("polja")));

    // On a quote position the door kind sits in `kind`, while the sheet item above keeps it in
    // `meta.kind`; both have to lead to the translated name.
    const QString sketches =
        PdfReader(sketched({quotePosition(Design::single(800, 2000), "door", "Vrata")}, Lang::de)).text();
    EXPECT_TRUE(sketches.contains(QStringLiteral("[Tür]"))) << str(sketches);
}

TEST_F(Sheets, SharedDetailsPrintOnceInTheHeader)
{
    const QString same =
        PdfReader(order({sheetItem(Design::single(1000, 1200)), sheetItem(Design::single(800, 900))})).text();
    EXPECT_EQ(same.count(QStringLiteral("4mm Float / 16 / 4mm Low-E (CG Premium)")), 1);
    EXPECT_EQ(same.count(QStringLiteral("PVC 70 · 5 dhoma (demo)")), 1);
    EXPECT_TRUE(same.contains(QStringLiteral("E bardhë / E bardhë")));

    // With three different glass ids there is nothing to share, so each known glass is named once
    // for its own item and no `Glass:` label appears. The unknown id must not stop the sheet from
    // being built.
    const QString differ = PdfReader(order({sheetItem(Design::single(1000, 1200)),
                                            sheetItem(Design::single(800, 900), "demo-XH-01"),
                                            sheetItem(Design::single(800, 900), "no-such-glass")}))
                               .text();
    EXPECT_EQ(differ.count(QStringLiteral("4mm Float / 16 / 4mm Low-E (CG Premium)")), 1);
    EXPECT_EQ(differ.count(QStringLiteral("4mm Float / 16 / 4mm Float")), 1);
    EXPECT_FALSE(differ.contains(QStringLiteral("Glass:")));
}

TEST_F(Sheets, APanelDoorGoesToTheWorkshopAsAPanelAndOnlyGlassIsSizedAsGlass)
{
    // Both priced with the same glass, as the configurator keeps one for every position.
    const auto panelLeaf =
        std::make_shared<const engine::Leaf>("A1", Opening::doorInLeft, engine::Fill::panel);
    // sheetItem still gives this door the default glass, so a sheet that went by `meta.glass`
    // alone would print a glass name for a leaf that has none.
    SheetItem door = sheetItem(Design(800, 2000, panelLeaf, true));
    door.meta.kind = QStringLiteral("door");
    const SheetItem glazed = sheetItem(Design::single(1000, 1200));
    const engine::SystemGeometry &geometry = m_catalog->system("demo-pvc70")->geometry;
    // Construction lists a pane for the panel leaf too, with a size. Working the sizes out from
    // the system's geometry gives the exact labels to look for: the door's must be missing, the
    // window's present.
    const engine::GlassPane doorPane = engine::Construction::of(door.design, geometry).panes().front();
    const engine::GlassPane windowPane = engine::Construction::of(glazed.design, geometry).panes().front();
    const QString glassName = QStringLiteral("4mm Float / 16 / 4mm Low-E (CG Premium)");

    const QString alone = PdfReader(order({door})).text();
    EXPECT_FALSE(alone.contains(glassName)) << str(alone);
    EXPECT_FALSE(alone.contains(QStringLiteral("Glass:")));
    EXPECT_TRUE(alone.contains(QStringLiteral("Panel: Plain panel"))) << str(alone);
    EXPECT_FALSE(alone.contains(paneLabel(doorPane.width, doorPane.height))) << str(alone);
    EXPECT_TRUE(alone.contains(QStringLiteral("0 · 0,00 m²"))) << "no glass pane is counted";

    const QString both = PdfReader(order({door, glazed})).text();
    EXPECT_EQ(both.count(glassName), 1) << str(both);
    EXPECT_EQ(both.count(QStringLiteral("Panel: Plain panel")), 1);
    EXPECT_FALSE(both.contains(paneLabel(doorPane.width, doorPane.height)));
    EXPECT_TRUE(both.contains(paneLabel(windowPane.width, windowPane.height)));

    const QString serbian = PdfReader(order({door}, Lang::sr)).text();
    EXPECT_TRUE(serbian.contains(QStringLiteral("Panel: Običan panel"))) << str(serbian);
}

TEST_F(Sheets, TotalsCountUnitsSashesPanesAndShutters)
{
    Design::Changes shutter;
    shutter.shutter = engine::Shutter();
    // Counts are multiplied by quantity. Two windows with a turning and a fixed field give 2 × 2
    // panes but 2 × 1 sashes, as the fixed field has none; three single windows add 3 panes, 3
    // sashes and 3 shutters. That makes 5 pieces, 7 panes and 5 sashes.
    const SheetTotals totals = QuotePdf::sheetTotals(
        {sheetItem(Design::columns({Opening::turnLeft, Opening::fixed}, 1200, 1400), "demo-XH-02", 2),
         sheetItem(Design::single(1000, 1000).copyWith(shutter), "demo-XH-02", 3)},
        *m_catalog);
    EXPECT_EQ(totals.pieces, 5);
    EXPECT_EQ(totals.panes, 2 * 2 + 3);
    EXPECT_EQ(totals.sashes, 2 + 3);
    EXPECT_EQ(totals.shutters, 3);
    EXPECT_GT(totals.glassArea, 0);

    // An item whose system is not in the catalogue throws, but an empty list never needs a system
    // and so gives zero even here.
    const catalog::Catalog empty({}, {}, {}, {}, {}, {});
    EXPECT_THROW(QuotePdf::sheetTotals({sheetItem(Design::single(1000, 1000))}, empty), DocumentError);
    EXPECT_EQ(QuotePdf::sheetTotals({}, empty).pieces, 0);
}

} // namespace
} // namespace mirovel::documents
