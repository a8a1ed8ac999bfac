/*
 * Gives the texts for orders, cutting and bars, and puts counted nouns into the right grammatical
 * form. Plain labels pass their texts in a fixed order: Albanian, English, Serbian, then, where
 * given, German, Italian and French. For counts, pieces calls count, count asks form for the
 * words, and form asks plural which case the number takes. Both plural and form switch on m_lang,
 * so a new language concerns both.
 */
#include "l10n/nouns.h"
#include "l10n/strings.h"

#include <cstdlib>

namespace mirovel::l10n {

QString S::order() const
{
    return t("Porosia", "Order", "Nalog");
}

QString S::orders() const
{
    return t("Porositë", "Orders", "Nalozi");
}

QString S::noOrders() const
{
    return t("Ende pa porosi", "No orders yet", "Još nema naloga");
}

QString S::noOrdersBody() const
{
    return t("Kur klienti pranon një ofertë, dërgojeni në prodhim me një klik.",
             "When a customer accepts a quote, send it to production in one click.",
             "Kada kupac prihvati ponudu, pošaljite je u proizvodnju jednim klikom.");
}

QString S::activeOrders() const
{
    return t("Porosi në punë", "Orders in progress", "Nalozi u radu");
}

QString S::readyOrders() const
{
    return t("Gati për montim", "Ready to install", "Spremno za montažu");
}

QString S::cuts() const
{
    return t("Prerjet", "Cuts", "Sečenje");
}

QString S::cutList() const
{
    return t("Lista e prerjes", "Cutting list", "Lista sečenja");
}

QString S::printCutList() const
{
    // The German text is not a key in kTranslations, so Italian and French are given right here.
    return t(QStringLiteral("Printo listën e prerjes"), QStringLiteral("Print cutting list"),
             QStringLiteral("Štampaj listu sečenja"), QStringLiteral("Zuschnittliste drucken"),
             QStringLiteral("Stampa la distinta di taglio"), QStringLiteral("Imprimer la liste de découpe"));
}

QString S::printLabels() const
{
    return t(QStringLiteral("Printo etiketat"), QStringLiteral("Print labels"),
             QStringLiteral("Štampaj etikete"), QStringLiteral("Etiketten drucken"),
             QStringLiteral("Stampa le etichette"), QStringLiteral("Imprimer les étiquettes"));
}

QString S::moveTo() const
{
    return t("Kalo te", "Move to", "Premesti u");
}

QString S::bars() const
{
    return t("Shufrat", "Bars", "Šipke");
}

QString S::barNumber(int n) const
{
    // Each translation needs its own %1, because arg puts n there: 7 gives "Bar 7" in English.
    return t("Shufra %1", "Bar %1", "Šipka %1").arg(n);
}

QString S::waste() const
{
    return t("Mbetje", "Waste", "Otpad");
}

QString S::offcut() const
{
    return t("Copë e mbetur", "Offcut", "Ostatak");
}

QString S::yield() const
{
    return t("Shfrytëzimi", "Yield", "Iskorišćenost");
}

QString S::tooLongForBar() const
{
    return t("Më e gjatë se shufra:", "Too long for a bar:", "Duže od šipke:");
}

Plural S::plural(qint64 n) const
{
    // The sign is dropped so that -1 takes the same form as 1.
    const qint64 whole = n < 0 ? -n : n;
    switch (m_lang) {
    case Lang::sr: {
        const qint64 last = whole % 10;
        const qint64 lastTwo = whole % 100;
        // Serbian goes by the last digits: 1, 21 and 101 are one, but 11 and 111 are not.
        if (last == 1 && lastTwo != 11)
            return Plural::one;
        // 2, 23 and 104 are few; 12 to 14 and 112 are other, as are 5 and 20.
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
            return Plural::few;
        return Plural::other;
    }
    case Lang::fr:
        // French takes the singular for 0 too, where the rule at the end would make it plural.
        return whole <= 1 ? Plural::one : Plural::other;
    case Lang::sq:
    case Lang::en:
    case Lang::de:
    case Lang::it:
        break;
    }
    return whole == 1 ? Plural::one : Plural::other;
}

QString S::form(qint64 n, const Noun &noun) const
{
    const Plural p = plural(n);
    const bool one = p == Plural::one;
    const auto pick = [one](const char *singular, const char *plural) {
        return QString::fromUtf8(one ? singular : plural);
    };
    switch (m_lang) {
    case Lang::sq:
        return pick(noun.sqOne, noun.sqMany);
    case Lang::sr:
        // Serbian has a third form, which pick cannot give: 1 takes srOne, 3 srFew, 5 srMany.
        return QString::fromUtf8(one ? noun.srOne : p == Plural::few ? noun.srFew : noun.srMany);
    case Lang::de:
        // With either German word null, the English pair below is used, so singular and plural
        // never mix languages.
        if (noun.deOne && noun.deMany)
            return pick(noun.deOne, noun.deMany);
        break;
    case Lang::it:
        if (noun.itOne && noun.itMany)
            return pick(noun.itOne, noun.itMany);
        break;
    case Lang::fr:
        if (noun.frOne && noun.frMany)
            return pick(noun.frOne, noun.frMany);
        break;
    case Lang::en:
        break;
    }
    // English stands in with its own rule (French would count 0 as one).
    return QString::fromUtf8(n == 1 || n == -1 ? noun.enOne : noun.enMany);
}

QString S::count(qint64 n, const Noun &noun) const
{
    const QString words = form(n, noun);
    // A noun may place the number itself with %1. The test comes first because arg would drop the
    // number from words without a placeholder; those get it in front, after a space.
    if (words.contains(QLatin1String("%1")))
        return words.arg(n);
    return QString::number(n) + QLatin1Char(' ') + words;
}

QString S::pieces(int n) const
{
    return count(n, nouns::pcs);
}

} // namespace mirovel::l10n
