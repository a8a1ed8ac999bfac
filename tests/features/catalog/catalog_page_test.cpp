/*
 * Opens the catalogue page over the in-process service and checks both what it shows and what the
 * service holds after a save. open() builds the page for a role, trade and catalogue, and deletes
 * the page before it, so pointers into an earlier page end there. Where a test saves, the answer
 * to the form is queued at DialogSeam before the call that asks for it; the save then runs
 * asynchronously, so the test waits for a toast, a stored row or the page's reload count before it
 * reads on. stored() looks past the page into the service's own rows. Tests that switch the
 * language put English back, as the strings are shared through one instance.
 */
#include "../../catalog/catalog_builders.h"
#include "catalog_page_fixture.h"
#include "client/errors.h"
#include "features/catalog/catalog_widgets.h"
#include "shared/filter_chip.h"
#include "shared/m_tabs.h"
#include "shared/page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace mirovel::features::catalog {
namespace {

using mirovel::catalog::test::article;
using mirovel::catalog::test::catalogOf;
using mirovel::catalog::test::system;
using test::CatalogPageFixture;

class CatalogPageTest : public CatalogPageFixture
{
};

TEST_F(CatalogPageTest, AGlassTraderSentToTheArticlesLandsOnGlass)
{
    // Tab 0 is the articles tab, which a glass trader is not offered, so the page has to land
    // elsewhere.
    CatalogPage *page = open(0, QStringLiteral("owner"), nullptr, QStringLiteral("glass"));
    auto *tabs = find<shared::MTabs>(QStringLiteral("catalogTabs"));
    EXPECT_EQ(tabs->labels(), (QStringList{QStringLiteral("Glass"), QStringLiteral("Company")}));
    EXPECT_EQ(tabs->index(), 0);
    // Two numberings meet here: the strip counts the tabs it shows, the page counts them in the
    // full list of six. Glass is at position 0 of this strip but is page tab 1.
    EXPECT_EQ(page->tab(), 1);
    // The loader is looked for before loadedTable() waits, as the glass rows are read after the
    // page is shown.
    EXPECT_NE(find<QWidget>(QStringLiteral("glassLoader")), nullptr);
    EXPECT_NE(loadedTable(page), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("newButton"))->isVisibleTo(m_window), true);

    // Position 1 of the short strip is Company, which is page tab 5. A page that took the strip's
    // position for its own tab number would stay on Glass, tab 1.
    tabs->changed(1);
    EXPECT_EQ(page->tab(), 5);
    // On the Company tab the button is not built at all, which is more than being hidden.
    EXPECT_EQ(find<QWidget>(QStringLiteral("newButton")), nullptr);
}

TEST_F(CatalogPageTest, EveryTradeButGlassIsOfferedAllSixTabs)
{
    open(0);
    // With all six tabs shown, a position in the strip and the page's tab number are the same; the
    // tests below that open tabs 1 to 4 count by this order.
    EXPECT_EQ(find<shared::MTabs>(QStringLiteral("catalogTabs"))->labels(),
              (QStringList{"Profiles and articles", "Glass", "Colours", "Systems", "Norms", "Company"}));
    EXPECT_EQ(find<shared::PageHeader>(QStringLiteral("catalogHeader"))->title(),
              QStringLiteral("Catalogue and settings"));
}

TEST_F(CatalogPageTest, HeaderActionsFollowTheRightToEdit)
{
    struct Case
    {
        const char *role;
        bool demo;
        bool actions;
    };
    const std::vector<Case> cases{
        {"owner", false, true},  {"admin", false, true}, {"accountant", false, false},
        {"sales", false, false}, {"owner", true, false}, // the demonstration catalogue is not the company's
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.role) + (c.demo ? " demo" : ""));
        // A null catalogue makes open() load the company's own from the service. The demonstration
        // catalogue is passed in as it is, so the last case differs from the first in the
        // catalogue alone and not in the role.
        CatalogPage *page =
            open(0, QString::fromLatin1(c.role), c.demo ? mirovel::catalog::Catalog::demo() : nullptr);
        for (const char *name : {"templateButton", "importButton", "newButton"}) {
            auto *button = find<QWidget>(QString::fromLatin1(name));
            // A missing button and a hidden one both count as not offered, so the page may do
            // either for those who cannot edit.
            EXPECT_EQ(button != nullptr && button->isVisibleTo(m_window), c.actions) << name;
        }
        EXPECT_EQ(page->table()->isTappable(), c.actions);
    }
}

