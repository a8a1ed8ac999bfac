/*
 * Checks that the labels of cut pieces, which the engine writes with Albanian words, print in the
 * reader's language. One test compares chosen labels with their exact translations. The other
 * builds a window, lets the engine derive its pieces and looks for Albanian words left in their
 * printed labels.
 */
#include "../support/qt_printers.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "engine/design_ops.h"
#include "l10n/piece_names.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

namespace mirovel::l10n {
namespace {

using engine::Design;
using engine::Opening;
using test::str;

TEST(CutLabel, EveryEngineWordReadsInTheReadersLanguageAndNamesStayAsTheyAre)
{
    struct Row
    {
        const char *label;
        Lang lang;
        const char *printed;
    };
    // A label is a row of parts joined by " · ". Parts that are engine words are translated, while
    // position and sash names such as P1/2 and A1 stay. A bar's part carries its own name after
    // the word: "Mbajtëse vertikale D1" becomes "Mullion D1".
    const std::vector<Row> rows = {
        {"P1 · Rama · djathtas", Lang::sq, "P1 · Rama · djathtas"},
        {"P1 · Rama · djathtas", Lang::sr, "P1 · Ram · desno"},
        {"P1 · Rama · poshtë", Lang::en, "P1 · Frame · bottom"},
        {"P1/2 · A1 · Krah · majtas", Lang::sr, "P1/2 · A1 · Krilo · levo"},
        {"P1/2 · A1 · Llajsne · lart", Lang::de, "P1/2 · A1 · Leiste · oben"},
        {"P2 · Armaturë · Rama · lart", Lang::fr, "P2 · Acier · Dormant · haut"},
        {"P2 · Pragu", Lang::it, "P2 · Soglia"},
        {"P3 · Mbajtëse vertikale D1", Lang::en, "P3 · Mullion D1"},
        {"P3 · Mbajtëse horizontale D2", Lang::sr, "P3 · Horiz. prečka D2"},
        {"P3 · Adapter · A2", Lang::it, "P3 · Montante mobile · A2"},
        // A position named like a word is a name, not the word: only whole parts are words.
        {"Ramadan · A1", Lang::en, "Ramadan · A1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.label) + " in " + Lang(row.lang).code().toStdString());
        EXPECT_EQ(str(cutLabel(QString::fromUtf8(row.label), S(row.lang))), row.printed);
    }
}

TEST(CutLabel, NoAlbanianWordIsLeftInAnyPieceOfARichWindowInAnotherLanguage)
{
    Design design = Design::columns({Opening::turnLeft, Opening::tiltTurnRight, Opening::fixed}, 2400, 1400);
    // The top part and the threshold bring in pieces that the plain columns lack.
    design = engine::DesignOps::addTop(design, 400).copyWith({.threshold = true});
    const engine::Construction construction = engine::Construction::of(design, engine::SystemGeometry{});
    // Without enough pieces the loops below would pass while checking next to nothing.
    ASSERT_GT(construction.pieces().size(), 20u);
    static const QRegularExpression albanian(
        QString::fromUtf8("\\b(Rama|Pragu|Krah|Llajsne|Armaturë|Mbajtëse|lart|poshtë|majtas|djathtas)\\b"));
    for (const Lang lang : Lang::all()) {
        SCOPED_TRACE(lang.code().toStdString());
        const S s(lang);
        for (const engine::Piece &piece : construction.pieces()) {
            const QString label = QString::fromStdString(piece.label);
            const QString printed = cutLabel(label, s);
            // Albanian is the language the labels are stored in, so there the label must come back
            // unchanged.
            if (lang == Lang::sq)
                EXPECT_EQ(printed, label);
            else
                EXPECT_FALSE(printed.contains(albanian)) << str(label) << " → " << str(printed);
        }
    }
}

} // namespace
} // namespace mirovel::l10n
