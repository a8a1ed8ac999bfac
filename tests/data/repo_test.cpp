/*
 * Runs a data repository's calls end to end and checks both the values they return and the rows or
 * requests that result. Each call gives back an asynchronous result, which waitFor turns into a
 * plain value or a thrown BackendError or NetworkError, so a bare waitFor already demands success.
 * The fixture's faulty object sits on the request path: it records requests, cuts the connection,
 * or answers and refuses in the service's place. Tests that count requests therefore clear its
 * record first, and tests that go offline switch back before they need the service again.
 */
#include "client/errors.h"
#include "repo_fixture.h"

#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

namespace mirovel::data::test {
namespace {

// Adds nothing to the fixture; it gives the tests below their own suite name, while the shared
// state they use comes from RepoFixture.
class RepoTest : public RepoFixture
{
};

// Reduces customers to a sorted list of names, so a list it is compared with must be written in
// sorted order too.
QStringList names(const std::vector<Customer> &customers)
{
    QStringList list;
    for (const Customer &c : customers)
        list << c.name;
    // Rows made within one millisecond share their created_at; their order is free.
    list.sort();
    return list;
}

TEST_F(RepoTest, NewIdIsAVersion4Uuid)
{
    // Besides the version digit 4, the form demands a variant digit of 8, 9, a or b, lower case
    // throughout and no braces around the id.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // A variant digit left fully random would still pass one time in four, so a single id proves
    // little; fifty in a row make a lucky pass practically impossible.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(form.match(Repo::newId()).hasMatch());
    EXPECT_NE(Repo::newId(), Repo::newId());
    EXPECT_TRUE(repo->userId().has_value());
}

TEST_F(RepoTest, GenericRowsInsertUpdateRemove)
{
    // Each row names a freshly made company id that cannot be the test's own, so the later check
    // on company_id shows that insert overrides the caller's value instead of merely filling a
    // gap.
    for (int i = 0; i < 3; ++i)
        mirovel::test::waitFor(
            repo->insert(QStringLiteral("customers"), Json{{"name", "C" + std::to_string(i)},
                                                           {"company_id", Repo::newId().toStdString()}}));
    Json rows = mirovel::test::waitFor(repo->rows(
        QStringLiteral("customers"), Repo::RowsQuery{.select = QStringLiteral("id, name, company_id"),
                                                     .eq = Json::object(),
                                                     .order = QStringLiteral("name"),
                                                     .ascending = true,
                                                     .orderFirst = std::nullopt}));
    // The size is asserted, not just expected, because the lines below index into the array.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["name"], "C0");
    EXPECT_EQ(rows[2]["name"], "C2");
    for (const Json &row : rows)
        EXPECT_EQ(row["company_id"], companyId.toStdString()); // the caller's company id is replaced
    const QString id = QString::fromStdString(rows[1]["id"]);
    mirovel::test::waitFor(repo->update(QStringLiteral("customers"), id, Json{{"name", "Changed"}}));
    // The filter finds the row by its new name, so exactly one hit shows both that the update was
    // stored and that it left the other two rows alone.
    rows = mirovel::test::waitFor(
        repo->rows(QStringLiteral("customers"), Repo::RowsQuery{.select = QStringLiteral("*"),
                                                                .eq = Json{{"name", "Changed"}},
                                                                .order = QStringLiteral("created_at"),
                                                                .ascending = false,
                                                                .orderFirst = std::nullopt}));
    ASSERT_EQ(rows.size(), 1u);
    mirovel::test::waitFor(repo->remove(QStringLiteral("customers"), id));
    EXPECT_EQ(mirovel::test::waitFor(repo->rows(QStringLiteral("customers"))).size(), 2u);
    EXPECT_THROW(mirovel::test::waitFor(repo->insert(QStringLiteral("customers"), Json{{"nope", 1}})),
                 client::BackendError);
}

// Checks the two filters that go beyond equality: a column's value in a list, and a column that is
// not null.
TEST_F(RepoTest, RowsFilterByListsAndPresentValues)
{
    for (const auto &[name, city] : {std::pair<const char *, const char *>{"A", "Pejë"},
                                     {"B", nullptr},
                                     {"C", "Prizren"},
                                     {"D", "Gjakovë"}}) {
        Json row{{"name", name}};
        // The null pointer must be turned into a JSON null by hand, since building a JSON string
        // from a null char pointer is undefined behaviour. B's stored null is what the notNull
        // cases filter out.
        row["city"] = city ? Json(city) : Json(nullptr);
        mirovel::test::waitFor(repo->insert(QStringLiteral("customers"), row));
    }
    // Hides the free function names() within this test. It fixes the order by name, so each case
    // can compare lists directly without sorting them.
    const auto names = [this](Repo::RowsQuery query) {
        query.order = QStringLiteral("name");
        query.ascending = true;
        QStringList found;
        for (const Json &row : mirovel::test::waitFor(repo->rows(QStringLiteral("customers"), query)))
            found << QString::fromStdString(row["name"].get<std::string>());
        return found;
    };
    struct Case
    {
        const char *name;
        // Maps a column to the list of values it may have; an empty object sets no such condition.
        Json in;
        QStringList notNull;
        QStringList found;
    };
    // No row is called "x,y)"; it is there because its comma and bracket would split or close the
    // list early if they reached the filter unquoted. In the last case the list admits B and C,
    // and the null city then drops B, which shows that the two conditions are joined by "and".
    const std::vector<Case> cases = {
        {"one of a list", Json{{"name", {"A", "B", "x,y)"}}}, {}, {"A", "B"}},
        {"present values", Json::object(), {"city"}, {"A", "C", "D"}},
        {"both", Json{{"name", {"B", "C"}}}, {"city"}, {"C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Repo::RowsQuery query;
        query.in = c.in;
        query.notNull = c.notNull;
        EXPECT_EQ(names(query), c.found);
    }
}

// An image is kept under its kind, so a second save under the same kind replaces the first instead
// of adding another.
TEST_F(RepoTest, CompanyImages)
{
    EXPECT_TRUE(mirovel::test::waitFor(repo->assets()).isEmpty());
    // The first byte lies outside ASCII, so the comparison below also shows that the bytes come
    // back unchanged and are not treated as text. The two logos differ in their last byte alone,
    // which tells which save won.
    mirovel::test::waitFor(
        repo->saveAsset(QStringLiteral("logo"), QByteArray("\x89PNG1", 5), QStringLiteral("image/png")));
    mirovel::test::waitFor(
        repo->saveAsset(QStringLiteral("logo"), QByteArray("\x89PNG2", 5), QStringLiteral("image/png")));
    mirovel::test::waitFor(
        repo->saveAsset(QStringLiteral("stamp"), QByteArray("S"), QStringLiteral("image/png")));
    QMap<QString, QByteArray> images = mirovel::test::waitFor(repo->assets());
    EXPECT_EQ(images, (QMap<QString, QByteArray>{{"logo", QByteArray("\x89PNG2", 5)}, {"stamp", "S"}}));
    mirovel::test::waitFor(repo->deleteAsset(QStringLiteral("logo")));
    images = mirovel::test::waitFor(repo->assets());
    EXPECT_EQ(images.keys(), QStringList{QStringLiteral("stamp")});
}

TEST_F(RepoTest, CompanyInformationAndQuoteTexts)
{
    // Just two fields are passed. The name and VAT rate checked below are not among them, so they
    // show that saving part of the company leaves the rest in place.
    mirovel::test::waitFor(repo->saveCompany(Json{{"phone", "044 1; 044 2"}, {"quote_terms", "15 days"}}));
    CompanyInfo info = mirovel::test::waitFor(repo->company());
    EXPECT_EQ(info.name, "Dritare Sh.p.k.");
    // One stored text holds several numbers: it is split at the semicolon and the blank after it
    // is trimmed.
    EXPECT_EQ(info.phones(), (QStringList{"044 1", "044 2"}));
    EXPECT_EQ(info.vatRate, 18.0);
    mirovel::test::waitFor(
        repo->saveQuoteTexts(QStringLiteral("sq"), QStringLiteral("Hyrje"), QStringLiteral("Kushte")));
    mirovel::test::waitFor(
        repo->saveQuoteTexts(QStringLiteral("en"), QStringLiteral("Intro"), QStringLiteral("Terms")));
    info = mirovel::test::waitFor(repo->company());
    EXPECT_EQ(info.quoteText("sq", "terms"), QStringLiteral("Kushte"));
    EXPECT_EQ(info.quoteText("en", "intro"), QStringLiteral("Intro"));
}

TEST_F(RepoTest, TwoLanguagesSavedAtOnceBothStay)
{
    // Gives Albanian an older intro and terms, so that the pair of saves below has something to
    // replace and something to remove.
    mirovel::test::waitFor(repo->saveQuoteTexts(QStringLiteral("sq"), QStringLiteral("Hyrje e vjetër"),
                                                QStringLiteral("Kushte")));
    // Started together: each changes its own language alone, so neither puts back what the other
    // replaced.
    auto albanian = repo->saveQuoteTexts(QStringLiteral("sq"), QStringLiteral("Hyrje e re"), QString());
    auto english =
        repo->saveQuoteTexts(QStringLiteral("en"), QStringLiteral("Intro"), QStringLiteral("Terms"));
    // The waits come after both saves have started; waiting for the first before starting the
    // second would no longer test the overlap.
    mirovel::test::waitFor(albanian);
    mirovel::test::waitFor(english);
    const CompanyInfo info = mirovel::test::waitFor(repo->company());
    EXPECT_EQ(info.quoteText("sq", "intro"), QString::fromUtf8("Hyrje e re"));
    // The second Albanian save passed an empty terms text, which clears the stored "Kushte", so
    // the lookup yields no value rather than an empty string.
    EXPECT_EQ(info.quoteText("sq", "terms"), std::nullopt);
    EXPECT_EQ(info.quoteText("en", "intro"), QStringLiteral("Intro"));
}

TEST_F(RepoTest, CustomerRegisterAndSearch)
{
    // Without an id saveCustomer makes a new customer; with one, as further down, it changes the
    // given fields and leaves the others, so the name survives the phone update.
    const Customer saved = mirovel::test::waitFor(
        repo->saveCustomer(Json{{"name", "Arta Shpk"}, {"city", "Ferizaj"}, {"kind", "business"}}));
    EXPECT_EQ(saved.kind, "business");
    // These names hold quotes, brackets and a backslash, characters that also have a meaning in
    // the filter text the search has to build.
    customer(QStringLiteral("Blerim \"B\" (Ltd)"), QStringLiteral("Pejë"));
    customer(QStringLiteral("Lule\\Dardha"), QStringLiteral("Vushtrri"));
    const Customer changed = mirovel::test::waitFor(repo->saveCustomer(Json{{"phone", "049 111"}}, saved.id));
    EXPECT_EQ(changed.phone, QStringLiteral("049 111"));
    EXPECT_EQ(changed.name, "Arta Shpk");

    struct Case
    {
        const char *search;
        QStringList found;
    };
    // The search ignores case and looks beyond the name: "pejë" hits a city and "049" the phone
    // saved above. A comma between words works like a blank. The entry starting with x" would
    // close the quoted value and add a condition matching every name if it were not escaped;
    // finding nothing shows that it stays plain text.
    const std::vector<Case> cases = {
        {"", {"Arta Shpk", "Blerim \"B\" (Ltd)", "Lule\\Dardha"}},
        {"arta,shpk", {"Arta Shpk"}},
        {"arta shpk", {"Arta Shpk"}},
        {"\"B\" (Ltd)", {"Blerim \"B\" (Ltd)"}},
        {"dardha", {"Lule\\Dardha"}},
        // A backslash, like % and _, is searched as itself; it cannot end the value.
        {"e\\D", {"Lule\\Dardha"}},
        {"e%D", {}},
        {"L_le", {}},
        {"pejë", {"Blerim \"B\" (Ltd)"}},
        {"049", {"Arta Shpk"}},
        {"x\"),name.ilike.*", {}},
        {"a.b:c", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(names(mirovel::test::waitFor(repo->customers(QString::fromUtf8(c.search)))), c.found);
    }
    // A filtered search left the cached full list alone.
    faulty.setOffline(true);
    // The last search above found nothing, so had searches overwritten the cached list, this
    // offline read would give 0 customers instead of 3.
    EXPECT_EQ(mirovel::test::waitFor(repo->customers()).size(), 3u);
    faulty.setOffline(false);
    mirovel::test::waitFor(repo->deleteCustomer(saved.id));
    EXPECT_EQ(mirovel::test::waitFor(repo->customers()).size(), 2u);
}

// Follows one quote from creation through pricing and sending to an order. The steps build on each
// other, so a change to an early price or quantity shifts the figures expected further down.
TEST_F(RepoTest, OnlineQuoteOperations)
{
    const QString customerId = customer(QStringLiteral("Ilir"));
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(customerId, QStringLiteral("Shtëpia")));
    // The cache follows a direct write too; the service's row replaces the draft at the next read.
    EXPECT_EQ(offline->get(QStringLiteral("quote.") + quoteId).value_or(Json())["id"], quoteId.toStdString());
    QuoteRow quote = mirovel::test::waitFor(repo->quote(quoteId));
    EXPECT_EQ(quote.customer->name, "Ilir");
    EXPECT_NE(quote.number, "OFFLINE");

    // Two pieces at 100 each; this position and the service of 50 below make up the subtotal.
    const QString p1 = mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("A"), 100, 2)));
    mirovel::test::waitFor(
        repo->saveServices(quoteId, {QuoteService{"transport", "Van", 1, "paushall", 50}}));
    mirovel::test::waitFor(repo->updateQuote(quoteId, Json{{"discount_pct", 10}}));
    quote = mirovel::test::waitFor(repo->quote(quoteId));
    // 2 × 100 + 1 × 50 = 250; 10 percent off is 25, leaving 225; 18 percent VAT on that is 40.5,
    // and 225 + 40.5 = 265.5. VAT is thus taken after the discount.
    EXPECT_EQ(quote.subtotal, 250.0);
    EXPECT_EQ(quote.discount, 25.0);
    EXPECT_EQ(quote.vat, 40.5);
    EXPECT_EQ(quote.total, 265.5);
    ASSERT_EQ(quote.services.size(), 1u);

