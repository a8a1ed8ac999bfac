/*
 * Checks that a stored role name maps to a bit, and which of the groups COST, MGR and OFF contain
 * that bit. Names are matched exactly; any other text in the table yields None, which is in no
 * group and so grants nothing.
 */
#include "engine/roles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mirovel::engine {
namespace {

TEST(Roles, StoredNamesAndTheSetsTheyFallIn)
{
    using namespace roles;
    struct Case
    {
        std::string name;
        RoleSet role;
        bool seesCosts;
        bool manages;
        bool office;
    };
    const std::vector<Case> cases = {
        {"owner", Owner, true, true, true},           {"admin", Admin, true, true, true},
        {"sales", Sales, false, false, true},         {"production", Production, false, false, true},
        {"field", roles::Field, false, false, false}, {"accountant", Accountant, true, false, true},
        {"partner", Partner, false, false, true},     {"Owner", None, false, false, false},
        {" owner", None, false, false, false},        {"", None, false, false, false},
        {"operator", None, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RoleSet role = fromName(c.name);
        EXPECT_EQ(role, c.role);
        EXPECT_EQ((role & COST) != 0, c.seesCosts);
        EXPECT_EQ((role & MGR) != 0, c.manages);
        EXPECT_EQ((role & OFF) != 0, c.office);
        // None is skipped because its name is empty, so an unknown text could not read back.
        if (role != None)
            EXPECT_EQ(name(role), c.name) << "a role's name reads back";
    }
    // The last value is a single bit that belongs to no role, so it has no name either.
    for (RoleSet set : {None, MGR, COST, ALL, RoleSet(1u << 7)})
        EXPECT_EQ(name(set), "") << "only a single role has a name: " << set;
}

} // namespace
} // namespace mirovel::engine