TEST_F(CatalogPageTest, AnAccountantSeesCostsButRowsOpenNothing)
{
    CatalogPage *page = open(0, QStringLiteral("accountant"));
    shared::MTable *table = page->table();
    ASSERT_EQ(table->model()->columnCount(), 6);
    // The header is compared in lower case, so the way the table capitalises its headings does not
    // matter here.
    EXPECT_EQ(table->model()->headerData(4, Qt::Horizontal).toString().toLower(), QStringLiteral("cost"));
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                      table->view()->visualRect(table->view()->model()->index(0, 1)).center());
    // Nothing is expected to happen, so there is no condition to wait for. The 50 ms let the event
    // loop run; without them a dialog opened a moment after the click would go unnoticed.
    QTest::qWait(50);
    EXPECT_EQ(m_window->findChild<shared::MDialog *>(), nullptr);
    // Called directly, past the buttons and rows, the edit still ends at once and asks nothing:
    // the role is checked in editArticle() itself, before the form. A task already finished on
    // return shows that it never waited for an answer.
    EXPECT_TRUE(page->editArticle(std::nullopt).isReady());
    EXPECT_TRUE(shared::DialogSeam::asked().isEmpty());

    // This open() deletes the accountant's page, so page and table must not be used from here on.
    // A sales member gets four columns against the accountant's six.
    CatalogPage *sales = open(0, QStringLiteral("sales"));
    EXPECT_EQ(sales->table()->model()->columnCount(), 4);
}

TEST_F(CatalogPageTest, PricesAndMarginsAsTheTableShowsThem)
{
    // The margin is the share of the selling price left after cost: (10 − 7.5) / 10 gives 25%, and
    // (10 − 12) / 10 gives −20%, written with the true minus sign U+2212. A selling price of 0
    // leaves nothing to divide by and shows a dash. A missing cost counts as 0, hence 100% and a
    // cost of 0,00 €. A kind the page has no word for, such as "mystery", is shown as it stands.
    const auto catalog = catalogOf({article("a1", "A-1", "handle", "pcs", 10, std::nullopt, 7.5),
                                    article("a2", "A-2", "handle", "m2", 10, std::nullopt, 12),
                                    article("a3", "A-3", "other", "pcs", 0, std::nullopt, 1),
                                    article("a4", "A-4", "mystery", "pcs", 10, std::nullopt, std::nullopt)});
    CatalogPage *page = open(0, QStringLiteral("owner"), catalog);
    shared::MTable *table = page->table();
    EXPECT_EQ(column(table, 5),
              (QStringList{"25%", QString::fromUtf16(u"\u221220%"), QString::fromUtf16(u"–"), "100%"}));
    EXPECT_EQ(column(table, 2), (QStringList{"Handle", "Handle", "Other / labour", "mystery"}));
    EXPECT_EQ(column(table, 3)[1], QString::fromUtf16(u"10,00 € / m²"));
    EXPECT_EQ(column(table, 3)[0], QString::fromUtf16(u"10,00 € / pcs"));
    EXPECT_EQ(column(table, 4)[3], QString::fromUtf16(u"0,00 €"));
    // Pieces in the screen's own word.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    page = open(0, QStringLiteral("owner"), catalog);
    EXPECT_EQ(column(page->table(), 3)[0], QString::fromUtf16(u"10,00 € / copë"));
    // English has to be back before the page is opened again, and for the tests that follow in the
    // same process.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    page = open(0, QStringLiteral("owner"), catalog);
    table = page->table();
    // cell() belongs to the table's own model class and not to QAbstractItemModel, so the cast
    // must succeed before the colours can be read. The row without a margin, at a selling price of
    // 0 and a cost of 1, is coloured as a loss too.
    auto *model = qobject_cast<shared::MTableModel *>(table->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->cell(0, 5)->color, theme::ColorRole::success);
    EXPECT_EQ(model->cell(1, 5)->color, theme::ColorRole::danger);
    EXPECT_EQ(model->cell(2, 5)->color, theme::ColorRole::danger);
}

