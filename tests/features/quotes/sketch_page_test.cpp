#include "../../support/outside_text.h"
#include "../support/company_fixture.h"
#include "catalog/catalog.h"
#include "features/quotes/draft_card.h"
#include "features/quotes/glass_import.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/sketch_import.h"
#include "features/quotes/sketch_reading.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryFile>

namespace mirovel::features::quotes {
namespace {

using engine::Opening;
using mirovel::test::CompanyFixture;
using shared::DialogSeam;

/** The demonstration catalogue with names a sketch's hints can choose from. */
std::shared_ptr<const catalog::Catalog> sketchCatalog(bool withGlass = true)
{
    const std::shared_ptr<const catalog::Catalog> demo = catalog::Catalog::demo();
    std::vector<catalog::CatalogSystem> systems = demo->catalogSystems();
    systems.at(0).name = "Profil 60 Classic";
    systems.at(1).name = "Profil 76 MD";
    std::vector<engine::GlassRef> glass;
    if (withGlass) {
        const char *names[] = {"4-16-4 Float", "Low-E 4-20-4 28mm", "Low-E 24mm", "Matt 24mm"};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            engine::GlassRef ref = demo->glass().at(i);
            ref.name = names[i];
            glass.push_back(ref);
        }
    }
    std::vector<engine::ColorRef> colors = demo->colors();
    return std::make_shared<const catalog::Catalog>(demo->articles(), demo->colorValues(), colors, glass,
                                                    demo->norms(), systems, true);
}

class SketchPageTest : public CompanyFixture
{
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        DialogSeam::reset();
        theme::Theme::instance().setDark(false);
    }
    void TearDown() override
    {
        DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    QString newQuote() { return mirovel::test::waitFor(m_repo->createQuote(std::nullopt)); }

    SketchImportPage *openPage(SketchSource source,
                               std::shared_ptr<const catalog::Catalog> catalog = sketchCatalog(),
                               int width = 1200)
    {
        m_quoteId = m_quoteId.isEmpty() ? newQuote() : m_quoteId;
        auto *page =
            showPage(new SketchImportPage(*m_repo, catalog, m_quoteId, std::move(source)), width, 900);
        EXPECT_TRUE(waitUntil([page] { return !page->isReading(); }, 10000));
        QTest::qWait(10);
        return page;
    }

    static SketchSource stored(const char *result)
    {
        SketchSource source;
        source.result = Json::parse(result);
        return source;
    }

    int sketchCalls() const
    {
        int calls = 0;
        for (const backend::Request &request : m_net.requests())
            calls += request.path.contains(QStringLiteral("read-sketch")) ? 1 : 0;
        return calls;
    }

    Json openReads() { return mirovel::test::waitFor(m_repo->openSketchReads(m_quoteId)); }

    QString m_quoteId;
};

TEST_F(SketchPageTest, TheHintsChooseSystemGlassAndColours)
{
    struct Case
    {
        const char *name;
        const char *result;
        const char *system;
        const char *glass;
        const char *colorIn;
        const char *colorOut;
    };
    const std::vector<Case> cases{
        {"76 and 24mm", R"({"positions":[{}],"system":"Profile 76 MD","glass":"4/16/4 24mm"})",
         "Profil 76 MD", "Low-E 24mm", "", ""},
        {"no mm", R"({"positions":[{}],"system":"no digits","glass":"4-16-4"})", "Profil 60 Classic",
         "Low-E 4-20-4 28mm", "", ""},
        {"colours", R"({"positions":[{}],"color_in":"antracit 7016","color_out":""})", "Profil 60 Classic",
         "Low-E 4-20-4 28mm", "antra", "antra"},
        {"white outside", R"({"positions":[{}],"color_in":"e bardhë","color_out":"white"})",
         "Profil 60 Classic", "Low-E 4-20-4 28mm", "bardh", "bardh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SketchImportPage *page = openPage(stored(c.result));
        EXPECT_EQ(page->system()->name, c.system);
        EXPECT_EQ(page->glass()->name, c.glass) << "without a hint the first Low-E";
        if (*c.colorIn) {
            EXPECT_TRUE(QString::fromStdString(page->colorIn()->name)
                            .toLower()
                            .contains(QString::fromUtf8(c.colorIn)));
            EXPECT_TRUE(QString::fromStdString(page->colorOut()->name)
                            .toLower()
                            .contains(QString::fromUtf8(c.colorOut)));
        }
        EXPECT_EQ(sketchCalls(), 0) << "a stored result is shown without a call";
    }
}

TEST_F(SketchPageTest, NamesAndTheFooter)
{
    SketchImportPage *page = openPage(stored(
        R"({"positions":[{"width_mm":1200,"height_mm":1400,"label":"Kitchen","columns":[{"width_mm":600},{"width_mm":600}],"qty":2},
                         {"width_mm":800,"height_mm":1000,"label":"P1"}],"customer":"Arben","notes":"2nd floor"})"));
    ASSERT_EQ(page->drafts().size(), 2u);
    const catalog::ConfiguredItem first = page->priced(*page->drafts()[0]);
    EXPECT_EQ(first.name, QString::fromUtf8("Window · 2 fields · Kitchen"));
    EXPECT_EQ(page->priced(*page->drafts()[1]).name, QStringLiteral("Window"));
    page->drafts()[1]->name = QStringLiteral("   ");
    EXPECT_EQ(page->priced(*page->drafts()[1]).name, QStringLiteral("Window"));
    EXPECT_GT(first.quote.total, 0);
    EXPECT_NEAR(page->total(), first.quote.total * 2 + page->priced(*page->drafts()[1]).quote.total, 0.01);
    EXPECT_TRUE(find<QWidget>(QStringLiteral("sketchFooter"))->isVisible());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("sketchCustomer"))->text().contains(QStringLiteral("Arben")));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("sketchNotes"))->text().contains(QStringLiteral("2nd floor")));
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("sketchAdd"))->text(),
              QStringLiteral("Add 2 positions to the quote"));
    page->removeDraft(page->drafts()[1]);
    page->removeDraft(page->drafts()[0]);
    EXPECT_FALSE(find<QWidget>(QStringLiteral("sketchFooter"))->isVisible());
}

