#include "catalog/configured_item.h"

#include "catalog/catalog_texts.h"
#include "l10n/strings.h"

namespace mirovel::catalog {

QString autoPositionName(const l10n::S &s, const QString &kind, const engine::Design &design)
{
    QString name;
    if (kind == QLatin1String("door"))
        name = s.door();
    else if (kind == QLatin1String("balcony_door"))
        name = s.balconyDoor();
    else if (kind == QLatin1String("sliding"))
        name = s.sliding();
    else if (kind == QLatin1String("fixed"))
        name = s.fixedWindow();
    else if (kind == QLatin1String("shutter"))
        name = texts::rollerShutter(s);
    else
        name = s.window();
    const std::size_t leaves = design.leaves().size();
    if (leaves >= 2)
        name += QStringLiteral(" · ") + QString::number(leaves) + QLatin1Char(' ') + s.fieldsShort();
    return name;
}

} // namespace mirovel::catalog
