#include "features/field/field_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::field::texts {

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString subtitle(const l10n::S &s)
{
    return s.t(q("Matje, montime dhe servis"), q("Measurements, installations and service"),
               q("Merenja, montaže i servis"));
}

QString newVisit(const l10n::S &s)
{
    return s.t(QStringLiteral("Vizitë e re"), QStringLiteral("New visit"), QStringLiteral("Nova poseta"),
               QStringLiteral("Neuer Termin"), QStringLiteral("Nuova visita"),
               QStringLiteral("Nouvelle visite"));
}

QString upcoming(const l10n::S &s)
{
    return s.t(q("Të ardhshme"), q("Upcoming"), q("Predstojeće"));
}

QString doneTab(const l10n::S &s)
{
    return s.t(q("Të kryera"), q("Done"), q("Završene"));
}

QString all(const l10n::S &s)
{
    return s.t(q("Të gjitha"), q("All"), q("Sve"));
}

QString kindLabel(const l10n::S &s, engine::VisitKind kind)
{
    switch (kind) {
    case engine::VisitKind::measurement:
        return s.t(q("Matje"), q("Measurement"), q("Merenje"));
    case engine::VisitKind::installation:
        return s.t(q("Montim"), q("Installation"), q("Montaža"));
    case engine::VisitKind::service:
        return s.t(q("Servis"), q("Service"), q("Servis"));
    }
    return QString();
}

QString statusLabel(const l10n::S &s, engine::VisitStatus status)
{
    switch (status) {
    case engine::VisitStatus::onTheWay:
        return s.t(q("Rrugës"), q("On the way"), q("Na putu"));
    case engine::VisitStatus::inProgress:
        return s.t(q("Në punë"), q("In progress"), q("U toku"));
    case engine::VisitStatus::done:
        return s.t(q("Kryer"), q("Done"), q("Završeno"));
    case engine::VisitStatus::cancelled:
        return s.t(q("Anuluar"), q("Cancelled"), q("Otkazano"));
    case engine::VisitStatus::planned:
        break;
    }
    return s.t(q("Planifikuar"), q("Planned"), q("Planirano"));
}

QString nothingPlanned(const l10n::S &s)
{
    return s.t(q("Asgjë e planifikuar"), q("Nothing planned"), q("Ništa planirano"));
}

QString nothingPlannedBody(const l10n::S &s)
{
    return s.t(
        q("Caktoni matjen te klienti ose montimin e një porosie. Ekipi e sheh në telefon."),
        q("Schedule a measurement at the customer or the installation of an order. The team sees it on "
          "their phone."),
        q("Zakažite merenje kod kupca ili montažu naloga. Tim to vidi na telefonu."));
}

QString tomorrow(const l10n::S &s)
{
    return s.t(q("Nesër"), q("Tomorrow"), q("Sutra"));
}

QString weekday(const l10n::S &s, int day)
{
    switch (day) {
    case 1:
        return s.t(q("E hënë"), q("Monday"), q("Ponedeljak"));
    case 2:
        return s.t(q("E martë"), q("Tuesday"), q("Utorak"));
    case 3:
        return s.t(q("E mërkurë"), q("Wednesday"), q("Sreda"));
    case 4:
        return s.t(q("E enjte"), q("Thursday"), q("Četvrtak"));
    case 5:
        return s.t(q("E premte"), q("Friday"), q("Petak"));
    case 6:
        return s.t(q("E shtunë"), q("Saturday"), q("Subota"));
    default:
        return s.t(q("E diel"), q("Sunday"), q("Nedelja"));
    }
}

QString start(const l10n::S &s)
{
    return s.t(q("Nis"), q("Start"), q("Počni"));
}

QString finish(const l10n::S &s)
{
    return s.t(q("Përfundo"), q("Finish"), q("Završi"));
}

QString type(const l10n::S &s)
{
    return s.t(q("Lloji"), q("Type"), q("Vrsta"));
}

QString time(const l10n::S &s)
{
    return s.t(q("Ora"), q("Time"), q("Vreme"));
}

QString duration(const l10n::S &s)
{
    return s.t(q("Kohëzgjatja"), q("Duration"), q("Trajanje"));
}

QString whoGoes(const l10n::S &s)
{
    return s.t(q("Kush shkon"), q("Who goes"), q("Ko ide"));
}

QString unassigned(const l10n::S &s)
{
    return s.t(q("Pa caktuar"), q("Unassigned"), q("Nedodeljeno"));
}

QString addressHint(const l10n::S &s)
{
    return s.t(q("Adresa (bosh = adresa e klientit)"), q("Address (empty = customer address)"),
               q("Adresa (prazno = adresa kupca)"));
}

QString timeFormat(const l10n::S &s)
{
    return s.t(q("Ora duhet të jetë si 09:30."), q("Time must look like 09:30."),
               q("Vreme mora biti kao 09:30."));
}

QString durationNegative(const l10n::S &s)
{
    return s.t(q("Kohëzgjatja duhet të jetë 0 h ose më shumë."), q("Duration must be 0 h or more."),
               q("Trajanje mora biti 0 h ili više."));
}

QString durationTooLong(const l10n::S &s, int hours)
{
    const QString n = QString::number(hours);
    return s.t(q("Kohëzgjatja duhet të jetë deri në %1 h.").arg(n),
               q("Duration must be at most %1 h.").arg(n), q("Trajanje mora biti najviše %1 h.").arg(n));
}

} // namespace mirovel::features::field::texts