TEST_F(SketchPageTest, TheModelsWordsShowAsWritten)
{
    const QString words = mirovel::test::markup();
    Json result = Json::parse(R"({"positions":[{"width_mm":1200,"height_mm":1400}]})");
    result["customer"] = words.toStdString();
    result["notes"] = words.toStdString();
    result["positions"][0]["note"] = words.toStdString();
    SketchSource source;
    source.result = result;
    openPage(source);
    for (const char *name : {"sketchCustomer", "sketchNotes", "draftNote"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(mirovel::test::showsAsWritten(find<QLabel>(QString::fromLatin1(name)), words));
    }
}

TEST_F(SketchPageTest, ReadingsThatDoNotReadAndCataloguesThatCannotPrice)
{
    SketchImportPage *page = openPage(stored(R"({"positions":[{"width_mm":"1200"}]})"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("sketchMessageText"))->text(),
              QStringLiteral("The photo could not be read. Try a sharper photo."));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("sketchMessageAction"))->isVisible());
    EXPECT_TRUE(page->drafts().empty());

    openPage(stored(R"({"notes":"x"})"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("sketchMessageText"))->text(),
              QStringLiteral("No positions were found on the photo."));

    openPage(stored(R"({"positions":[{}]})"), sketchCatalog(false));
    EXPECT_EQ(find<QLabel>(QStringLiteral("sketchMessageText"))->text(),
              QStringLiteral("The catalogue needs a profile system, a glass type and a colour first."));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("sketchMessageAction"))->isVisible());
}

