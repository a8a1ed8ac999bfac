/*
 * Checks the rules behind the editor's language menu, VAT dialog and design names as plain
 * functions, without a window or a network. languageChange and vatChange take the quote's current
 * values and a choice, and return the columns to write together with the message to show, or
 * nothing when there is no change. standardTextsFill returns only the values to write. Rows and
 * company data are built by two small helpers, and the strings object passed in decides the
 * wording.
 */
#include "features/quotes/quote_language.h"
#include "features/quotes/template_picker.h"
#include "l10n/strings.h"

#include <gtest/gtest.h>

namespace mirovel::features::quotes {
namespace {

using l10n::Lang;
using l10n::S;

// Has standard texts for sq and de only. The tests use the gap: a language such as English must
// leave the quote's texts alone.
data::CompanyInfo companyWithTexts()
{
    data::CompanyInfo info;
    info.name = QStringLiteral("Dritare");
    info.quoteTexts[QStringLiteral("sq")] = {{QStringLiteral("intro"), QStringLiteral("Hyrja standarde")},
                                             {QStringLiteral("terms"), QStringLiteral("Kushtet standarde")}};
    info.quoteTexts[QStringLiteral("de")] = {{QStringLiteral("intro"), QStringLiteral("Standard-Einleitung")},
                                             {QStringLiteral("terms"), QStringLiteral("AGB")}};
    return info;
}

// A draft with both texts unset, which counts as untouched, so a change of language may put
// standard texts in.
data::QuoteRow quote(const char *language, double vat)
{
    data::QuoteRow row;
    row.id = QStringLiteral("q");
    row.status = QStringLiteral("draft");
    row.language = QString::fromLatin1(language);
    row.vatRate = vat;
    return row;
}

// Also fixes the order of the entries, which other tests here use by index: 0 Shqip, 1 Germany, 2
// Switzerland, 5 English. Language names stay in their own language, while the country and the
// word for VAT follow the screen; entries without a country show no rate.
TEST(QuoteLanguageTest, TheMenuHasSevenEntriesWithTheirVatInTheScreenLanguage)
{
    QStringList en;
    for (const LanguageEntry &entry : languageEntries())
        en << entryLabel(S(Lang::en), entry);
    EXPECT_EQ(en, (QStringList{QStringLiteral("Shqip"), QString::fromUtf8("Deutsch · Germany · VAT 19%"),
                               QString::fromUtf8("Deutsch · Switzerland · VAT 8,1%"),
                               QString::fromUtf8("Italiano · Italy · VAT 22%"),
                               QString::fromUtf8("Français · Switzerland · VAT 8,1%"),
                               QStringLiteral("English"), QStringLiteral("Srpski")}));
    // The countries are named in the screen's language.
    EXPECT_EQ(entryLabel(S(Lang::sq), languageEntries()[1]),
              QString::fromUtf8("Deutsch · Gjermani · TVSH 19%"));
    EXPECT_EQ(entryLabel(S(Lang::sr), languageEntries()[1]),
              QString::fromUtf8("Deutsch · Nemačka · PDV 19%"));
    EXPECT_EQ(entryLabel(S(Lang::sr), languageEntries()[2]),
              QString::fromUtf8("Deutsch · Švajcarska · PDV 8,1%"));
    EXPECT_EQ(entryLabel(S(Lang::sr), languageEntries()[3]),
              QString::fromUtf8("Italiano · Italija · PDV 22%"));
}

// The decimal sign is a comma even in English: 8.1 gives "8,1%", while 19 gives "19%" and not
// "19,0%". A rate of 0 is put into words.
TEST(QuoteLanguageTest, TheVatLineWritesWholeRatesWithoutDecimals)
{
    EXPECT_EQ(vatLineText(S(Lang::en), 8.1), QStringLiteral("VAT 8,1%"));
    EXPECT_EQ(vatLineText(S(Lang::en), 19), QStringLiteral("VAT 19%"));
    EXPECT_EQ(vatLineText(S(Lang::en), 0), QStringLiteral("Without VAT"));
    EXPECT_EQ(vatLineText(S(Lang::sq), 18), QStringLiteral("TVSH 18%"));
    EXPECT_EQ(vatLineText(S(Lang::sr), 0), QStringLiteral("Bez PDV"));
}

// The last argument is the home rate, used when a quote returns from German to Shqip. Where the
// result is read without an assertion, the test relies on a change being returned.
TEST(QuoteLanguageTest, ChoosingAnEntryWritesLanguageRateAndUntouchedTexts)
{
    const S en(Lang::en);
    const data::CompanyInfo company = companyWithTexts();
    const LanguageEntry shqip = languageEntries()[0];
    const LanguageEntry germany = languageEntries()[1];
    const LanguageEntry switzerland = languageEntries()[2];

    // sq at 18 % to Germany: de, 19 and the message.
    data::QuoteRow sq = quote("sq", 18);
    // Blanks around the standard text do not make it the user's own, so it is still replaced; the
    // unset notes are filled with "AGB" as well.
    sq.introText = QStringLiteral("  Hyrja standarde ");
    auto change = languageChange(en, sq, germany, company, 20);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->values, (Json{{"language", "de"},
                                    {"intro_text", "Standard-Einleitung"},
                                    {"notes", "AGB"},
                                    {"vat_rate", 19.0}}));
    EXPECT_EQ(change->done, QStringLiteral("Quote in Deutsch, with 19% VAT."));
    EXPECT_EQ(languageChange(S(Lang::sq), sq, germany, company, 20)->done,
              QString::fromUtf8("Oferta në Deutsch, me TVSH 19% (Gjermani)."));