TEST_F(CatalogPageTest, TheSystemChipsFilterTheArticles)
{
    const auto catalog = catalogOf({article("a1", "S1-A", "frame", "m", 1, std::string("s1")),
                                    article("a2", "S2-A", "frame", "m", 1, std::string("s2")),
                                    article("a3", "H-1", "handle", "pcs", 1)},
                                   {system("s1"), system("s2")});
    CatalogPage *page = open(0, QStringLiteral("owner"), catalog);
    struct Case
    {
        const char *chip;
        QStringList codes;
    };
    // chip_none stands for the articles tied to no system, here H-1 alone, and chip_all lifts the
    // filter. The cases run on one page, so each click must also undo the choice before it.
    for (const Case &c : std::vector<Case>{
             {"chip_s2", {"S2-A"}}, {"chip_none", {"H-1"}}, {"chip_all", {"S1-A", "S2-A", "H-1"}}}) {
        SCOPED_TRACE(c.chip);
        ASSERT_TRUE(clickButton(c.chip));
        EXPECT_EQ(column(page->table(), 0), c.codes);
        for (auto *chip : find<QWidget>(QStringLiteral("articleChips"))->findChildren<shared::FilterChip *>())
            EXPECT_EQ(chip->isSelected(), chip->objectName() == QLatin1String(c.chip))
                << chip->objectName().toStdString();
    }
}

TEST_F(CatalogPageTest, ATappedRowOpensItsOwnRowAndTheChosenChipOutlivesARebuild)
{
    // The norms tab lists rules, yet a rule's form is titled with the name of the article it
    // points to: n1 points to a3, so its row opens "Name of H-1".
    mirovel::catalog::CatalogNorm rule;
    rule.id = "n1";
    rule.articleId = "a3";
    rule.qtyFormula = "2";
    const auto catalog = catalogOf({article("a1", "S1-A", "frame", "m", 1, std::string("s1")),
                                    article("a2", "S2-A", "frame", "m", 1, std::string("s2")),
                                    article("a3", "H-1", "handle", "pcs", 1)},
                                   {system("s1"), system("s2")}, {rule});
    // Clicks the middle of column 1 as a user would. visualRect() gives viewport coordinates, so
    // the click has to go to the viewport and not to the view.
    const auto tap = [](shared::MTable *table, int row) {
        QTableView *view = table->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 1)).center());
    };
    struct Case
    {
        int tab;
        const char *chip; // chosen before the tap; none: all rows
        int row;
        QString opened;
    };
    // The filtered cases tell a row in the table from a row in the catalogue. Under chip_none, row
    // 0 is H-1, the third article; a page that looked up row 0 in the whole catalogue would open
    // S1-A instead.
    for (const Case &c : std::vector<Case>{{0, "chip_none", 0, QStringLiteral("Name of H-1")},
                                           {0, "chip_s2", 0, QStringLiteral("Name of S2-A")},
                                           {0, nullptr, 2, QStringLiteral("Name of H-1")},
                                           {3, nullptr, 1, QStringLiteral("System s2")},
                                           {4, nullptr, 0, QStringLiteral("Name of H-1")}}) {
        SCOPED_TRACE(c.opened.toStdString() + " on tab " + std::to_string(c.tab));
        CatalogPage *page = open(c.tab, QStringLiteral("owner"), catalog);
        if (c.chip)
            ASSERT_TRUE(clickButton(c.chip));
        // Titles asked for gather at the seam, so they are cleared for each case; otherwise the
        // list compared below would hold earlier ones too. The dismissal is queued before the tap,
        // as the form is asked for as soon as the tap is handled.
        shared::DialogSeam::reset();
        shared::DialogSeam::dismissNext();
        tap(page->table(), c.row);
        EXPECT_TRUE(waitUntil([] { return !shared::DialogSeam::asked().isEmpty(); }));
        EXPECT_EQ(shared::DialogSeam::asked(), QStringList{c.opened});
    }

    // The page keeps the chosen chip when it draws the tab anew (here for another language).
    CatalogPage *page = open(0, QStringLiteral("owner"), catalog);
    ASSERT_TRUE(clickButton("chip_s2"));
    EXPECT_EQ(page->systemFilter(), std::optional<QString>(QStringLiteral("s2")));
    // Both switches draw the tab anew, and the second brings English back. The filter has to
    // outlive the two of them, in the rows shown as well as in the chip marked.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    EXPECT_EQ(column(page->table(), 0), QStringList{QStringLiteral("S2-A")});
    EXPECT_TRUE(find<shared::FilterChip>(QStringLiteral("chip_s2"))->isSelected());
    // An empty id is a filter of its own, for articles with no system, and is not the same as
    // having no filter.
    page->setSystemFilter(QString());
    EXPECT_EQ(column(page->table(), 0), QStringList{QStringLiteral("H-1")});
    EXPECT_TRUE(find<shared::FilterChip>(QStringLiteral("chip_none"))->isSelected());
}

