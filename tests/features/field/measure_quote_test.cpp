/*
 * Follows a measurement from its stored lines to a quote. measurementPositions prices the lines
 * against a catalogue, and quoteFromMeasurement has the service turn the measurement into a
 * customer, a quote and its items, linked to the visit. The tests look at both ends, the priced
 * JSON and the rows found in the store afterwards. A measurement has to be stored before it is
 * converted, so visit() comes first. Where a conversion fails, the tests check that no such row
 * was written and nothing was queued for later.
 */
#include "catalog/catalog.h"
#include "client/client.h"
#include "client/errors.h"
#include "engine/json_read.h"
#include "engine/pricing.h"
#include "features/field/measure_line.h"
#include "features/field/measure_quote.h"
#include "l10n/printed_names.h"
#include "measure_fixtures.h"

#include <functional>
#include <stdexcept>

namespace mirovel::features::field {
namespace {

class MeasureQuoteTest : public MeasureFixture
{
protected:
    // Waits for the conversion to end and returns the quote id with the lines left out. An error
    // of the conversion comes out of this call, which the failure tests rely on. The default
    // catalogue is built anew for each call.
    MeasurementQuote made(const Json &row, std::shared_ptr<const catalog::Catalog> catalog = smallCatalog())
    {
        return mirovel::test::waitFor(
            quoteFromMeasurement(*m_repo, std::move(catalog), row, l10n::S(l10n::Lang::en)));
    }
    QString convert(const Json &row, std::shared_ptr<const catalog::Catalog> catalog = smallCatalog())
    {
        return made(row, std::move(catalog)).quoteId;
    }

    // Fits tests that add no customer or quote of their own, as the counts run over whole tables.
    // Stored visits are allowed, but none may be linked to a quote. count() gives -1 when a
    // statement yields no row, which fails here too. The last check covers the outbox: a failed
    // conversion must not wait there to be sent later.
    void expectNothingWritten()
    {
        for (const char *sql : {"SELECT COUNT(*) FROM customers", "SELECT COUNT(*) FROM quotes",
                                "SELECT COUNT(*) FROM quote_items", "SELECT COUNT(*) FROM quote_item_costs",
                                "SELECT COUNT(*) FROM visits WHERE quote_id IS NOT NULL"})
            EXPECT_EQ(count(sql), 0) << sql;
        EXPECT_EQ(m_offline.pendingCount(), 0);
    }

