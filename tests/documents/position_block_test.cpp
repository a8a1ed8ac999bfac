/*
 * Checks the texts printed for one quote position: its openings, insulation figures, weight, area,
 * glass, panel and extras. The tests build an item around an engine design, hand it to the
 * position block functions and compare the returned strings or rows. Rows are looked up by their
 * label, so the labels in the tests must match the language passed in, which is English for the
 * detail rows. The last test swaps the demo catalogue for an empty one.
 */
#include "catalog/catalog.h"
#include "data/quote_item.h"
#include "documents/document_catalog.h"
#include "documents/position_block.h"
#include "engine/design.h"
#include "engine/thermal.h"
#include "l10n/strings.h"
#include "sample_designs.h"

#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

using engine::Design;
using engine::Opening;
using l10n::Lang;
using l10n::S;

// The ids must match entries of the demo catalogue, because expected texts such as "PVC 70 · 5
// dhoma" and "Antracit RAL 7016" are found through them.
data::QuoteItem windowItem(Design design)
{
    data::QuoteItem item(std::move(design));
    item.position = QStringLiteral("P1");
    item.kind = QStringLiteral("window");
    item.qty = 1;
    item.meta.system = QStringLiteral("demo-pvc70");
    item.meta.glass = QStringLiteral("demo-XH-02");
    item.meta.colorIn = QStringLiteral("demo-c-white");
    item.meta.colorOut = QStringLiteral("demo-c-anth");
    return item;
}

QString value(const std::vector<DetailRow> &rows, const QString &label)
{
    for (const DetailRow &row : rows) {
        if (row.label == label)
            return row.value;
    }
    return QStringLiteral("<none>");
}

class PositionBlock : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, so the catalogue has to stand before
    // the lookups built from it.
    std::shared_ptr<const catalog::Catalog> m_catalog = catalog::Catalog::demo();
    DocumentCatalog m_lookups{*m_catalog};
    S m_en{Lang::en};
};

TEST_F(PositionBlock, OpeningsAreNamedOnceInTreeOrderWithTheAdapterNote)
{
    // The two left-hinged columns share one name in the result, and Tilt follows because its
    // column comes last.
    const data::QuoteItem three =
        windowItem(Design::columns({Opening::turnLeft, Opening::turnLeft, Opening::tilt}, 1800, 1400));
    EXPECT_EQ(openingText(three, m_en), QStringLiteral("Turn, hinge left, Tilt"));

    EXPECT_TRUE(openingText(windowItem(test::adapterPair()), m_en)
                    .endsWith(QStringLiteral(" · with adapter (passive sash, no handle)")));
}

TEST_F(PositionBlock, InsulationWeightAndArea)
{
    // The panel figure is left unset at first, and the text then ends after Ug. Once it holds 0.8,
    // Up is appended. Figures get two decimals and a comma even in English: 1.234 reads 1,23.
    engine::Thermal thermal;
    thermal.uw = 1.234;
    thermal.uf = 1.3;
    thermal.ug = 1.1;
    EXPECT_EQ(insulationText(thermal, m_en), QStringLiteral("Uw 1,23 W/m²K · Uf 1,30 · Ug 1,10"));
    thermal.up = 0.8;
    EXPECT_EQ(insulationText(thermal, m_en), QStringLiteral("Uw 1,23 W/m²K · Uf 1,30 · Ug 1,10 · Up 0,80"));
    EXPECT_EQ(weightText(38.6), QStringLiteral("≈ 39 kg"));
    // A half goes up: 12.5 gives 13, where rounding to the even neighbour would give 12.
    EXPECT_EQ(weightText(12.5), QStringLiteral("≈ 13 kg"));

    const std::vector<DetailRow> rows =
        positionDetails(windowItem(Design::single(1200, 1400)), m_en, m_lookups);
    // 1200 × 1400 mm is 1.2 × 1.4 = 1.68 m², written with a point, unlike the insulation figures.
    EXPECT_EQ(value(rows, QStringLiteral("m²")), QStringLiteral("1.68"));
    EXPECT_TRUE(value(rows, QStringLiteral("Weight")).startsWith(QStringLiteral("≈ ")));
    // The demonstration mark is not printed on quotes.
    EXPECT_EQ(value(rows, QStringLiteral("System")), QStringLiteral("PVC 70 · 5 dhoma"));
    EXPECT_EQ(value(rows, QStringLiteral("Colour outside")), QStringLiteral("Antracit RAL 7016"));
    EXPECT_TRUE(value(rows, QStringLiteral("Profiles")).startsWith(QStringLiteral("Frame D-PVC70-R")));
}

