/*
 * Supplies the wording for shutter drives and mounts, sides and a few product names. Each function
 * hands its translations to l10n::S::t() and leaves the choice of language to it, keeping no state
 * of its own. The position of a text decides its language: Albanian, English, Serbian and, where
 * given, German. A new text must follow that order.
 */
#include "catalog/catalog_texts.h"

#include "engine/design.h"
#include "l10n/strings.h"

namespace mirovel::catalog {

// The switch has no default, so a compiler can warn when a drive is added without a name.
QString shutterDriveName(const l10n::S &s, engine::ShutterDrive drive)
{
    switch (drive) {
    case engine::ShutterDrive::strap:
        return s.t(QStringLiteral("Me shirit / litar (manual)"), QStringLiteral("Strap or cord (manual)"),
                   QStringLiteral("Traka / gurtna (ručno)"), QStringLiteral("Gurtband / Schnur (manuell)"));
    case engine::ShutterDrive::crank:
        return s.t(QStringLiteral("Me shkop (manivelë)"), QStringLiteral("Crank rod (manual)"),
                   QStringLiteral("Ručica (kurbla)"), QStringLiteral("Kurbel (manuell)"));
    case engine::ShutterDrive::motor:
        return s.t(QStringLiteral("Motor me ndërprerës"), QStringLiteral("Motor with wall switch"),
                   QStringLiteral("Motor sa prekidačem"), QStringLiteral("Motor mit Schalter"));
    case engine::ShutterDrive::remote:
        return s.t(QStringLiteral("Motor me telekomandë"), QStringLiteral("Motor with remote control"),
                   QStringLiteral("Motor sa daljinskim"), QStringLiteral("Motor mit Funkfernbedienung"));
    }
    // Reached only by a value outside the four cases, for instance one cast from a number; the
    // name is then a null QString.
    return QString();
}

// Built like shutterDriveName(): a value outside the three cases gives a null QString.
QString shutterMountName(const l10n::S &s, engine::ShutterMount mount)
{
    switch (mount) {
    case engine::ShutterMount::top:
        return s.t(QStringLiteral("Mbi dritare (kasetë)"), QStringLiteral("On the window (top box)"),
                   QStringLiteral("Na prozoru (kutija)"), QStringLiteral("Aufsatzrollladen"));
    case engine::ShutterMount::facade:
        return s.t(QStringLiteral("E jashtme (kutia para murit)"),
                   QStringLiteral("Facade (box in front of the wall)"),
                   QStringLiteral("Spoljna (kutija ispred zida)"), QStringLiteral("Vorbaurollladen"));
    case engine::ShutterMount::wall:
        return s.t(QStringLiteral("E integruar në mur"), QStringLiteral("Built into the wall"),
                   QStringLiteral("Ugradna u zid"), QStringLiteral("Unterputzrollladen"));
    }
    return QString();
}

// The side is compared exactly, in lower case.
QString extensionSide(const l10n::S &s, const QString &side)
{
    if (side == QLatin1String("bottom"))
        return s.t(QStringLiteral("poshtë"), QStringLiteral("below"), QStringLiteral("dole"),
                   QStringLiteral("unten"));
    if (side == QLatin1String("top"))
        return s.t(QStringLiteral("lart"), QStringLiteral("above"), QStringLiteral("gore"),
                   QStringLiteral("oben"));
    if (side == QLatin1String("left"))
        return s.t(QStringLiteral("majtas"), QStringLiteral("left"), QStringLiteral("levo"),
                   QStringLiteral("links"));
    // The fallback as well as the answer for "right": an empty or unknown side, or "Left" with a
    // capital, also ends here.
    return s.t(QStringLiteral("djathtas"), QStringLiteral("right"), QStringLiteral("desno"),
               QStringLiteral("rechts"));
}

namespace texts {

// Passes three texts and no German one, so what a German user sees is up to t().
QString rollerShutter(const l10n::S &s)
{
    return s.t(QStringLiteral("Roletë"), QStringLiteral("Roller shutter"), QStringLiteral("Roletna"));
}

// The same word fills all six places, so the result does not depend on the language.
QString raffStore(const l10n::S &s)
{
    const QString word = QStringLiteral("Raff store");
    return s.t(word, word, word, word, word, word);
}

// Tests only for "left", so "top" or "bottom" gives the word for right here, unlike in
// extensionSide().
QString driveSide(const l10n::S &s, const QString &side)
{
    if (side == QLatin1String("left"))
        return s.t(QStringLiteral("majtas"), QStringLiteral("left"), QStringLiteral("levo"));
    return s.t(QStringLiteral("djathtas"), QStringLiteral("right"), QStringLiteral("desno"));
}

// The number is formatted without digit grouping in any language: 50 gives "Extension profile 50
// mm" and 1200 gives "1200", not "1,200". All three texts are filled in before t() chooses.
QString extensionProfile(const l10n::S &s, long long widthMm)
{
    const QString mm = QString::number(widthMm);
    return s.t(QStringLiteral("Profil shtesë %1 mm").arg(mm),
               QStringLiteral("Extension profile %1 mm").arg(mm),
               QStringLiteral("Proširni profil %1 mm").arg(mm));
}

} // namespace texts

} // namespace mirovel::catalog
