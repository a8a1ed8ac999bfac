/*
 * Checks the stored names, the order and the rules of order stages and purchase order statuses.
 * Names are converted to values and back, and near misses must give no value. The order stages
 * form an indexed sequence, with cancelled standing outside it, and a table sets out what each
 * purchase order status permits.
 */
#include "engine/order_status.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace mirovel::engine {
namespace {

TEST(OrderStage, StoredNamesReadBackAndNothingElseDoes)
{
    std::set<std::string_view> seen;
    for (OrderStage stage : kOrderStatuses) {
        SCOPED_TRACE(std::string(name(stage)));
        EXPECT_EQ(orderStageFromName(name(stage)), stage);
        // insert reports false for a name already seen. Two stages sharing a name could not both
        // be read back.
        EXPECT_TRUE(seen.insert(name(stage)).second) << "names are distinct";
    }
    EXPECT_EQ(name(OrderStage::newOrder), "new");
    EXPECT_EQ(name(OrderStage::cancelled), "cancelled");
    for (const char *text : {"", "New", "new ", "newOrder", "draft", "finished"})
        EXPECT_EQ(orderStageFromName(text), std::nullopt) << text;
}

TEST(OrderStage, ElevenStagesInWorkshopOrderAndCancelledIsNone)
{
    ASSERT_EQ(kOrderStages.size(), 11u);
    for (std::size_t i = 0; i < kOrderStages.size(); ++i) {
        SCOPED_TRACE(std::string(name(kOrderStages[i])));
        EXPECT_EQ(stageIndex(kOrderStages[i]), i);
        // The status list starts with the stages in the same order and adds cancelled at its end,
        // so an index below 11 means the same in both lists.
        EXPECT_EQ(kOrderStatuses[i], kOrderStages[i]);
    }
    EXPECT_EQ(name(kOrderStages.front()), "new");
    EXPECT_EQ(name(kOrderStages.back()), "done");
    EXPECT_EQ(stageIndex(OrderStage::cancelled), std::nullopt);
    EXPECT_EQ(kOrderStatuses.back(), OrderStage::cancelled);
    for (OrderStage stage : kOrderStatuses)
        EXPECT_EQ(isActive(stage), stage != OrderStage::done && stage != OrderStage::cancelled)
            << name(stage);
}

TEST(PurchaseOrderStatus, StoredNamesAndWhatEachStatusAllows)
{
    using P = PurchaseOrderStatus;
    struct Row
    {
        P status;
        const char *name;
        bool lines;
        bool goods;
        bool user;
    };
    // The flags differ independently: a partial order still takes goods but no line changes, and a
    // received one takes neither yet counts as user-written.
    const Row rows[] = {
        {P::draft, "draft", true, true, false},           {P::sent, "sent", true, true, true},
        {P::partial, "partial", false, true, false},      {P::received, "received", false, false, true},
        {P::cancelled, "cancelled", false, false, false},
    };
    // Guards the indexing below and makes a new status fail until it has a row.
    ASSERT_EQ(std::size(rows), kPurchaseOrderStatuses.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kPurchaseOrderStatuses[i], row.status);
        EXPECT_EQ(name(row.status), row.name);
        EXPECT_EQ(purchaseOrderStatusFromName(row.name), row.status);
        EXPECT_EQ(takesLineChanges(row.status), row.lines);
        EXPECT_EQ(takesGoods(row.status), row.goods);
        EXPECT_EQ(isUserWritten(row.status), row.user);
    }
    for (const char *text : {"", "Draft", " sent", "open", "new", "closed"})
        EXPECT_EQ(purchaseOrderStatusFromName(text), std::nullopt) << text;
}

} // namespace
} // namespace mirovel::engine
