/*
 * Checks how a JSON offer bundle is parsed into a PortalOffer and rendered as a customer's HTML
 * page. Most page tests take a fresh copy of one sample bundle, change the few fields they are
 * about, render it in a chosen language and search the HTML for text fragments or element ids.
 * Because the matching is by exact substring, a change to wording, quoting of attributes or number
 * format shows up here. Other tests recompute the thermal value and the 3D faces with the engine
 * and drawing code and compare them with the portal's output. The rest cover rendering on two
 * threads, the pages without an offer, and the static files.
 */
#include "catalog/catalog.h"
#include "drawing/window_3d_scene.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "engine/thermal.h"
#include "l10n/formats.h"
#include "portal/portal_drawing.h"
#include "portal/portal_offer.h"
#include "portal/portal_page.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

using namespace mirovel;
using namespace mirovel::portal;
using l10n::Lang;

namespace {

// The meta ids must match entries in the sample bundle: sys-a, gl-1 and col-a are the ids listed
// there under systems, glass and colors. The kind is written as window whatever the design is, so
// a test for another kind sets the item's own kind itself.
Json designJson(const engine::Design &design, const char *system = "sys-a")
{
    Json json = design.toJson();
    json["meta"] = Json{{"system", system},
                        {"glass", "gl-1"},
                        {"color_in", "col-a"},
                        {"color_out", "col-a"},
                        {"kind", "window"}};
    return json;
}

// Encodes a real 40 × 20 image in memory, because the logo and the signature have to decode as
// pictures before the page shows them. The byte array is declared before the buffer that writes
// into it, so it outlives the buffer.
QString pngBase64()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

/** An offer bundle as portal_quote gives it: a window of two sashes, a glass row, two services. */
Json bundle()
{
    // The amounts fit together: 7.5 % of 1100 is the discount of 82.5, and 1100 − 82.5 + 217 gives
    // the total 1234.5. The two services share a kind but differ in name: the tests expect
    // "Transporti" to be translated and "Transport to site" to stay as typed. Both colours of the
    // window point to the same entry, which lets a test check that they share one row. The second
    // item's design carries no meta, unlike the window's.
    return Json{
        {"quote",
         {{"id", "q1"},
          {"number", "2026-0042"},
          {"status", "sent"},
          {"total", 1234.5},
          {"subtotal", 1100},
          {"discount", 82.5},
          {"vat", 217.0},
          {"vat_rate", 18},
          {"discount_pct", 7.5},
          {"created_at", "2026-03-05T10:00:00.000Z"},
          {"title", "Kitchen"},
          {"valid_until", "2026-03-20"},
          {"notes", "Paid on delivery."},
          {"intro_text", nullptr},
          {"language", "de"},
          {"template", "plan"},
          {"services", Json::array({Json{{"kind", "transport"},
                                         {"name", "Transporti"},
                                         {"qty", 2},
                                         {"unit", "paushall"},
                                         {"price", 12.345}},
                                    Json{{"kind", "transport"},
                                         {"name", "Transport to site"},
                                         {"qty", 1.5},
                                         {"unit", "copë"},
                                         {"price", 10}}})},
          {"accepted_name", nullptr},
          {"accepted_at", nullptr},
          {"signature_data", nullptr},
          {"rejected_reason", nullptr}}},
        {"customer", {{"id", "c1"}, {"name", "Arta Berisha"}, {"kind", "person"}}},
        {"company",
         {{"id", "co1"},
          {"name", "Dritare Sh.p.k."},
          {"address", "Rruga 1"},
          {"city", "Tiranë"},
          {"phone", "+355 69 000"},
          {"email", "info@dritare.al"},
          {"quote_terms", "Delivery in 3 weeks."},
          {"print_options", Json::object()}}},
        {"items",
         Json::array({Json{{"id", "i1"},
                           {"position", "P1"},
                           {"sort", 0},
                           {"kind", "window"},
                           {"name", ""},
                           {"qty", 2},
                           {"design", designJson(engine::Design::columns(
                                          {engine::Opening::tiltTurnLeft, engine::Opening::tiltTurnRight},
                                          1400, 1300))},
                           {"unit_price", 400},
                           {"line_total", 800},
                           {"notes", nullptr},
                           {"manual_price", false},
                           {"extras", Json::array()}},
                      Json{{"id", "i2"},
                           {"position", "P2"},
                           {"sort", 1},
                           {"kind", "glass"},
                           {"name", "Float 4"},
                           {"qty", 3},
                           {"design", engine::Design::glass(1000, 500, 40).toJson()},
                           {"unit_price", 20},
                           {"line_total", 60},
                           {"notes", nullptr},
                           {"manual_price", false},
                           {"extras", Json::array()}}})},
        {"systems", Json::array({Json{{"id", "sys-a"},
                                      {"name", "Alpha 70 (demo)"},
                                      {"brand", nullptr},
                                      {"material", nullptr},
                                      {"geometry", nullptr},
                                      {"uf", 1.3}}})},
        {"colors", Json::array({Json{{"id", "col-a"}, {"name", "Anthracite"}, {"hex", "#1E2023"}}})},
        {"glass", Json::array({Json{{"id", "gl-1"}, {"name", "4-16-4 Low-E"}, {"ug", 1.1}}})},
        {"assets", {{"logo", pngBase64().toStdString()}}}};
}

QString page(const Json &offerBundle, Lang lang = Lang::en)
{
    // The token is the same for each call, so two results differ only through the bundle or the
    // language. A bundle that cannot be parsed throws OfferError from here.
    return QString::fromUtf8(offerPage(PortalOffer::parse(offerBundle), QStringLiteral("tok"), lang));
}

TEST(PortalOffer, ColoursReadTheirHexOrWhite)
{
    struct Case
    {
        // Held as Json rather than text so that a null colour can be a case too.
        Json hex;
        std::uint32_t value;
    };
    // The result is opaque ARGB: the six digits 1E2023 gain FF in front and become 0xFF1E2023. The
    // hash sign is optional and the case of the digits does not matter. Null, letters that are not
    // hex digits and a string of ten digits all end as white.
    for (const Case &c : {Case{"#1E2023", 0xFF1E2023u}, Case{nullptr, 0xFFFFFFFFu}, Case{"zz", 0xFFFFFFFFu},
                          Case{"1e2023", 0xFF1E2023u}, Case{"#FFFFFFFFFF", 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.hex.dump());
        EXPECT_EQ(colorValueOf(c.hex), c.value);
    }
}

TEST(PortalOffer, ACatalogueWithoutSystemsTakesTheDemonstrationSystems)
{
    // An empty list and a null both have to lead to the demonstration systems.
    for (const Json systems : {Json::array(), Json()}) {
        Json b = bundle();
        b["systems"] = systems;
        const PortalOffer offer = PortalOffer::parse(b);
        EXPECT_EQ(offer.catalog->catalogSystems().size(), catalog::Catalog::demo()->catalogSystems().size());
        // The fixed count backs up the comparison above, which would also hold if both catalogues
        // were empty.
        EXPECT_EQ(offer.catalog->catalogSystems().size(), 2u);
    }
}

TEST(PortalOffer, GlassArrivesAtPriceZeroWithTheLeastArea)
{
    // The sample glass has only an id, a name and a ug value, so the price of 0 and the least area
    // of 0.3 come from parsing, not from the bundle.
    const PortalOffer offer = PortalOffer::parse(bundle());
    // Stops the test here if the list is empty, since the next lines read its first element.
    ASSERT_EQ(offer.catalog->glass().size(), 1u);
    EXPECT_EQ(offer.catalog->glass()[0].priceM2, 0);
    EXPECT_EQ(offer.catalog->glass()[0].minArea, 0.3);
    EXPECT_EQ(offer.catalog->glass()[0].ug, 1.1);
    EXPECT_TRUE(offer.catalog->articles().empty());
    EXPECT_EQ(offer.quote.customer->name, QStringLiteral("Arta Berisha"));
    EXPECT_EQ(offer.assets.size(), 1);
}

TEST(PortalOffer, ABundleThatDoesNotReadFails)
{
    for (const char *key : {"company", "quote"}) {
        // A new copy on each pass, so that just one key is absent at a time.
        Json b = bundle();
        b.erase(key);
        EXPECT_THROW(PortalOffer::parse(b), OfferError) << key;
    }
    Json badAsset = bundle();
    // Asterisks are not in the Base64 alphabet, so the asset cannot be decoded and the whole
    // bundle is refused.
    badAsset["assets"]["logo"] = "***";
    EXPECT_THROW(PortalOffer::parse(badAsset), OfferError);
    Json badList = bundle();
    // An item must be an object; a bare number in the list fails the parse instead of being
    // skipped.
    badList["items"] = Json::array({1});
    EXPECT_THROW(PortalOffer::parse(badList), OfferError);
}

TEST(PortalOffer, DatesAreDayMonthAndThePlainYear)
{
    EXPECT_EQ(portalDate(QDateTime(QDate(2026, 3, 5), QTime(10, 0))), QStringLiteral("05.03.2026"));
    // Day and month are padded to two digits but the year is not: 999 prints as three digits, not
    // 0999.
    EXPECT_EQ(portalDate(QDateTime(QDate(999, 12, 28), QTime(10, 0))), QStringLiteral("28.12.999"));
}

TEST(PortalPage, FiguresAndWordsOfTheOffer)
{
    const QString en = page(bundle());
    // Several fragments pin a rule. 2 × 12.345 must give 24,69, so the unit price may not be
    // rounded before it is multiplied. The discount of 7.5 prints as 8%, while its amount keeps
    // two decimals and a true minus sign. "Alpha 70<" runs into the next tag, which shows that
    // nothing follows the name. ">Accept<" matches a whole element text, apart from the longer
    // "Accept the quote". The glass of 1000 × 500 mm is given as 100 × 50 cm, but the window stays
    // in millimetres.
    for (const char *text : {"24,69 €",
                             "Discount 8%",
                             "−82,50 €",
                             "VAT 18%",
                             "incl. VAT 18%",
                             "Transport · 2 lump sum",
                             "Transport to site · 1.5 pcs",
                             "Quote for Arta Berisha",
                             "QUOTE 2026-0042",
                             "Date: 05.03.2026",
                             "Valid until: 20.03.2026",
                             "POSITIONS · 2",
                             "Alpha 70<",
                             "Colour inside",
                             "Tilt-turn left, Tilt-turn right",
                             "1400 × 1300 mm",
                             "2 × 400,00 €",
                             "100 × 50 cm · 3 pcs",
                             "Paid on delivery.",
                             "Delivery in 3 weeks.",
                             "ANY QUESTIONS?",
                             "mirovel.app",
                             "Accept the quote",
                             ">Accept<",
                             "Decline",
                             "PDF"}) {
        EXPECT_TRUE(en.contains(QString::fromUtf8(text))) << text;
    }
    // Same inside and outside colour: one row; the demo suffix dropped.
    EXPECT_FALSE(en.contains(QStringLiteral("Colour outside")));
    EXPECT_FALSE(en.contains(QStringLiteral("(demo)")));

    // The place of the VAT rate depends on the language: French puts it before "incluse", Italian
    // after "inclusa". The contact heading is expected in English on the French page as well.
    const QString fr = page(bundle(), Lang::fr);
    EXPECT_TRUE(fr.contains(QStringLiteral("TVA 18 % incluse")));
    EXPECT_TRUE(fr.contains(QStringLiteral("Offre pour Arta Berisha")));
    EXPECT_TRUE(fr.contains(QStringLiteral("ANY QUESTIONS?")));
    EXPECT_TRUE(page(bundle(), Lang::it).contains(QStringLiteral("IVA inclusa 18%")));
    // In Albanian the service keeps its stored name, where the English page turned it into
    // "Transport".
    const QString sq = page(bundle(), Lang::sq);
    EXPECT_TRUE(sq.contains(QStringLiteral("Transporti · 2")));
}

TEST(PortalPage, AMeasurementsTitleReadsInThePagesLanguage)
{
    Json offer = bundle();
    // Only the leading word is translated; the address after the dot passes through unchanged. A
    // title without such a word, like "Kitchen", is printed as stored.
    offer["quote"]["title"] = "Merenje · Rr. Vuka 2";
    EXPECT_TRUE(page(offer, Lang::de).contains(QStringLiteral("<p class='title'>Aufmaß · Rr. Vuka 2</p>")));
    EXPECT_TRUE(page(offer, Lang::sq).contains(QStringLiteral("<p class='title'>Matje · Rr. Vuka 2</p>")));
    EXPECT_TRUE(page(bundle(), Lang::de).contains(QStringLiteral("<p class='title'>Kitchen</p>")));
}

TEST(PortalPage, APanelDoorShowsItsPanelAndNoGlass)
{
    Json offer = bundle();
    // A single leaf filled with a panel, so the door has no pane at all.
    const engine::Design door(
        1000, 2150,
        std::make_shared<const engine::Leaf>("A1", engine::Opening::doorInRight, engine::Fill::panel), true);
    // The meta still names gl-1, so the missing glass row below shows that the page goes by the
    // fill of the design and not by the glass id stored with it.
    offer["items"][0]["design"] = designJson(door);
    offer["items"][0]["kind"] = "door";
    // Removes the glass position, leaving the door as the only item.
    offer["items"].erase(1);
    const QString en = page(offer);
    EXPECT_TRUE(en.contains(QStringLiteral("Panel</span><span class='detail-value'>Plain panel<")));
    EXPECT_FALSE(en.contains(QStringLiteral("4-16-4 Low-E")));
    EXPECT_TRUE(page(offer, Lang::sq).contains(QStringLiteral("Panel i thjeshtë")));
    // A window keeps its glass and prints no panel.
    const QString window = page(bundle());
    EXPECT_TRUE(window.contains(QStringLiteral("4-16-4 Low-E")));
    EXPECT_FALSE(window.contains(QStringLiteral("Plain panel")));
}

TEST(PortalPage, TheInsulationRowHasTwoDecimals)
{
    const PortalOffer offer = PortalOffer::parse(bundle());
    const auto &system = offer.catalog->catalogSystems().front();
    const engine::Construction construction =
        engine::Construction::of(offer.items[0].design, system.geometry);
    // Keyed by the same id that the design's meta uses for its glass.
    std::map<std::string, engine::GlassRef> glass{{"gl-1", offer.catalog->glass()[0]}};
    const auto thermal = engine::thermalOf(construction, offer.catalog->systems().front(),
                                           &offer.catalog->glass()[0], glass, offer.catalog->panel());
    // The value is optional and is dereferenced just below, so the test must stop if it is absent.
    ASSERT_TRUE(thermal.uw);
    // Built from the engine's result instead of a fixed number, so the test follows changes in the
    // calculation and fails only when page and engine disagree.
    const QString expected = QStringLiteral("Uw ") +
                             l10n::decimalText(*thermal.uw, 2, Lang::en, l10n::Minus::hyphen) +
                             QStringLiteral(" W/m²K");
    EXPECT_TRUE(page(bundle()).contains(expected)) << expected.toStdString();
    // The expected text above comes from this same function, so its format is pinned separately:
    // two decimals and a decimal comma, even in English.
    EXPECT_EQ(l10n::decimalText(1.234, 2, Lang::en, l10n::Minus::hyphen), QStringLiteral("1,23"));
}

TEST(PortalPage, TheStatusDecidesButtonsBannerAndNotice)
{
    struct Case
    {
        // Put into the quote as it stands, so a status the portal does not know can be tried too.
        const char *status;
        bool buttons;
        // Null means that neither a banner nor a notice may appear.
        const char *shown;
        bool acceptance = true; // the quote holds one, with the signer's name and signature
    };
    // All rows but one carry a stored acceptance, which shows that the status comes first: "sent"
    // and "viewed" still offer the buttons, and "rejected" still shows the decline. Only for
    // "converted" does the row without an acceptance differ, giving the production notice instead
    // of the banner. The unknown "draftish" gets no buttons and no message.
    for (const Case &c :
         {Case{"sent", true, nullptr}, Case{"viewed", true, nullptr},
          Case{"accepted", false, "The quote is accepted"}, Case{"converted", false, "The quote is accepted"},
          Case{"converted", false, "This quote has gone to production.", false},
          Case{"rejected", false, "You declined this quote. If you change your mind, contact us."},
          Case{"expired", false, "This quote has expired. Contact us for a new one."},
          Case{"draftish", false, nullptr}}) {
        SCOPED_TRACE(c.status);
        Json b = bundle();
        b["quote"]["status"] = c.status;
        if (c.acceptance) {
            b["quote"]["accepted_name"] = "Arta";
            b["quote"]["accepted_at"] = "2026-03-06T08:00:00.000Z";
            b["quote"]["signature_data"] = pngBase64().toStdString();
        }
        const QString html = page(b);
        EXPECT_EQ(html.contains(QStringLiteral("id='acceptButton'")), c.buttons);
        EXPECT_EQ(html.contains(QStringLiteral("id='declineButton'")), c.buttons);
        // The PDF button is expected in each status, also where the quote can no longer be
        // answered.
        EXPECT_TRUE(html.contains(QStringLiteral("id='pdfButton'")));
        const bool banner = html.contains(QStringLiteral("id='acceptedBanner'"));
        const bool notice = html.contains(QStringLiteral("id='notice'"));
        // Either element will do here; which words it holds is checked next.
        EXPECT_EQ(banner || notice, c.shown != nullptr);
        if (c.shown) {
            EXPECT_TRUE(html.contains(QString::fromUtf8(c.shown)));
        }
        if (banner) {
            EXPECT_TRUE(html.contains(QStringLiteral("Arta · 06.03.2026")));
            EXPECT_TRUE(html.contains(QStringLiteral("class='signature'")));
        }
    }
}

TEST(PortalPage, AnAcceptanceShowsOnlyBesideItsFiguresAndADeclineNeverReadsAsAccepted)
{
    struct Case
    {
        const char *name;
        // Fields laid over the sample quote; those not named keep the sample's values, which are
        // null for the acceptance.
        Json quote;
        // An acceptance given before the quote was changed, or null when there was none.
        Json earlier;
        const char *shown; // the words of the notice or banner, in English then German
        const char *shownDe;
        bool banner;
        bool buttons;
    };
    // Holds the total that was agreed at the time, 367.15, which differs from the sample's present
    // total of 1234.5. The notice has to name the older figure.
    const Json earlier = {{"accepted_name", "Arta Berisha"},
                          {"accepted_at", "2026-03-06T08:00:00.000Z"},
                          {"accepted_total", 367.15}};
    // Four rows share the status "converted" and differ only in what is stored beside it. A
    // rejected_at gives the decline notice, an accepted_at gives the banner even without a name,
    // and neither of them gives the plain production notice. An earlier acceptance does not change
    // that last result; it is only told to the customer while the quote is open again, as in the
    // "viewed" row, where the buttons come back.
    const Case cases[] = {
        {"declined, then sent to production by the shop",
         {{"status", "converted"},
          {"rejected_at", "2026-03-06T08:00:00.000Z"},
          {"rejected_reason", "Too dear"}},
         nullptr,
         "You declined this quote; it has gone to production since. If that is not what we agreed, contact "
         "us.",
         "Sie haben dieses Angebot abgelehnt; es ist seitdem in die Fertigung gegangen.",
         false,
         false},
        {"changed after an acceptance, open again",
         {{"status", "viewed"}},
         earlier,
         "This quote has changed since Arta Berisha accepted it on 06.03.2026 at a total of 367,15 €. Please "
         "check "
         "it and accept it again.",
         "Dieses Angebot wurde geändert, nachdem Arta Berisha es am 06.03.2026 zu einem Gesamtbetrag von "
         "367,15 € "
         "angenommen hatte.",
         false,
         true},
        {"accepted again after a change",
         {{"status", "accepted"},
          {"accepted_name", "Arta Berisha"},
          {"accepted_at", "2026-03-08T08:00:00.000Z"}},
         earlier,
         "The quote is accepted",
         "Das Angebot ist angenommen",
         true,
         false},
        {"accepted by hand and sent to production",
         {{"status", "converted"}, {"accepted_at", "2026-03-08T08:00:00.000Z"}},
         nullptr,
         "The quote is accepted",
         "Das Angebot ist angenommen",
         true,
         false},
        {"sent, never answered, and sent to production",
         {{"status", "converted"}},
         nullptr,
         "This quote has gone to production.",
         "Dieses Angebot ist in die Fertigung gegangen.",
         false,
         false},
        {"an acceptance taken back, then sent to production",
         {{"status", "converted"}},
         earlier,
         "This quote has gone to production.",
         "Dieses Angebot ist in die Fertigung gegangen.",
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json b = bundle();
        for (const auto &[key, value] : c.quote.items())
            b["quote"][key] = value;
        // Sits at the top level of the bundle, beside the quote and not inside it.
        b["earlier_acceptance"] = c.earlier;
        const QString html = page(b);
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.shown))) << c.shown;
        EXPECT_TRUE(page(b, Lang::de).contains(QString::fromUtf8(c.shownDe))) << c.shownDe;
        EXPECT_EQ(html.contains(QStringLiteral("id='acceptedBanner'")), c.banner);
        // Ties the words to the banner, so that a declined or merely converted quote cannot
        // contain them anywhere on the page.
        EXPECT_EQ(html.contains(QStringLiteral("The quote is accepted")), c.banner);
        EXPECT_EQ(html.contains(QStringLiteral("id='acceptButton'")), c.buttons);
        // No case sets signature_data, so even the accepted ones must do without a signature
        // image.
        EXPECT_FALSE(html.contains(QStringLiteral("class='signature'")));
    }
}