TEST_F(SketchPageTest, AReadingIsStoredOpenAlsoWhenThePageClosedMeanwhile)
{
    m_net.answer(QStringLiteral("read-sketch"),
                 Json::parse(R"({"ok":true,"result":{"positions":[{"width_mm":900,"height_mm":1200}]}})"), 1,
                 std::chrono::milliseconds(300));
    m_quoteId = newQuote();
    SketchSource source;
    source.photo = QByteArray("not a picture");
    auto *page = showPage(new SketchImportPage(*m_repo, sketchCatalog(), m_quoteId, source), 1200, 900);
    EXPECT_TRUE(page->isReading());
    EXPECT_EQ(find<QLabel>(QStringLiteral("sketchMessageText"))->text(),
              QStringLiteral("Reading the sketch…"));
    delete page;
    EXPECT_TRUE(waitUntil([this] { return openReads().size() == 1; }, 5000));
    const Json read = openReads().at(0);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(read["photo"].get<std::string>())),
              QByteArray("not a picture"));

    // Reopened: its drafts at once, no call.
    m_net.clearRequests();
    SketchSource again;
    again.readId = QString::fromStdString(read["id"].get<std::string>());
    again.result = read["result"];
    SketchImportPage *reopened = openPage(again);
    EXPECT_EQ(reopened->drafts().size(), 1u);
    EXPECT_EQ(sketchCalls(), 0);
    EXPECT_EQ(reopened->readId(), again.readId);
}