    // Sets the final amount directly, VAT included: 531 is 450 plus 18 percent, so it can be met
    // without a rounding remainder.
    mirovel::test::waitFor(repo->setQuoteTotal(quoteId, 531));
    EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).total, 531.0);
    mirovel::test::waitFor(repo->setQuoteStatus(quoteId, QStringLiteral("sent")));
    // The call passes just the status; the sent_at time is filled in along with it.
    Json row = serviceRows(QStringLiteral("quotes"), QStringLiteral("id"), quoteId)[0];
    EXPECT_EQ(row["status"], "sent");
    EXPECT_TRUE(row["sent_at"].is_string());

    EXPECT_EQ(mirovel::test::waitFor(repo->quotes()).size(), 1u);
    EXPECT_EQ(mirovel::test::waitFor(repo->quotes(customerId)).size(), 1u);
    // An id that belongs to no customer gives an empty list, not an error and not the unfiltered
    // list.
    EXPECT_TRUE(mirovel::test::waitFor(repo->quotes(Repo::newId())).empty());

    const QString orderId = mirovel::test::waitFor(repo->quoteToOrder(quoteId));
    const std::vector<OrderRow> orders = mirovel::test::waitFor(repo->orders());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].id, orderId);
    EXPECT_EQ(orders[0].customer->name, "Ilir");
    EXPECT_EQ(mirovel::test::waitFor(repo->order(orderId)).quoteId, quoteId);
    const std::vector<OrderItem> orderItems = mirovel::test::waitFor(repo->orderItems(orderId));
    ASSERT_EQ(orderItems.size(), 1u);
    // The position's quantity of 2 becomes two separate units, with serials counted from 1.
    EXPECT_EQ(orderItems[0].units.size(), 2u);
    EXPECT_EQ(orderItems[0].units[0].serial, 1);
    EXPECT_EQ(orderItems[0].meta.system, "sys1");

    // Turning the quote into an order makes it won: it leaves quotes_open, and its total of 531,
    // not the earlier 265.5, goes into quotes_won_value.
    const QMap<QString, double> figures = mirovel::test::waitFor(repo->dashboard());
    EXPECT_EQ(figures.value("customers"), 1.0);
    EXPECT_EQ(figures.value("quotes_open"), 0.0);
    EXPECT_EQ(figures.value("quotes_won_value"), 531.0);
    EXPECT_EQ(figures.value("orders_active"), 1.0);
    EXPECT_EQ(figures.value("orders_ready"), 0.0);
    // Five figures are checked by name above; the size guards against one being added or dropped
    // unnoticed.
    EXPECT_EQ(figures.size(), 6);
    EXPECT_EQ(mirovel::test::waitFor(repo->newMeasurements()), 0);
    (void)p1;
}