TEST(PortalPage, PrintOptionsHideTheNameAndTheLogo)
{
    // Shows first that both appear with empty print options; without this the checks for absence
    // could pass for the wrong reason.
    const QString shown = page(bundle());
    EXPECT_TRUE(shown.contains(QStringLiteral("class='logo'")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<span class='company'>Dritare Sh.p.k.</span>")));
    Json hidden = bundle();
    hidden["company"]["print_options"] = Json{{"hide_name", true}, {"hide_logo", true}};
    const QString html = page(hidden);
    EXPECT_FALSE(html.contains(QStringLiteral("class='logo'")));
    // The search is case-sensitive, so the lower-case "dritare" in the e-mail address does not
    // count as the company name.
    EXPECT_FALSE(html.contains(QStringLiteral("Dritare")));
    // An unreadable logo is left out.
    Json broken = bundle();
    // This is valid Base64, so parsing accepts it, unlike the "***" that makes the parse throw.
    // The failure comes only when the bytes are read as a picture, and then the page is still
    // rendered.
    broken["assets"]["logo"] = QByteArray("not an image").toBase64().toStdString();
    EXPECT_FALSE(page(broken).contains(QStringLiteral("class='logo'")));
}

TEST(PortalPage, StoredTextsAreEscapedAndNoCostReachesThePage)
{
    Json b = bundle();
    b["company"]["name"] = "<script>alert(1)</script>";
    // The leading quote mark and bracket would close an attribute and its tag if the title were
    // written unescaped into one.
    b["quote"]["title"] = "\"><img src=x onerror=alert(1)>";
    // The extra has both a price and a cost; 13.37 occurs nowhere else in the bundle, so finding
    // it would mean that the cost was printed.
    b["items"][0]["extras"] = Json::array({Json{{"kind", "extra"},
                                                {"name", "Sill <b>"},
                                                {"qty", 1},
                                                {"unit", "pcs"},
                                                {"price", 20},
                                                {"cost", 13.37}}});
    const QString html = page(b);
    EXPECT_FALSE(html.contains(QStringLiteral("<script>alert")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<img src=x")));
    EXPECT_TRUE(html.contains(QStringLiteral("Sill &lt;b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("13,37")));
    // The comma form would come from a formatted amount and the point form from raw JSON embedded
    // in the page, so both are searched for.
    EXPECT_FALSE(html.contains(QStringLiteral("13.37")));
    // No inline script, handler or style attribute: the page's policy allows none.
    EXPECT_FALSE(html.contains(QStringLiteral(" style=")));
    EXPECT_FALSE(html.contains(QStringLiteral(" onclick=")));
    EXPECT_FALSE(html.contains(QStringLiteral(" onload=")));
    qsizetype at = 0;
    // Walks through each script tag and takes the text up to its closing bracket. A tag must
    // either load a file or hold JSON data. Moving one character on after each match keeps the
    // search from finding the same tag again.
    while ((at = html.indexOf(QStringLiteral("<script"), at)) >= 0) {
        const QString tag = html.mid(at, html.indexOf(QLatin1Char('>'), at) - at);
        EXPECT_TRUE(tag.contains(QStringLiteral("src=")) || tag.contains(QStringLiteral("application/json")))
            << tag.toStdString();
        ++at;
    }
}

TEST(PortalPage, TheSceneIsTheAppsSceneForThePosition)
{
    const PortalOffer offer = PortalOffer::parse(bundle());
    const auto &system = offer.catalog->catalogSystems().front();
    const engine::Construction construction =
        engine::Construction::of(offer.items[0].design, system.geometry);
    // The outer colour is left out here, and the expected colours below use the inner one for both
    // sides, so an absent colour has to mean "same as inside".
    const Json scene = sceneJson(construction, QColor(0x1E, 0x20, 0x23), std::nullopt);
    drawing::SceneColors colors;
    colors.inside = QColor(0x1E, 0x20, 0x23);
    colors.outside = colors.inside;
    colors.sunken = QColor::fromRgba(0xFFECE9E2);
    for (std::size_t f = 0; f < std::size(kSceneFrames); ++f) {
        // Builds the faces anew for each frame of the animation; their order must match the JSON,
        // as the two are compared by index.
        const auto faces = drawing::buildScene(construction, colors, {}, kSceneFrames[f]);
        // A different count would make the indexing below run past the end of one list.
        ASSERT_EQ(faces.size(), scene["faces"].size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const Json &p = scene["faces"][i]["p"];
            // A face stores either one set of corners that serves all frames, or one set per
            // frame, in which case f selects it.
            const Json &corners = p.size() == 1 ? p[0] : p[f];
            // The four corners lie flat in one array as x, y, z in turn, so corner 2 is at the
            // indices 6, 7 and 8. They need to agree only to within 0.05.
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(corners[k * 3].get<double>(), faces[i].points[k].x, 0.05);
                EXPECT_NEAR(corners[k * 3 + 1].get<double>(), faces[i].points[k].y, 0.05);
                EXPECT_NEAR(corners[k * 3 + 2].get<double>(), faces[i].points[k].z, 0.05);
            }
            // The JSON has one colour per face, so this also requires the colour to stay the same
            // in each frame. QColor::name() gives #rrggbb and leaves the alpha out.
            EXPECT_EQ(scene["faces"][i]["c"], QColor::fromRgba(faces[i].color).name().toStdString());
        }
    }
    // The sample window has two opening sashes.
    EXPECT_EQ(scene["sashes"], true);
}

TEST(PortalPage, TwoOffersRenderedOnTwoThreadsEqualTheirRendersOnOne)
{
    // Differs from the first offer in number and design, and is rendered in another language, so
    // state shared between the two renders would be likely to show.
    Json second = bundle();
    second["quote"]["number"] = "2026-0043";
    second["items"][0]["design"] = designJson(engine::Design::columns(
        {engine::Opening::fixed, engine::Opening::tiltTurnRight, engine::Opening::fixed}, 2400, 1500));
    // The reference results are made one after the other, before a second thread exists.
    const QByteArray firstAlone = offerPage(PortalOffer::parse(bundle()), QStringLiteral("a"), Lang::de);
    const QByteArray secondAlone = offerPage(PortalOffer::parse(second), QStringLiteral("b"), Lang::fr);
    QByteArray firstThreaded, secondThreaded;
    // QThread::create returns a thread that has not started and belongs to the caller, hence the
    // unique_ptr. Each lambda writes only its own result, and the second offer is only read while
    // the threads run.
    std::unique_ptr<QThread> one(QThread::create([&] {
        // Repeats the render so that the two threads have more chance to overlap; the last result
        // is the one compared.
        for (int i = 0; i < 3; ++i)
            firstThreaded = offerPage(PortalOffer::parse(bundle()), QStringLiteral("a"), Lang::de);
    }));
    std::unique_ptr<QThread> two(QThread::create([&] {
        for (int i = 0; i < 3; ++i)
            secondThreaded = offerPage(PortalOffer::parse(second), QStringLiteral("b"), Lang::fr);
    }));
    one->start();
    two->start();
    // Both threads must have finished before their results are read, and before the thread objects
    // are destroyed.
    one->wait();
    two->wait();
    EXPECT_EQ(firstThreaded, firstAlone);
    EXPECT_EQ(secondThreaded, secondAlone);
    // Guards the two comparisons above: if the offers rendered alike, a mix-up between the threads
    // would go unseen.
    EXPECT_NE(firstAlone, secondAlone);
}

TEST(PortalPage, ScreensOfTheirOwn)
{
    EXPECT_TRUE(QString::fromUtf8(notFoundPage(Lang::de))
                    .contains(QStringLiteral("Dieses Angebot wurde nicht gefunden")));
    // This page takes no language, so it has to carry the English and the German text together.
    const QString many = QString::fromUtf8(tooManyPage());
    EXPECT_TRUE(
        many.contains(QStringLiteral("Too many attempts. Wait a few minutes and open the link again.")));
    EXPECT_TRUE(many.contains(QStringLiteral("Zu viele Versuche.")));
    // The address is escaped like other outside text.
    EXPECT_TRUE(QString::fromUtf8(appLinkPage(Lang::en, QStringLiteral("a<b@x.co")))
                    .contains(QStringLiteral("a&lt;b@x.co")));
    for (const char *name : {"portal.css", "portal.js", "Geist.ttf", "GeistMono.ttf"}) {
        // The served name must differ from the plain one, and looking it up has to lead to a file
        // with content.
        const QString versioned = staticName(QLatin1String(name));
        EXPECT_NE(versioned, QLatin1String(name));
        ASSERT_NE(staticFile(versioned), nullptr) << name;
        EXPECT_FALSE(staticFile(versioned)->bytes.isEmpty());
    }
    // The stylesheet has to refer to the font by its versioned name, because the plain name finds
    // nothing, as the last check shows for the stylesheet itself.
    EXPECT_TRUE(staticFile(staticName(QStringLiteral("portal.css")))
                    ->bytes.contains(staticName(QStringLiteral("Geist.ttf")).toUtf8()));
    EXPECT_EQ(staticFile(QStringLiteral("portal.css")), nullptr);
}

} // namespace
