#include "features/shell/shots.h"

#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace mirovel::features::shell {
namespace {

QCoro::Task<> noVisit(ShotTour &)
{
    co_return;
}

TEST(ShotsRegistry, KeepsTheModulesInTheOrderTheyRegisterWithTheirStage)
{
    ShotsRegistry shots;
    shots.add({.id = QStringLiteral("catalog"), .visit = noVisit});
    shots.add({.id = QStringLiteral("quotes"), .visit = noVisit});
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
        EXPECT_TRUE(shots.all().empty());
    }
}

} // namespace
} // namespace mirovel::features::shell