TEST_F(SketchPageTest, ReadingFailuresOfferTryAgain)
{
    struct Case
    {
        const char *name;
        const char *reply;
        bool pdf;
        const char *text;
    };
    const std::vector<Case> cases{
        {"busy", R"({"ok":false,"error":"busy"})", false, "The service is busy. Try again shortly."},
        {"not configured", R"({"ok":false,"error":"not_configured"})", false,
         "Reading from photos is not switched on yet."},
        {"too large, a PDF", R"({"ok":false,"error":"too_large"})", true,
         "The PDF is too large (up to 4 MB)."},
        {"no code", R"({"ok":false})", false, "The photo could not be read. Try a sharper photo."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_net.answer(QStringLiteral("read-sketch"), Json::parse(c.reply));
        SketchSource source;
        source.photo = QByteArray("x");
        if (c.pdf)
            source.pdf = QByteArray("%PDF-1.4");
        openPage(source);
        EXPECT_EQ(find<QLabel>(QStringLiteral("sketchMessageText"))->text(), QString::fromUtf8(c.text));
    }
    // A PDF above 4 MiB is refused before any call.
    m_net.clearRequests();
    SketchSource large;
    large.photo = QByteArray("x");
    large.pdf = QByteArray("%PDF") + QByteArray(4'194'301, ' ');
    openPage(large);
    EXPECT_EQ(find<QLabel>(QStringLiteral("sketchMessageText"))->text(),
              QStringLiteral("The PDF is too large (up to 4 MB)."));
    EXPECT_EQ(sketchCalls(), 0);
    // One of exactly 4,194,304 bytes is sent.
    m_net.answer(QStringLiteral("read-sketch"), Json::parse(R"({"ok":false,"error":"busy"})"));
    large.pdf->chop(1);
    openPage(large);
    EXPECT_EQ(sketchCalls(), 1);
}

/** A card on its own over one draft. */
class DraftCardTest : public SketchPageTest
{
protected:
    DraftCard *card(DraftPosition draft)
    {
        m_draft = std::make_shared<DraftPosition>(std::move(draft));
        auto *card = showPage(new DraftCard(m_draft), 700, 700);
        card->show(0, catalog::Catalog::demo()->catalogSystems().at(0).geometry, 100,
                   QStringLiteral("Window"), std::nullopt);
        return card;
    }

    std::vector<double> widths() const
    {
        std::vector<double> out;
        for (const DraftColumn &column : m_draft->columns)
            out.push_back(column.width);
        return out;
    }

    std::shared_ptr<DraftPosition> m_draft;
};

DraftPosition twoFields(double each, Opening a = Opening::tiltTurnLeft, Opening b = Opening::tiltTurnLeft)
{
    DraftPosition draft;
    draft.width = each * 2;
    draft.height = 1400;
    draft.columns = {{each, a}, {each, b}};
    return draft;
}

TEST_F(DraftCardTest, FieldWidthsKeepTheirSum)
{
    struct Case
    {
        const char *name;
        int column;
        double value;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {"first to 1000", 0, 1000, {1000, 300}},
        {"first to 1200", 0, 1200, {843, 457}},
        {"last to 1250", 1, 1250, {150, 1150}},
        {"last to 1000", 1, 1000, {300, 1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DraftCard *draftCard = card(twoFields(650));
        draftCard->setColumnWidth(c.column, c.value);
        EXPECT_EQ(widths(), c.expected);
    }
    DraftCard *draftCard = card(twoFields(650));
    draftCard->addColumn();
    EXPECT_EQ(widths(), (std::vector<double>{433, 433, 434}));
}

TEST_F(DraftCardTest, KindsChangeTheOpenings)
{
    DraftCard *draftCard = card(twoFields(600, Opening::tiltTurnLeft, Opening::tiltTurnRight));
    draftCard->chooseKind(QStringLiteral("sliding"));
    EXPECT_EQ(m_draft->columns[0].opening, Opening::slideRight);
    EXPECT_EQ(m_draft->columns[1].opening, Opening::fixed);

    draftCard = card(twoFields(600, Opening::fixed, Opening::tiltTurnLeft));
    draftCard->chooseKind(QStringLiteral("door"));
    EXPECT_EQ(m_draft->columns[0].opening, Opening::doorInLeft);
    EXPECT_EQ(m_draft->columns[1].opening, Opening::doorInLeft);
    draftCard->chooseKind(QStringLiteral("window"));
    EXPECT_EQ(m_draft->columns[0].opening, Opening::tiltTurnLeft);

    draftCard->setFrosted(0, true);
    draftCard->setPanel(0, true);
    EXPECT_TRUE(m_draft->columns[0].panel);
    EXPECT_FALSE(m_draft->columns[0].frosted);
    draftCard->setExtension(true);
    EXPECT_EQ(m_draft->extBottom, 30);
    QTest::qWait(10);
    EXPECT_TRUE(draftCard->findChild<QWidget *>(QStringLiteral("draftExtensionField")));
    draftCard->setExtension(false);
    QTest::qWait(10);
    EXPECT_FALSE(draftCard->findChild<QWidget *>(QStringLiteral("draftExtensionField")));
}

TEST_F(DraftCardTest, AnOrangeFrameGoesWhenItsValueChanges)
{
    DraftPosition draft = twoFields(600);
    draft.uncertain = {QStringLiteral("height")};
    DraftCard *draftCard = card(draft);
    EXPECT_TRUE(draftCard->findChild<QWidget *>(QStringLiteral("doubt_height")));
    draftCard->setHeight(1500);
    QTest::qWait(10);
    EXPECT_FALSE(draftCard->findChild<QWidget *>(QStringLiteral("doubt_height")));
    EXPECT_TRUE(m_draft->uncertain.isEmpty());
    EXPECT_EQ(m_draft->height, 1500);
}

/** The editor's entries with the page answered by the seam. */
class SketchEditorTest : public SketchPageTest
{
protected:
    QuoteEditorPage *editor(const QString &id, app::Company company)
    {
        auto *page =
            showPage(new QuoteEditorPage(*m_repo, company, sketchCatalog(), m_navigator, id), 1200, 900);
        EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
        QTest::qWait(20);
        EXPECT_TRUE(waitUntil([page] { return !page->isBusy(); }, 10000));
        return page;
    }

    /** A picture file the picker can give. */
    QString pictureFile()
    {
        m_file.setFileTemplate(m_dir.filePath(QStringLiteral("sketch-XXXXXX.jpg")));
        EXPECT_TRUE(m_file.open());
        m_file.write("junk bytes of a photo");
        m_file.flush();
        return m_file.fileName();
    }

    QTemporaryFile m_file;
};

TEST_F(SketchEditorTest, AddMarksTheReadingDoneOnlyAfterEveryPositionIsStored)
{
    m_quoteId = newQuote();
    const QString readId = mirovel::test::waitFor(
        m_repo->saveSketchRead(QString(), m_quoteId, Json{{"positions", Json::array()}}));
    QuoteEditorPage *page = editor(m_quoteId, m_company);
    SketchImportPage *sketch = new SketchImportPage(
        *m_repo, sketchCatalog(), m_quoteId,
        stored(
            R"({"positions":[{"width_mm":900,"height_mm":1200},{"width_mm":1000,"height_mm":1200},{"width_mm":1100,"height_mm":1200}]})"));
    SketchOutcome outcome;
    for (const auto &draft : sketch->drafts())
        outcome.items.push_back(sketch->priced(*draft));
    delete sketch;
    outcome.readId = readId;

    // Refused at the second of three: one stored, the reading still open.
    outcome.items[1].qty = 20000;
    DialogSeam::answerNext(pictureFile());
    DialogSeam::answerNext(outcome);
    mirovel::test::waitFor(page->fromPhoto());
    EXPECT_EQ(page->items().size(), 1u);
    EXPECT_EQ(openReads().size(), 1u);

    outcome.items[1].qty = 1;
    DialogSeam::answerNext(outcome);
    mirovel::test::waitFor(page->fromPhoto(openReads().at(0)));
    EXPECT_EQ(page->items().size(), 4u);
    EXPECT_TRUE(openReads().empty());
    EXPECT_TRUE(
        waitUntil([this, readId] { return !find<QWidget>(QStringLiteral("sketchBanner_") + readId); }));
}

TEST_F(SketchEditorTest, ClosedWithoutAddingReloadsAndDiscardDropsTheBanner)
{
    m_quoteId = newQuote();
    const QString readId = mirovel::test::waitFor(
        m_repo->saveSketchRead(QString(), m_quoteId, Json{{"positions", Json::array({Json::object()})}}));
    QuoteEditorPage *page = editor(m_quoteId, m_company);
    EXPECT_TRUE(waitUntil([this, readId] { return find<QWidget>(QStringLiteral("sketchCheck_") + readId); }));
    DialogSeam::dismissNext();
    mirovel::test::waitFor(page->fromPhoto(openReads().at(0)));
    EXPECT_EQ(openReads().size(), 1u);
    mirovel::test::waitFor(page->discardSketch(readId));
    EXPECT_TRUE(openReads().empty());
    EXPECT_TRUE(
        waitUntil([this, readId] { return !find<QWidget>(QStringLiteral("sketchBanner_") + readId); }));
}

TEST_F(SketchEditorTest, AFailedGlassImportReopensWithTheRowsNotStoredAndSalesSendNoCost)
{
    m_quoteId = newQuote();
    app::Company sales = m_company;
    sales.role = engine::roles::Sales;
    sales.trade = QStringLiteral("glass");
    QuoteEditorPage *page = editor(m_quoteId, sales);
    const std::vector<engine::GlassRef> types = glassChoices(sketchCatalog()->glass());
    std::vector<GlassEntry> rows;
    for (int i = 0; i < 3; ++i) {
        GlassEntry row;
        row.glassId = QString::fromStdString(types.at(0).id);
        row.name = QStringLiteral("Glass %1").arg(i);
        row.widthMm = 1000;
        row.heightMm = 500;
        row.priceM2 = 30;
        row.costM2 = 15;
        row.pieces = i == 1 ? 20000 : 1; // the service refuses the second
        rows.push_back(row);
    }
    DialogSeam::answerNext(pictureFile());
    DialogSeam::answerNext(rows);
    std::vector<GlassEntry> rest(rows.begin() + 1, rows.end());
    rest[0].pieces = 2;
    DialogSeam::answerNext(rest);
    mirovel::test::waitFor(page->glassPhoto());
    EXPECT_EQ(page->items().size(), 3u);
    const QStringList asked = DialogSeam::asked();
    EXPECT_EQ(asked.count(QStringLiteral("Glass from the sheet")), 2) << asked.join(u',').toStdString();
    const Json costs = onStore([](backend::Store &store) {
        Json all = Json::array();
        for (const Json &row :
             backend::selectRows(store, QStringLiteral("quote_item_costs"), QStringLiteral("1 = 1")))
            all.push_back(row);
        return all;
    });
    ASSERT_EQ(costs.size(), 3u);
    for (const Json &row : costs)
        EXPECT_NE(row.value("unit_cost", 0.0), 7.5) << "a sales user sends no cost: " << row.dump();
}

TEST_F(SketchEditorTest, TheGlassSheetReadsTheRowsAndTheirTotal)
{
    m_net.answer(
        QStringLiteral("read-sketch"),
        Json::parse(R"({"ok":true,"result":{"rows":[{"width_mm":1000,"height_mm":500,"qty":2,"price_m2":30,
                     "glass":"4-16-4 Float"},{"width_mm":800,"height_mm":600}]}})"));
    auto *sheet = showPage(
        new GlassSheet(*m_repo, QByteArray("%PDF-1.4"), true, glassChoices(sketchCatalog()->glass())), 600,
        700);
    EXPECT_TRUE(waitUntil([sheet] { return sheet->rows().has_value() || sheet->error().has_value(); }));
    ASSERT_TRUE(sheet->rows().has_value());
    EXPECT_EQ(find<QLabel>(QStringLiteral("glassSheetRowSize_0"))->text(),
              QString::fromUtf8("100 × 50 cm · 2 pcs"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("glassSheetRowName_1"))->text(),
              QStringLiteral("Pick the glass type"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("glassSheetTotal"))->text(), QString::fromUtf8("30,00 €"));
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("glassSheetAdd"))->isEnabled());
    sheet->removeRow(1);
    EXPECT_TRUE(find<shared::MButton>(QStringLiteral("glassSheetAdd"))->isEnabled());
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("glassSheetAdd"))->text(), QStringLiteral("Add 1 row"));

    // A glass the catalogue does not know is shown by the model's words, as written.
    const QString words = mirovel::test::markup();
    Json unknown = Json::parse(R"({"ok":true,"result":{"rows":[{"width_mm":1000,"height_mm":500}]}})");
    unknown["result"]["rows"][0]["glass"] = words.toStdString();
    m_net.answer(QStringLiteral("read-sketch"), unknown);
    auto *named = showPage(new GlassSheet(*m_repo, QByteArray("%PDF-1.4"), true, {}), 600, 700);
    EXPECT_TRUE(waitUntil([named] { return named->rows().has_value() || named->error().has_value(); }));
    const auto *name = named->findChild<QLabel *>(QStringLiteral("glassSheetRowName_0"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(mirovel::test::shownToolTip(name->toolTip()).startsWith(words))
        << name->toolTip().toStdString();

    m_net.answer(QStringLiteral("read-sketch"), Json::parse(R"({"ok":true,"result":{"rows":[]}})"));
    auto *empty = showPage(new GlassSheet(*m_repo, QByteArray("%PDF-1.4"), true, {}), 600, 700);
    EXPECT_TRUE(waitUntil([empty] { return empty->error().has_value(); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("glassSheetMessageText"))->text(),
              QStringLiteral("No glass size was found on the sheet. Try a sharper photo."));
}

} // namespace
} // namespace mirovel::features::quotes
