/*
 * Checks how JSON rows become typed quotes, items, customers, companies and orders, and what the
 * smaller records write back. Three builders supply a small valid design, quote and item; tests
 * take a fresh copy, then add, replace or remove a key before calling the reader under test.
 * Absent optional keys must give defaults, while the missing and mistyped keys of the failure
 * table must end in RowError. The lenient helpers, such as textOrEmpty and parsedDay, are held to
 * the opposite: they give an empty or absent result instead of throwing.
 */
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
#include "engine/design.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace mirovel::data {
namespace {

Json designJson()
{
    // Written by the engine's own toJson, so the item tests can compare the design they read back
    // with the same Design::single(1200, 1400).
    return engine::Design::single(1200, 1400).toJson();
}

Json quoteJson()
{
    // Holds no optional key, so a test that wants one adds it, and the defaults test can read this
    // row as it is.
    return Json{{"id", "q1"},
                {"number", "2026-0001"},
                {"status", "draft"},
                {"created_at", "2026-03-07T09:05:00.123Z"}};
}

Json itemJson()
{
    return Json{{"id", "i1"}, {"position", "P1"}, {"kind", "window"}, {"qty", 2}, {"design", designJson()}};
}

TEST(QuoteRowTest, DefaultsOfMissingKeys)
{
    const QuoteRow quote = QuoteRow::fromJson(quoteJson());
    EXPECT_EQ(quote.templateName, "plan");
    EXPECT_EQ(quote.language, "sq");
    EXPECT_EQ(quote.total, 0);
    EXPECT_EQ(quote.publicToken, "");
    EXPECT_FALSE(quote.customer);
    EXPECT_TRUE(quote.services.empty());
    // QDateTime equality compares the instant, whatever the time spec, so the conversion to local
    // time needs the separate check below.
    EXPECT_EQ(quote.createdAt, QDateTime::fromString("2026-03-07T09:05:00.123Z", Qt::ISODateWithMs));
    EXPECT_EQ(quote.createdAt.timeSpec(), Qt::LocalTime);
}

TEST(QuoteRowTest, FullRowWithCustomerServicesAndDates)
{
    Json row = quoteJson();
    // update adds the keys at the top level and leaves those of quoteJson that are not named here,
    // so id, number, status and created_at stay valid.
    row.update(
        Json{{"total", 265.5},
             {"vat_rate", 18},
             {"customers", {{"id", "c1"}, {"name", "Ana"}, {"created_at", "2026-01-01T10:00:00+01:00"}}},
             {"valid_until", "2026-03-22"},
             {"signature_data", QByteArray("png").toBase64().toStdString()},
             {"accepted_at", "2026-03-08T10:00:00+02:00"},
             {"services", Json::array({{{"kind", "transport"}, {"name", "Van"}, {"price", 50}}})}});
    const QuoteRow quote = QuoteRow::fromJson(row);
    EXPECT_EQ(quote.vatRate, 18.0);
    ASSERT_TRUE(quote.customer);
    EXPECT_EQ(quote.customer->name, "Ana");
    // The embedded customer row names no kind; "person" is the default, just as the service below
    // gets a qty of 1 and the unit "paushall".
    EXPECT_EQ(quote.customer->kind, "person");
    EXPECT_EQ(quote.validUntil, QDate(2026, 3, 22));
    EXPECT_EQ(quote.signatureData, QByteArray("png"));
    // 10:00 at +02:00 is 08:00 UTC; comparing in UTC keeps the check independent of the time zone
    // of the machine.
    EXPECT_EQ(quote.acceptedAt->toUTC(), QDateTime(QDate(2026, 3, 8), QTime(8, 0), Qt::UTC));
    ASSERT_EQ(quote.services.size(), 1u);
    EXPECT_EQ(quote.services[0].qty, 1.0);
    EXPECT_EQ(quote.services[0].unit, "paushall");
}

TEST(QuoteRowTest, CustomersThatIsNotAnObjectIsNoCustomer)
{
    Json row = quoteJson();
    // An embedded customer of the wrong JSON type is read as absent, unlike services, where an
    // object in place of the array is refused with RowError.
    row["customers"] = Json::array();
    EXPECT_FALSE(QuoteRow::fromJson(row).customer);
}

TEST(RowReadingTest, FailuresOfRequiredAndMistypedKeys)
{
    struct Case
    {
        const char *name;
        std::function<void()> read;
    };
    // Both helpers take the row by value and return the changed copy, so one case cannot spoil the
    // row of another.
    auto without = [](Json row, const char *key) {
        row.erase(key);
        return row;
    };
    auto with = [](Json row, const char *key, Json value) {
        // operator[] replaces a key that is there and adds one that is not, which is how "title"
        // or "sort" get into rows that lack them.
        row[key] = std::move(value);
        return row;
    };
    // The reads are stored as lambdas and run in the loop below. They capture the two helpers by
    // reference, so the table must not outlive this test. Some numbers are picked for what a
    // careless cast would make of them: 4294967297 is 2^32 + 1 and would wrap to a
    // harmless-looking 1 in 32 bits, and 18446744073709551615 is 2^64 - 1 and would turn into -1
    // as a signed 64-bit value. The real 2^63 is the first value past the largest qint64, and a
    // comparison made in double cannot tell the two apart.
    const std::vector<Case> cases = {
        {"quote without number", [&] { QuoteRow::fromJson(without(quoteJson(), "number")); }},
        {"quote with a numeric id", [&] { QuoteRow::fromJson(with(quoteJson(), "id", 5)); }},
        {"quote with a text total", [&] { QuoteRow::fromJson(with(quoteJson(), "total", "5")); }},
        {"quote with a bad time", [&] { QuoteRow::fromJson(with(quoteJson(), "created_at", "yesterday")); }},
        {"quote with a numeric title", [&] { QuoteRow::fromJson(with(quoteJson(), "title", 3)); }},
        {"quote with bad base64", [&] { QuoteRow::fromJson(with(quoteJson(), "signature_data", "%%")); }},
        {"quote with services as object",
         [&] { QuoteRow::fromJson(with(quoteJson(), "services", Json::object())); }},
        {"item without qty", [&] { QuoteItem::fromJson(without(itemJson(), "qty")); }},
        {"item with fractional qty", [&] { QuoteItem::fromJson(with(itemJson(), "qty", 1.5)); }},
        {"item without design", [&] { QuoteItem::fromJson(without(itemJson(), "design")); }},
        // Integers beyond their type are refused, never wrapped or cast.
        {"item with a qty beyond 64 bits as a real",
         [&] { QuoteItem::fromJson(with(itemJson(), "qty", 1e300)); }},
        {"item with a qty beyond 64 bits",
         [&] { QuoteItem::fromJson(with(itemJson(), "qty", 18446744073709551615u)); }},
        {"item with a qty of 2^63 as a real",
         [&] { QuoteItem::fromJson(with(itemJson(), "qty", 9223372036854775808.0)); }},
        {"item with a qty beyond int", [&] { QuoteItem::fromJson(with(itemJson(), "qty", 4294967297)); }},
        {"item with a sort beyond int",
         [&] { QuoteItem::fromJson(with(itemJson(), "sort", -4294967297.0)); }},
        {"item with an infinite qty",
         [&] { QuoteItem::fromJson(with(itemJson(), "qty", std::numeric_limits<double>::infinity())); }},
        {"item with a design nested too deep",
         [&] {
             // Grown from the leaf outwards by a loop, each level wrapping the tree so far in a
             // split with one part and handing it on by move. Reading 100000 levels must end in
             // RowError like the other cases, not in an exhausted stack.
             Json field = {{"type", "leaf"}, {"id", "A1"}};
             for (int level = 0; level < 100000; ++level)
                 field = {{"type", "split"},
                          {"id", "S"},
                          {"parts", Json::array({{{"size", 1}, {"field", std::move(field)}}})}};
             QuoteItem::fromJson(
                 with(itemJson(), "design", {{"width", 1000}, {"height", 1200}, {"root", std::move(field)}}));
         }},
        {"item with a broken design",
         [&] {
             QuoteItem::fromJson(with(itemJson(), "design", Json{{"width", "x"}}));
         }},
        {"customer without name",
         [&] {
             Customer::fromJson(Json{{"id", "c"}});
         }},
        {"customer with a bad created_at",
         [&] {
             Customer::fromJson(Json{{"id", "c"}, {"name", "n"}, {"created_at", "x"}});
         }},
        {"company without id",
         [&] {
             CompanyInfo::fromJson(Json{{"name", "n"}});
         }},
        {"order without status",
         [&] {
             OrderRow::fromJson(Json{{"id", "o"}, {"number", "1"}, {"created_at", "2026-01-01T00:00:00Z"}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The type matters: an exception of another kind, such as one from the JSON library
        // itself, fails the case, so callers can rely on catching RowError.
        EXPECT_THROW(c.read(), RowError);
    }
}

TEST(RowReadingTest, IntegersAtTheEdgesOfTheirTypes)
{
    // The minimum is written as a subtraction because 9223372036854775808 does not fit a long long
    // before the minus is applied. As a real, -2^63 is exact and still in range, while +2^63 is
    // refused in the failure table.
    const Json row = {{"min", -9223372036854775807LL - 1},
                      {"min_real", -9223372036854775808.0},
                      {"max", 9223372036854775807LL},
                      {"whole_real", 12.0},
                      {"int_max", 2147483647}};
    EXPECT_EQ(requiredInt(row, "min"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(requiredInt(row, "min_real"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(requiredInt(row, "max"), std::numeric_limits<qint64>::max());
    // A real is accepted as an integer when it has no fraction: 12.0 reads as 12, whereas a qty of
    // 1.5 throws.
    EXPECT_EQ(requiredInt(row, "whole_real"), 12);
    EXPECT_EQ(requiredInt32(row, "int_max"), 2147483647);
    EXPECT_EQ(int32Or(row, "absent", 7), 7);
}

TEST(RowReadingTest, TextOrEmptyForgivesWhatTheStrictReadsRefuse)
{
    // One row with a value of each kind that matters here: text, null, number and array. The table
    // below also passes things that are no object at all.
    const Json row = {{"name", "Door"}, {"none", nullptr}, {"number", 12}, {"list", Json::array({"a"})}};
    struct Case
    {
        const char *name;
        Json row;
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {"a text", row, "name", QStringLiteral("Door")},
        {"missing", row, "absent", QString()},
        {"null", row, "none", QString()},
        {"a number is no text", row, "number", QString()},
        {"an array is no text", row, "list", QString()},
        {"a row that is none (an embedded row gone)", Json(nullptr), "name", QString()},
        {"a row that is no object", Json::array({row}), "name", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null QString equals an empty one, so this comparison does not tell which of the two
        // textOrEmpty returned.
        EXPECT_EQ(textOrEmpty(c.row, c.key), c.expected);
    }
    EXPECT_EQ(rowId(Json{{"id", "q1"}}), QStringLiteral("q1"));
    // A numeric id gives an empty text here, although QuoteRow::fromJson throws on the same value.
    EXPECT_EQ(rowId(Json{{"id", 7}}), QString());
}

TEST(RowReadingTest, TimesAndDaysFromTheirTexts)
{
    const QDateTime eightThirty(QDate(2026, 3, 7), QTime(8, 30), Qt::UTC);
    // The first three texts name one instant, since 10:30 at +02:00 is 08:30 UTC. A date alone
    // means midnight in local time, hence its expected value is built without a time spec.
    const std::vector<std::pair<QString, std::optional<QDateTime>>> times{
        {QStringLiteral("2026-03-07T08:30:00.000Z"), eightThirty},
        {QStringLiteral("2026-03-07T08:30:00Z"), eightThirty},
        {QStringLiteral("2026-03-07T10:30:00+02:00"), eightThirty},
        {QStringLiteral("2026-03-07T08:30:00.250Z"), eightThirty.addMSecs(250)},
        {QStringLiteral("2026-03-07"), QDateTime(QDate(2026, 3, 7), QTime(0, 0))},
        {QStringLiteral("yesterday"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[text, expected] : times) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QDateTime> time = parsedLocalTime(text);
        // Asserted rather than expected, because the lines below dereference both optionals.
        ASSERT_EQ(time.has_value(), expected.has_value());
        // Texts without a time end here; that localTime throws where parsedLocalTime returns
        // nothing is checked once after the loop.
        if (!time)
            continue;
        EXPECT_EQ(*time, *expected);
        EXPECT_EQ(time->timeSpec(), Qt::LocalTime);
        EXPECT_EQ(localTime(text), *time);
    }
    EXPECT_THROW(localTime(QStringLiteral("yesterday")), RowError);

    // The day is taken as written in the text. 23:30 UTC on 7 March is already 00:30 on 8 March at
    // +01:00, yet the expected day stays the 7th. 30 February has the right form but is no
    // calendar day, so it gives nothing.
    const std::vector<std::pair<QString, std::optional<QDate>>> days{
        {QStringLiteral("2026-03-07"), QDate(2026, 3, 7)},
        {QStringLiteral("2026-03-07T23:30:00.000Z"), QDate(2026, 3, 7)},
        {QStringLiteral("2026-02-30"), std::nullopt},
        {QStringLiteral("07.03.2026"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[text, expected] : days) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parsedDay(text), expected);
    }
}

TEST(QuoteItemTest, DefaultsAndMeta)
{
    QuoteItem item = QuoteItem::fromJson(itemJson());
    EXPECT_EQ(item.sort, 0);
    // The design of itemJson carries no meta, so reading falls back to a default ItemMeta, whose
    // kind is "window".
    EXPECT_EQ(item.meta, ItemMeta());
    EXPECT_EQ(item.meta.kind, "window");
    EXPECT_FALSE(item.manualPrice);
    EXPECT_EQ(item.qty, 2);

    Json row = itemJson();
    // The meta lives inside the design, not beside it. Its kind is "door" while the row's own kind
    // stays "window", so the check below shows that item.meta.kind comes from the design.
    row["design"]["meta"] = ItemMeta{"s1", "g1", "c1", "c2", "door"}.toJson();
    // An explicit null counts as no manual price, the same as a missing key.
    row["manual_price"] = nullptr;
    row["sort"] = 3;
    row["qty"] = 2.0;
    row["extras"] =
        Json::array({ItemExtra{"shutter", "Roll", 1, "pcs", 80, 40, QStringLiteral("a1")}.toJson()});
    item = QuoteItem::fromJson(row);
    EXPECT_EQ(item.meta.system, "s1");
    EXPECT_EQ(item.meta.kind, "door");
    EXPECT_FALSE(item.manualPrice);
    EXPECT_EQ(item.sort, 3);
    ASSERT_EQ(item.extras.size(), 1u);
    EXPECT_EQ(item.extras[0].articleId, QStringLiteral("a1"));
    // The meta key added to the design JSON does not disturb the geometry: the design read still
    // equals the plain one.
    EXPECT_EQ(item.design, engine::Design::single(1200, 1400));
}

TEST(ItemMetaTest, WritesAllFiveKeysInOrder)
{
    // Compared as text because comparing parsed JSON objects could hide a change in the order of
    // the keys.
    EXPECT_EQ(ItemMeta().toJson().dump(),
              R"({"system":"","glass":"","color_in":"","color_out":"","kind":"window"})");
    // A null Json, as for a design without meta, gives the defaults and does not throw.
    EXPECT_EQ(ItemMeta::fromJson(Json()), ItemMeta());
}

TEST(ItemExtraTest, JsonAndLabel)
{
    ItemExtra extra{"extension", "Profile", 1, "m", 10, 5, std::nullopt};
    // The unset articleId writes no key at all rather than null, and the whole numbers given above
    // are written as reals, such as 1.0.
    EXPECT_EQ(extra.toJson().dump(),
              R"({"kind":"extension","name":"Profile","qty":1.0,"unit":"m","price":10.0,"cost":5.0})");
    EXPECT_EQ(ItemExtra::fromJson(extra.toJson()), extra);
    struct Case
    {
        double qty;
        const char *unit;
        const char *label;
    };
    // A single piece shows the bare name, but 1 m keeps its quantity. Whole quantities print
    // without decimals and others with two, so 2.5 becomes 2.50. Negative zero must lose its sign,
    // and 1e20 lies beyond even an unsigned 64-bit integer, which ends near 1.8e19.
    for (const Case &c : std::vector<Case>{{1, "pcs", "Profile"},
                                           {1, "m", "Profile · 1 m"},
                                           {2.5, "m²", "Profile · 2.50 m²"},
                                           {3, "pcs", "Profile · 3 pcs"},
                                           {-0.0, "m", "Profile · 0 m"},
                                           // Beyond any integer type: written, never cast.
                                           {1e20, "m", "Profile · 100000000000000000000 m"}}) {
        SCOPED_TRACE(c.label);
        extra.qty = c.qty;
        extra.unit = QString::fromUtf8(c.unit);
        EXPECT_EQ(extra.label(), QString::fromUtf8(c.label));
    }
    // With no keys at all the extra still reads, and its kind becomes "other".
    EXPECT_EQ(ItemExtra::fromJson(Json::object()).kind, "other");
}

TEST(QuoteServiceTest, JsonAndCopyWith)
{
    // Leaves out qty and unit, so the JSON written below shows their defaults of 1.0 and
    // "paushall".
    const QuoteService service =
        QuoteService::fromJson(Json{{"kind", "montim"}, {"name", "Fit"}, {"price", 30}});
    EXPECT_EQ(service.toJson().dump(),
              R"({"kind":"montim","name":"Fit","qty":1.0,"unit":"paushall","price":30.0})");
    // An argument that is nullopt or left out keeps the current value; here qty and unit change
    // while kind, name and price stay.
    const QuoteService changed = service.copyWith(std::nullopt, 2.0, QStringLiteral("copë"));
    EXPECT_EQ(changed.kind, "montim");
    EXPECT_EQ(changed.name, "Fit");
    EXPECT_EQ(changed.qty, 2.0);
    EXPECT_EQ(changed.unit, "copë");
    EXPECT_EQ(changed.price, 30.0);
}

TEST(CompanyInfoTest, ReadingAndPrintRules)
{
    // Untidy on purpose: blanks around the colour, mixed phone separators, a bank account without
    // a bank, one with nothing but blanks, and a quote text made of spaces.
    Json row = {{"id", "co"},
                {"name", "Dritare"},
                {"brand_color", "  #123456 "},
                {"phone", "044 1; 044 2,\n 044 3"},
                {"bank_accounts", Json::array({{{"bank", "BKT"}, {"iban", "XK05"}},
                                               {{"iban", "XK06"}},
                                               {{"bank", "  "}, {"iban", ""}}})},
                {"quote_texts",
                 {{"sq", {{"intro", "Përshëndetje"}, {"terms", "  "}}}, {"en", {{"terms", "Terms"}}}}}};
    CompanyInfo info = CompanyInfo::fromJson(row);
    EXPECT_EQ(info.brandColor, QStringLiteral("#123456"));
    // Semicolons, commas and line breaks all separate numbers, and the empty piece between the
    // comma and the line break is dropped, which leaves three.
    EXPECT_EQ(info.phones(), (QStringList{"044 1", "044 2", "044 3"}));
    // A missing part takes its " · " with it, so the second account is its IBAN alone, and the
    // blank third account gives no line.
    EXPECT_EQ(info.bankLines(), (QStringList{"BKT · XK05", "XK06"}));
    EXPECT_FALSE(info.hideName());
    EXPECT_FALSE(info.bankOnTop());
    EXPECT_EQ(info.printName(), "Dritare");
    EXPECT_EQ(info.signedBy("signature"), "Dritare · signature");
    EXPECT_EQ(info.quoteText("sq", "intro"), QStringLiteral("Përshëndetje"));
    // A blank text counts as none. The next two checks cover a missing key and a missing language;
    // neither falls back to another language's text.
    EXPECT_EQ(info.quoteText("sq", "terms"), std::nullopt);
    EXPECT_EQ(info.quoteText("en", "intro"), std::nullopt);
    EXPECT_EQ(info.quoteText("de", "terms"), std::nullopt);
    EXPECT_EQ(info.vatRate, 0.0);
    EXPECT_TRUE(CompanyInfo::splitPhones(std::nullopt).isEmpty());
    EXPECT_TRUE(CompanyInfo::splitPhones(QString()).isEmpty());

    const QMap<QString, QByteArray> assets = {{"logo", "L"}, {"signature", "S"}, {"stamp", "T"}};
    // Without print options nothing is held back; this is the baseline for the two filtered
    // results below.
    EXPECT_EQ(info.printAssets(assets), assets);
    row["print_options"] = {{"hide_name", true}, {"hide_logo", true}, {"bank_top", true}, {"other", 1}};
    row["brand_color"] = "   ";
    info = CompanyInfo::fromJson(row);
    // A colour of blanks becomes no colour, not an empty text.
    EXPECT_EQ(info.brandColor, std::nullopt);
    EXPECT_TRUE(info.hideName());
    EXPECT_TRUE(info.bankOnTop());
    EXPECT_EQ(info.printName(), "");
    // With the name hidden its separator goes too, leaving the caption alone.
    EXPECT_EQ(info.signedBy("signature"), "signature");
    EXPECT_EQ(info.printAssets(assets), (QMap<QString, QByteArray>{{"signature", "S"}, {"stamp", "T"}}));
    EXPECT_EQ(info.printOptions["other"], 1);
    // Replaces the whole options object, so hide_logo is gone and the logo returns. hide_signature
    // takes out the stamp together with the signature.
    row["print_options"] = {{"hide_signature", true}};
    EXPECT_EQ(CompanyInfo::fromJson(row).printAssets(assets), (QMap<QString, QByteArray>{{"logo", "L"}}));
}

TEST(OrderRowsTest, OrderAndItems)
{
    const OrderRow order = OrderRow::fromJson({{"id", "o1"},
                                               {"number", "2026-0001"},
                                               {"status", "ready"},
                                               {"created_at", "2026-03-07T09:05:00Z"},
                                               {"due_date", "2026-04-01"}});
    EXPECT_FALSE(order.customer);
    EXPECT_EQ(order.dueDate, QDate(2026, 4, 1));
    EXPECT_EQ(order.quoteId, std::nullopt);

    const OrderItem item = OrderItem::fromJson(
        {{"id", "oi"},
         {"kind", "window"},
         {"position", "P1"},
         {"qty", 2},
         {"status", "new"},
         {"design", designJson()},
         {"bom",
          Json::array(
              {{{"article_id", "a"}, {"qty", 1.5}}, {{"qty", 3}}, {{"article_id", "b"}, {"qty", nullptr}}})},
         {"units", Json::array({{{"id", "u2"}, {"serial", 2}, {"code", "C2"}, {"status", "new"}},
                                {{"id", "u1"}, {"serial", 1}, {"code", "C1"}, {"status", "cut"}}})}});
    EXPECT_EQ(item.name, "");
    // The bom line without an article_id is dropped, while a null qty keeps its line and reads as
    // 0, so three input lines give {a, 1.5} and {b, 0}.
    EXPECT_EQ(item.bom, (std::vector<OrderItem::BomLine>{{"a", 1.5}, {"b", 0}}));
    ASSERT_EQ(item.units.size(), 2u);
    // The input lists serial 2 before serial 1; reading sorts the units by serial, so C2 ends up
    // second.
    EXPECT_EQ(item.units[0].serial, 1);
    EXPECT_EQ(item.units[1].code, "C2");
}

} // namespace
} // namespace mirovel::data
