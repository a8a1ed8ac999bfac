/*
 * Checks three tabs of the catalog page, which open() selects by index: 3 for the systems, 4 for
 * the norm rules and 5 for the company. An edit runs in one of two ways. Either its answer is
 * queued in DialogSeam before the edit starts, or the real form opens, is found by shownForm() and
 * is ended by its save or cancel button. After a save the tests wait for the "Saved" toast before
 * they read the stored row back. Some tests hand open() a catalog of their own, the others work on
 * the starter data.
 */
#include "../../catalog/catalog_builders.h"
#include "catalog_page_fixture.h"
#include "features/catalog/norm_example.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace mirovel::features::catalog {
namespace {

using mirovel::catalog::CatalogNorm;
using mirovel::catalog::CatalogSystem;
using mirovel::catalog::test::article;
using mirovel::catalog::test::catalogOf;
using mirovel::catalog::test::system;
using test::CatalogPageFixture;

class SettingsTabsTest : public CatalogPageFixture
{
protected:
    /** The form dialog once it shows. */
    shared::MDialog *shownForm()
    {
        // If the wait times out, the result is nullptr or a dialog that is not visible yet. The
        // function returns a value and so cannot use ASSERT_; callers check the pointer
        // themselves.
        shared::MDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }

    // Clears the field and then sends real key events, so the text passes the field's own input
    // handling as it does for a user. A missing field ends only this helper, not the calling test,
    // because ASSERT_ returns from the function it stands in.
    static void type(shared::MDialog *dialog, const char *key, const QString &text)
    {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("field_") + QLatin1String(key));
        ASSERT_NE(line, nullptr) << key;
        line->clear();
        QTest::keyClicks(line, text);
    }

