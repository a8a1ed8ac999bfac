/*
 * Names what the configurator draws and sets: product types, fields and their splits, glass,
 * colours, thresholds, sizes and leaf openings. The plain labels are fixed texts passed to t(),
 * while openingName() first maps an engine value to its set of texts. The strings header only
 * forward-declares that enum, so the engine header is needed here for its values. Where a German
 * text is given, Italian and French tables search by it; elsewhere German, Italian and French
 * readers get English.
 */
#include "engine/design.h"
#include "l10n/strings.h"

#include <iterator>

namespace mirovel::l10n {

QString S::product() const
{
    return t("Produkti", "Product", "Proizvod");
}

QString S::window() const
{
    // In an Italian or French table "Fenster" is the key that is looked up, and "Window" appears
    // only if nothing is found for it.
    return t("Dritare", "Window", "Prozor", "Fenster");
}

QString S::door() const
{
    return t("Derë", "Door", "Vrata", "Tür");
}

QString S::balconyDoor() const
{
    return t("Derë ballkoni", "Balcony door", "Balkonska vrata", "Balkontür");
}

QString S::fixedWindow() const
{
    // Not interchangeable with the name of Opening::fixed: Albanian and English agree, but Serbian
    // has "Fiksni" here and "Fiksno" there, and German "Festelement" here and "Festverglasung"
    // there.
    return t("Fikse", "Fixed", "Fiksni", "Festelement");
}

QString S::sliding() const
{
    return t("Rrëshqitëse", "Sliding", "Klizna", "Schiebeelement");
}

QString S::structure() const
{
    return t("Ndërtimi", "Structure", "Konstrukcija");
}

QString S::field() const
{
    return t("Fusha", "Field", "Polje");
}

QString S::selectField() const
{
    return t("Zgjidhni një fushë në vizatim", "Select a field on the drawing", "Izaberite polje na crtežu");
}

QString S::mergeField() const
{
    return t("Bashko fushën", "Merge field", "Spoji polje");
}

QString S::addTopLight() const
{
    return t("Shto dritë sipër", "Add top light", "Dodaj nadsvetlo");
}

QString S::splitRows() const
{
    return t("Ndaj në rreshta", "Split into rows", "Podeli u redove");
}

QString S::splitColumns() const
{
    return t("Ndaj në kolona", "Split into columns", "Podeli u kolone");
}

QString S::opening() const
{
    return t("Hapja", "Opening", "Otvaranje", "Öffnung");
}

QString S::panel() const
{
    return t("Panel", "Panel", "Panel");
}

QString S::glass() const
{
    return t("Xhami", "Glass", "Staklo", "Glas");
}

QString S::glassList() const
{
    return t("Lista e xhamave", "Glass list", "Lista stakala");
}

QString S::colorOut() const
{
    return t("Ngjyra jashtë", "Colour outside", "Boja spolja", "Farbe außen");
}

QString S::colorIn() const
{
    return t("Ngjyra brenda", "Colour inside", "Boja unutra", "Farbe innen");
}

QString S::threshold() const
{
    return t("Prag i ulët (derë)", "Low threshold (door)", "Nizak prag (vrata)");
}

QString S::thresholdWindow() const
{
    // Despite the method's name, the text speaks of a balcony door. The words in brackets tell it
    // from threshold(), which is for a door.
    return t("Prag alumini (derë ballkoni)", "Aluminium threshold (balcony door)",
             "Alu prag (balkonska vrata)");
}

QString S::width() const
{
    return t("Gjerësia", "Width", "Širina");
}

QString S::height() const
{
    return t("Lartësia", "Height", "Visina");
}

QString S::dimensions() const
{
    return t("Dimensionet", "Dimensions", "Dimenzije");
}

QString S::system() const
{
    return t("Sistemi", "System", "Sistem", "System");
}

QString S::demoCatalog() const
{
    return t("Katalog demo: çmimet janë ilustruese", "Demo catalogue: prices are illustrative",
             "Demo katalog: cene su ilustrativne");
}

QString S::tryConfigurator() const
{
    return t("Provo konfiguruesin", "Try the configurator", "Probaj konfigurator");
}

QString S::openingName(engine::Opening opening) const
{
    using engine::Opening;
    // There is no default case, so a compiler that warns about unhandled enum values can point to
    // an opening added later. Without a case of its own, such a value would drop out of the switch
    // and get an empty name.
    switch (opening) {
    case Opening::fixed:
        return t("Fikse", "Fixed", "Fiksno", "Festverglasung");
    // Left and right name the hinge side for a turning leaf, as the English and German texts spell
    // out.
    case Opening::turnLeft:
        return t("Hapje majtas", "Turn, hinge left", "Otvaranje levo", "Dreh, Anschlag links");
    case Opening::turnRight:
        return t("Hapje djathtas", "Turn, hinge right", "Otvaranje desno", "Dreh, Anschlag rechts");
    case Opening::tiltTurnLeft:
        return t("Hap-kip majtas", "Tilt-turn left", "Okretno-nagibno levo", "Dreh-Kipp links");
    case Opening::tiltTurnRight:
        return t("Hap-kip djathtas", "Tilt-turn right", "Okretno-nagibno desno", "Dreh-Kipp rechts");
    case Opening::tilt:
        return t("Kip", "Tilt", "Nagibno", "Kipp");
    case Opening::topHung:
        return t("Hapje lart", "Top hung", "Gornje vešanje", "Klapp");
    // For a sliding leaf the side is the direction it moves in, not a hinge side as for the
    // turning ones.
    case Opening::slideLeft:
        return t("Rrëshqet majtas", "Slides left", "Klizi levo", "Schiebe links");
    case Opening::slideRight:
        return t("Rrëshqet djathtas", "Slides right", "Klizi desno", "Schiebe rechts");
    // Door names carry two facts, first whether the door opens inwards or outwards and then the
    // side. The four values cover each pairing, so doorInLeft reads "Door in, left" and
    // doorOutLeft "Door out, left".
    case Opening::doorInLeft:
        return t("Derë brenda, majtas", "Door in, left", "Vrata unutra, levo", "Tür nach innen, links");
    case Opening::doorInRight:
        return t("Derë brenda, djathtas", "Door in, right", "Vrata unutra, desno", "Tür nach innen, rechts");
    case Opening::doorOutLeft:
        return t("Derë jashtë, majtas", "Door out, left", "Vrata spolja, levo", "Tür nach außen, links");
    case Opening::doorOutRight:
        return t("Derë jashtë, djathtas", "Door out, right", "Vrata spolja, desno", "Tür nach außen, rechts");
    }
    // Only a cast can make an opening outside the values; it gets no name.
    return QString();
}

} // namespace mirovel::l10n
