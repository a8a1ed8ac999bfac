#include "l10n/printed_names.h"

#include "engine/design.h"

namespace mirovel::l10n {

namespace {

const QString kShutter = QStringLiteral("shutter");

bool isNamedServiceKind(const QString &kind)
{
    return kind == QLatin1String("transport") || kind == QLatin1String("demontim") ||
           kind == QLatin1String("montim");
}

} // namespace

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
    if (leaves < 2)
        return word;
    return word + QStringLiteral(" · ") + QString::number(leaves) + QLatin1Char(' ') + s.fieldsShort();
}

QString automaticItemName(const QString &kind, const engine::Design &design, const S &s)
{
    const QString word = itemKindWord(kind, s);
    return kind == kShutter ? word : withFields(word, int(design.leaves().size()), s);
}

QString itemName(const QString &stored, const QString &kind, const engine::Design &design, const S &s)
{
    const QString automatic = automaticItemName(kind, design, s);
    if (stored.isEmpty())
        return automatic;
    const int leaves = int(design.leaves().size());
    for (Lang lang : Lang::all()) {
        const S other(lang);
        if (stored == automaticItemName(kind, design, other))
            return automatic;
        if (kind == kShutter && leaves >= 2 && stored == withFields(itemKindWord(kind, other), leaves, other))
            return automatic;
    }
    return stored;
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

} // namespace mirovel::l10n
