// The side panel on the starter catalogue a new company receives from the service: the texts of its
// add-ons and extension profiles with that catalogue's prices.

#include "../support/company_fixture.h"
#include "catalog/catalog_repo.h"
#include "panel_test_support.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"

namespace mirovel::features::configurator::test {
namespace {

using engine::Design;
using engine::Opening;

// Puts the starter catalogue loaded from the service into the side panel and checks its texts down
// to the cent. SetUp waits for the catalogue and rejects the demonstration one; each test then
// opens a HostWindow on it, acts on rows or selects, and reads back both the texts and what the
// host now holds. The dialog seam is shared by the whole process, so it is emptied before and
// after each test.
class PanelStarterTest : public mirovel::test::CompanyFixture
{
protected:
    void SetUp() override
    {
        // Comes first because the client and the company used below belong to the base fixture.
        CompanyFixture::SetUp();
        catalog::CatalogRepo repo(*m_client, m_offline, m_company.id);
        m_catalog = mirovel::test::waitFor(repo.load(true, true));
        // A fatal failure here also skips the test body, so no test runs on a null catalogue.
        ASSERT_TRUE(m_catalog);
        ASSERT_FALSE(m_catalog->isDemo());
        shared::DialogSeam::reset();
    }
    void TearDown() override
    {
        shared::DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    /** The add-on row of the article named `name`. */
    static QAbstractButton *addOn(const HostWindow &host, const QString &name)
    {
        for (QAbstractButton *row : host.find<QWidget>("addOnList")->findChildren<QAbstractButton *>())
            if (row->text() == name)
                return row;
        return nullptr;
    }

    std::shared_ptr<const catalog::Catalog> m_catalog;
};

TEST_F(PanelStarterTest, AddOnRowsShowQuantityAndAmountAndToggle)
{
    HostWindow host(m_catalog, Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400),
                    QStringLiteral("window"));
    struct Case
    {
        const char *name;
        const char *text;
    };
    // Amounts are quantity times unit price: 1.3 m × 1.4 m is 1.82 m², at 24 € that makes 43.68 €;
    // 1.40 m costs 21.00 € at 15 € and 18.20 € at 13 €.
    const std::vector<Case> cases{{"Rrjetë kundër insekteve", "1,82 m² · 43,68 €"},
                                  {"Prag i brendshëm PVC", "1,40 m · 21,00 €"},
                                  {"Prag i jashtëm alumini", "1,40 m · 18,20 €"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QAbstractButton *row = addOn(host, QString::fromUtf8(c.name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->accessibleDescription(), QString::fromUtf8(c.text));
        EXPECT_FALSE(row->isChecked());
    }
    QAbstractButton *net = addOn(host, QStringLiteral("Rrjetë kundër insekteve"));
    QTest::mouseClick(net, Qt::LeftButton);
    ASSERT_EQ(host.host().addOnIds().size(), 1u);
    // The row is looked up again after each tap, so the test doesn't rely on the panel keeping the
    // same button.
    EXPECT_TRUE(addOn(host, QStringLiteral("Rrjetë kundër insekteve"))->isChecked());
    QTest::mouseClick(addOn(host, QStringLiteral("Rrjetë kundër insekteve")), Qt::LeftButton);
    EXPECT_TRUE(host.host().addOnIds().empty());
    EXPECT_FALSE(host.shows("addOnHint"));
    EXPECT_FALSE(host.shows("demoNote")) << "a company's own catalogue";
}

TEST_F(PanelStarterTest, ExtensionItemsNameTheirPiecesAndPricePerMetre)
{
    HostWindow host(m_catalog, Design::single(1000, 1400), QStringLiteral("window"));
    const QStringList before = host.find<SelectBox>("ext_bottom")->entries();
    ASSERT_EQ(before.size(), 6);
    EXPECT_EQ(before[0], QStringLiteral("None"));
    EXPECT_EQ(before[5], QStringLiteral("Extension 15 cm · 13,00 €/m"));

    shared::FormValues values;
    values.insert(QStringLiteral("mm"), 230.0);
    // The answer has to be queued before the click, since the dialog takes it when it is asked
    // for.
    shared::DialogSeam::answerNext(values);
    host.find<QAbstractButton>("extOther_bottom")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.host().design().extBottom() == 230; }));
    const QStringList after = host.find<SelectBox>("ext_bottom")->entries();
    ASSERT_EQ(after.size(), 7);
    EXPECT_EQ(after[5], before[5]);
    // 23 cm is made up of three profiles and priced as their sum: 13.00 € for the 15 cm piece and
    // 8.50 € for the other two together.
    EXPECT_EQ(after[6], QStringLiteral("Extension 23 cm (15 + 5 + 3) · 21,50 €/m"));
    EXPECT_EQ(host.find<SelectBox>("ext_bottom")->currentIndex(), 6);
    // The extension is taken out of the overall height: 1400 - 230 = 1170.
    EXPECT_EQ(host.host().design().height(), 1170);
}

} // namespace
} // namespace mirovel::features::configurator::test