    // Back to Shqip: the home rate, no message; a German quote without VAT keeps 0.
    data::QuoteRow de = quote("de", 19);
    // The home rate is 20 here while the other quotes use 18, so the expected 20.0 can only come
    // from the argument.
    change = languageChange(en, de, shqip, company, 20);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->values["vat_rate"], 20.0);
    EXPECT_EQ(change->values["language"], "sq");
    EXPECT_TRUE(change->done.isEmpty());
    de.vatRate = 0;
    EXPECT_EQ(languageChange(en, de, shqip, company, 20)->values["vat_rate"], 0.0);
    // From English to Shqip nothing restores the rate.
    EXPECT_FALSE(languageChange(en, quote("en", 5), shqip, company, 20)->values.contains("vat_rate"));

    // The current entry writes nothing; another country of the same language only its rate.
    EXPECT_FALSE(languageChange(en, quote("sq", 18), shqip, company, 20));
    EXPECT_FALSE(languageChange(en, quote("de", 19), germany, company, 20));
    change = languageChange(en, quote("de", 19), switzerland, company, 20);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->values["vat_rate"], 8.1);
    EXPECT_EQ(change->done, QStringLiteral("Quote in Deutsch, with 8,1% VAT."));

    // A text the user wrote survives; without company data nothing is swapped.
    data::QuoteRow own = quote("sq", 18);
    own.introText = QStringLiteral("Për shtëpinë tuaj");
    change = languageChange(en, own, germany, company, 18);
    EXPECT_FALSE(change->values.contains("intro_text"));
    EXPECT_EQ(change->values["notes"], "AGB");
    // Without company data there is still a change to write, but no standard texts to compare with
    // or to insert.
    change = languageChange(en, quote("sq", 18), germany, std::nullopt, 18);
    EXPECT_FALSE(change->values.contains("intro_text"));
    EXPECT_FALSE(change->values.contains("notes"));
    // A language without standard texts keeps the current ones.
    EXPECT_FALSE(languageChange(en, sq, languageEntries()[5], company, 18)->values.contains("intro_text"));
}

// A text of blanks and an unset text both count as blank. Each is judged separately, so filled
// notes do not keep the intro from being filled.
TEST(QuoteLanguageTest, StandardTextsFillOnlyTheBlankTextsOfADraft)
{
    const data::CompanyInfo company = companyWithTexts();
    data::QuoteRow draft = quote("sq", 18);
    draft.introText = QStringLiteral("   ");
    draft.notes = QStringLiteral("Pagesa 50% paraprakisht");
    EXPECT_EQ(standardTextsFill(draft, company), (Json{{"intro_text", "Hyrja standarde"}}));
    draft.notes.reset();
    EXPECT_EQ(standardTextsFill(draft, company),
              (Json{{"intro_text", "Hyrja standarde"}, {"notes", "Kushtet standarde"}}));
    // Copied after the notes were reset, so both texts are blank and the status alone is what
    // prevents the filling.
    data::QuoteRow sent = draft;
    sent.status = QStringLiteral("sent");
    EXPECT_TRUE(standardTextsFill(sent, company).empty());
    EXPECT_TRUE(standardTextsFill(quote("en", 18), company).empty());
}

// The arguments are the stored rate and then the entered one. Rates are compared with a tolerance,
// so 18.0004 against 18 is no change, and a rate of 0 has its own message.
TEST(QuoteLanguageTest, TheVatDialogsAnswerWritesOnlyAChangedRate)
{
    const S en(Lang::en);
    auto change = vatChange(en, 18, 7.5);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->values, (Json{{"vat_rate", 7.5}}));
    EXPECT_EQ(change->done, QStringLiteral("VAT 7,5%."));
    EXPECT_EQ(vatChange(en, 18, 0)->done, QStringLiteral("Quote without VAT."));
    EXPECT_FALSE(vatChange(en, 18, 18.0004));
    // Against the stored rate: a quote without VAT saved at the shown default writes it.
    EXPECT_EQ(vatChange(en, 0, 18)->values["vat_rate"], 18.0);
}

TEST(QuoteLanguageTest, TemplateNamesAndTheStoredNamesTheyComeFrom)
{
    using engine::QuoteTemplate;
    EXPECT_EQ(templateName(S(Lang::en), QuoteTemplate::klasik), QStringLiteral("Classic"));
    EXPECT_EQ(templateName(S(Lang::sq), QuoteTemplate::klasik), QStringLiteral("Klasik"));
    EXPECT_EQ(templateName(S(Lang::sr), QuoteTemplate::klasik), QStringLiteral("Klasik"));
    EXPECT_EQ(templateName(S(Lang::en), QuoteTemplate::katalog), QStringLiteral("Catalogue"));
    EXPECT_EQ(templateName(S(Lang::en), QuoteTemplate::kompakt), QStringLiteral("Compact"));
    EXPECT_EQ(templateHint(S(Lang::en), QuoteTemplate::minimal), QStringLiteral("Clean, no colour"));
    // Only the lower-case "plan" is the design's own name; the other three match no design and
    // fall back to it, as does a missing name below.
    for (const char *stored : {"Plan", "", "classic", "plan"})
        EXPECT_EQ(QuoteTemplate::of(std::string_view(stored)), QuoteTemplate::plan) << stored;
    EXPECT_EQ(QuoteTemplate::of(std::nullopt), QuoteTemplate::plan);
}

} // namespace
} // namespace mirovel::features::quotes
