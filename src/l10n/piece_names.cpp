/*
 * Puts the engine's Albanian piece labels into the reader's language by comparing whole words.
 * cutLabel splits a label at its separators, passes the parts one by one to labelPart and joins
 * the results with the same separator, so the number and order of the parts stay the same.
 * labelPart asks the engine for its own words through labelWord and sideWord, and on a match takes
 * the printed word from pieceRoleName or sideName.
 */
#include "l10n/piece_names.h"

#include "engine/construction.h"

namespace mirovel::l10n {

namespace {

/** A side in the language of `s`, as a cut's label ends with it. */
QString sideName(engine::Side side, const S &s)
{
    switch (side) {
    case engine::Side::top:
        return s.t(QStringLiteral("lart"), QStringLiteral("top"), QStringLiteral("gore"),
                   QStringLiteral("oben"), QStringLiteral("sopra"), QStringLiteral("haut"));
    case engine::Side::bottom:
        return s.t(QStringLiteral("poshtë"), QStringLiteral("bottom"), QStringLiteral("dole"),
                   QStringLiteral("unten"), QStringLiteral("sotto"), QStringLiteral("bas"));
    case engine::Side::left:
        return s.t(QStringLiteral("majtas"), QStringLiteral("left"), QStringLiteral("levo"),
                   QStringLiteral("links"), QStringLiteral("sinistra"), QStringLiteral("gauche"));
    case engine::Side::right:
        return s.t(QStringLiteral("djathtas"), QStringLiteral("right"), QStringLiteral("desno"),
                   QStringLiteral("rechts"), QStringLiteral("destra"), QStringLiteral("droite"));
    // The middle has no word here and ends in the empty string below. labelPart does not ask for
    // it: its list of sides leaves it out.
    case engine::Side::middle:
        break;
    }
    return QString();
}

/** One part of a label between the separators, in the language of `s`; a part that is none of the
 *  engine's words (a position, a leaf) as it is. The words are those the engine labels pieces with. */
QString labelPart(const QString &part, const S &s)
{
    using engine::PieceRole;
    // The whole part has to equal the word, so "A1" or "P1/2" passes through untouched. Transom
    // and mullion are not in this list because an id follows their word, which equality would
    // miss; the prefix test further down handles them.
    for (const PieceRole role : {PieceRole::frame, PieceRole::threshold, PieceRole::sash, PieceRole::bead,
                                 PieceRole::reinforcement, PieceRole::adapter})
        if (part == QString::fromStdString(engine::labelWord(role)))
            return pieceRoleName(role, s);
    for (const engine::Side side :
         {engine::Side::top, engine::Side::bottom, engine::Side::left, engine::Side::right})
        if (part == QString::fromStdString(engine::sideWord(side)))
            return sideName(side, s);
    // A divider is named by its role and its id: "Mbajtëse vertikale D1".
    for (const PieceRole role : {PieceRole::transom, PieceRole::mullion}) {
        // The space belongs to the prefix, so a longer word that merely begins with the role's
        // word is no match. With the word "Mbajtëse vertikale", the part "Mbajtëse vertikale D1"
        // leaves "D1" to go behind the translated role.
        const QString start = QString::fromStdString(engine::labelWord(role)) + QLatin1Char(' ');
        if (part.startsWith(start))
            return pieceRoleName(role, s) + QLatin1Char(' ') + part.mid(start.size());
    }
    return part;
}

} // namespace

QString pieceRoleName(engine::PieceRole role, const S &s)
{
    using engine::PieceRole;
    // There is no default case, so a compiler that checks enum switches can point out a role added
    // without words. The words stand in the order Albanian, English, Serbian, German; Italian and
    // French are left to S::t.
    switch (role) {
    case PieceRole::frame:
        return s.t(QString::fromUtf8("Rama"), QString::fromUtf8("Frame"), QString::fromUtf8("Ram"),
                   QString::fromUtf8("Rahmen"));
    case PieceRole::threshold:
        return s.t(QString::fromUtf8("Prag"), QString::fromUtf8("Threshold"), QString::fromUtf8("Prag"),
                   QString::fromUtf8("Schwelle"));
    case PieceRole::mullion:
        return s.t(QString::fromUtf8("Mbajtëse"), QString::fromUtf8("Mullion"), QString::fromUtf8("Prečka"),
                   QString::fromUtf8("Kämpfer"));
    case PieceRole::transom:
        return s.t(QString::fromUtf8("Mbajtëse horiz."), QString::fromUtf8("Transom"),
                   QString::fromUtf8("Horiz. prečka"), QString::fromUtf8("Kämpfer horiz."));
    case PieceRole::sash:
        return s.t(QString::fromUtf8("Krahu"), QString::fromUtf8("Sash"), QString::fromUtf8("Krilo"),
                   QString::fromUtf8("Flügel"));
    case PieceRole::bead:
        return s.t(QString::fromUtf8("Llajsne"), QString::fromUtf8("Bead"), QString::fromUtf8("Lajsna"),
                   QString::fromUtf8("Leiste"));
    case PieceRole::reinforcement:
        return s.t(QString::fromUtf8("Armaturë"), QString::fromUtf8("Steel"), QString::fromUtf8("Armatura"),
                   QString::fromUtf8("Stahl"));
    case PieceRole::adapter:
        return s.t(QString::fromUtf8("Adapter"), QString::fromUtf8("Adapter"), QString::fromUtf8("Adapter"),
                   QString::fromUtf8("Stulp"));
    }
    return QString();
}

QString cutLabel(const QString &label, const S &s)
{
    // Returning here does more than save work. The engine's Albanian words differ from those of
    // pieceRoleName ("Krah" against "Krahu"), so running an Albanian label through labelPart would
    // change it.
    if (s.lang() == Lang::sq)
        return label;
    static const QString separator = QStringLiteral(" · ");
    // Splitting keeps empty parts, so the join gives back the same separators. A label without a
    // separator is a single part: "Rama" becomes "Rahmen" in German, and "Rama · lart" becomes
    // "Rahmen · oben".
    QStringList parts = label.split(separator);
    for (QString &part : parts)
        part = labelPart(part, s);
    return parts.join(separator);
}

} // namespace mirovel::l10n
