// Rows of the service or the offline cache as outside input: every row reader of the data layer
// takes any JSON value and either gives a row or throws RowError, and what it gives can be shown
// and written back.

#include "data/company_info.h"
#include "data/customer.h"
#include "data/item_extra.h"
#include "data/item_meta.h"
#include "data/order_item.h"
#include "data/order_row.h"
#include "data/quote_item.h"
#include "data/quote_row.h"
#include "data/quote_service.h"
#include "data/row_reading.h"

#include <cstddef>
#include <cstdint>
#include <functional>

using namespace mirovel;
using namespace mirovel::data;

namespace {

void readAs(const std::function<void()> &read)
{
    try {
        read();
    } catch (const RowError &) {
    }
}

void showItem(const QuoteItem &item)
{
    item.design.toJson();
    item.meta.toJson();
    for (const ItemExtra &extra : item.extras) {
        extra.label();
        extra.toJson();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Json row = Json::parse(data, data + size, nullptr, false);
    if (row.is_discarded())
        return 0;
    readAs([&] { showItem(QuoteItem::fromJson(row)); });
    readAs([&] { OrderItem::fromJson(row); });
    readAs([&] {
        for (const QuoteService &service : QuoteRow::fromJson(row).services)
            service.toJson();
    });
    readAs([&] { OrderRow::fromJson(row); });
    readAs([&] { Customer::fromJson(row); });
    readAs([&] {
        const CompanyInfo info = CompanyInfo::fromJson(row);
        info.printName();
        info.phones();
        info.bankLines();
    });
    readAs([&] {
        const ItemExtra extra = ItemExtra::fromJson(row);
        extra.label();
        extra.toJson();
    });
    readAs([&] { ItemMeta::fromJson(row).toJson(); });
    readAs([&] { QuoteService::fromJson(row).toJson(); });
    readAs([&] { requiredDesign(row); });
    return 0;
}