TEST_F(CatalogPageTest, ANewArticleIsStoredAsTheFormSaysAndTheCatalogueReloaded)
{
    CatalogPage *page = open(0);
    // The new article has no system, so it belongs under this filter. That lets the end of the
    // test check both that the article is listed and that the filter outlived the reload.
    page->setSystemFilter(QString());
    shared::DialogSeam::answerNext(form({{"code", "NEW-1"},
                                         {"kind", "panel"},
                                         {"name", "New panel"},
                                         {"system_id", QString()},
                                         {"unit", "m2"},
                                         {"sell_price", 40.0},
                                         {"cost", QVariant()},
                                         {"bar_length_mm", 6500.5},
                                         {"weight_per_unit", QVariant()},
                                         {"waste_pct", QVariant()},
                                         {"u_value", 1.1},
                                         {"min_stock", QVariant()},
                                         {"color_dependent", true}}));
    ASSERT_TRUE(clickButton("newButton"));
    // The checks that follow do not wait again: they rely on the toast appearing once the save and
    // the reload it sets off are both done.
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    EXPECT_EQ(shared::DialogSeam::asked(), QStringList{QStringLiteral("New article")});
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(page->reloadCount(), 1);

    const Json rows =
        stored(QStringLiteral("articles"), QStringLiteral("code = ?"), {QStringLiteral("NEW-1")});
    ASSERT_EQ(rows.size(), 1u);
    const Json &row = rows[0];
    // Lengths are stored as whole millimetres, 6500.5 becoming 6501. Fields left empty differ:
    // waste_pct becomes 0, while min_stock and an empty system_id become null.
    EXPECT_EQ(row["bar_length_mm"], 6501);
    EXPECT_EQ(row["u_value"], 1.1);
    EXPECT_EQ(row["waste_pct"], 0.0);
    EXPECT_TRUE(row["system_id"].is_null());
    EXPECT_TRUE(row["min_stock"].is_null());
    EXPECT_EQ(row["color_dependent"], true);
    // Costs are kept in a table of their own, apart from the articles. An empty cost still writes
    // a row there, with 0.
    const Json costs = stored(QStringLiteral("article_costs"), QStringLiteral("article_id = ?"),
                              {QString::fromStdString(row["id"].get<std::string>())});
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs[0]["cost_price"], 0.0);
    // The page shows the reloaded catalogue, the new article with it, and the filter it had.
    EXPECT_EQ(page->catalog(), m_services->catalog());
    // Compared with an empty id, so a filter that had been lost would fail here, as an optional
    // without a value equals no string.
    EXPECT_EQ(page->systemFilter(), QString());
    EXPECT_TRUE(column(page->table(), 0).contains(QStringLiteral("NEW-1")));
}