    static QString fieldText(shared::MDialog *dialog, const char *key)
    {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("field_") + QLatin1String(key));
        return line ? line->text() : QStringLiteral("<none>");
    }

    /** The id of the company's stored system of that material (the starter has one of each). */
    QString systemId(const char *material)
    {
        const Json rows =
            stored(QStringLiteral("systems"), QStringLiteral("material = ?"), {QLatin1String(material)});
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? QString() : QString::fromStdString(rows[0]["id"].get<std::string>());
    }

    // Gives a null Json when no system has that id.
    Json storedSystem(const QString &id)
    {
        const Json rows = stored(QStringLiteral("systems"), QStringLiteral("id = ?"), {id});
        return rows.empty() ? Json() : rows[0];
    }

    /** What the system form gives when saved as it opened, with some values replaced. */
    static shared::FormValues systemForm(const CatalogSystem &system,
                                         std::initializer_list<std::pair<const char *, QVariant>> changes)
    {
        // The form has a single glass gap, filled here from the sash value. The fixed gap, the
        // threshold face, the mullion allowance and the welded flag have no entry. A system
        // without a Uf gets an invalid QVariant, which stands for an empty field.
        const engine::SystemGeometry &g = system.geometry;
        QList<std::pair<QString, QVariant>> entries{
            {"name", QString::fromStdString(system.name)},
            {"uf", system.uf ? QVariant(*system.uf) : QVariant()},
            {"brand", QString::fromStdString(system.brand)},
            {"material", QString::fromStdString(system.material)},
            {"frame_face", g.frameFace},
            {"sash_face", g.sashFace},
            {"mullion_face", g.mullionFace},
            {"sash_overlap", g.sashOverlap},
            {"weld_allowance", g.weldAllowance},
            {"glass_gap", g.glassGapSash},
            {"reinforcement_deduction", g.reinforcementDeduction},
        };
        shared::FormValues values;
        // A change replaces the value but keeps the key, so {"weld_allowance", QVariant()} means
        // an emptied field, not an absent one. A changed key that is not among the entries above
        // is ignored without a message, so its spelling matters.
        for (auto &[key, value] : entries) {
            for (const auto &[changed, replaced] : changes)
                if (key == QLatin1String(changed))
                    value = replaced;
            values.insert(key, value);
        }
        return values;
    }

    // Blocks until the write is done, so a page opened afterwards loads the new values.
    void setCompany(Json values) { mirovel::test::waitFor(m_repo->saveCompany(std::move(values))); }

    Json storedCompany()
    {
        // Relies on the fixture's company being stored; there is no check for an empty result.
        return stored(QStringLiteral("companies"), QStringLiteral("id = ?"), {m_company.id})[0];
    }

    /** Waits until the company tab shows its card. */
    void waitForCompany()
    {
        // The card is not taken to be there when open() returns. As this is a helper, a timeout
        // ends only the helper and the calling test goes on.
        ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("companyCard")) != nullptr; }));
    }

    // Rows are addressed by the number in the label's object name, counted from 0 down the card.
    QString companyValue(int row)
    {
        auto *label = find<QLabel>(QStringLiteral("companyValue_%1").arg(row));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Systems ----------------------------------------------------------------------------------

TEST_F(SettingsTabsTest, SystemRowsShowMaterialFacesAndProfiles)
{
    // Fractions show the rounding to whole millimetres: 70.5 becomes 71 and 80.4 becomes 80. The
    // order in the cell is frame, sash, mullion. System s1 keeps the faces that the builder gives
    // it.
    CatalogSystem wide = system("s2");
    wide.material = "aluminium";
    wide.geometry.frameFace = 70.5;
    wide.geometry.sashFace = 80.4;
    wide.geometry.mullionFace = 90;
    // Two articles belong to s1 and the handle to no system, so the last column reads 2 for s1 and
    // 0 for s2.
    const auto catalog = catalogOf({article("a1", "S1-R", "frame", "m", 1, std::string("s1")),
                                    article("a2", "S1-K", "sash", "m", 1, std::string("s1")),
                                    article("a3", "H-1", "handle", "pcs", 1)},
                                   {system("s1"), wide});
    CatalogPage *page = open(3, QStringLiteral("owner"), catalog);
    shared::MTable *table = page->table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(column(table, 0), (QStringList{"System s1", "System s2"}));
    EXPECT_EQ(column(table, 1), (QStringList{"PVC", "ALUMINIUM"}));
    EXPECT_EQ(column(table, 2), (QStringList{"64 / 76 / 84 mm", "71 / 80 / 90 mm"}));
    EXPECT_EQ(column(table, 3), (QStringList{"2", "0"}));
    EXPECT_NE(find<QWidget>(QStringLiteral("systemsHint")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("newButton"))->isVisibleTo(m_window), true);
}

TEST_F(SettingsTabsTest, TheLastSystemCannotBeDeletedFromItsForm)
{
    // The same form is opened with one system and with two; only the number of systems decides
    // whether deleting is offered.
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "two systems" : "one system");
        std::vector<CatalogSystem> systems{system("s1")};
        if (two)
            systems.push_back(system("s2"));
        CatalogPage *page = open(3, QStringLiteral("owner"), catalogOf({}, systems));
        auto task = page->editSystem(QStringLiteral("s1"));
        shared::MDialog *dialog = shownForm();
        ASSERT_NE(dialog, nullptr);
        auto *remove = dialog->findChild<QWidget *>(QStringLiteral("formDelete"));
        // Passes both when the button is not created and when it is only hidden.
        EXPECT_EQ(remove != nullptr && remove->isVisible(), two);
        EXPECT_EQ(fieldText(dialog, "glass_gap"), QStringLiteral("12"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("formCancel"))->click();
        // The form is closed and its task finished before the next round opens another page. A
        // cancelled form must not reload the catalog.
        ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
        EXPECT_EQ(page->reloadCount(), 0);
    }
}

