/*
 * Supplies the wording of the configurator's side panel in Albanian, English and Serbian; every
 * call of t() passes the three in that order. The functions keep no state: the caller hands in the
 * language object and gets a finished text back, so a text already on screen has to be asked for
 * again after a language change. Sentences with figures are chosen first, markers still in them,
 * and filled in afterwards, so the three translations of one sentence must carry the same markers.
 */
#include "features/configurator/panel_texts.h"

#include "l10n/printed_names.h"
#include "l10n/strings.h"

namespace mirovel::features::configurator::texts {

namespace {

// QString::number ignores the locale and puts in no thousands separator, so 1400 comes out as
// "1400" in all three languages.
QString n(long long value)
{
    return QString::number(value);
}

} // namespace

QString extras(const l10n::S &s)
{
    return s.t(QStringLiteral("Shtesat"), QStringLiteral("Extras"), QStringLiteral("Dodaci"));
}

// The menu path is plain text inside the sentence, so a renamed menu entry has to be changed here
// too.
QString addOnHint(const l10n::S &s)
{
    return s.t(QStringLiteral("Shtoni rrjeta ose pragje te Katalogu → Artikujt."),
               QStringLiteral("Add nets or sills in Catalogue → Articles."),
               QStringLiteral("Dodajte komarnike ili klupice u Katalog → Artikli."));
}

QString left(const l10n::S &s)
{
    return s.t(QStringLiteral("Majtas"), QStringLiteral("Left"), QStringLiteral("Levo"));
}

QString right(const l10n::S &s)
{
    return s.t(QStringLiteral("Djathtas"), QStringLiteral("Right"), QStringLiteral("Desno"));
}

QString adapterDivision(const l10n::S &s)
{
    return s.t(QStringLiteral("Ndarje me adapter (pa shtyllë në mes)"),
               QStringLiteral("Adapter division (no fixed mullion)"),
               QStringLiteral("Podela sa adapterom (bez fiksne prečke)"));
}

QString adapterSash(const l10n::S &s)
{
    return s.t(QStringLiteral("Krahu me adapter (pa dorezë)"),
               QStringLiteral("Sash with the adapter (no handle)"),
               QStringLiteral("Krilo sa adapterom (bez ručke)"));
}

// Albanian sets this apart from the heading below: "Roletë" is the indefinite form, "Roleta" the
// definite one. English and Serbian use the same word for both, so the two functions cannot be
// merged.
QString rollerShutterKind(const l10n::S &s)
{
    return s.t(QStringLiteral("Roletë"), QStringLiteral("Roller shutter"), QStringLiteral("Roletna"));
}

QString rollerShutterHeading(const l10n::S &s)
{
    return s.t(QStringLiteral("Roleta"), QStringLiteral("Roller shutter"), QStringLiteral("Roletna"));
}

QString shutterAbove(const l10n::S &s)
{
    return s.t(QStringLiteral("Roletë mbi dritare"), QStringLiteral("Shutter above the window"),
               QStringLiteral("Roletna iznad prozora"));
}

QString shutterType(const l10n::S &s)
{
    return s.t(QStringLiteral("Lloji i roletës"), QStringLiteral("Shutter type"),
               QStringLiteral("Tip roletne"));
}

// The literals of one sentence are joined without a gap, so the space before each closing quote
// has to stay. The kind in quotes and the menu path are fixed text here.
QString noShutterArticle(const l10n::S &s)
{
    return s.t(
        QStringLiteral("Shtoni një artikull të llojit \"Roletë\" te Katalogu → Artikujt që roleta të ketë "
                       "çmim."),
        QStringLiteral("Add an article of kind \"Shutter\" in Catalogue → Articles so the shutter has a "
                       "price."),
        QStringLiteral("Dodajte artikal tipa \"Roletna\" u Katalog → Artikli da roletna ima cenu."));
}

// In English this reads the same as the kind chip; only Albanian and Serbian add the word for
// "ordinary".
QString plainShutter(const l10n::S &s)
{
    return s.t(QStringLiteral("Roletë e zakonshme"), QStringLiteral("Roller shutter"),
               QStringLiteral("Obična roletna"));
}

QString boxMounting(const l10n::S &s)
{
    return s.t(QStringLiteral("Montimi i kutisë"), QStringLiteral("Box mounting"),
               QStringLiteral("Montaža kutije"));
}

QString operation(const l10n::S &s)
{
    return s.t(QStringLiteral("Komandimi"), QStringLiteral("Operation"), QStringLiteral("Upravljanje"));
}

// One label covers motor and strap, so it need not change with the chosen operation.
QString motorSide(const l10n::S &s)
{
    return s.t(QStringLiteral("Ana e motorit / rripit"), QStringLiteral("Motor / strap side"),
               QStringLiteral("Strana motora / kaiša"));
}

QString shutterColour(const l10n::S &s)
{
    return s.t(QStringLiteral("Ngjyra e roletës"), QStringLiteral("Shutter colour"),
               QStringLiteral("Boja roletne"));
}

QString box(const l10n::S &s)
{
    return s.t(QStringLiteral("Kutia"), QStringLiteral("Box"), QStringLiteral("Kutija"));
}

// The total is taken as given and not added up here, so the caller must pass box plus curtain:
// 220, 1180 and 1400. All three figures go in with a single arg() call, which fills %1 to %3 in
// one pass.
QString shutterAloneNote(const l10n::S &s, long long box, long long height, long long total)
{
    return s
        .t(QStringLiteral("Kutia %1 mm + perdja %2 mm = %3 mm. Çmimi llogaritet për krejt sipërfaqen."),
           QStringLiteral("Box %1 mm + curtain %2 mm = %3 mm. The price covers the whole area."),
           QStringLiteral("Kutija %1 mm + zastor %2 mm = %3 mm. Cena se računa za celu površinu."))
        .arg(n(box), n(height), n(total));
}

// Adds the total itself, unlike the note for a shutter alone: box 220 and height 1180 give 1400.
// The height must therefore be that of the window without the box.
QString shutterAboveNote(const l10n::S &s, long long box, long long height)
{
    return s
        .t(QStringLiteral("Kutia %1 mm + dritarja %2 mm = %3 mm"),
           QStringLiteral("Box %1 mm + window %2 mm = %3 mm"),
           QStringLiteral("Kutija %1 mm + prozor %2 mm = %3 mm"))
        .arg(n(box), n(height), n(height + box));
}

QString extensionProfile(const l10n::S &s)
{
    return s.t(QStringLiteral("Profili shtesë"), QStringLiteral("Extension profile"),
               QStringLiteral("Proširni profil"));
}

// The four sides are written out as whole phrases. The side word is lower case here, so left() and
// right() cannot simply be appended.
QString extensionBelow(const l10n::S &s)
{
    return s.t(QStringLiteral("Shtesë poshtë"), QStringLiteral("Extension below"),
               QStringLiteral("Proširenje dole"));
}

QString extensionAbove(const l10n::S &s)
{
    return s.t(QStringLiteral("Shtesë lart"), QStringLiteral("Extension above"),
               QStringLiteral("Proširenje gore"));
}

QString extensionLeft(const l10n::S &s)
{
    return s.t(QStringLiteral("Shtesë majtas"), QStringLiteral("Extension left"),
               QStringLiteral("Proširenje levo"));
}

QString extensionRight(const l10n::S &s)
{
    return s.t(QStringLiteral("Shtesë djathtas"), QStringLiteral("Extension right"),
               QStringLiteral("Proširenje desno"));
}

// English says just "None" and relies on a heading nearby, while the other two languages name the
// extension.
QString noExtension(const l10n::S &s)
{
    return s.t(QStringLiteral("Pa shtesë"), QStringLiteral("None"), QStringLiteral("Bez proširenja"));
}

QString otherSize(const l10n::S &s)
{
    return s.t(QStringLiteral("Masë tjetër"), QStringLiteral("Other size"), QStringLiteral("Druga mera"));
}

QString size(const l10n::S &s)
{
    return s.t(QStringLiteral("Masa"), QStringLiteral("Size"), QStringLiteral("Mera"));
}

// The example turns centimetres into millimetres: 15 + 5 + 3 cm is 23 cm, typed as 230.
QString otherSizeHint(const l10n::S &s)
{
    return s.t(QStringLiteral("P.sh. 230 për 15 + 5 + 3 cm"), QStringLiteral("E.g. 230 for 15 + 5 + 3 cm"),
               QStringLiteral("Npr. 230 za 15 + 5 + 3 cm"));
}

// The size goes in exactly as passed, so rounding and the decimal sign are up to the caller.
QString extensionItem(const l10n::S &s, const QString &cm)
{
    return s
        .t(QStringLiteral("Shtesë %1 cm"), QStringLiteral("Extension %1 cm"),
           QStringLiteral("Proširenje %1 cm"))
        .arg(cm);
}

// The inner size comes first, then the outer one. With 1000, 1200, 1060 and 1230 it reads "The
// window itself: 1000 × 1200 mm. The opening stays 1060 × 1230 mm."
QString extensionsNote(const l10n::S &s, long long width, long long height, long long outerWidth,
                       long long outerHeight)
{
    return s
        .t(QStringLiteral("Dritarja vetë: %1 × %2 mm. Hapja mbetet %3 × %4 mm."),
           QStringLiteral("The window itself: %1 × %2 mm. The opening stays %3 × %4 mm."),
           QStringLiteral("Sam prozor: %1 × %2 mm. Otvor ostaje %3 × %4 mm."))
        .arg(n(width), n(height), n(outerWidth), n(outerHeight));
}

QString panelDesign(const l10n::S &s)
{
    return s.t(QStringLiteral("Modeli i panelit"), QStringLiteral("Panel design"),
               QStringLiteral("Model panela"));
}

// Takes the name from the l10n module instead of holding its own translations, so a change of
// wording belongs there.
QString plainPanel(const l10n::S &s)
{
    return l10n::plainPanelName(s);
}

QString anthracite(const l10n::S &s)
{
    return s.t(QStringLiteral("Antracit"), QStringLiteral("Anthracite"), QStringLiteral("Antracit"));
}

// Albanian and Serbian use plural forms here and in classic(), fitting a group of models rather
// than a single panel.
QString white(const l10n::S &s)
{
    return s.t(QStringLiteral("Të bardha"), QStringLiteral("White"), QStringLiteral("Bele"));
}

QString classic(const l10n::S &s)
{
    return s.t(QStringLiteral("Klasike"), QStringLiteral("Classic"), QStringLiteral("Klasične"));
}

} // namespace mirovel::features::configurator::texts