    Json visit(Json measurements, bool sent = true)
    {
        return storedMeasurement(Json{{"measurements", std::move(measurements)}}, sent);
    }
};

// The second line is dropped for its missing height and the positions close up, so positions[1] is
// the third line. That one shows the empty cases: without a room the name is the bare kind name,
// and without a note the value is null, not an empty text.
TEST_F(MeasureQuoteTest, PricesEachValidLineWithTheShutterLineAndItsBillOfMaterials)
{
    const std::shared_ptr<const catalog::Catalog> catalog = smallCatalog();
    const Json positions = measurementPositions(
        *catalog,
        lines({MeasureLine{.room = QStringLiteral(" Kitchen "),
                           .width = 1200,
                           .height = 1500,
                           .qty = 2,
                           .shutter = true,
                           .notes = QStringLiteral("  tilt first ")},
               MeasureLine{.room = QStringLiteral("Hall"), .width = 1200}, // no height: not priced
               MeasureLine{.kind = QStringLiteral("fixed"), .width = 600, .height = 900}}),
        l10n::S(l10n::Lang::en));
    ASSERT_EQ(positions.size(), 2u);
    const Json &first = positions[0];
    EXPECT_EQ(first["name"], "Kitchen · Window, 2 sashes");
    EXPECT_EQ(first["qty"], 2);
    EXPECT_EQ(first["kind"], "window");
    EXPECT_EQ(first["notes"], "tilt first");
    EXPECT_EQ(first["width_mm"], 1200);
    // The position states the full measured height, not the 1280 left for the frame once the 220
    // mm shutter box is taken off.
    EXPECT_EQ(first["height_mm"], 1500);
    // The low-e glass is chosen although it stands second in the catalogue. System and colour are
    // the first ones listed, with the same colour inside and outside.
    EXPECT_EQ(first["design"]["meta"], (Json{{"system", "s1"},
                                             {"glass", "g-low"},
                                             {"color_in", "c-white"},
                                             {"color_out", "c-white"},
                                             {"kind", "window"}}));
    ASSERT_EQ(first["extras"].size(), 1u);
    const Json &shutter = first["extras"][0];
    EXPECT_EQ(shutter["kind"], "shutter");
    EXPECT_EQ(shutter["name"], "Roller shutter · White");
    // Measured by area for one piece: 1.2 m × 1.5 m is 1.8 m², which at 48 gives a price of 86.4
    // and at 30 a cost of 54. The position's two pieces are not multiplied in.
    EXPECT_DOUBLE_EQ(shutter["qty"].get<double>(), 1.8);
    EXPECT_EQ(shutter["unit"], "m²");
    EXPECT_DOUBLE_EQ(shutter["price"].get<double>(), 86.4);
    EXPECT_DOUBLE_EQ(shutter["cost"].get<double>(), 54);
    EXPECT_EQ(shutter["article_id"], "rol");
    EXPECT_EQ(first["design"]["shutter"]["article_id"], "rol");

    // Prices the same product directly with the engine, so the choices must match those above:
    // article "rol", two pieces, the low-e glass at index 1 and the first colour twice.
    const MeasureLine kitchen{.width = 1200, .height = 1500, .qty = 2, .shutter = true};
    const engine::Quote1 priced = engine::priceProduct(engine::PricingInput{kitchen.design("rol"),
                                                                            catalog->systems()[0],
                                                                            2,
                                                                            catalog->glass()[1],
                                                                            catalog->panel(),
                                                                            catalog->colors()[0],
                                                                            catalog->colors()[0],
                                                                            {},
                                                                            {}});
    // The shutter's price is part of the unit price and is added before rounding to two decimals;
    // rounding the parts first could differ by a cent.
    EXPECT_DOUBLE_EQ(first["unit_price"].get<double>(), std::round((priced.total + 86.4) * 100) / 100);
    // The bill of materials takes just the price lines that name an article, with quantities
    // rounded to three decimals. It must not be empty, or two empty lists would compare equal and
    // prove nothing.
    Json bom = Json::array();
    for (const engine::PriceLine &line : priced.lines)
        if (line.articleId)
            bom.push_back({{"article_id", *line.articleId},
                           {"qty", std::round(line.qty * 1000) / 1000},
                           {"unit", engine::toName(line.unit)},
                           {"label", line.name}});
    EXPECT_FALSE(bom.empty());
    EXPECT_EQ(first["bom"], bom);

    EXPECT_EQ(positions[1]["name"], "Fixed window");
    EXPECT_EQ(positions[1]["kind"], "fixed");
    EXPECT_TRUE(positions[1]["notes"].is_null());
    EXPECT_TRUE(positions[1]["extras"].empty());
}

TEST_F(MeasureQuoteTest, ShutterLinesByArticleUnitAndCatalogue)
{
    const MeasureLine line{.width = 1200, .height = 1500, .shutter = true};
    const l10n::S en(l10n::Lang::en);
    // An article sold by the piece counts as 1 whatever the size, so the price is 48 and not 86.4.
    // The entry is copied out because the list it is taken from is a temporary.
    const Json pieces = measurementPositions(*smallCatalog("pcs"), lines({line}), en)[0]["extras"][0];
    EXPECT_EQ(pieces["qty"], 1.0);
    EXPECT_EQ(pieces["unit"], "pcs");
    EXPECT_EQ(pieces["price"], 48.0);
    // Without shutter articles the design keeps its shutter, without an article and without a line.
    const Json bare = measurementPositions(*smallCatalog("m2", false), lines({line}), en)[0];
    EXPECT_TRUE(bare["extras"].empty());
    EXPECT_TRUE(bare["design"].contains("shutter"));
    EXPECT_EQ(bare["height_mm"], 1500);
}

// With no low-e glass in the catalogue the line is still priced, with the first glass listed. That
// differs from an empty glass list, which fails the conversion.
TEST_F(MeasureQuoteTest, TheFirstGlassWhenNoneIsLowE)
{
    engine::GlassRef clear;
    clear.id = "g-1";
    clear.name = "Clear";
    const auto catalog = catalog::test::catalogOf({}, {catalog::test::system("s1")}, {},
                                                  {engine::ColorRef{"c", "White", 0}}, {clear});
    const Json positions = measurementPositions(*catalog, lines({MeasureLine{.width = 900, .height = 900}}),
                                                l10n::S(l10n::Lang::en));
    EXPECT_EQ(positions[0]["design"]["meta"]["glass"], "g-1");
}

// The room is cut to 254 characters and the kind name is added after the cut, so the kind stays
// readable. The full room opens the note, parted from the line's own note by a line break, so its
// 300 characters are kept. A room that fits, like Hall, is not repeated there. A note of 25,000
// characters ends at 20,000.
TEST_F(MeasureQuoteTest, ARoomStoredLongerThanTheFieldTakesNamesThePositionCutAndLeadsItsNote)
{
    // Rooms were taken unbounded before: such a line still becomes a position of a name's length.
    const QString room = QString(300, QLatin1Char('k'));
    const Json positions = measurementPositions(
        *smallCatalog(),
        lines({MeasureLine{.room = room, .width = 1200, .height = 1500, .notes = QStringLiteral("tilt")},
               MeasureLine{.room = room, .width = 900, .height = 900},
               MeasureLine{.room = QStringLiteral("Hall"),
                           .width = 900,
                           .height = 900,
                           .notes = QString(25'000, QLatin1Char('n'))}}),
        l10n::S(l10n::Lang::en));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0]["name"], std::string(254, 'k') + " · Window, 2 sashes");
    EXPECT_EQ(positions[0]["notes"], std::string(300, 'k') + "\ntilt");
    EXPECT_EQ(positions[1]["notes"], std::string(300, 'k'));
    EXPECT_EQ(positions[2]["name"], "Hall · Window, 2 sashes");
    EXPECT_EQ(positions[2]["notes"], std::string(20'000, 'n')) << "a note stops where a position's does";
}

// The title is a word in the user's language followed by the trimmed address; a blank address
// leaves the word alone, with no dot after it. quoteTitle() recognises that word in each of the
// three languages tried and swaps it for the document's, leaving the address as it is.
TEST_F(MeasureQuoteTest, TitlesFollowTheAddress)
{
    const l10n::S en(l10n::Lang::en);
    EXPECT_EQ(measurementQuoteTitle(en, QStringLiteral("   ")), QStringLiteral("Measurement"));
    EXPECT_EQ(measurementQuoteTitle(en, QStringLiteral(" Rruga B ")),
              QStringLiteral("Measurement · Rruga B"));
    EXPECT_EQ(measurementQuoteTitle(l10n::S(l10n::Lang::sq), QString()), QStringLiteral("Matje"));
    // A title made on any screen prints in the document's language.
    for (const l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr})
        EXPECT_EQ(l10n::quoteTitle(measurementQuoteTitle(l10n::S(lang), QStringLiteral("Rruga B")),
                                   l10n::S(l10n::Lang::de)),
                  QStringLiteral("Aufmaß · Rruga B"))
            << lang.code().toStdString();
}

TEST_F(MeasureQuoteTest, MakesTheQuoteOfASentMeasurementAndLinksIt)
{
    // This customer and the measurement's contact differ in name and in how the phone is written:
    // 044123456 against +383 44 123 456. They are still matched, so the quote carries the
    // customer's stored name and the count of customers stays at 1.
    insertRow(QStringLiteral("customers"), Json{{"name", "A. Krasniqi"}, {"phone", "044123456"}});
    const Json row =
        visit(lines({MeasureLine{.room = QStringLiteral("Kitchen"), .width = 1200, .height = 1500, .qty = 2},
                     MeasureLine{.kind = QStringLiteral("fixed"), .width = 600, .height = 900}}));
    const QString quoteId = convert(row);
    const data::QuoteRow quote = mirovel::test::waitFor(m_repo->quote(quoteId));
    EXPECT_EQ(quote.title, QStringLiteral("Measurement · Rruga B 12, Prishtinë"));
    ASSERT_TRUE(quote.customer);
    EXPECT_EQ(quote.customer->name, QStringLiteral("A. Krasniqi"));
    const std::vector<data::QuoteItem> items = mirovel::test::waitFor(m_repo->items(quoteId));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].position, QStringLiteral("P1"));
    EXPECT_EQ(items[0].name, QStringLiteral("Kitchen · Window, 2 sashes"));
    EXPECT_EQ(items[0].qty, 2);
    EXPECT_EQ(items[1].position, QStringLiteral("P2"));
    EXPECT_EQ(items[1].name, QStringLiteral("Fixed window"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM visits WHERE quote_id IS NOT NULL"), 1);
    EXPECT_EQ(m_offline.pendingCount(), 0);
}

// A line that is readable but not valid does not stop the quote; it is reported instead. The
// numbers in leftOut count the measurement's lines, not the quote's items: the second item made
// here is the third line measured.
TEST_F(MeasureQuoteTest, TheQuoteSaysWhichLinesItLeftOutAndWhy)
{
    const Json row =
        visit(lines({MeasureLine{.room = QStringLiteral("Kitchen"), .width = 1200, .height = 1500},
                     MeasureLine{.width = 100, .height = 5000, .qty = 2},
                     MeasureLine{.kind = QStringLiteral("fixed"), .width = 600, .height = 900}, MeasureLine{},
                     MeasureLine{.room = QStringLiteral("Hall"), .width = 99999, .height = 99999}}));
    const MeasurementQuote quote = made(row);
    EXPECT_EQ(
        quote.leftOut,
        (QStringList{QStringLiteral("P2 · 100 × 5000 mm: width under 300 mm, too large for this system"),
                     QStringLiteral("P4: no sizes"),
                     QStringLiteral("P5 · Hall · 99999 × 99999 mm: too large for this system")}));
    const std::vector<data::QuoteItem> items = mirovel::test::waitFor(m_repo->items(quote.quoteId));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, QStringLiteral("Kitchen · Window, 2 sashes"));
    EXPECT_EQ(items[1].name, QStringLiteral("Fixed window"));

    // Every line taken: nothing to say.
    EXPECT_TRUE(made(visit(lines({MeasureLine{.width = 900, .height = 900}}))).leftOut.isEmpty());
}

// Guards against a second quote when the answer is lost but the work was done. The client cannot
// tell that from a request that never arrived, so it reports a network error, and the service has
// to recognise the repeat.
TEST_F(MeasureQuoteTest, AnAnswerLostAfterTheCommitIsRepeatedIntoTheSameQuote)
{
    // A client that gives up on an answer after half a second, as the app does after its limit.
    client::ClientOptions options;
    // Set before the client is built from these options. The short limit keeps the stalled request
    // from holding up the test.
    options.defaultLimit = std::chrono::milliseconds(500);
    client::Client impatient(m_net, nullptr, options);
    mirovel::test::waitFor(
        impatient.signInWithPassword(QStringLiteral("owner@example.com"), QString::fromLatin1(kPassword)));
    data::Repo repo(impatient, m_offline, m_company.id);
    const Json row = visit(lines({MeasureLine{.width = 1200, .height = 1500}}));
    const l10n::S en(l10n::Lang::en);

    // The service carries the conversion out; its answer never arrives.
    m_net.stallNext();
    EXPECT_THROW(mirovel::test::waitFor(quoteFromMeasurement(repo, smallCatalog(), row, en)),
                 client::NetworkError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM quotes"), 1);
    m_net.clearRequests();
    // The repeat brings a new quote id; the service answers the quote it made the first time.
    const QString again = mirovel::test::waitFor(quoteFromMeasurement(repo, smallCatalog(), row, en)).quoteId;
    ASSERT_EQ(m_net.requests().size(), 1);
    // The id that came back does not occur in the body sent, so it is not the new id of the repeat
    // but that of the quote made first; the visit's quote_id confirms it. This needs the earlier
    // requests cleared, so that the record holds just the repeat.
    EXPECT_EQ(m_net.requests()[0].body.indexOf(again.toUtf8()), -1);
    EXPECT_EQ(visitRow(QString::fromStdString(row["id"].get<std::string>()))["quote_id"],
              again.toStdString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM quotes"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM quote_items"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 1);
}

// The name has 306 characters, 6 plus 300. The customer gets the first 254 as a name and the whole
// of it as a note, so the conversion goes through and nothing is lost.
TEST_F(MeasureQuoteTest, AContactStoredLongerThanACustomerTakesStillBecomesAQuote)
{
    const Json row = visit(lines({MeasureLine{.width = 1200, .height = 1500}}));
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    const QString longName = QStringLiteral("Arben ") + QString(300, QLatin1Char('K'));
    onStore([id, longName](backend::Store &store) {
        store.exec(QStringLiteral("UPDATE visits SET contact_name = ? WHERE id = ?"), {longName, id});
        return Json();
    });
    // Read again because `row` still holds the name from before the update and no longer matches
    // the store.
    Json stored = visitRow(id);
    const QString quoteId = convert(stored);
    const data::QuoteRow quote = mirovel::test::waitFor(m_repo->quote(quoteId));
    ASSERT_TRUE(quote.customer);
    EXPECT_EQ(quote.customer->name, longName.left(254));
    EXPECT_EQ(quote.customer->notes, longName) << "the whole name is kept";
}

TEST_F(MeasureQuoteTest, EveryFailureIsToldInTheScreensWords)
{
    const l10n::S en(l10n::Lang::en);
    // Returns the sentence shown for the error an attempt throws. An attempt that goes through
    // gives "(made)", which matches no expected text, so a missing error fails the case.
    const auto said = [&](const std::function<void()> &attempt, const l10n::S &s) {
        try {
            attempt();
        } catch (const std::exception &error) {
            return quoteFailureText(s, error);
        }
        return QStringLiteral("(made)");
    };
    // Row and catalogue are copied into the returned function, as it runs later, in the loop over
    // the cases, when these parameters are gone.
    const auto converting = [this](const Json &row, std::shared_ptr<const catalog::Catalog> catalog) {
        return [this, row, catalog] { convert(row, catalog); };
    };
    const Json sent = visit(lines({MeasureLine{.width = 1200, .height = 1500}}));
    // The refusal is set up inside the returned function, right before its own conversion. Set up
    // while the table is being built, it could meet another case's request.
    const auto refused = [&](int status, const char *code) {
        return [this, sent, status, code] {
            m_net.refuse(status, QString::fromLatin1(code), 1, QStringLiteral("quote_from_measurement"));
            convert(sent);
        };
    };
    struct Case
    {
        const char *name;
        std::function<void()> attempt;
        QString words;
    };
    // Some errors arise in the app, such as an unreadable line or a catalogue without colours;
    // others are answers of the service. The 20,000 pieces pass the line's own check and are
    // refused by the service for exceeding 10,000. The last two cases throw their error directly,
    // without a conversion.
    const std::vector<Case> cases{
        {"more pieces than a position takes",
         converting(visit(lines({MeasureLine{.width = 900, .height = 900, .qty = 20000}})), smallCatalog()),
         QStringLiteral("The quote would pass its limits (500 positions, up to 10,000 pieces each, prices up "
                        "to 1,000,000,000). Check the sizes and pieces.")},
        {"a catalogue without colours",
         converting(sent,
                    catalog::test::catalogOf({}, {catalog::test::system("s")}, {}, {}, {engine::GlassRef{}})),
         QStringLiteral("The catalogue has no profile system, glass or colour to price the measurements "
                        "with. Add them in the Catalogue.")},
        {"a line that cannot be read", converting(visit(Json::array({Json{{"qty", 1e20}}})), smallCatalog()),
         QStringLiteral("These measurements hold a line the app cannot read, so no quote was made.")},
        {"not sent",
         converting(visit(lines({MeasureLine{.width = 900, .height = 900}}), false), smallCatalog()),
         QStringLiteral("Only a measurement sent from the field becomes a quote.")},
        {"gone", refused(404, "not_found"),
         QStringLiteral("This measurement no longer exists. Refresh the list.")},
        {"a role without the right", refused(403, "42501"), QStringLiteral("Your role does not allow this.")},
        {"a text past its bound", refused(400, "22001"), en.tooLong()},
        {"the service failed", refused(500, "internal"),
         QStringLiteral("No quote was made: the server refused it (internal).")},
        {"offline",
         [this, sent] {
             m_net.setOffline(true);
             try {
                 convert(sent);
             } catch (...) {
                 // Back online before the error is passed on, since the refusals after the table
                 // need the network. It is thrown again because said() words the error it catches.
                 m_net.setOffline(false);
                 throw;
             }
         },
         QStringLiteral("This needs the internet. Try again when you are online.")},
        {"a busy server", [] { throw client::BackendError(503, QStringLiteral("unavailable"), QString()); },
         QStringLiteral("The server is busy right now. Try again in a moment.")},
        {"an answer without a quote", [] { throw std::runtime_error("no quote id"); },
         QStringLiteral("No quote was made from these measurements. Try again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(said(c.attempt, en), c.words);
        // Checked after each case, so a stray row is reported under the case that wrote it. It
        // also keeps `sent` usable: it is still unlinked when the next case converts it.
        expectNothingWritten();
    }
    EXPECT_EQ(said(refused(409, "not_sent"), l10n::S(l10n::Lang::sq)),
              QStringLiteral("Ofertë bëhet vetëm nga një matje e dërguar nga terreni."));
    EXPECT_EQ(said(refused(404, "not_found"), l10n::S(l10n::Lang::sr)),
              QStringLiteral("Ovo merenje više ne postoji. Osvežite listu."));
}

TEST_F(MeasureQuoteTest, FailuresWriteNothing)
{
    const Json sent = visit(lines({MeasureLine{.width = 1200, .height = 1500}}));
    const l10n::S en(l10n::Lang::en);

    // A position the service refuses (20,000 pieces) refuses the whole quote.
    const Json tooMany = visit(lines({MeasureLine{.width = 1200, .height = 1500},
                                      MeasureLine{.width = 900, .height = 900, .qty = 20000}}));
    // The first line alone would make a quote. Nothing of it may remain when the second is
    // refused, so customer, quote and items have to be written together or not at all.
    EXPECT_THROW(convert(tooMany), client::BackendError);
    expectNothingWritten();

    // A catalogue without systems, glass or colours fails before any write.
    for (const auto &empty :
         {catalog::test::catalogOf({}, {}, {}, {engine::ColorRef{"c", "W", 0}}, {engine::GlassRef{}}),
          catalog::test::catalogOf({}, {catalog::test::system("s")}, {}, {}, {engine::GlassRef{}}),
          catalog::test::catalogOf({}, {catalog::test::system("s")}, {}, {engine::ColorRef{"c", "W", 0}},
                                   {})}) {
        // Emptied in each round, so that an empty list afterwards shows this conversion sent
        // nothing. The catalogues lack one thing each: systems, then colours, then glass.
        m_net.clearRequests();
        EXPECT_THROW(convert(sent, empty), CatalogNotReady);
        EXPECT_TRUE(m_net.requests().isEmpty());
    }
    expectNothingWritten();

    // A stored line that cannot be read refuses the conversion: no opening is left out unseen.
    const Json unreadable =
        visit(Json::array({MeasureLine{.width = 900, .height = 900}.toJson(), Json{{"qty", 1e20}}}));
    // The first line is good, and still no quote is made of it. A readable line outside the limits
    // would be left out and named in leftOut, but an unreadable one cannot be described that way.
    EXPECT_THROW(convert(unreadable), engine::JsonReadError);
    expectNothingWritten();

    // Offline it fails at once, and nothing waits in the outbox.
    m_net.setOffline(true);
    EXPECT_THROW(convert(sent), client::NetworkError);
    // The last case needs the network again, as it expects the service's own refusal and not a
    // NetworkError.
    m_net.setOffline(false);
    expectNothingWritten();

    // An unsent measurement is refused.
    EXPECT_THROW(convert(visit(lines({MeasureLine{.width = 900, .height = 900}}), false)),
                 client::BackendError);
    expectNothingWritten();
}

} // namespace
} // namespace mirovel::features::field
