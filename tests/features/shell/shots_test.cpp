/*
 * Checks the registry of screenshot visits and the helper that writes rows one after another.
 * ShotsRegistry keeps modules in the order they were added, together with their stage, and refuses
 * incomplete entries. The helper shot_steps::writeInTurn passes each row to a writer coroutine and
 * collects the returned ids, leaving time between the writes so that their timestamps differ.
 */
#include "features/shell/shots.h"
#include "wait_for.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace mirovel::features::shell {
namespace {

// The registry tests never run a visit, but add refuses an entry without one, so this empty
// coroutine fills the place.
QCoro::Task<> noVisit(ShotTour &)
{
    co_return;
}

TEST(ShotsRegistry, KeepsTheModulesInTheOrderTheyRegisterWithTheirStage)
{
    ShotsRegistry shots;
    shots.add({.id = QStringLiteral("catalog"), .visit = noVisit});
    shots.add({.id = QStringLiteral("quotes"), .visit = noVisit});
    // The only entry with a stage of its own; the others show that company is the default. It
    // stands third of four to prove that the stage does not change the order.
    shots.add({.id = QStringLiteral("back_office"), .visit = noVisit, .stage = ShotsStage::backOffice});
    shots.add({.id = QStringLiteral("configurator"), .visit = noVisit});

    std::vector<QString> ids;
    std::vector<ShotsStage> stages;
    for (const ModuleShots &module : shots.all()) {
        ids.push_back(module.id);
        stages.push_back(module.stage);
    }
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("catalog"), QStringLiteral("quotes"),
                                         QStringLiteral("back_office"), QStringLiteral("configurator")}));
    EXPECT_EQ(stages, (std::vector<ShotsStage>{ShotsStage::company, ShotsStage::company,
                                               ShotsStage::backOffice, ShotsStage::company}));
}

TEST(ShotsRegistry, RefusesShotsWithoutIdOrVisit)
{
    struct Case
    {
        const char *name;
        ModuleShots shots;
    };
    const std::vector<Case> cases{
        {"no id", {.id = QString(), .visit = noVisit}},
        {"no visit", {.id = QStringLiteral("quotes"), .visit = {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShotsRegistry shots;
        EXPECT_THROW(shots.add(c.shots), std::invalid_argument);
        // A refused entry must not stay in the registry.
        EXPECT_TRUE(shots.all().empty());
    }
}

TEST(ShotSteps, WritesRowsInTurnEachInALaterMillisecondThanTheOneBefore)
{
    // Rows of one millisecond would be listed in the order of their random ids.
    std::vector<qint64> times;
    // Notes the time at which each write happens and returns the row's name as its id, so the
    // result shows the order as well.
    const std::function<QCoro::Task<QString>(Json)> write = [&times](Json row) -> QCoro::Task<QString> {
        times.push_back(QDateTime::currentMSecsSinceEpoch());
        co_return QString::fromStdString(row["name"].get<std::string>());
    };
    const QList<Json> rows{Json{{"name", "first"}}, Json{{"name", "second"}}, Json{{"name", "third"}}};

    QCoro::Task<std::vector<QString>> task = shot_steps::writeInTurn(rows, write);
    const std::vector<QString> written = mirovel::test::waitFor(task);

    EXPECT_EQ(written, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second"),
                                             QStringLiteral("third")}));
    ASSERT_EQ(times.size(), 3U);
    // Strictly less: two writes in the same millisecond would fail here, even in the right order.
    EXPECT_LT(times[0], times[1]);
    EXPECT_LT(times[1], times[2]);
}

} // namespace
} // namespace mirovel::features::shell