TEST_F(PositionBlock, PanelsAndGlassArePrintedAsTheLeavesHoldThem)
{
    const QString panel = QStringLiteral("Plain panel");
    const QString glass = QString::fromStdString(m_lookups.glassById().at("demo-XH-02").name);

    data::QuoteItem door = windowItem(test::plainPanelDoor());
    door.kind = QStringLiteral("door");
    engine::Leaf::Changes model;
    model.panelModel = "KL-3";
    // A copy of the door's first leaf with only the panel model changed, so the "KL-3" row can
    // come from nothing but the model.
    const engine::Leaf modelled = door.design.leaves().front()->copyWith(model);
    // A door with a glass top light above its panel.
    const auto topLight = std::make_shared<const engine::Division>(
        "S1", engine::SplitAxis::horizontal,
        std::vector<engine::Part>{
            engine::Part(450, std::make_shared<const engine::Leaf>("A1", Opening::fixed)),
            engine::Part(1700, std::make_shared<const engine::Leaf>("A2", Opening::doorInRight,
                                                                    engine::Fill::panel))});

    struct Case
    {
        const char *name;
        Design design;
        QString glassRow;
        QString panelRow;
    };
    const std::vector<Case> cases{
        {"plain panel", door.design, QStringLiteral("<none>"), panel},
        {"panel model", Design(1000, 2150, std::make_shared<const engine::Leaf>(modelled), true),
         QStringLiteral("<none>"), QStringLiteral("KL-3")},
        {"glass top light", Design(1000, 2150, topLight, true), glass, panel},
        {"window", Design::single(1200, 1400), glass, QStringLiteral("<none>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data::QuoteItem item = door;
        // Only the design is replaced. The item keeps the kind "door" even for the window case,
        // which shows that the rows follow the leaves and not the kind.
        item.design = c.design;
        const std::vector<DetailRow> rows = positionDetails(item, m_en, m_lookups);
        EXPECT_EQ(value(rows, QStringLiteral("Glass")), c.glassRow);
        EXPECT_EQ(value(rows, QStringLiteral("Panel")), c.panelRow);
    }
}

TEST_F(PositionBlock, AShutterAloneHasNoWindowRows)
{
    // The item still carries the system, glass and colour ids set by windowItem, so the rows are
    // missing because of the design and not for want of data.
    data::QuoteItem item = windowItem(Design::shutterAlone(engine::Shutter(), 1200, 1400));
    item.kind = QStringLiteral("shutter");
    const std::vector<DetailRow> rows = positionDetails(item, m_en, m_lookups);
    for (const char *label : {"System", "Glass", "Opening", "Weight", "Profiles", "Colour inside"})
        EXPECT_EQ(value(rows, QString::fromUtf8(label)), QStringLiteral("<none>")) << label;
    // The area counts the overall height, shutter box included.
    EXPECT_EQ(value(rows, QStringLiteral("m²")), QStringLiteral("1.68"));
    EXPECT_EQ(positionWeight(item, m_lookups), 0);
}

TEST_F(PositionBlock, ExtensionProfilesReadInGermanByTheirParts)
{
    const data::QuoteItem item = windowItem(Design::single(1200, 1400));
    data::ItemExtra extension;
    extension.kind = QStringLiteral("extension");
    // The name holds both size and side, and German output rebuilds it from those parts. English
    // keeps the name as written and shows the length as 1.20, not 1,20.
    extension.name = QStringLiteral("Extension profile 60 mm · below");
    extension.qty = 1.2;
    extension.unit = QStringLiteral("m");
    EXPECT_EQ(extraLabel(item, extension, S(Lang::de)),
              QStringLiteral("Verbreiterung 60 mm · unten · 1,20 m"));
    EXPECT_EQ(extraLabel(item, extension, m_en), QStringLiteral("Extension profile 60 mm · below · 1.20 m"));
    // An Albanian name is found by its side word too.
    extension.name = QStringLiteral("Profil shtesë 30 mm · poshtë");
    EXPECT_EQ(extraLabel(item, extension, S(Lang::de)),
              QStringLiteral("Verbreiterung 30 mm · unten · 1,20 m"));
}

TEST_F(PositionBlock, ACatalogueWithoutSystemsFailsCleanly)
{
    // The two functions answer a missing system differently: the details throw DocumentError,
    // while the weight falls back to 0.
    const catalog::Catalog empty({}, {}, {}, {}, {}, {});
    const DocumentCatalog lookups(empty);
    const data::QuoteItem item = windowItem(Design::single(1200, 1400));
    EXPECT_THROW(positionDetails(item, m_en, lookups), DocumentError);
    EXPECT_EQ(positionWeight(item, lookups), 0);
}

} // namespace
} // namespace mirovel::documents