TEST_F(CatalogPageTest, TheArticleFormNamesUnitsInTheScreensLanguage)
{
    struct Case
    {
        l10n::Lang lang;
        QStringList units;
    };
    const std::vector<Case> cases{
        {l10n::Lang::sq, {"m", "copë", "set", "m²", "kg", "l", "pako"}},
        {l10n::Lang::en, {"m", "pcs", "set", "m²", "kg", "l", "pack"}},
        {l10n::Lang::sr, {"m", "kom", "set", "m²", "kg", "l", "pak."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang.code().toStdString());
        l10n::StringsScope::instance().setS(l10n::S(c.lang));
        CatalogPage *page = open(0);
        // No answer is queued, so the real form opens. The task is kept because the form has to
        // stay open while its unit list is read.
        auto task = page->editArticle(std::nullopt);
        shared::MDialog *dialog = shownDialog();
        ASSERT_TRUE(dialog);
        auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("field_unit"));
        ASSERT_NE(unit, nullptr);
        QStringList shown;
        for (int i = 0; i < unit->count(); ++i)
            shown << unit->itemText(i);
        EXPECT_EQ(shown, c.units);
        // The text shown changes with the language, but the data behind it stays the code that is
        // stored: in Albanian the choice reads "copë" and its value is still "pcs".
        EXPECT_EQ(unit->currentData().toString(), QStringLiteral("pcs")) << "a new article counts pieces";
        dialog->findChild<QAbstractButton *>(QStringLiteral("formCancel"))->click();
        // The edit must have ended before the next case, whose open() deletes the page it runs on.
        ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
}

TEST_F(CatalogPageTest, BarLengthsRoundHalvesAwayAndUpIsKeptForPanelsOnly)
{
    struct Case
    {
        const char *code;
        double bar;
        const char *kind;
        int stored;
        bool up;
    };
    CatalogPage *page = open(0);
    int saves = 0;
    // The half is what matters: 6500.5 must give 6501, where rounding halves to the even number
    // would give 6500. Both forms send a u_value of 0.9; it is stored for the panel and left null
    // for the frame.
    for (const Case &c :
         std::vector<Case>{{"B-1", 6500.4, "panel", 6500, true}, {"B-2", 6500.5, "frame", 6501, false}}) {
        SCOPED_TRACE(c.code);
        shared::DialogSeam::answerNext(form({{"code", c.code},
                                             {"kind", c.kind},
                                             {"name", "Bar"},
                                             {"system_id", QString()},
                                             {"unit", "m"},
                                             {"sell_price", 1.0},
                                             {"bar_length_mm", c.bar},
                                             {"u_value", 0.9}}));
        m_window->findChild<QWidget *>(); // keep the window alive between saves
        page->editArticle(std::nullopt);
        // The row can be in the store before the page has finished reloading, so the stored values
        // are read first and the reload is awaited at the end of the case. That keeps one save
        // from overlapping the next.
        ASSERT_TRUE(waitUntil([&] {
            return stored(QStringLiteral("articles"), QStringLiteral("code = ?"),
                          {QString::fromLatin1(c.code)})
                       .size() == 1;
        }));
        const Json row =
            stored(QStringLiteral("articles"), QStringLiteral("code = ?"), {QString::fromLatin1(c.code)})[0];
        EXPECT_EQ(row["bar_length_mm"], c.stored);
        EXPECT_EQ(row["u_value"].is_null(), !c.up);
        ++saves;
        ASSERT_TRUE(waitUntil([page, saves] { return page->reloadCount() == saves; }));
    }
}

TEST_F(CatalogPageTest, ADuplicateCodeIsReportedAsCodeExistsAndNothingIsReloaded)
{
    CatalogPage *page = open(0);
    // Inserted after the page was opened, so the page's own catalogue does not know this code and
    // cannot turn it down by itself. The form then sends "dup-1", which shows that codes differing
    // only in case count as the same.
    insertRow(QStringLiteral("articles"),
              Json{{"code", "DUP-1"}, {"name", "Taken"}, {"kind", "handle"}, {"unit", "pcs"}});
    shared::DialogSeam::answerNext(form({{"code", "dup-1"},
                                         {"kind", "handle"},
                                         {"name", "Second"},
                                         {"system_id", QString()},
                                         {"unit", "pcs"},
                                         {"sell_price", 3.0}}));
    page->editArticle(std::nullopt);
    ASSERT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Something went wrong. Please try again. (code exists)"));
    EXPECT_EQ(m_reloads, 0);
    EXPECT_EQ(page->reloadCount(), 0);
}

TEST_F(CatalogPageTest, AnEditOfARowThatIsNotThereFailsInsteadOfSayingSaved)
{
    // The page is given an article whose id the service does not have. The update then meets no
    // row, and that has to count as a failure although nothing else about it is wrong.
    const auto catalog =
        catalogOf({article("8d0f8f7e-0000-4000-8000-000000000001", "GHOST", "handle", "pcs", 1)});
    CatalogPage *page = open(0, QStringLiteral("owner"), catalog);
    shared::DialogSeam::answerNext(form(
        {{"code", "GHOST"}, {"kind", "handle"}, {"name", "Ghost"}, {"unit", "pcs"}, {"sell_price", 2.0}}));
    page->editArticle(QStringLiteral("8d0f8f7e-0000-4000-8000-000000000001"));
    ASSERT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    // With an empty tail the expected text still ends in the space that errorToastFor() puts
    // before it.
    EXPECT_EQ(toast(), errorToastFor(""));
    EXPECT_EQ(m_reloads, 0);
}

TEST_F(CatalogPageTest, DeletingAnArticleDeactivatesItWithoutAsking)
{
    CatalogPage *page = open(0);
    // Taken as a copy, since the reload after the deletion replaces the catalogue this article
    // sits in and its id and code are needed afterwards.
    const mirovel::catalog::CatalogArticle first = page->catalog()->articles().front();
    // The marker is what the form returns when delete is chosen. It is the one answer queued; a
    // second question to confirm would find none. The row stays in the store with is_active false
    // and drops out of the table on reload.
    shared::DialogSeam::answerNext(shared::FormValues::deleteMarker());
    page->editArticle(QString::fromStdString(first.id));
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    EXPECT_EQ(stored(QStringLiteral("articles"), QStringLiteral("id = ?"),
                     {QString::fromStdString(first.id)})[0]["is_active"],
              false);
    EXPECT_FALSE(column(page->table(), 0).contains(QString::fromStdString(first.code)));
}

TEST_F(CatalogPageTest, GlassIsStoredWithItsDefaultsAndFavouritesComeFirst)
{
    struct Case
    {
        const char *code;
        QVariant ug;
    };
    CatalogPage *page = open(1);
    // A ug of 0, a negative one and an empty one are all stored as null, so none of them passes
    // for a real value. An empty minimum area becomes 0.3, and an empty cost is written as a row
    // with 0.
    for (const Case &c : std::vector<Case>{{"G-ZERO", 0.0}, {"G-NEG", -1.0}, {"G-NONE", QVariant()}}) {
        SCOPED_TRACE(c.code);
        shared::DialogSeam::answerNext(form({{"code", c.code},
                                             {"name", c.code},
                                             {"price_m2", 30.0},
                                             {"cost_m2", QVariant()},
                                             {"min_area_m2", QVariant()},
                                             {"ug", c.ug}}));
        const int before = page->reloadCount();
        page->editGlass(std::nullopt);
        ASSERT_TRUE(waitUntil([page, before] { return page->reloadCount() == before + 1; }));
        const Json row = stored(QStringLiteral("glass_types"), QStringLiteral("code = ?"),
                                {QString::fromLatin1(c.code)})[0];
        EXPECT_TRUE(row["ug"].is_null());
        EXPECT_EQ(row["min_area_m2"], 0.3);
        const Json cost = stored(QStringLiteral("glass_costs"), QStringLiteral("glass_id = ?"),
                                 {QString::fromStdString(row["id"].get<std::string>())});
        ASSERT_EQ(cost.size(), 1u);
        EXPECT_EQ(cost[0]["cost_m2"], 0.0);
    }

    // The star makes a glass a favourite; the re-read list shows it first.
    shared::MTable *table = loadedTable(page);
    const QStringList before = column(table, 1);
    // The seeded glasses have to be there beside the three added above, or coming first would
    // prove little.
    ASSERT_GT(before.size(), 3);
    const Json last =
        stored(QStringLiteral("glass_types"), QStringLiteral("code = ?"), {QStringLiteral("G-NONE")})[0];
    auto *star = find<QAbstractButton>(QStringLiteral("glassStar_") +
                                       QString::fromStdString(last["id"].get<std::string>()));
    ASSERT_NE(star, nullptr);
    const int reloads = page->reloadCount();
    star->click();
    ASSERT_TRUE(waitUntil([page, reloads] { return page->reloadCount() == reloads + 1; }));
    table = loadedTable(page);
    // The glass tab reads its rows separately from the catalogue, so a higher reload count does
    // not yet mean the new order is shown. The table is fetched from the page on each try, as it
    // may be missing or replaced meanwhile, and value(0) gives an empty text when there are no
    // rows.
    ASSERT_TRUE(waitUntil(
        [&] { return page->table() && column(page->table(), 1).value(0) == QStringLiteral("G-NONE"); }));
}

TEST_F(CatalogPageTest, NoOneButOwnersAndAdministratorsMayStarGlass)
{
    CatalogPage *page = open(1, QStringLiteral("accountant"));
    shared::MTable *table = loadedTable(page);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->columnCount(), 5);
    int stars = 0;
    for (QAbstractButton *star : table->findChildren<QAbstractButton *>()) {
        if (!star->objectName().startsWith(QStringLiteral("glassStar_")))
            continue;
        ++stars;
        EXPECT_FALSE(star->isEnabled());
    }
    // Without this the loop would also pass on a table that had no stars at all.
    EXPECT_GT(stars, 0);
}