// Runs the same edits with and without a connection and holds both to the same final expectations,
// so local handling and the service must agree on labels, order, prices and costs.
TEST_F(RepoTest, PositionOperationsOnlineAndOffline)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        restart();
        const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
        // Reading the quote while still connected puts the service's row into the cache, so the
        // offline pass starts from that row and not from the draft.
        mirovel::test::waitFor(repo->quote(quoteId));
        if (!online)
            faulty.setOffline(true);
        // Notes, cost and bill of materials are set here because the copy made later must keep the
        // last two and drop the first.
        Repo::ItemInput first = window(quoteId, QStringLiteral("P-one"), 100);
        first.notes = QStringLiteral("corner");
        first.unitCost = 60;
        first.bom =
            Json::array({{{"article_id", "prof"}, {"qty", 4.8}, {"unit", "m"}, {"label", "Profile"}}});
        const QString p1 = mirovel::test::waitFor(repo->saveItem(first));
        const QString p2 =
            mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("P-two"), 50)));
        const QString glass =
            mirovel::test::waitFor(repo->saveGlass(Repo::GlassInput{.quoteId = quoteId,
                                                                    .glassId = QStringLiteral("g4"),
                                                                    .name = QStringLiteral("Float"),
                                                                    .width = 1000,
                                                                    .height = 500,
                                                                    .pricePerM2 = 40,
                                                                    .costPerM2 = 25,
                                                                    .pieces = 3,
                                                                    .itemId = std::nullopt}));
        std::vector<QuoteItem> items = mirovel::test::waitFor(repo->items(quoteId));
        ASSERT_EQ(items.size(), 3u);
        // The label comes from the place in the list: third position, hence P3. 1000 × 500 mm is
        // 0.5 m², so one pane costs 0.5 × 40 = 20 and three cost 60.
        EXPECT_EQ(items[2].position, "P3");
        EXPECT_EQ(items[2].unitPrice, 20.0);
        EXPECT_EQ(items[2].lineTotal, 60.0);
        EXPECT_EQ(items[2].meta.kind, "glass");

        // Saving P2 again keeps its label and place.
        Repo::ItemInput again = window(quoteId, QStringLiteral("P-two b"), 55);
        again.itemId = p2;
        mirovel::test::waitFor(repo->saveItem(again));
        // Copies the first position, P-one, and must run before that position is deleted below.
        const QString copy = mirovel::test::waitFor(
            repo->duplicateItem(quoteId, mirovel::test::waitFor(repo->items(quoteId))[0]));
        mirovel::test::waitFor(repo->setItemPrice(quoteId, p2, 70));
        mirovel::test::waitFor(repo->setItemName(quoteId, glass, QStringLiteral("Float 4mm")));
        mirovel::test::waitFor(repo->deleteItem(quoteId, p1));

        if (!online) {
            // One entry for each change made since the connection was cut: two windows, the glass,
            // the second save of P2, the copy, the price, the name and the deletion. Reads add
            // nothing, and the quote itself was created online. Another change in this block
            // alters the number.
            EXPECT_EQ(offline->pendingCount(), 8);
            // Keeps the total worked out without the service, to be compared with the service's
            // own once the queued changes have been sent.
            const QuoteRow local = mirovel::test::waitFor(repo->quote(quoteId));
            faulty.setOffline(false);
            mirovel::test::waitFor(offline->sync());
            waitSent();
            EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).total, local.total);
        }
        items = mirovel::test::waitFor(repo->items(quoteId));
        // The deletion closes the gap: P-two moves from P2 to P1, the glass from P3 to P2 and the
        // copy from P4 to P3. Labels count from 1 and sort counts from 0, so the copy has P3 and
        // sort 2.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].id, p2);
        EXPECT_EQ(items[0].position, "P1");
        EXPECT_EQ(items[0].name, "P-two b");
        EXPECT_EQ(items[0].unitPrice, 70.0);
        // Setting a price by hand also marks the position as manually priced.
        EXPECT_TRUE(items[0].manualPrice);
        EXPECT_EQ(items[1].id, glass);
        EXPECT_EQ(items[1].name, "Float 4mm");
        EXPECT_EQ(items[2].id, copy);
        EXPECT_EQ(items[2].position, "P3");
        EXPECT_EQ(items[2].sort, 2);
        EXPECT_EQ(items[2].name, "P-one");
        EXPECT_FALSE(items[2].notes);

        const std::map<QString, Json> costs = mirovel::test::waitFor(repo->itemCosts({glass, copy}));
        ASSERT_EQ(costs.size(), 2u);
        // Cost follows the same area as the price: 0.5 m² × 25 = 12.5 for one pane, whatever the
        // number of pieces.
        EXPECT_DOUBLE_EQ(costs.at(glass)["unit_cost"].get<double>(), 12.5);
        EXPECT_EQ(costs.at(glass)["bom"][0]["qty"], 0.5);
        // The label was made when the glass was saved, so it still says Float although the
        // position has since been renamed to Float 4mm.
        EXPECT_EQ(costs.at(glass)["bom"][0]["label"], "Float · 1000×500");
        // The copy keeps the original's cost and bill of materials.
        EXPECT_EQ(costs.at(copy)["unit_cost"], 60.0);
        EXPECT_EQ(costs.at(copy)["bom"], first.bom);
        faulty.setOffline(false);
    }
}

