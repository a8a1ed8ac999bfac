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

QString S::count(int n, const Noun &noun) const
{
    const int last = std::abs(n) % 10;
    const int lastTwo = std::abs(n) % 100;
    const bool one = std::abs(n) == 1;
    const char *serbian = last == 1 && lastTwo != 11                                 ? noun.srOne
                          : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? noun.srFew
                                                                                     : noun.srMany;
    return QString::number(n) + QLatin1Char(' ') +
           t(one ? noun.sqOne : noun.sqMany, one ? noun.enOne : noun.enMany, serbian);
}

QString S::pieces(int n) const
{
    const QString count = QString::number(n);
    return count + t(" copë", " pcs", " kom");
}

} // namespace mirovel::l10n