TEST_F(CatalogPageTest, ColoursAreStoredInUpperCaseAndSurchargesRounded)
{
    // Both colours are inserted before the page opens, as the tab reads its rows then. The high
    // sort numbers do not matter to the checks, which find the rows by name.
    insertRow(
        QStringLiteral("colors"),
        Json{{"code", "X1"}, {"name", "Half"}, {"hex", "#112233"}, {"surcharge_pct", 12.5}, {"sort", 100}});
    insertRow(QStringLiteral("colors"),
              Json{{"code", "X2"}, {"name", "Odd"}, {"hex", "zz"}, {"surcharge_pct", 0}, {"sort", 101}});
    CatalogPage *page = open(2);
    shared::MTable *table = loadedTable(page);
    ASSERT_NE(table, nullptr);
    const QStringList names = column(table, 1);
    // A half is rounded up for display, 12.5 giving +13%; the whole-number surcharge of 0 still
    // carries its plus sign.
    EXPECT_EQ(column(table, 3)[names.indexOf(QStringLiteral("Half"))], QStringLiteral("+13%"));
    EXPECT_EQ(column(table, 3)[names.indexOf(QStringLiteral("Odd"))], QStringLiteral("+0%"));
    const Json odd = stored(QStringLiteral("colors"), QStringLiteral("code = ?"), {QStringLiteral("X2")})[0];
    auto *swatch =
        find<Swatch>(QStringLiteral("swatch_") + QString::fromStdString(odd["id"].get<std::string>()));
    ASSERT_NE(swatch, nullptr);
    // "zz" is no colour, so the swatch falls back to white.
    EXPECT_EQ(swatch->color(), QColor(Qt::white));

    shared::DialogSeam::answerNext(form(
        {{"code", "RAL 7016"}, {"hex", "#3b4045"}, {"name", "Anthracite"}, {"surcharge_pct", QVariant()}}));
    page->editColor(std::nullopt);
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    const Json row =
        stored(QStringLiteral("colors"), QStringLiteral("code = ?"), {QStringLiteral("RAL 7016")})[0];
    EXPECT_EQ(row["hex"], "#3B4045");
    EXPECT_EQ(row["surcharge_pct"], 0.0);
}