TEST_F(RepoTest, ItemCostsAskNothingForNoIdsAndReportFailures)
{
    // The record is emptied first, so that an empty list afterwards means the call itself sent
    // nothing.
    faulty.clearRequests();
    EXPECT_TRUE(mirovel::test::waitFor(repo->itemCosts({})).empty());
    EXPECT_TRUE(faulty.requests().isEmpty());
    faulty.setOffline(true);
    // Costs that cannot be fetched are reported as an error, not as an empty map, which a caller
    // could take for positions without costs.
    EXPECT_THROW(mirovel::test::waitFor(repo->itemCosts({Repo::newId()})), client::NetworkError);
    faulty.setOffline(false);
    // Refuses a single request to the costs table; a refusal must arrive as BackendError, distinct
    // from the NetworkError of a lost connection.
    faulty.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("quote_item_costs"));
    EXPECT_THROW(mirovel::test::waitFor(repo->itemCosts({Repo::newId()})), client::BackendError);
}

// Parameters heavy to make (a PDF in base64) are made and written off the UI thread, and the call
// carries exactly the body rpc() writes: p_ names, nulls and long texts as they are, none as {}.
TEST_F(RepoTest, ACallWhoseParametersAreMadeOffTheUiThreadSendsWhatRpcSends)
{
    const std::string longText(300'000, 'Q');
    const Json params{{"p_quote", "2026-0001"}, {"p_message", nullptr}, {"p_pdf", longText}};
    const QString procedure = QStringLiteral("send_quote_email");
    faulty.clearRequests();
    // The prepared answer covers three calls: the direct one, the one with made parameters and the
    // one without any. A further successful call here needs a higher count.
    faulty.answer(200, Json{{"ok", true}}, 3, procedure);
    const Json direct = mirovel::test::waitFor(repo->rpc(procedure, params));
    // Holds the thread that ran the maker. It is only compared, never dereferenced, so it does not
    // matter whether that thread still exists.
    QThread *madeOn = nullptr;
    // The parameters are captured by copy, but madeOn by reference: the maker writes it on another
    // thread, and the test reads it only after waitFor has returned. It must outlive the later
    // calls that reuse this maker.
    const std::function<Json()> make = [params, &madeOn] {
        madeOn = QThread::currentThread();
        return params;
    };
    EXPECT_EQ(direct, (Json{{"ok", true}}));
    EXPECT_EQ(mirovel::test::waitFor(repo->rpcOffThread(procedure, make)), direct);
    EXPECT_NE(madeOn, nullptr);
    EXPECT_NE(madeOn, QThread::currentThread());
    const std::function<Json()> none = [] { return Json(); };
    mirovel::test::waitFor(repo->rpcOffThread(procedure, none));
    ASSERT_EQ(faulty.requests().size(), 3);
    // Request 0 came from rpc() and request 1 from rpcOffThread(), so equal paths and bodies mean
    // that the service cannot tell the two ways apart.
    EXPECT_EQ(faulty.requests()[1].path, faulty.requests()[0].path);
    EXPECT_EQ(faulty.requests()[1].body, faulty.requests()[0].body);
    EXPECT_EQ(faulty.requests()[1].header("content-type"), "application/json");
    EXPECT_EQ(faulty.requests()[2].body, "{}");
    EXPECT_TRUE(repo->idle());

    // The service's refusal and a lost connection pass unchanged.
    faulty.refuse(403, QStringLiteral("42501"), 1, procedure);
    EXPECT_THROW(mirovel::test::waitFor(repo->rpcOffThread(procedure, make)), client::BackendError);
    faulty.setOffline(true);
    EXPECT_THROW(mirovel::test::waitFor(repo->rpcOffThread(procedure, make)), client::NetworkError);
    faulty.setOffline(false);
}

// Closing one read must take just that one off the quote's open list; the other stays, with its
// result as it was saved.
TEST_F(RepoTest, SketchReads)
{
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    const QString first = mirovel::test::waitFor(
        repo->saveSketchRead(QStringLiteral("cGhvdG8="), quoteId, Json{{"rows", Json::array()}}));
    const QString second =
        mirovel::test::waitFor(repo->saveSketchRead(QStringLiteral("cGhvdG8="), quoteId, Json{{"rows", 1}}));
    Json open = mirovel::test::waitFor(repo->openSketchReads(quoteId));
    ASSERT_EQ(open.size(), 2u);
    mirovel::test::waitFor(repo->closeSketchRead(first, true));
    open = mirovel::test::waitFor(repo->openSketchReads(quoteId));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["id"], second.toStdString());
    EXPECT_EQ(open[0]["result"], Json({{"rows", 1}}));
}

