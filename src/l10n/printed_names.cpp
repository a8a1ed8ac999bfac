/*
 * Recognises a stored name by building it again: the name the system would write is made in one
 * language after another and compared with the stored text, and on a match the same name is made
 * in the reader's language. Text that matches nothing comes back unchanged, which keeps typed
 * names intact. itemName knows the kind and design of its position, while lineName has just the
 * text and has to try the kinds in turn. The words here thus serve for printing and for
 * recognition, and rewording one leaves names stored in the old wording unrecognised.
 */
#include "l10n/printed_names.h"

#include "engine/design.h"
#include "l10n/nouns.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

namespace mirovel::l10n {

namespace {

const QString kShutter = QStringLiteral("shutter");

/** The service kinds whose stored name is the system's own, printed in the reader's language. */
constexpr std::array<QLatin1String, 3> kNamedServiceKinds = {
    QLatin1String("transport"), QLatin1String("demontim"), QLatin1String("montim")};

bool isNamedServiceKind(const QString &kind)
{
    return std::find(kNamedServiceKinds.begin(), kNamedServiceKinds.end(), kind) != kNamedServiceKinds.end();
}

/** The word that starts the title of a quote made from a site measurement, alone or before " · "
 *  and the address. */
QString measurementWord(const S &s)
{
    return s.t(QStringLiteral("Matje"), QStringLiteral("Measurement"), QStringLiteral("Merenje"),
               QStringLiteral("Aufmaß"), QStringLiteral("Rilievo misure"),
               QStringLiteral("Prise de mesures"));
}

const QString kSeparator = QStringLiteral(" · ");

/** The word of an invoice's discount line as the service writes it in the quote's language. */
QString discountWord(const S &s)
{
    return s.t(QStringLiteral("Zbritje"), QStringLiteral("Discount"), QStringLiteral("Popust"),
               QStringLiteral("Rabatt"), QStringLiteral("Sconto"), QStringLiteral("Remise"));
}

/** A discount line ("Discount 7%", "Popust 7,5%") of any language in the language of `s`; none for
 *  another text. */
std::optional<QString> discountLine(const QString &stored, const S &s)
{
    // What follows the word must be a space, digits, at most one decimal after a comma, and the
    // percent sign. " 7%" and " 7,5%" pass; " 7.5%" and " 7,25%" do not, and such a line is no
    // discount line here.
    static const QRegularExpression percent(QStringLiteral("^ \\d+(,\\d)?%$"));
    for (const Lang lang : Lang::all()) {
        const QString word = discountWord(S(lang));
        // The prefix test comes first, so mid() starts right behind the word. The number is
        // carried over as written, comma included: "Popust 7,5%" becomes "Discount 7,5%" in
        // English.
        if (stored.startsWith(word) && percent.match(stored.mid(word.size())).hasMatch())
            return discountWord(s) + stored.mid(word.size());
    }
    return std::nullopt;
}

// The codes measuredName tries. A code added to measuredKindName is recognised in stored names
// once it stands here too.
const char *const kMeasuredKinds[] = {"window1", "window2", "fixed", "balcony", "door", "sliding", "shutter"};

/** `stored` with a measured opening's name in any language, at its end after the room or alone,
 *  put in the language of `s`; none when `stored` ends with no such name. */
std::optional<QString> measuredName(const QString &stored, const S &s)
{
    for (const char *code : kMeasuredKinds) {
        const QString kind = QLatin1String(code);
        for (Lang lang : Lang::all()) {
            const QString name = measuredKindName(kind, S(lang));
            if (stored == name)
                return measuredKindName(kind, s);
            // The separator must stand before the name, so a typed "Patio Sliding" is left alone.
            // The cut removes the name but keeps the separator: "Kitchen · Sliding" has 17
            // characters, the name 7, and the first 10, "Kitchen · ", stay in front of the
            // translated name.
            if (stored.endsWith(kSeparator + name))
                return stored.left(stored.size() - name.size()) + measuredKindName(kind, s);
        }
    }
    return std::nullopt;
}

/** `stored` as the automatic name of a position of any kind and field count in any language, put
 *  in the language of `s`; none when it is no such name. */
std::optional<QString> automaticNameOfAnyKind(const QString &stored, const S &s)
{
    // "window" has no branch of its own in itemKindWord and gets its word from the fallback there.
    for (const char *code : {"window", "door", "balcony_door", "sliding", "fixed", "shutter"}) {
        const QString kind = QLatin1String(code);
        for (Lang lang : Lang::all()) {
            const S other(lang);
            const QString word = itemKindWord(kind, other);
            if (stored == word)
                return itemKindWord(kind, s);
            // Ensures that the text is longer than word and separator before the count is read
            // behind them.
            if (!stored.startsWith(word + kSeparator))
                continue;
            bool counted = false;
            // Reads the count up to the next space: in "Prozor · 2 polja" the first 9 characters
            // are skipped and "2" remains. Text that is no number leaves counted false.
            const int leaves =
                stored.mid(word.size() + kSeparator.size()).section(QLatin1Char(' '), 0, 0).toInt(&counted);
            // The number alone proves little, so the whole name is built again and compared. This
            // turns down "Prozor · 2 sobe", a wrong plural, and a count of 1, for which withFields
            // gives the bare word. A shutter with a count is accepted and keeps the count, unlike
            // in itemName, which drops it.
            if (counted && stored == withFields(word, leaves, other))
                return withFields(itemKindWord(kind, s), leaves, s);
        }
    }
    return std::nullopt;
}

} // namespace

QString measuredKindName(const QString &kind, const S &s)
{
    const auto q = [](const char *utf8) { return QString::fromUtf8(utf8); };
    if (kind == QLatin1String("window1"))
        return s.t(q("Dritare 1 krah"), q("Window, 1 sash"), q("Prozor 1 krilo"), q("Fenster, 1 Flügel"),
                   q("Finestra, 1 anta"), q("Fenêtre, 1 vantail"));
    if (kind == QLatin1String("fixed"))
        return s.t(q("Dritare fikse"), q("Fixed window"), q("Fiksni prozor"), q("Festes Fenster"),
                   q("Finestra fissa"), q("Fenêtre fixe"));
    if (kind == QLatin1String("balcony"))
        return s.t(q("Derë ballkoni"), q("Balcony door"), q("Balkonska vrata"), q("Balkontür"),
                   q("Portafinestra"), q("Porte-fenêtre"));
    if (kind == QLatin1String("door"))
        return s.t(q("Derë hyrëse"), q("Entrance door"), q("Ulazna vrata"), q("Haustür"),
                   q("Porta d'ingresso"), q("Porte d'entrée"));
    if (kind == QLatin1String("sliding"))
        return s.t(q("Rrëshqitëse"), q("Sliding"), q("Klizna"), q("Schiebeelement"), q("Scorrevole"),
                   q("Coulissant"));
    if (kind == QLatin1String("shutter"))
        return s.t(q("Vetëm roletë"), q("Shutter only"), q("Samo roletna"), q("Nur Rollladen"),
                   q("Solo avvolgibile"), q("Volet roulant seul"));
    return s.t(q("Dritare 2 krahë"), q("Window, 2 sashes"), q("Prozor 2 krila"), q("Fenster, 2 Flügel"),
               q("Finestra, 2 ante"), q("Fenêtre, 2 vantaux"));
}

QString itemKindWord(const QString &kind, const S &s)
{
    if (kind == QLatin1String("door"))
        return s.door();
    if (kind == QLatin1String("balcony_door"))
        return s.balconyDoor();
    if (kind == QLatin1String("sliding"))
        return s.sliding();
    if (kind == QLatin1String("fixed"))
        return s.fixedWindow();
    if (kind == kShutter)
        return s.t(QStringLiteral("Roletë"), QStringLiteral("Roller shutter"), QStringLiteral("Roletna"),
                   QStringLiteral("Rollladen"));
    return s.window();
}

QString withFields(const QString &word, int leaves, const S &s)
{
    // One leaf, and also a design with none, gives the bare word, so no name reads "1 field".
    if (leaves < 2)
        return word;
    return word + QStringLiteral(" · ") + s.count(leaves, nouns::fields);
}

QString automaticItemName(const QString &kind, const engine::Design &design, const S &s)
{
    const QString word = itemKindWord(kind, s);
    // A shutter returns before the leaves are counted, whatever its design holds. Other kinds take
    // the count from the design: "sliding" with three leaves gives "Sliding · 3 fields".
    return kind == kShutter ? word : withFields(word, int(design.leaves().size()), s);
}

QString itemName(const QString &stored, const QString &kind, const engine::Design &design, const S &s)
{
    const QString automatic = automaticItemName(kind, design, s);
    if (stored.isEmpty())
        return automatic;
    const int leaves = int(design.leaves().size());
    // The comparison uses the design's present leaf count. "Window · 2 fields" stored on a design
    // that now has three leaves does not match and prints as stored.
    for (Lang lang : Lang::all()) {
        const S other(lang);
        if (stored == automaticItemName(kind, design, other))
            return automatic;
        // automaticItemName leaves the count out for a shutter, so the form with a count needs its
        // own test. The result is the name without it: "Roller shutter · 2 fields" prints as
        // "Rollladen" in German. Below two leaves withFields would give the bare word, which the
        // test above has already covered.
        if (kind == kShutter && leaves >= 2 && stored == withFields(itemKindWord(kind, other), leaves, other))
            return automatic;
    }
    // Measured names come last, so a text that is also the automatic name, such as "Sliding" on a
    // sliding position, is taken as the automatic one.
    return measuredName(stored, s).value_or(stored);
}

QString serviceKindName(const S &s, const QString &kind)
{
    if (kind == QLatin1String("transport"))
        return s.t(QStringLiteral("Transporti"), QStringLiteral("Transport"), QStringLiteral("Transport"),
                   QStringLiteral("Transport"));
    if (kind == QLatin1String("demontim"))
        return s.t(QStringLiteral("Demontimi i dritareve të vjetra"),
                   QStringLiteral("Removal of old windows"), QStringLiteral("Demontaža starih prozora"),
                   QStringLiteral("Demontage der alten Fenster"));
    if (kind == QLatin1String("montim"))
        return s.t(QStringLiteral("Montimi"), QStringLiteral("Installation"), QStringLiteral("Montaža"),
                   QStringLiteral("Montage"));
    return s.t(QStringLiteral("Shërbim"), QStringLiteral("Service"), QStringLiteral("Usluga"),
               QStringLiteral("Leistung"));
}

QString serviceName(const QString &kind, const QString &stored, const S &s)
{
    // serviceKindName answers any other kind with the general word for a service. Without this
    // check, a line of another kind that someone named "Service" would be translated as if the
    // system had named it.
    if (isNamedServiceKind(kind)) {
        for (Lang lang : Lang::all()) {
            if (stored == serviceKindName(S(lang), kind))
                return serviceKindName(s, kind);
        }
    }
    return stored;
}

QString unitName(const QString &unit, const S &s)
{
    if (unit == QLatin1String("paushall"))
        return s.t(QStringLiteral("paushall"), QStringLiteral("lump sum"), QStringLiteral("paušal"),
                   QStringLiteral("pauschal"));
    // "copë" is a QStringLiteral because QLatin1String reads its bytes as Latin-1, and the two
    // UTF-8 bytes of "ë" would become two characters that equal no stored unit.
    if (unit == QLatin1String("pcs") || unit == QLatin1String("piece") || unit == QStringLiteral("copë"))
        return s.t(QStringLiteral("copë"), QStringLiteral("pcs"), QStringLiteral("kom"),
                   QStringLiteral("Stk."));
    if (unit == QLatin1String("pack"))
        return s.t(QStringLiteral("pako"), QStringLiteral("pack"), QStringLiteral("pak."));
    if (unit == QLatin1String("m2") || unit == QLatin1String("sqm"))
        return QStringLiteral("m²");
    return unit;
}

QString plainPanelName(const S &s)
{
    return s.t(QStringLiteral("Panel i thjeshtë"), QStringLiteral("Plain panel"),
               QStringLiteral("Običan panel"), QStringLiteral("Glatte Füllung"),
               QStringLiteral("Pannello liscio"), QStringLiteral("Panneau lisse"));
}

QString serviceUnit(const QString &unit, const S &s)
{
    return unitName(unit, s);
}

QString lineName(const QString &stored, const S &s)
{
    // The order decides for texts that two tables share. "Sliding" is both a position's kind word
    // and a measured opening's name, and it is treated as the kind word, the same choice itemName
    // makes for a sliding position.
    if (const std::optional<QString> name = automaticNameOfAnyKind(stored, s))
        return *name;
    if (const std::optional<QString> name = measuredName(stored, s))
        return *name;
    if (const std::optional<QString> discount = discountLine(stored, s))
        return *discount;
    for (const QLatin1String kind : kNamedServiceKinds) {
        // serviceName returns its input when nothing matches, so a difference is the sign of a
        // hit. A name already in the reader's language shows no difference and reaches the last
        // return with the same text.
        if (const QString name = serviceName(kind, stored, s); name != stored)
            return name;
    }
    return stored;
}

QString quoteTitle(const QString &stored, const S &s)
{
    for (Lang lang : Lang::all()) {
        const QString word = measurementWord(S(lang));
        if (stored == word)
            return measurementWord(s);
        // Requiring the separator keeps a title such as "Measurements 2" as it is. mid() starts at
        // the separator, so "Merenje · Rr. Vuka 2" becomes "Aufmaß · Rr. Vuka 2" in German.
        if (stored.startsWith(word + kSeparator))
            return measurementWord(s) + stored.mid(word.size());
    }
    return stored;
}

} // namespace mirovel::l10n
