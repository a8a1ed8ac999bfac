/*
 * Checks the call that turns a measurement into a draft quote, from the HTTP request down to the
 * stored rows. The fixture seeds a company, three users of different roles and a sent visit; tests
 * add rows straight to the store, send the conversion as one of the users and read the tables back
 * with SQL. One call writes customer, quote, positions, costs and the link on the visit, so what
 * matters is that they appear together or not at all. A derived fixture sends two calls at once to
 * a shared database.
 */
#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "service_fixture.h"

#include <stdexcept>
#include <string>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** A company with an owner, a sales member and a field member, and a measurement sent from the field. */
class QuoteFromMeasurementTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("en"));
        company = companyOf(owner);
        sales = memberOf(company, QStringLiteral("sales@b.co"), "sales");
        field = memberOf(company, QStringLiteral("field@b.co"), "field");
        // The blanks around name and address exercise trimming: the customer must be stored as
        // "Arben Krasniqi" at "Rruga B 12". sent_at makes this a sent measurement; without it the
        // conversion answers 409 not_sent.
        visit = addVisit(Json{{"contact_name", "  Arben Krasniqi "},
                              {"contact_phone", "+383 44 123 456"},
                              {"address", " Rruga B 12 "},
                              {"sent_at", "2026-03-06T10:00:00.000Z"}});
    }

    TestUser memberOf(const QString &companyId, const QString &email, const char *role)
    {
        const TestUser user = confirmedUser(email);
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", companyId.toStdString()},
                       {"user_id", user.id.toStdString()},
                       {"role", role},
                       {"is_active", true}});
        return user;
    }

    // Writes a visit straight into the store and returns its id. An empty companyId stands for the
    // fixture's company, and a company_id in values is overwritten either way. A missing kind
    // becomes "measurement", while a given one stays, which the refusal test needs for its
    // installation.
    QString addVisit(Json values, const QString &companyId = {})
    {
        values["company_id"] = (companyId.isEmpty() ? company : companyId).toStdString();
        if (!values.contains("kind"))
            values["kind"] = "measurement";
        return textOf(insertRow(service().store(), QStringLiteral("visits"), values)["id"]);
    }

    void addCustomer(const Json &values, const QString &createdAt)
    {
        Json row = values;
        row["company_id"] = company.toStdString();
        row["created_at"] = createdAt.toStdString();
        insertRow(service().store(), QStringLiteral("customers"), row);
    }

    // Builds a repeatable id from a number padded to twelve digits: uuid(1) ends in 000000000001.
    // Tests can therefore name an expected id without looking it up.
    static std::string uuid(int n)
    {
        return QStringLiteral("7a1c2a9e-4b7d-4c1e-9a2b-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString();
    }

    /** One priced position as the app sends it. */
    static Json item(int n, Json changes = Json::object())
    {
        // Position ids start from 100 + n, away from the small numbers used for quotes: item(1)
        // has uuid(101) while the default quote has uuid(1).
        Json row{{"id", uuid(100 + n)},
                 {"kind", "window"},
                 {"name", "Window, 2 sashes"},
                 {"qty", 1},
                 {"design", Json{{"width", 1200.0}, {"height", 1400.0}}},
                 {"width_mm", 1200},
                 {"height_mm", 1400},
                 {"unit_price", 250.5},
                 {"notes", nullptr},
                 {"extras", Json::array()},
                 {"unit_cost", 120.0},
                 {"bom", Json::array()}};
        // A change replaces the whole value under its key, nested objects and lists included. It
        // may also bring a value of the wrong type, as the refusal cases do for qty and id.
        for (const auto &[key, value] : changes.items())
            row[key] = value;
        return row;
    }

    Response convert(const QString &visitId, const Json &items, const TestUser &who, int quote = 1)
    {
        return rpc(QStringLiteral("quote_from_measurement"),
                   Json{{"p_visit", visitId.toStdString()},
                        {"p_quote", uuid(quote)},
                        {"p_title", "Measurement · Rruga B 12"},
                        {"p_items", items}},
                   who);
    }

    // Gives -1 when no row comes back, which no COUNT(*) can equal, so a query without an answer
    // cannot pass for an expected 0.
    int count(const QString &sql, const QVariantList &binds = {})
    {
        StoreQuery query = service().store().exec(sql, binds);
        return query.next() ? query.value(0).toInt() : -1;
    }

    /** Nothing of a conversion is stored: no customer, quote, position, cost row or link. */
    void expectNothingWritten()
    {
        // Table names cannot be bound as SQL parameters, so they are joined into the text from
        // this fixed list. The check is meaningful only in tests that have stored no customer or
        // quote themselves.
        for (const char *table : {"customers", "quotes", "quote_items", "quote_item_costs"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM visits WHERE quote_id IS NOT NULL")), 0);
    }

    /** Stores `text` in a visit's column as a store written before the column's bound would hold it. */
    void storeEarlier(const QString &visitId, const char *column, const std::string &text)
    {
        // The column name goes into the SQL text because only values can be bound. The plain
        // UPDATE does not pass through the request that refuses a contact of 255 characters.
        service().store().exec(
            QStringLiteral("UPDATE visits SET %1 = ? WHERE id = ?").arg(QLatin1String(column)),
            {QString::fromStdString(text), visitId});
    }

    /** A write to `visits` over the wire: an insert, or an update of the visit `id`. */
    Response writeVisit(const QByteArray &method, const Json &values, const TestUser &who,
                        const QString &id = {})
    {
        QList<std::pair<QString, QString>> query;
        if (!id.isEmpty())
            query.append({QStringLiteral("id"), QStringLiteral("eq.") + id});
        return call(method, QStringLiteral("/rest/v1/visits"), values, who.accessToken, query);
    }

    Json visitRow(const QString &id)
    {
        return *selectRow(service().store(), QStringLiteral("visits"), QStringLiteral("id = ?"), {id});
    }

    TestUser owner;
    TestUser sales;
    TestUser field;
    QString company;
    QString visit;
};

} // namespace

// Follows one conversion into each table it writes, then repeats it. The first position costs 2 ×
// 250.5 = 501 and the second 99.99, which makes the subtotal 600.99.
TEST_F(QuoteFromMeasurementTest, WritesCustomerQuotePositionsAndTheLinkInOneCall)
{
    // item(1) changes only qty and name, item(2) also kind, price, notes and bill of materials.
    // What stays unchanged, such as width_mm 1200 and unit_cost 120, must reach the tables from
    // the defaults of item().
    const Json items = Json::array(
        {item(1, {{"qty", 2}, {"name", "Kitchen · Window, 2 sashes"}}),
         item(2, {{"kind", "fixed"},
                  {"name", "Fixed window"},
                  {"unit_price", 99.99},
                  {"notes", "low sill"},
                  {"bom",
                   Json::array({{{"article_id", "a"}, {"qty", 1.5}, {"unit", "m"}, {"label", "Frame"}}})}})});
    const Response made = convert(visit, items, owner);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const QString quoteId = QString::fromStdString(made.bodyJson().get<std::string>());
    EXPECT_EQ(quoteId.toStdString(), uuid(1));

    const Json quote =
        *selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"), {quoteId});
    EXPECT_EQ(quote["title"], "Measurement · Rruga B 12");
    EXPECT_EQ(quote["status"], "draft");
    EXPECT_EQ(quote["number"], "2026-0001");
    EXPECT_EQ(quote["subtotal"], 2 * 250.5 + 99.99);
    const Json customer = *selectRow(service().store(), QStringLiteral("customers"), QStringLiteral("id = ?"),
                                     {textOf(quote["customer_id"])});
    EXPECT_EQ(customer["name"], "Arben Krasniqi");
    EXPECT_EQ(customer["phone"], "+383 44 123 456");
    EXPECT_EQ(customer["address"], "Rruga B 12");

    const auto positions = selectRows(service().store(), QStringLiteral("quote_items"),
                                      QStringLiteral("quote_id = ?"), {quoteId}, QStringLiteral("sort"));
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(positions[0]["position"], "P1");
    EXPECT_EQ(positions[0]["name"], "Kitchen · Window, 2 sashes");
    EXPECT_EQ(positions[0]["qty"], 2);
    EXPECT_EQ(positions[0]["line_total"], 501.0);
    EXPECT_EQ(positions[1]["position"], "P2");
    EXPECT_EQ(positions[1]["sort"], 1);
    EXPECT_EQ(positions[1]["kind"], "fixed");
    EXPECT_EQ(positions[1]["notes"], "low sill");
    EXPECT_EQ(positions[1]["width_mm"], 1200);
    const Json cost = *selectRow(service().store(), QStringLiteral("quote_item_costs"),
                                 QStringLiteral("item_id = ?"), {textOf(positions[1]["id"])});
    EXPECT_EQ(cost["unit_cost"], 120.0);
    EXPECT_EQ(cost["bom"][0]["label"], "Frame");
    EXPECT_EQ(visitRow(visit)["quote_id"], uuid(1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'quote'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'customer'")), 1);

    // A repeat (its answer lost) writes nothing and answers the quote made, whatever it brings.
    const Response again = convert(visit, Json::array({item(7)}), owner, 2);
    ASSERT_EQ(again.status, 200) << again.body.toStdString();
    // The repeat sent uuid(2) and another position, yet uuid(1) comes back: the stored quote wins
    // over the request, and the counts stay at 1, 2 and 1.
    EXPECT_EQ(again.bodyJson(), uuid(1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quotes")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
}

// Probes the bound from both sides for each column: 255 characters are refused with 22001, 254 are
// stored. The digits serve as a name as well as a phone, so one loop covers both.
TEST_F(QuoteFromMeasurementTest, AVisitsContactIsBoundAsACustomersNameAndPhone)
{
    for (const char *column : {"contact_name", "contact_phone"}) {
        SCOPED_TRACE(column);
        Json values{{"company_id", company.toStdString()}, {"kind", "measurement"}};
        values[column] = std::string(255, '7');
        expectError(writeVisit("POST", values, field), 400, "22001", column);
        values[column] = std::string(254, '7');
        EXPECT_EQ(writeVisit("POST", values, field).status, 201);
    }

    // A contact stored before the bound does not lock the rest of its row: the agenda still moves it.
    const QString earlier = addVisit(Json{{"created_by", field.id.toStdString()}});
    // Plants 300 characters, more than a request may write. A PATCH of the status alone must pass
    // because it leaves the name untouched, but one that sends a name is held to the bound, even
    // when its 255 characters are fewer than those stored.
    storeEarlier(earlier, "contact_name", std::string(300, 'n'));
    EXPECT_EQ(writeVisit("PATCH", Json{{"status", "in_progress"}}, field, earlier).status, 204);
    EXPECT_EQ(visitRow(earlier)["contact_name"], std::string(300, 'n')) << "kept as stored";
    expectError(writeVisit("PATCH", Json{{"contact_name", std::string(255, 'n')}}, field, earlier), 400,
                "22001");
}

// The conversion cuts a contact to 254 characters and keeps the uncut text in the customer's
// notes, so nothing is lost. Characters count, not bytes or UTF-16 units: the kept name has 254
// characters, but 255 units and 257 bytes. A cut by units would split the house in two.
TEST_F(QuoteFromMeasurementTest, AContactStoredLongerThanACustomerTakesStillBecomesAQuote)
{
    // 253 letters, a house of two UTF-16 units as the 254th character, then more.
    const std::string house = "\xf0\x9f\x8f\xa0";
    const std::string longName = std::string(253, 'a') + house + " Krasniqi e gjatë";
    const std::string keptName = std::string(253, 'a') + house;
    const std::string longPhone = "044 " + std::string(300, '1');
    struct Case
    {
        const char *name;
        std::string contactName;
        std::string contactPhone;
        std::string customerName;
        Json customerPhone;
        Json customerNotes; // the whole texts that were cut
    };
    // The long phone has 4 + 300 = 304 characters and is cut to "044 " and 250 ones. Without a
    // name the cut phone also serves as the name, and the notes hold the full phone once. When
    // both are too long, the notes hold name and phone on separate lines.
    const std::vector<Case> cases = {
        {"a long name", longName, "-", keptName, "-", longName},
        {"a long phone, no name", "", longPhone, longPhone.substr(0, 254), longPhone.substr(0, 254),
         longPhone},
        {"both long", longName, longPhone, keptName, longPhone.substr(0, 254), longName + "\n" + longPhone},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A customer from the round before could match, and then nothing new would be recorded.
        // The links go first, then the quotes, then the customers, so no row is left pointing at a
        // deleted one.
        service().store().exec(QStringLiteral("UPDATE visits SET quote_id = NULL"));
        service().store().exec(QStringLiteral("DELETE FROM quotes"));
        service().store().exec(QStringLiteral("DELETE FROM customers"));
        const QString id = addVisit(Json{{"sent_at", "2026-03-06T10:00:00.000Z"}});
        storeEarlier(id, "contact_name", c.contactName);
        storeEarlier(id, "contact_phone", c.contactPhone);
        const Response made = convert(id, Json::array({item(1)}), owner, 10 + ++n);
        ASSERT_EQ(made.status, 200) << made.body.toStdString();
        const QList<Json> customers =
            selectRows(service().store(), QStringLiteral("customers"), QStringLiteral("1 = 1"));
        ASSERT_EQ(customers.size(), 1);
        EXPECT_EQ(customers[0]["name"], c.customerName);
        EXPECT_EQ(customers[0]["phone"], c.customerPhone);
        EXPECT_EQ(customers[0]["notes"], c.customerNotes);
        EXPECT_EQ(visitRow(id)["quote_id"], made.bodyJson());
    }

    // The next measurement of that customer finds the customer recorded from the cut name.
    const QString again = addVisit(Json{{"sent_at", "2026-03-07T10:00:00.000Z"}});
    // This name differs from the earlier one only after the 254th character. The visit has no
    // phone, so the name decides, and it matches only if it is cut before the comparison; the
    // whole text would record a second customer.
    storeEarlier(again, "contact_name", longName + " (2)");
    const Response second = convert(again, Json::array({item(2)}), owner, 20);
    ASSERT_EQ(second.status, 200) << second.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT customer_id) FROM quotes")), 1);
}

TEST_F(QuoteFromMeasurementTest, AnAddressAsLongAsItsColumnTakesGivesATitleCutAtTheTitlesBound)
{
    const std::string address(20'000, 'r');
    const QString id = addVisit(Json{{"address", address}, {"sent_at", "2026-03-06T10:00:00.000Z"}});
    const Response made = rpc(QStringLiteral("quote_from_measurement"),
                              Json{{"p_visit", id.toStdString()},
                                   {"p_quote", uuid(1)},
                                   {"p_title", "Measurement · " + address},
                                   {"p_items", Json::array()}},
                              owner);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const Json quote = *selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"),
                                  {QString::fromStdString(uuid(1))});
    // "Measurement · " adds 14 characters to the 20,000 of the address, so 14 letters fall off the
    // end. substr() counts bytes, and 20,000 characters with one two-byte dot are 20,001 bytes.
    EXPECT_EQ(quote["title"], ("Measurement · " + address).substr(0, 20'000 + 1))
        << "the middle dot has two bytes";
    EXPECT_EQ(characterCount(textOf(quote, "title")), 20'000);
}

// A text too long for a notification must be cut and must not make the visit's own request fail.
// "Test User · " has 12 characters, so the full body would have 20,012, and 19,988 letters of the
// address remain.
TEST_F(QuoteFromMeasurementTest, AMeasurementSentWithTheLongestAddressStillTellsTheOffice)
{
    // The notification names the sender and the address: together longer than a notification holds.
    const Response sent = writeVisit("POST",
                                     Json{{"company_id", company.toStdString()},
                                          {"kind", "measurement"},
                                          {"address", std::string(20'000, 'r')},
                                          {"sent_at", "2026-03-07T10:00:00.000Z"}},
                                     field);
    ASSERT_EQ(sent.status, 201) << sent.body.toStdString();
    const QList<Json> told = selectRows(service().store(), QStringLiteral("notifications"),
                                        QStringLiteral("kind = 'measurement_sent'"));
    ASSERT_EQ(told.size(), 2) << "the owner and the seller";
    for (const Json &notification : told) {
        EXPECT_EQ(characterCount(textOf(notification, "body")), 20'000);
        EXPECT_EQ(textOf(notification, "body").left(13), QStringLiteral("Test User · r"));
    }
}

// Phones are compared by their digits, at most the last eight: "+383 44 123 456" and "044123456"
// both end in 44123456 and match. If either side has no digits, the names are compared without
// regard to outer blanks or letter case.
TEST_F(QuoteFromMeasurementTest, FindsTheCustomerByPhoneDigitsOrNameAmongAllTheCompanysCustomers)
{
    struct Case
    {
        const char *name;
        const char *contactName;
        const char *contactPhone;
        Json customers;       // oldest first
        const char *expected; // the matched customer's name; "" when the quote has no customer
        int recorded;         // customers recorded by the call
    };
    // The first case has a different name too, which shows that a matching phone is enough. In the
    // last, the phones differ and the name is empty, so neither rule finds Arben and a customer
    // named by the phone is recorded.
    const std::vector<Case> cases = {
        {"last eight digits whatever the prefix", "Someone Else", "+383 44 123 456",
         Json::array({{{"name", "Arben"}, {"phone", "044123456"}}}), "Arben", 0},
        {"a short phone matches the end", "X", "23456",
         Json::array({{{"name", "Arben"}, {"phone", "044 123 456"}}}), "Arben", 0},
        {"a phone without digits compares names", "  arben KRASNIQI ", "-",
         Json::array({{{"name", "Arben Krasniqi"}, {"phone", "044123456"}}}), "Arben Krasniqi", 0},
        {"a customer phone without digits compares names", "Arben", "044123456",
         Json::array({{{"name", " ARBEN "}, {"phone", "n/a"}}}), " ARBEN ", 0},
        {"the newest of two matches", "", "044123456",
         Json::array(
             {{{"name", "Old"}, {"phone", "044123456"}}, {{"name", "New"}, {"phone", "+38344123456"}}}),
         "New", 0},
        {"only a phone records a customer named by it", "", " 049 555 111 ", Json::array(), "049 555 111", 1},
        {"neither name nor phone: no customer", " ", "", Json::array({{{"name", "Arben"}}}), "", 0},
        {"another phone and no name is a new customer", "", "049555111",
         Json::array({{{"name", "Arben"}, {"phone", "044123456"}}}), "049555111", 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        service().store().exec(QStringLiteral("UPDATE visits SET quote_id = NULL"));
        service().store().exec(QStringLiteral("DELETE FROM quotes"));
        service().store().exec(QStringLiteral("DELETE FROM customers"));
        int day = 1;
        // Dates the first customer 2026-01-01 and the next 2026-01-02, so list order is age order.
        // The case with two matches depends on it: "New" comes second and must win.
        for (const Json &customer : c.customers)
            addCustomer(customer,
                        QStringLiteral("2026-01-%1T00:00:00.000Z").arg(day++, 2, 10, QLatin1Char('0')));
        const QString id = addVisit(Json{{"contact_name", c.contactName},
                                         {"contact_phone", c.contactPhone},
                                         {"sent_at", "2026-03-06T10:00:00.000Z"}});
        const Response made = convert(id, Json::array(), owner, 10 + n);
        ASSERT_EQ(made.status, 200) << made.body.toStdString();
        const Json quote = *selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"),
                                      {QString::fromStdString(made.bodyJson().get<std::string>())});
        // With neither name nor phone there is nothing to call a customer by; the quote is still
        // made, with a null customer_id.
        if (*c.expected == '\0') {
            EXPECT_TRUE(quote["customer_id"].is_null());
        } else {
            const Json customer = *selectRow(service().store(), QStringLiteral("customers"),
                                             QStringLiteral("id = ?"), {textOf(quote["customer_id"])});
            EXPECT_EQ(customer["name"], c.expected);
        }
        // Seeded customers plus those the call added. A match adds none, so a duplicate of a
        // customer already found would show up here.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")),
                  int(c.customers.size()) + c.recorded);
        // The link is made even without a single priced position.
        EXPECT_EQ(visitRow(id)["quote_id"], made.bodyJson());
    }
}

// The 600 newer customers share neither phone ending nor name with the visit. A search limited to
// the latest few hundred rows would miss Arben and record him again, giving 602 customers where
// 601 are expected.
TEST_F(QuoteFromMeasurementTest, AReturningCustomerIsFoundBehindFiveHundredNewerOnes)
{
    addCustomer(Json{{"name", "Arben"}, {"phone", "044 123 456"}},
                QStringLiteral("2025-01-01T00:00:00.000Z"));
    QList<Json> newer;
    for (int i = 0; i < 600; ++i)
        newer.append(Json{{"company_id", company.toStdString()},
                          {"name", "Customer " + std::to_string(i)},
                          {"phone", "049" + std::to_string(100000 + i)},
                          {"created_at", "2026-02-01T00:00:00.000Z"}});
    insertRows(service().store(), QStringLiteral("customers"), newer);
    const Response made = convert(visit, Json::array(), owner);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 601);
    StoreQuery linked = service().store().exec(
        QStringLiteral("SELECT c.name FROM quotes q JOIN customers c ON c.id = q.customer_id"));
    ASSERT_TRUE(linked.next());
    EXPECT_EQ(linked.value(0).toString(), QStringLiteral("Arben"));
}

// Refusals by caller come in two forms. A member without the right role gets 403, while a visit
// outside the caller's company gets the same 404 as one that does not exist, so the answer does
// not reveal whether the id is in use.
TEST_F(QuoteFromMeasurementTest, RefusalsWriteNothing)
{
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@c.co"));
    const QString otherCompany = companyOf(stranger, QStringLiteral("Other"));
    // This visit is a sent measurement, so only its company can be the reason for the refusal. Of
    // the next two, one lacks sent_at and the other has it but is of another kind, which covers
    // both conditions behind not_sent.
    const QString theirs = addVisit(Json{{"sent_at", "2026-03-06T10:00:00.000Z"}}, otherCompany);
    const QString draft = addVisit(Json{{"contact_name", "Draft"}});
    const QString installation =
        addVisit(Json{{"kind", "installation"}, {"sent_at", "2026-03-06T10:00:00.000Z"}});
    Json tooMany = Json::array();
    // The 501 positions have different ids, so they are refused for their number and not for a
    // repeated id.
    for (int i = 0; i < 501; ++i)
        tooMany.push_back(item(i));

    struct Case
    {
        const char *name;
        QString visit;
        Json items;
        const TestUser *who;
        int status;
        const char *code;
    };
    // Several cases put a good item(1) before the bad position, so a conversion that stored rows
    // as it went and did not take them back would leave some for expectNothingWritten() to find.
    // The codes tell the rules apart: 23514 for a value or count out of bounds, 23505 for a
    // repeated id, validation_failed for a wrong shape, such as the text "2" as a quantity.
    const std::vector<Case> cases = {
        {"a field member", visit, Json::array({item(1)}), &field, 403, "42501"},
        {"another company's visit", theirs, Json::array({item(1)}), &owner, 404, "not_found"},
        {"a stranger to the company", visit, Json::array({item(1)}), &stranger, 404, "not_found"},
        {"a missing visit", QStringLiteral("3f0c2a9e-4b7d-4c1e-9a2b-000000000999"), Json::array(), &owner,
         404, "not_found"},
        {"an unsent measurement", draft, Json::array({item(1)}), &owner, 409, "not_sent"},
        {"not a measurement", installation, Json::array({item(1)}), &owner, 409, "not_sent"},
        {"a quantity the service refuses", visit, Json::array({item(1), item(2, {{"qty", 20000}})}), &owner,
         400, "23514"},
        {"a price beyond the bound", visit, Json::array({item(1, {{"unit_price", 2e9}})}), &owner, 400,
         "23514"},
        {"a position of another shape", visit, Json::array({item(1, {{"qty", "2"}})}), &owner, 400,
         "validation_failed"},
        {"a position id that is no uuid", visit, Json::array({item(1, {{"id", "p1"}})}), &owner, 400,
         "validation_failed"},
        {"two positions of one id", visit, Json::array({item(1), item(1)}), &owner, 409, "23505"},
        {"more positions than a quote holds", visit, tooMany, &owner, 400, "23514"},
        {"a size no system makes", visit,
         Json::array({item(1), item(2, {{"width_mm", 99999}, {"height_mm", 99999}})}), &owner, 400, "23514"},
        {"a millimetre higher than a system makes", visit, Json::array({item(1, {{"height_mm", 4001}})}),
         &owner, 400, "23514"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError(convert(c.visit, c.items, *c.who), c.status, c.code);
        expectNothingWritten();
    }
    // The other company keeps its own quote counter untouched too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM counters")), 0);
}

TEST_F(QuoteFromMeasurementTest, AFailureHalfWayLeavesNoHalfQuoteAndTheRetryMakesOne)
{
    int items = 0;
    // The hook receives the name of a step. The && stops at a name that does not match, so items
    // counts position steps only and the second of them throws.
    service().procedures().setStepHook([&](const QString &step) {
        if (step == QLatin1String("quote_from_measurement:item") && ++items == 2)
            throw std::runtime_error("crash between two positions");
    });
    expectError(convert(visit, Json::array({item(1), item(2)}), owner), 500, "internal");
    expectNothingWritten();
    // The hook refers to the local items, so it must be gone before the test returns. The retry
    // sends the same quote and position ids again, as a client repeating its request would, and
    // must not collide with anything from the failed call.
    service().procedures().setStepHook({});
    const Response made = convert(visit, Json::array({item(1), item(2)}), owner);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
}

// The owner's unit_cost of 120 is stored as sent in the first test; a seller's 999 is not. item(1)
// has an empty bill of materials, so the computed cost is 0, and a cost row holding that 0 must
// still exist.
TEST_F(QuoteFromMeasurementTest, ASellerWithoutCostRightsGetsCostsFromTheBillOfMaterials)
{
    // The cost a seller sends is never kept: it comes from the articles' costs (none here).
    const Response made = convert(visit, Json::array({item(1, {{"unit_cost", 999.0}})}), sales);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs WHERE unit_cost = 0")), 1);
}

namespace {

/** The same on a database that several services open at once, as the threads of a server do. */
class SharedQuoteFromMeasurementTest : public QuoteFromMeasurementTest
{
protected:
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }
};

} // namespace

TEST_F(SharedQuoteFromMeasurementTest, TwoConversionsOfOneMeasurementAtOnceMakeOneQuote)
{
    const Json params{{"p_visit", visit.toStdString()},
                      {"p_quote", uuid(1)},
                      {"p_title", "Measurement"},
                      {"p_items", Json::array({item(1)})}};
    std::vector<std::string> answers;
    for (const Response &answer :
         callTogether(2, QStringLiteral("/rest/v1/rpc/quote_from_measurement"), params, owner.accessToken,
                      QStringLiteral("quote_from_measurement:customer"), 500))
        answers.push_back(std::to_string(answer.status) + " " + answer.body.toStdString());
    // The body is a JSON string, hence the quotes around the id. Both answers must be this same
    // 200: the call that finds the measurement already converted reports the stored quote, not a
    // conflict. As both are equal, the order in which they arrive does not matter.
    const std::string made = "200 \"" + uuid(1) + "\"";
    EXPECT_EQ(answers, (std::vector<std::string>{made, made}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quotes")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
}