TEST_F(CatalogPageTest, AScreenColourWithoutItsHashIsRefusedByTheForm)
{
    CatalogPage *page = open(2);
    // The real form is used here, as an answer queued at the seam would not be typed into its
    // fields and so would not show what the form itself refuses.
    auto task = page->editColor(std::nullopt);
    shared::MDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    for (const auto &[key, text] : std::vector<std::pair<const char *, const char *>>{
             {"code", "RAL 9016"}, {"hex", "3B4045"}, {"name", "White"}}) {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("field_") + QLatin1String(key));
        ASSERT_NE(line, nullptr) << key;
        // Typing adds to what a field already holds, so any text set beforehand has to go first.
        line->clear();
        QTest::keyClicks(line, QString::fromLatin1(text));
    }
    dialog->findChild<QAbstractButton *>(QStringLiteral("formSave"))->click();
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("formError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Colour must look like #3B4045"));
    // The refusal leaves the form open with its message, and the edit goes on waiting. It ends
    // with the cancel below, after which nothing has been reloaded or stored.
    EXPECT_FALSE(task.isReady());
    dialog->findChild<QAbstractButton *>(QStringLiteral("formCancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    EXPECT_EQ(page->reloadCount(), 0);
    EXPECT_TRUE(
        stored(QStringLiteral("colors"), QStringLiteral("code = ?"), {QStringLiteral("RAL 9016")}).empty());
}

TEST_F(CatalogPageTest, ASalesMemberCallingTheServiceCannotWriteArticlesOrReadCosts)
{
    loadCatalog(); // the owner's first load seeds the articles and their costs
    // A client of its own, so the calls below are made as the seller and not as the owner. No page
    // is involved: what is refused here is refused by the service.
    client::Client seller(m_net, nullptr);
    const QString id = mirovel::test::waitFor(seller.signUp(QStringLiteral("seller@example.com"),
                                                            QString::fromLatin1(kPassword)))
                           .session->userId();
    insertRow(QStringLiteral("memberships"),
              Json{{"user_id", id.toStdString()}, {"role", "sales"}, {"is_active", true}});
    data::Repo repo(seller, m_offline, m_company.id);

    // An empty answer means something because the costs were seeded above. The articles, read the
    // same way, do come back, so the membership works and it is the costs that are withheld.
    EXPECT_TRUE(mirovel::test::waitFor(repo.rows(QStringLiteral("article_costs"))).empty());
    EXPECT_FALSE(mirovel::test::waitFor(repo.rows(QStringLiteral("articles"))).empty());
    EXPECT_THROW(mirovel::test::waitFor(
                     repo.insert(QStringLiteral("articles"),
                                 Json{{"code", "S-1"}, {"name", "x"}, {"kind", "other"}, {"unit", "pcs"}})),
                 client::BackendError);
    const Json anyArticle = mirovel::test::waitFor(repo.rows(QStringLiteral("articles")))[0];
    EXPECT_THROW(mirovel::test::waitFor(repo.update(
                     QStringLiteral("articles"), QString::fromStdString(anyArticle["id"].get<std::string>()),
                     Json{{"sell_price", 0}})),
                 client::BackendError);
    // The import carries no rows, so the refusal cannot come from a fault in one of them.
    EXPECT_THROW(mirovel::test::waitFor(
                     repo.rpc(QStringLiteral("import_articles"),
                              Json{{"p_company", m_company.id.toStdString()}, {"p_rows", Json::array()}})),
                 client::BackendError);
    // repo and seller are local to the test, so whatever repo still has under way must end before
    // they are destroyed.
    EXPECT_TRUE(waitUntil([&repo] { return repo.idle(); }));
}

} // namespace
} // namespace mirovel::features::catalog
