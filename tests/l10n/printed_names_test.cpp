/*
 * Checks how names stored as text in one language print in another. The functions recognise a
 * stored text that the program itself could have produced, in whichever language, and give its
 * counterpart in the reader's language; a text that a person typed comes back as stored. Most
 * tests are tables of a stored text, a language and the expected print, with near misses beside
 * the matches, since translating a typed name would be as wrong as leaving an automatic one.
 */
#include "../support/qt_printers.h"
#include "engine/design.h"
#include "l10n/printed_names.h"

#include <gtest/gtest.h>
#include <vector>

namespace mirovel::l10n {
namespace {

using engine::Design;
using engine::Opening;
using test::str;

TEST(ItemName, AutomaticNamesPrintInTheDocumentsLanguageOthersAsStored)
{
    const Design three = Design::columns({Opening::fixed, Opening::tiltTurnLeft, Opening::fixed}, 2400, 1400);
    const Design two = Design::columns({Opening::fixed, Opening::fixed}, 2000, 1400);
    const Design one = Design::single(1000, 1200);
    struct Row
    {
        const char *stored;
        const char *kind;
        // Refers to one of the designs above, which therefore have to be declared before the rows
        // and outlive them.
        const Design &design;
        Lang lang;
        const char *expected;
    };
    // A stored name counts as automatic only if it fits the row's kind and the design's number of
    // fields: "Window" is translated for the single-field design but kept for the one with three.
    // An empty name is built afresh from kind and design. A shutter prints without a count, yet a
    // stored count is recognised when it is right: "2 fields" on two fields gives "Roletë", "3
    // fields" stays. Measured names must be the whole text or the whole part after " · ", so
    // "Kitchen window, 2 sashes" stays.
    const std::vector<Row> rows = {
        {"Dritare · 3 fusha", "window", three, Lang::en, "Window · 3 fields"},
        {"Dritare · 3 fusha", "window", three, Lang::de, "Fenster · 3 Felder"},
        {"Window · 3 fields", "window", three, Lang::sq, "Dritare · 3 fusha"},
        {"Prozor · 3 polja", "window", three, Lang::sr, "Prozor · 3 polja"},
        {"Kitchen", "window", three, Lang::en, "Kitchen"},
        {"Kitchen", "window", three, Lang::de, "Kitchen"},
        {"Window", "window", three, Lang::de, "Window"}, // no automatic name of a three-field window
        {"Window", "window", one, Lang::de, "Fenster"},
        {"", "window", three, Lang::en, "Window · 3 fields"},
        {"", "balcony_door", one, Lang::de, "Balkontür"},
        {"Derë · 2 fusha", "door", two, Lang::en, "Door · 2 fields"},
        {"Door · 2 fields", "window", two, Lang::en, "Door · 2 fields"}, // another kind's name is a name
        {"", "shutter", two, Lang::en, "Roller shutter"},
        {"Roletë", "shutter", two, Lang::de, "Rollladen"},
        {"Roller shutter · 2 fields", "shutter", two, Lang::sq, "Roletë"},
        {"Roletë · 2 fusha", "shutter", two, Lang::en, "Roller shutter"},
        {"Roller shutter · 3 fields", "shutter", two, Lang::en, "Roller shutter · 3 fields"},
        {"Fikse", "fixed", one, Lang::en, "Fixed"},
        {"Rrëshqitëse · 2 fusha", "sliding", two, Lang::sr, "Klizna · 2 polja"},
        // A measured opening's name, alone or after the room the measurer typed.
        {"Window, 2 sashes", "window", two, Lang::sr, "Prozor 2 krila"},
        {"Window, 2 sashes", "window", two, Lang::fr, "Fenêtre, 2 vantaux"},
        {"Kuzhina · Dritare 2 krahë", "window", two, Lang::en, "Kuzhina · Window, 2 sashes"},
        {"Living room · Entrance door", "door", one, Lang::de, "Living room · Haustür"},
        {"Ulazna vrata", "door", one, Lang::sq, "Derë hyrëse"},
        {"Shutter only", "shutter", one, Lang::it, "Solo avvolgibile"},
        {"Window, 2 sashes by the stairs", "window", two, Lang::sr, "Window, 2 sashes by the stairs"},
        {"Kitchen window, 2 sashes", "window", two, Lang::sr, "Kitchen window, 2 sashes"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.stored) + " / " + row.kind + " in " + str(row.lang.code()));
        // Kinds are plain ASCII codes, so Latin-1 reads them; stored names hold letters such as ë
        // and need UTF-8.
        EXPECT_EQ(str(itemName(QString::fromUtf8(row.stored), QString::fromLatin1(row.kind), row.design,
                               S(row.lang))),
                  row.expected);
    }
}

/** A stored text, the language it is printed in and what it prints. */
struct Printed
{
    const char *stored;
    Lang lang;
    const char *expected;
};

// Runs the rows through print, which may be any function that takes a stored text and the reader's
// strings; quoteTitle and lineName share that signature.
void expectPrinted(const std::vector<Printed> &rows, QString (*print)(const QString &, const S &))
{
    for (const Printed &row : rows) {
        SCOPED_TRACE(std::string(row.stored) + " in " + str(row.lang.code()));
        EXPECT_EQ(str(print(QString::fromUtf8(row.stored), S(row.lang))), row.expected);
    }
}

TEST(QuoteTitle, AMeasurementsTitleInAnyLanguagePrintsInTheReadersOthersAsStored)
{
    // Only the first part is translated, and only when it is exactly the word for a measurement in
    // some language; what follows " · " is kept. "Merenje kuhinje" and the plural "Measurements"
    // are therefore titles of their own.
    expectPrinted(
        {
            {"Merenje", Lang::de, "Aufmaß"},
            {"Merenje · Rr. Vuka 2", Lang::sq, "Matje · Rr. Vuka 2"},
            {"Matje · Rruga B", Lang::en, "Measurement · Rruga B"},
            {"Measurement · Rruga B", Lang::it, "Rilievo misure · Rruga B"},
            {"Prise de mesures", Lang::sr, "Merenje"},
            {"Aufmaß · Hauptstraße 1", Lang::fr, "Prise de mesures · Hauptstraße 1"},
            {"Merenje kuhinje", Lang::en, "Merenje kuhinje"},
            {"Measurements · Rruga B", Lang::sq, "Measurements · Rruga B"},
            {"Shtëpia në Bregu i Diellit", Lang::de, "Shtëpia në Bregu i Diellit"},
            {"", Lang::en, ""},
        },
        quoteTitle);
}

TEST(LineName, AutomaticNamesOfAnyKindAndFieldCountReadInTheReadersLanguageOthersAsStored)
{
    // lineName gets neither kind nor design, so it takes the field count from the text itself: 12
    // fields stay 12. Both halves have to be of one language and the count in digits, so "Prozor ·
    // 2 fields" and "dva polja" stay as stored, and so does a count of 1. A shutter keeps its
    // count here, where itemName drops it. Names of services are translated as well, and a
    // discount carries its percentage over.
    expectPrinted(
        {
            {"Prozor · 2 polja", Lang::sq, "Dritare · 2 fusha"},
            {"Window · 12 fields", Lang::de, "Fenster · 12 Felder"},
            {"Derë ballkoni · 3 fusha", Lang::en, "Balcony door · 3 fields"},
            {"Vrata", Lang::fr, "Porte"},
            {"Roletë · 2 fusha", Lang::en, "Roller shutter · 2 fields"},
            {"Kuhinja · Prozor 2 krila", Lang::en, "Kuhinja · Window, 2 sashes"},
            {"Montaža", Lang::sq, "Montimi"},
            {"Removal of old windows", Lang::sr, "Demontaža starih prozora"},
            {"Prozor · 1 polje", Lang::sq, "Prozor · 1 polje"},
            {"Prozor · 2 fields", Lang::sq, "Prozor · 2 fields"},
            {"Prozor · dva polja", Lang::sq, "Prozor · dva polja"},
            {"Prozor kupatila", Lang::sq, "Prozor kupatila"},
            {"Zbritje 5%", Lang::en, "Discount 5%"},
            {"Discount 7%", Lang::sr, "Popust 7%"},
            {"Zbritje e veçantë", Lang::en, "Zbritje e veçantë"},
            {"", Lang::en, ""},
        },
        lineName);
}

TEST(ServiceTexts, KindNamesUnitsAndStoredNames)
{
    struct Row
    {
        const char *kind;
        const char *stored;
        Lang lang;
        const char *expected;
    };
    // A name is translated only if it is the standard name of the row's own kind: "Montimi"
    // becomes "Installation" under montim but stays under other. An empty name stays empty, where
    // itemName would build one.
    const std::vector<Row> rows = {
        {"montim", "Montimi", Lang::en, "Installation"},
        {"montim", "Montage", Lang::sq, "Montimi"},
        {"montim", "Montimi i dyerve", Lang::en, "Montimi i dyerve"},
        {"other", "Transport", Lang::sq, "Transport"},
        {"other", "Transport", Lang::de, "Transport"},
        {"transport", "Transporti", Lang::en, "Transport"},
        {"demontim", "Removal of old windows", Lang::sq, "Demontimi i dritareve të vjetra"},
        {"demontim", "", Lang::en, ""},
        {"other", "Montimi", Lang::en, "Montimi"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " / " + row.stored);
        EXPECT_EQ(str(serviceName(QString::fromLatin1(row.kind), QString::fromUtf8(row.stored), S(row.lang))),
                  row.expected);
    }
    EXPECT_EQ(str(serviceKindName(S(Lang::en), QStringLiteral("demontim"))), "Removal of old windows");
    // An unknown kind falls back to the general word for a service.
    EXPECT_EQ(str(serviceKindName(S(Lang::de), QStringLiteral("anything"))), "Leistung");

    for (Lang lang : Lang::all()) {
        SCOPED_TRACE(str(lang.code()));
        EXPECT_EQ(str(serviceUnit(QStringLiteral("m2"), S(lang))), "m²");
        EXPECT_EQ(str(serviceUnit(QStringLiteral("kg"), S(lang))), "kg");
    }
    // Units are stored with the Albanian word, so Albanian prints paushall unchanged and other
    // languages replace it.
    EXPECT_EQ(str(serviceUnit(QStringLiteral("paushall"), S(Lang::en))), "lump sum");
    EXPECT_EQ(str(serviceUnit(QStringLiteral("paushall"), S(Lang::sq))), "paushall");
    EXPECT_EQ(str(serviceUnit(QStringLiteral("copë"), S(Lang::de))), "Stk.");
    EXPECT_EQ(str(serviceUnit(QStringLiteral("copë"), S(Lang::en))), "pcs");
}

TEST(PrintedNames, UnitsInTheReadersLanguageWhateverWordTheyWereStoredWith)
{
    struct Row
    {
        Lang lang;
        const char *pieces;
        const char *pack;
    };
    for (const Row &row : {Row{Lang::sq, "copë", "pako"}, Row{Lang::en, "pcs", "pack"},
                           Row{Lang::sr, "kom", "pak."}, Row{Lang::de, "Stk.", "pack"}}) {
        SCOPED_TRACE(str(row.lang.code()));
        // Three stored words mean a piece, and each has to give the same unit in the reader's
        // language.
        for (const char *stored : {"pcs", "piece", "copë"})
            EXPECT_EQ(str(unitName(QString::fromUtf8(stored), S(row.lang))), row.pieces) << stored;
        EXPECT_EQ(str(unitName(QStringLiteral("pack"), S(row.lang))), row.pack);
        EXPECT_EQ(str(unitName(QStringLiteral("sqm"), S(row.lang))), "m²");
        EXPECT_EQ(str(unitName(QStringLiteral("bar"), S(row.lang))), "bar");
    }
}

} // namespace
} // namespace mirovel::l10n