TEST_F(SettingsTabsTest, SavingASystemChangesOnlyWhatWasEdited)
{
    // The starter data must be in the store before a system can be looked up by its material.
    loadCatalog();
    const QString pvc = systemId("pvc");
    // A stored geometry unlike the defaults in every key the form does not show.
    const Json odd{{"frame_face", 70.0},
                   {"mullion_face", 90.0},
                   {"sash_face", 80.0},
                   {"sash_overlap", 9.0},
                   {"threshold_face", 30.0},
                   {"weld_allowance", 3.0},
                   {"mullion_allowance", 5.0},
                   {"glass_gap_fixed", 10.0},
                   {"glass_gap_sash", 14.0},
                   {"reinforcement_deduction", 25.0},
                   {"welded", true}};
    mirovel::test::waitFor(m_repo->update(QStringLiteral("systems"), pvc, Json{{"geometry", odd}}));

    struct Case
    {
        const char *name;
        std::initializer_list<std::pair<const char *, QVariant>> changes;
        // Merged over the odd geometry below, so an empty object means that the geometry must come
        // back unchanged.
        Json expected; // the keys that differ from the stored geometry
        // nullptr stands for a stored null. A Uf of 0 is expected to be stored as null too, as if
        // the field were empty.
        Json uf;
    };
    // Two fields are expected to reach further than their own key. An empty weld allowance gives 0
    // and also turns welded off, and an empty glass gap puts 12 into both the fixed and the sash
    // gap. The fixed gap is 10 and the sash gap 14 beforehand, so untouched they must stay
    // different.
    const std::vector<Case> cases{
        {"the name alone", {{"name", QStringLiteral("PVC 76")}}, Json::object(), nullptr},
        {"the weld allowance emptied",
         {{"weld_allowance", QVariant()}},
         {{"weld_allowance", 0.0}, {"welded", false}},
         nullptr},
        {"a weld allowance of 3 again", {{"weld_allowance", 3.0}}, Json::object(), nullptr},
        {"the glass gap emptied",
         {{"glass_gap", QVariant()}},
         {{"glass_gap_fixed", 12.0}, {"glass_gap_sash", 12.0}},
         nullptr},
        {"the reinforcement deduction emptied",
         {{"reinforcement_deduction", QVariant()}},
         {{"reinforcement_deduction", 0.0}},
         nullptr},
        {"a Uf of 0", {{"uf", 0.0}}, Json::object(), nullptr},
        {"a Uf of 1.2", {{"uf", 1.2}}, Json::object(), 1.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the geometry back, so no case builds on the result of another. The name and the Uf
        // are not put back. The Uf of 1.2 therefore comes last: a later case would find it in the
        // form and save it again.
        mirovel::test::waitFor(m_repo->update(QStringLiteral("systems"), pvc, Json{{"geometry", odd}}));
        CatalogPage *page = open(3);
        const CatalogSystem *shown = nullptr;
        for (const CatalogSystem &candidate : page->catalog()->catalogSystems())
            if (QString::fromStdString(candidate.id) == pvc)
                shown = &candidate;
        ASSERT_NE(shown, nullptr);
        // Must be queued before editSystem() runs, which then takes it in place of a real form.
        // The values are copied out of the catalog here, so the pointer is no longer needed once
        // the save reloads the page.
        shared::DialogSeam::answerNext(systemForm(*shown, c.changes));
        page->editSystem(pvc);
        ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
        const Json row = storedSystem(pvc);
        Json expected = odd;
        for (const auto &[key, value] : c.expected.items())
            expected[key] = value;
        // Compares the whole object, so a key that the form does not show, such as threshold_face,
        // also fails the test if the save drops or resets it.
        EXPECT_EQ(row["geometry"], expected);
        EXPECT_EQ(row["uf"], c.uf);
        EXPECT_EQ(row["name"], "PVC 76") << "the first case renames it; the others keep that name";
    }
}

TEST_F(SettingsTabsTest, AnUnweldedSystemGivenAWeldAllowanceBecomesWelded)
{
    loadCatalog();
    const QString alu = systemId("aluminium");
    CatalogPage *page = open(3);
    const CatalogSystem *shown = nullptr;
    for (const CatalogSystem &candidate : page->catalog()->catalogSystems())
        if (QString::fromStdString(candidate.id) == alu)
            shown = &candidate;
    ASSERT_NE(shown, nullptr);
    // Without this the check for welded at the end would prove nothing.
    ASSERT_FALSE(shown->geometry.welded);
    shared::DialogSeam::answerNext(systemForm(*shown, {{"weld_allowance", 3.0}}));
    page->editSystem(alu);
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    const Json geometry = storedSystem(alu)["geometry"];
    // Only the allowance was changed in the form; the flag has to follow from its being above 0.
    EXPECT_EQ(geometry["weld_allowance"], 3.0);
    EXPECT_EQ(geometry["welded"], true);
}

TEST_F(SettingsTabsTest, ANewSystemGoesLastWithTheDefaultsAndADecimalCommaUf)
{
    CatalogPage *page = open(3);
    // Positions count from 0, so the number of systems before the save is the sort value of a
    // system added at the end.
    const int before = int(page->catalog()->catalogSystems().size());
    auto task = page->editSystem(std::nullopt);
    shared::MDialog *dialog = shownForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fieldText(dialog, "weld_allowance"), QStringLiteral("3"));
    EXPECT_EQ(fieldText(dialog, "reinforcement_deduction"), QStringLiteral("25"));
    type(dialog, "name", QStringLiteral("Nova 82"));
    // Typed with a decimal comma, it must be stored as the number 1.2.
    type(dialog, "uf", QStringLiteral("1,2"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("formSave"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    const Json rows =
        stored(QStringLiteral("systems"), QStringLiteral("name = ?"), {QStringLiteral("Nova 82")});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["uf"], 1.2);
    EXPECT_EQ(rows[0]["sort"], before);
    // The fields left alone store what the form opened with. Comparing with a default
    // SystemGeometry ties the form's defaults to those of the engine, including the keys the form
    // does not show.
    EXPECT_EQ(rows[0]["material"], "pvc");
    EXPECT_EQ(rows[0]["brand"], "");
    EXPECT_EQ(rows[0]["geometry"], engine::SystemGeometry{}.toJson());
}

TEST_F(SettingsTabsTest, OthersSeeSystemsWithoutRowActionsOrNewButton)
{
    CatalogPage *page = open(3, QStringLiteral("sales"));
    EXPECT_FALSE(page->table()->isTappable());
    EXPECT_EQ(find<QWidget>(QStringLiteral("newButton")), nullptr);
    // The role is checked in the edit itself and not only by leaving out the button: the task is
    // finished at once and no dialog was asked for.
    EXPECT_TRUE(page->editSystem(std::nullopt).isReady());
    EXPECT_TRUE(shared::DialogSeam::asked().isEmpty());
}

// Norms ------------------------------------------------------------------------------------

TEST_F(SettingsTabsTest, TheStarterRulesOnTheSampleWindow)
{
    CatalogPage *page = open(4);
    shared::MTable *table = page->table();
    ASSERT_NE(table, nullptr);
    const QStringList formulas = column(table, 1);
    const QStringList examples = column(table, 3);
    const QStringList when = column(table, 2);
    struct Case
    {
        const char *formula;
        int occurrence; // N appears for several families
        const char *example;
        const char *when;
    };
    // The second rule can be worked by hand: 2,30 is 1 + 2*0.5 + 1*0.3, that is S = 2 and M = 1.
    // The two rules with the formula N differ only in their opening, so they are told apart by
    // occurrence and give different counts.
    const std::vector<Case> cases{
        {"FL + ML + 2*SL", 0, "21,58 m", "Every product"},
        {"1 + S*0.5 + M*0.3", 0, "2,30 pcs", "Every product"},
        {"HN", 0, "2 pcs", "Every product"},
        {"N", 0, "2 set", "Per tilt-turn sash"},
        {"N", 1, "1 set", "Per turn sash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " " + c.example);
        // Finds the row of the wanted occurrence by searching on from the last hit. For occurrence
        // 1 the first hit sets seen to 0 and the search goes on, and the second sets it to 1 and
        // stops. With too few hits at ends as -1 and the assertion below fails. indexOf() compares
        // whole entries, so "N" does not match "HN".
        int at = -1;
        for (int seen = -1; seen < c.occurrence;)
            if ((at = int(formulas.indexOf(QLatin1String(c.formula), at + 1))) < 0 || ++seen == c.occurrence)
                break;
        ASSERT_GE(at, 0);
        EXPECT_EQ(examples[at], QLatin1String(c.example));
        EXPECT_EQ(when[at], QLatin1String(c.when));
    }
    EXPECT_NE(find<QWidget>(QStringLiteral("normsHint")), nullptr);
}

TEST_F(SettingsTabsTest, ExamplesOfRulesThatFailShowAMark)
{
    // The opening comes before the system in this helper, but after it in CatalogNorm; the two
    // optional strings would swap without a compile error.
    const auto rule = [](const char *id, const char *article, const char *formula,
                         std::optional<std::string> opening = std::nullopt,
                         std::optional<std::string> systemId = std::nullopt) {
        return CatalogNorm{id, article, formula, std::move(systemId), std::move(opening), std::nullopt};
    };
    // Rule n2 divides by zero and n3 calls an unknown function. Rule n4 names an article that is
    // not in the catalog, n5 has both an opening and a system, and n6 has an opening without a
    // label and a system that does not exist.
    const auto catalog =
        catalogOf({article("a1", "GOM", "gasket", "m", 1)}, {system("s1")},
                  {rule("n1", "a1", "2*(W+H)/1000 + S"), rule("n2", "a1", "W/0"), rule("n3", "a1", "foo(W)"),
                   rule("n4", "gone", "A"), rule("n5", "a1", "N*2", std::string("door"), std::string("s1")),
                   rule("n6", "a1", "1", std::string("fixed"), std::string("s9"))});
    CatalogPage *page = open(4, QStringLiteral("owner"), catalog);
    shared::MTable *table = page->table();
    // A formula that fails shows "!" before the unit. The fourth example ends in a space because
    // the missing article has no unit, and for the same reason its name is a dash. 7,40 is
    // 2*2700/1000 + 2, with W and H adding up to 2700 and S = 2.
    EXPECT_EQ(column(table, 3), (QStringList{"7,40 m", "! m", "! m", "1,82 ", "2 m", "1 m"}));
    EXPECT_EQ(column(table, 0)[3], QStringLiteral("–"));
    // The opening and the system are joined by a dot. For n6 both parts are empty, so only the
    // separator is left.
    EXPECT_EQ(column(table, 2), (QStringList{"Every product", "Every product", "Every product",
                                             "Every product", "Per door leaf · System s1", " · "}));
}

TEST_F(SettingsTabsTest, TheFormulaIsValidatedByItsNamesOnly)
{
    struct Case
    {
        const char *formula;
        const char *error; // empty: accepted
    };
    // Names are case-sensitive, so w is unknown although W is fine, and unknown names are listed
    // in the order they are written. W/0 and foo(W) cannot be computed, yet they are accepted
    // because the form does not evaluate the formula.
    const std::vector<Case> cases{
        {"w", "The formula has an error: Unknown: w"},
        {"X + W + y", "The formula has an error: Unknown: X, y"},
        {"W/0", ""},
        {"foo(W)", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        CatalogPage *page = open(4);
        // A copy, as saving reloads the catalog and a reference into the old one might not last.
        const std::string firstId = page->catalog()->norms().front().id;
        auto task = page->editNorm(QString::fromStdString(firstId));
        shared::MDialog *dialog = shownForm();
        ASSERT_NE(dialog, nullptr);
        type(dialog, "qty_formula", QLatin1String(c.formula));
        dialog->findChild<QAbstractButton *>(QStringLiteral("formSave"))->click();
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("formError"));
        if (*c.error) {
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(error->isVisible());
            EXPECT_EQ(error->text(), QLatin1String(c.error));
            // A refused save leaves the form open with its task pending, so it has to be cancelled
            // before the next case.
            EXPECT_FALSE(task.isReady());
            dialog->findChild<QAbstractButton *>(QStringLiteral("formCancel"))->click();
            ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
        } else {
            ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
            const Json rows =
                stored(QStringLiteral("norms"), QStringLiteral("id = ?"), {QString::fromStdString(firstId)});
            EXPECT_EQ(rows[0]["qty_formula"], c.formula);
            // The accepted formula then shows up in the table with the failure mark. The unit
            // depends on the article of the first rule, so either one will do.
            EXPECT_TRUE(column(page->table(), 3).contains(QStringLiteral("! set")) ||
                        column(page->table(), 3).contains(QStringLiteral("! pcs")));
        }
    }
}

TEST_F(SettingsTabsTest, ARuleKeepsItsConditionAndEmptyChoicesStoreNull)
{
    CatalogPage *page = open(4);
    const CatalogNorm first = page->catalog()->norms().front();
    const QString id = QString::fromStdString(first.id);
    // The form answer below has no key for the condition. The value therefore survives only if the
    // save leaves that column alone or carries it over.
    mirovel::test::waitFor(m_repo->update(QStringLiteral("norms"), id, Json{{"condition", "W > 1000"}}));
    // An empty choice for the opening or the system stands for no restriction and must be stored
    // as null, not as an empty string.
    shared::DialogSeam::answerNext(form({{"article_id", QString::fromStdString(first.articleId)},
                                         {"opening", QString()},
                                         {"qty_formula", "2*(W+H)/1000 + S"},
                                         {"system_id", QString()}}));
    page->editNorm(id);
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    const Json row = stored(QStringLiteral("norms"), QStringLiteral("id = ?"), {id})[0];
    EXPECT_EQ(row["condition"], "W > 1000");
    EXPECT_TRUE(row["opening"].is_null());
    EXPECT_TRUE(row["system_id"].is_null());
    EXPECT_EQ(row["qty_formula"], "2*(W+H)/1000 + S");
}

TEST_F(SettingsTabsTest, ANewRuleIsStoredLastAndADeletedOneIsGone)
{
    CatalogPage *page = open(4);
    // The number of rules before the save is also the sort value expected for the new one, since
    // positions count from 0.
    const int before = int(page->catalog()->norms().size());
    const CatalogNorm first = page->catalog()->norms().front();
    shared::DialogSeam::answerNext(form({{"article_id", QString::fromStdString(first.articleId)},
                                         {"opening", QStringLiteral("door")},
                                         {"qty_formula", "N*2"},
                                         {"system_id", QString()}}));
    ASSERT_TRUE(clickButton("newButton"));
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    EXPECT_EQ(shared::DialogSeam::asked(), QStringList{QStringLiteral("New norm rule")});
    const Json added =
        stored(QStringLiteral("norms"), QStringLiteral("qty_formula = ?"), {QStringLiteral("N*2")});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["sort"], before);
    EXPECT_EQ(added[0]["opening"], "door");

    // The answer a form gives when its delete button is used, in place of field values.
    shared::DialogSeam::answerNext(shared::FormValues::deleteMarker());
    page->editNorm(QString::fromStdString(added[0]["id"].get<std::string>()));
    // One reload for the save and one for the deletion. The toast would be no proof here, as the
    // one from the save may still be showing.
    EXPECT_TRUE(waitUntil([&] { return page->reloadCount() == 2; }));
    EXPECT_TRUE(
        stored(QStringLiteral("norms"), QStringLiteral("qty_formula = ?"), {QStringLiteral("N*2")}).empty());
}

// Company ----------------------------------------------------------------------------------

TEST_F(SettingsTabsTest, PhonesAreSplitForTheCardAndTheFormAndKeptWhole)
{
    // The stored text, the card, the three form fields and the text after a save that changes
    // nothing.
    struct Case
    {
        const char *stored;
        const char *card;
        const char *phone, *phone2, *phone3;
        const char *saved;
    };
    // Commas, semicolons and line breaks all separate numbers, and saving writes them back joined
    // by a comma and a space. The form has three fields, so the last takes whatever is left: "1,
    // 2; 3\n4" becomes "1", "2" and "3, 4", and is saved as "1, 2, 3, 4" with no number lost.
    const std::vector<Case> cases{
        {"044 111;045 222\n049 333", "044 111, 045 222, 049 333", "044 111", "045 222", "049 333",
         "044 111, 045 222, 049 333"},
        {"1, 2; 3\n4", "1, 2, 3, 4", "1", "2", "3, 4", "1, 2, 3, 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        setCompany(Json{{"phone", c.stored}});
        CatalogPage *page = open(5);
        waitForCompany();
        // Row 5 of the card is the phone.
        EXPECT_EQ(companyValue(5), QLatin1String(c.card));
        auto task = page->editCompany(storedCompany());
        shared::MDialog *dialog = shownForm();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(fieldText(dialog, "phone"), QLatin1String(c.phone));
        EXPECT_EQ(fieldText(dialog, "phone2"), QLatin1String(c.phone2));
        EXPECT_EQ(fieldText(dialog, "phone3"), QLatin1String(c.phone3));
        dialog->findChild<QAbstractButton *>(QStringLiteral("formSave"))->click();
        ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
        EXPECT_EQ(storedCompany()["phone"], c.saved);
    }
}

TEST_F(SettingsTabsTest, TheCardShowsTheCompanyAsDocumentsPrintIt)
{
    // Only these columns are set here; the name and the city on the card come from the fixture's
    // company. The rate has a fraction to show that the card rounds it, 8.1 to 8%. The legal name
    // is null and shows as a dash.
    setCompany(Json{{"vat_rate", 8.1},
                    {"address", "Rruga e Kavajës 10"},
                    {"legal_name", nullptr},
                    {"bank_accounts", Json::array({Json{{"bank", "BKT"}, {"iban", "AL47 2121"}}})}});
    open(5);
    waitForCompany();
    EXPECT_EQ(companyValue(0), QStringLiteral("Dritare Sh.p.k."));
    EXPECT_EQ(companyValue(1), QStringLiteral("–"));
    EXPECT_EQ(companyValue(4), QString::fromUtf8("Rruga e Kavajës 10, Tiranë"));
    EXPECT_EQ(companyValue(7), QStringLiteral("BKT · AL47 2121"));
    EXPECT_EQ(companyValue(8), QStringLiteral("8%"));
    EXPECT_NE(find<QWidget>(QStringLiteral("companyEdit")), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("brandAssets")), nullptr);

    // The same tab for another role: the card is still shown, but without the edit button.
    open(5, QStringLiteral("accountant"));
    waitForCompany();
    EXPECT_EQ(find<QWidget>(QStringLiteral("companyEdit")), nullptr);
}

TEST_F(SettingsTabsTest, SavingTheCompanyKeepsWhatTheFormDoesNotShow)
{
    // Each column holds something that the form answer leaves out: the paper size among the print
    // options and a second bank account. hide_logo starts as true to show that a switch missing
    // from the answer is saved as false, not left as it was.
    setCompany(Json{{"print_options", Json{{"hide_logo", true}, {"paper", "A4"}}},
                    {"brand_color", "#123456"},
                    {"bank_accounts", Json::array({Json{{"bank", "BKT"}, {"iban", "AL47"}},
                                                   Json{{"bank", "Raiffeisen"}, {"iban", "AL99"}}})}});
    CatalogPage *page = open(5);
    waitForCompany();
    shared::DialogSeam::answerNext(form({{"name", "Dritare Sh.p.k."},
                                         {"hide_name", true},
                                         {"bank", "Credins"},
                                         {"iban", "AL11"},
                                         {"vat_rate", QVariant()},
                                         {"brand_color", "#123456"}}));
    page->editCompany(storedCompany());
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    const Json row = storedCompany();
    EXPECT_EQ(row["vat_rate"], 18.0);
    const Json options = row["print_options"];
    // The four switches and the paper size. Together with the loop this also rules out a key that
    // does not belong there.
    EXPECT_EQ(options.size(), 5u);
    for (const auto &[key, value] : std::vector<std::pair<const char *, Json>>{{"bank_top", false},
                                                                               {"hide_logo", false},
                                                                               {"hide_name", true},
                                                                               {"hide_signature", false},
                                                                               {"paper", "A4"}})
        EXPECT_EQ(options.value(key, Json()), value) << key;
    EXPECT_EQ(row["brand_color"], "#123456");
    // The form edits only the first account; the second stays in place behind it.
    EXPECT_EQ(row["bank_accounts"], Json::array({Json{{"bank", "Credins"}, {"iban", "AL11"}},
                                                 Json{{"bank", "Raiffeisen"}, {"iban", "AL99"}}}));
    // Fields missing from the answer are stored as null, not as empty strings.
    EXPECT_TRUE(row["phone"].is_null());
    EXPECT_TRUE(row["legal_name"].is_null());
    EXPECT_EQ(page->reloadCount(), 1);
}

TEST_F(SettingsTabsTest, ABankNameWithoutAnIbanStoresNoFirstAccount)
{
    CatalogPage *page = open(5);
    waitForCompany();
    // The bank is given without an IBAN, so no account can be made of it and the list is saved as
    // an empty array.
    shared::DialogSeam::answerNext(form({{"name", "Dritare"}, {"bank", "BKT"}, {"vat_rate", 20.0}}));
    page->editCompany(storedCompany());
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    const Json row = storedCompany();
    EXPECT_EQ(row["bank_accounts"], Json::array());
    EXPECT_EQ(row["vat_rate"], 20.0);
    EXPECT_EQ(row["name"], "Dritare");
    // The card gets its new name through the reload, which need not be done when the toast
    // appears, so the value is waited for.
    EXPECT_TRUE(waitUntil([this] { return companyValue(0) == QStringLiteral("Dritare"); }));
}

} // namespace
} // namespace mirovel::features::catalog
