/*
 * Checks the words that the catalogue puts on screens and priced lines, language by language.
 * Tables pair a language with its expected words, and an S made for that language is passed to the
 * functions under test. Some texts fall back to English, so an English word in another language's
 * row is the expected result and no slip. The words are written out here, so changing a
 * translation means changing its row too.
 */
#include "catalog/catalog_texts.h"
#include "engine/design.h"
#include "l10n/strings.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace mirovel::catalog {
namespace {

using l10n::Lang;
using l10n::S;

TEST(CatalogTextsTest, ShutterDrivesAndMountings)
{
    struct Case
    {
        Lang lang;
        QString remote;
        QString strap;
        QString top;
    };
    // Italian and French come from the German text's translation, else English.
    const std::vector<Case> cases{
        {Lang::sq, "Motor me telekomandë", "Me shirit / litar (manual)", "Mbi dritare (kasetë)"},
        {Lang::en, "Motor with remote control", "Strap or cord (manual)", "On the window (top box)"},
        {Lang::sr, "Motor sa daljinskim", "Traka / gurtna (ručno)", "Na prozoru (kutija)"},
        {Lang::de, "Motor mit Funkfernbedienung", "Gurtband / Schnur (manuell)", "Aufsatzrollladen"},
        {Lang::it, "Motore con telecomando", "Strap or cord (manual)", "Cassonetto sopra la finestra"},
        {Lang::fr, "Moteur avec télécommande", "Strap or cord (manual)", "Coffre sur la fenêtre"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang.code().toStdString());
        const S s(c.lang);
        EXPECT_EQ(shutterDriveName(s, engine::ShutterDrive::remote), c.remote);
        // The strap shows the fallback: it has a German text but gives English in Italian and
        // French, so the German text itself is not shown to those readers.
        EXPECT_EQ(shutterDriveName(s, engine::ShutterDrive::strap), c.strap);
        EXPECT_EQ(shutterMountName(s, engine::ShutterMount::top), c.top);
    }
    EXPECT_EQ(shutterDriveName(S(Lang::de), engine::ShutterDrive::crank), "Kurbel (manuell)");
    EXPECT_EQ(shutterMountName(S(Lang::en), engine::ShutterMount::wall), "Built into the wall");
    EXPECT_EQ(shutterMountName(S(Lang::de), engine::ShutterMount::facade), "Vorbaurollladen");
}

TEST(CatalogTextsTest, ExtensionSides)
{
    struct Case
    {
        Lang lang;
        QStringList words; // bottom, top, left, right, anything else
    };
    const std::vector<Case> cases{
        {Lang::sq, {"poshtë", "lart", "majtas", "djathtas", "djathtas"}},
        {Lang::en, {"below", "above", "left", "right", "right"}},
        {Lang::sr, {"dole", "gore", "levo", "desno", "desno"}},
        {Lang::de, {"unten", "oben", "links", "rechts", "rechts"}},
        {Lang::it, {"sotto", "sopra", "sinistra", "destra", "destra"}},
        {Lang::fr, {"en bas", "en haut", "gauche", "droite", "droite"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang.code().toStdString());
        const S s(c.lang);
        // Stands in the order of words above, as both are read with the same index. "middle" is no
        // side and checks that such a word gets the answer for right.
        const QStringList sides{"bottom", "top", "left", "right", "middle"};
        for (int i = 0; i < sides.size(); ++i)
            EXPECT_EQ(extensionSide(s, sides[i]), c.words[i]) << sides[i].toStdString();
    }
}

TEST(CatalogTextsTest, WordsOfPricedLines)
{
    EXPECT_EQ(texts::rollerShutter(S(Lang::sq)), "Roletë");
    EXPECT_EQ(texts::rollerShutter(S(Lang::de)), "Roller shutter") << "no German text: English";
    // Runs over Lang::all, so a newly added language is held to the same word.
    for (Lang lang : Lang::all())
        EXPECT_EQ(texts::raffStore(S(lang)), "Raff store");
    EXPECT_EQ(texts::driveSide(S(Lang::sr), "left"), "levo");
    // driveSide has its own texts: German right stays English here, though extensionSide gives
    // rechts for the same word.
    EXPECT_EQ(texts::driveSide(S(Lang::de), "right"), "right") << "no German text: English";
    EXPECT_EQ(texts::extensionProfile(S(Lang::sr), 30), "Proširni profil 30 mm");
    EXPECT_EQ(texts::extensionProfile(S(Lang::en), 30), "Extension profile 30 mm");
}

} // namespace
} // namespace mirovel::catalog
