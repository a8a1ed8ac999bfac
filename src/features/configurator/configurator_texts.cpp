/*
 * Each function passes one phrase in several languages to `t` and returns its result; no state is
 * kept, so the words follow whichever `s` the caller gives.
 */
#include "features/configurator/configurator_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::configurator::texts {

QString manualPrice(const l10n::S &s)
{
    // The position of an argument decides its language: Albanian, English, Serbian, then German
    // where a fourth is given.
    return s.t(QStringLiteral("Çmim me dorë"), QStringLiteral("Manual price"), QStringLiteral("Ručna cena"),
               QStringLiteral("Manueller Preis"));
}

QString catalogue(const l10n::S &s)
{
    // Lower case because the word stands inside the marker; the German noun keeps its capital.
    return s.t(QStringLiteral("katalogu"), QStringLiteral("catalogue"), QStringLiteral("katalog"),
               QStringLiteral("Katalog"));
}

QString blockedHint(const l10n::S &s)
{
    return s.t(QStringLiteral("Rriteni masën ose hiqni një ndarje, pastaj shtojeni."),
               QStringLiteral("Make it larger or remove a division, then add it."),
               QStringLiteral("Povećajte meru ili uklonite podelu, pa dodajte."));
}

QString openSashes(const l10n::S &s)
{
    return s.t(QStringLiteral("Hap krahët"), QStringLiteral("Open sashes"), QStringLiteral("Otvori krila"));
}

QString closeSashes(const l10n::S &s)
{
    return s.t(QStringLiteral("Mbyll krahët"), QStringLiteral("Close sashes"),
               QStringLiteral("Zatvori krila"));
}

QString dragToRotate(const l10n::S &s)
{
    return s.t(QStringLiteral("TËRHIQE PËR TA RROTULLUAR"), QStringLiteral("DRAG TO ROTATE"),
               QStringLiteral("PREVUCITE ZA ROTACIJU"));
}

} // namespace mirovel::features::configurator::texts