TEST_F(RepoTest, MembershipsAndAccount)
{
    // The user may not remove their own membership this way; the service refuses it. Leaving goes
    // through deleteMyAccount, which comes last because it takes away the account the test acts
    // as.
    EXPECT_THROW(mirovel::test::waitFor(repo->removeMember(*repo->userId())), client::BackendError);
    mirovel::test::waitFor(repo->deleteMyAccount());
}

TEST_F(RepoTest, ALongListGoesInRunsTheServiceTakesEachWholeOrNotAtAll)
{
    // Builds count rows and leaves the category out of the one at index refusedAt; -1 matches no
    // index, so every row is complete.
    const auto expenses = [](int count, int refusedAt) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i) {
            Json row{{"category", "materials"}, {"amount", 1.25}, {"spent_at", "2026-03-07"}};
            if (i == refusedAt)
                row.erase("category"); // a row the service refuses
            rows.push_back(std::move(row));
        }
        return rows;
    };
    // Counts on the service through the client rather than through repo, so the figure shows what
    // was really stored.
    const auto stored = [this] {
        client::Query query = client.from(QStringLiteral("expenses"));
        query.eq(QStringLiteral("company_id"), companyId.toStdString());
        return mirovel::test::waitFor(query.count());
    };
    // Gives the number of rows in each recorded insert request, in the order sent; other requests,
    // such as the count above, are passed over.
    const auto runs = [this] {
        std::vector<std::size_t> sizes;
        for (const backend::Request &request : faulty.requests())
            if (request.method == "POST" && request.path.endsWith(QLatin1String("/expenses")))
                sizes.push_back(Json::parse(request.body.toStdString()).size());
        return sizes;
    };

    faulty.clearRequests();
    mirovel::test::waitFor(repo->insertAll(QStringLiteral("expenses"), expenses(2345, -1)));
    // 2345 rows are cut into 1000 + 1000 + 345.
    EXPECT_EQ(runs(), (std::vector<std::size_t>{1000, 1000, 345}));
    EXPECT_EQ(stored(), 2345);

    // The second run is refused whole: the first stays, the third is not sent.
    faulty.clearRequests();
    // Index 1500 falls in the second run, which holds rows 1000 to 1999.
    EXPECT_THROW(mirovel::test::waitFor(repo->insertAll(QStringLiteral("expenses"), expenses(2500, 1500))),
                 client::BackendError);
    EXPECT_EQ(runs(), (std::vector<std::size_t>{1000, 1000}));
    // The 999 complete rows that shared a run with the refused one are not stored either, so the
    // count grows by the first run alone, to 3345.
    EXPECT_EQ(stored(), 2345 + 1000);

    // Exactly one run's worth is one request; nothing is no request.
    faulty.clearRequests();
    // A full run must not be followed by an empty one, and the empty list after it must succeed
    // without sending anything; the single entry below covers both calls.
    mirovel::test::waitFor(repo->insertAll(QStringLiteral("expenses"), expenses(1000, -1)));
    mirovel::test::waitFor(repo->insertAll(QStringLiteral("expenses"), Json::array()));
    EXPECT_EQ(runs(), (std::vector<std::size_t>{1000}));
}

} // namespace
} // namespace mirovel::data::test
