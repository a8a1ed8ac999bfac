/*
 * Tests the hub that shows the agenda or the site measurements under one segmented control, and
 * the way from a measurement to its quote. The hub works on a CompanyServices object which owns
 * the repo, so the services must exist before the hub and outlive it. Clicks are real mouse
 * events, and the results are read from the hub's current page, the number of table reads and the
 * navigator's calls.
 */
#include "features/field/field_hub.h"
#include "features/field/field_page.h"
#include "features/field/measures_model.h"
#include "features/field/measures_page.h"
#include "features/shell/services.h"
#include "measure_fixtures.h"
#include "shared/m_segmented.h"
#include "shared/page.h"

#include <QListView>

namespace mirovel::features::field {
namespace {

using shared::LoaderView;

class FieldHubTest : public MeasureFixture
{
protected:
    // The base goes first: the services are built from its client, offline store and company.
    void SetUp() override
    {
        MeasureFixture::SetUp();
        m_services = std::make_unique<shell::CompanyServices>(
            m_company, std::make_unique<data::Repo>(*m_client, m_offline, m_company.id));
        m_services->setCatalog(smallCatalog());
    }
    // The window holds the hub, and the hub refers to the services, so the window is deleted
    // before they are. The pointer is then cleared so that the base does not delete it again.
    void TearDown() override
    {
        delete m_window;
        m_window = nullptr;
        m_services.reset();
        MeasureFixture::TearDown();
    }

    // The clock is fixed at 07.03.2026 09:00, so the agenda does not depend on the day the test
    // runs.
    FieldHub *open(int tab)
    {
        return showPage(new FieldHub(tab, *m_services, m_navigator,
                                     [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 0)); }),
                        1200, 900);
    }

    // The segments are areas of one widget and not buttons, so the click goes to the middle of the
    // segment's rectangle.
    static void choose(FieldHub *hub, int segment)
    {
        auto *tabs = hub->findChild<shared::MSegmented *>(QStringLiteral("fieldHubTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(segment).center().toPoint());
    }

    std::unique_ptr<shell::CompanyServices> m_services;
};

TEST_F(FieldHubTest, TheSegmentsSwitchBetweenTheAgendaAndTheMeasurementsMadeAnewEachTime)
{
    FieldHub *hub = open(0);
    EXPECT_NE(hub->agenda(), nullptr);
    EXPECT_EQ(hub->measures(), nullptr);
    auto *tabs = hub->findChild<shared::MSegmented *>(QStringLiteral("fieldHubTabs"));
    EXPECT_EQ(tabs->items().at(0).second, QStringLiteral("Agenda"));
    EXPECT_EQ(tabs->items().at(1).second, QStringLiteral("Site measurements"));
    EXPECT_LE(tabs->width(), 420);

    choose(hub, 1);
    ASSERT_NE(hub->measures(), nullptr);
    EXPECT_EQ(tabs->value().toInt(), 1);
    EXPECT_TRUE(waitUntil([hub] { return hub->measures()->loader()->state() == LoaderView::State::loaded; }));
    // Taken after the first load has ended, so a higher count can come only from choosing the
    // segment again. That second choice must build the page anew although the segment is already
    // selected.
    const int reads = tableReads(QStringLiteral("visits"));
    choose(hub, 1);
    EXPECT_NE(hub->measures(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return tableReads(QStringLiteral("visits")) > reads; }));
    choose(hub, 0);
    EXPECT_NE(hub->agenda(), nullptr);
}

TEST_F(FieldHubTest, AQuoteMadeFromAMeasurementOpensInTheQuotesModule)
{
    const Json row =
        storedMeasurement(Json{{"measurements", lines({MeasureLine{.width = 1200, .height = 1400}})}});
    FieldHub *hub = open(1);
    MeasuresPage *page = hub->measures();
    ASSERT_NE(page, nullptr);
    // The model is null until the measurements are read.
    ASSERT_TRUE(waitUntil([page] { return page->model() != nullptr; }));
    QListView *view = page->list();
    const QModelIndex index = page->model()->index(0);
    // The button in a row is drawn by the delegate and has no widget, so its place is asked from
    // the delegate for the row's rectangle on screen.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      page->delegate()->buttonRect(view->visualRect(index), index).center());
    ASSERT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    // The visit is read again because the quote's id is written to it when the quote is made. The
    // navigator must be given that same id.
    const Json stored = visitRow(QString::fromStdString(row["id"].get<std::string>()));
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openQuote ") +
                                             QString::fromStdString(stored["quote_id"].get<std::string>())});
}

} // namespace
} // namespace mirovel::features::field
