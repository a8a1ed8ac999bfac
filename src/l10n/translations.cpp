/*
 * Finds the Italian or French wording of a text by its German wording. A constant table of
 * three-column rows is turned, at the first lookup, into two hash maps that share the German text
 * as key. Both public functions go through maps() to reach their map and through find() to search
 * it. A miss comes back as an empty optional and not as an empty text, so a caller can tell it
 * apart and choose another language. After they are built the maps are not changed again.
 */
#include "l10n/translations.h"

#include <QHash>

namespace mirovel::l10n {

namespace {

// One row of the table, as UTF-8 literals. Rows are filled by position, so the order German,
// Italian, French must hold: swapping the last two still compiles and quietly shows the wrong
// language. A row with a column left out compiles as well; the missing pointer is null, becomes an
// empty QString in the map, and the lookup then counts as a hit with nothing to show.
struct Translation
{
    // The key, compared character by character: "Stk" and "Stk." are two rows, and so are "Ohne
    // MwSt." and "ohne MwSt.", because case and punctuation count.
    const char *german;
    const char *italian;
    const char *french;
};

// The German texts of quote documents, openings, shutters and drives, the portal and the
// 3D view's hint, with their Italian and French texts. Keys match whole texts exactly.
constexpr Translation kTranslations[] = {
    {"Annehmen", "Accetta", "Accepter"},
    {"Annehmen und unterschreiben", "Accetta e firma", "Accepter et signer"},
    {"Angebot annehmen", "Accetta l'offerta", "Accepter l'offre"},
    {"Stulp", "Montante mobile", "Battement (semi-fixe)"},
    {"Betrag", "Importo", "Montant"},
    {"Balkontür", "Portafinestra", "Porte-fenêtre"},
    {"Bankverbindung (IBAN)", "Coordinate bancarie (IBAN)", "Coordonnées bancaires (IBAN)"},
    {"Leiste", "Fermavetro", "Parclose"},
    {"Unterputzrollladen", "Cassonetto a scomparsa", "Volet intégré dans le mur"},
    {"Abbrechen", "Annulla", "Annuler"},
    {"Löschen", "Cancella", "Effacer"},
    {"Flügel schließen", "Chiudi le ante", "Fermer les vantaux"},
    {"Farbe innen", "Colore interno", "Couleur intérieure"},
    {"Farbe außen", "Colore esterno", "Couleur extérieure"},
    {"Kunde", "Cliente", "Client"},
    {"Unterschrift Kunde", "Firma del cliente", "Signature du client"},
    {"ZIEHEN ZUM DREHEN", "TRASCINA PER RUOTARE", "FAITES GLISSER POUR TOURNER"},
    {"Datum", "Data", "Date"},
    {"Ablehnen", "Rifiuta", "Refuser"},
    {"Angebot ablehnen", "Rifiuta l'offerta", "Refuser l'offre"},
    {"Beschreibung", "Descrizione", "Description"},
    {"Rabatt", "Sconto", "Remise"},
    {"Tür", "Porta", "Porte"},
    {"Tür nach innen, links", "Porta verso l'interno, sinistra", "Porte ouvrant vers l'intérieur, gauche"},
    {"Tür nach innen, rechts", "Porta verso l'interno, destra", "Porte ouvrant vers l'intérieur, droite"},
    {"Tür nach außen, links", "Porta verso l'esterno, sinistra", "Porte ouvrant vers l'extérieur, gauche"},
    {"Tür nach außen, rechts", "Porta verso l'esterno, destra", "Porte ouvrant vers l'extérieur, droite"},
    {"Geben Sie Ihren Namen ein.", "Inserisca il Suo nome.", "Indiquez votre nom."},
    {"Verbreiterung", "Profilo di allargamento", "Profilé d'élargissement"},
    {"Zubehör", "Accessorio", "Accessoire"},
    {"Vorbaurollladen", "Cassonetto esterno (davanti al muro)", "Volet monobloc devant le mur"},
    {"Festelement", "Fisso", "Fixe"},
    {"Festverglasung", "Vetrata fissa", "Vitrage fixe"},
    {"Für", "Per", "Pour"},
    {"Rahmen", "Telaio", "Dormant"},
    {"Vor- und Nachname", "Nome e cognome", "Prénom et nom"},
    {"Glas", "Vetro", "Vitrage"},
    {"Scheiben", "Vetri", "Vitres"},
    {"Montage", "Montaggio", "Pose"},
    {"Wärmeschutz", "Isolamento termico", "Isolation thermique"},
    {"Motor mit Funkfernbedienung", "Motore con telecomando", "Moteur avec télécommande"},
    {"Motor mit Schalter", "Motore con interruttore", "Moteur avec interrupteur"},
    {"Kämpfer", "Montante", "Meneau"},
    {"Anmerkungen", "Note", "Remarques"},
    {"Aufsatzrollladen", "Cassonetto sopra la finestra", "Coffre sur la fenêtre"},
    {"Flügel öffnen", "Apri le ante", "Ouvrir les vantaux"},
    {"Öffnung", "Apertura", "Ouverture"},
    {"Antrieb", "Azionamento", "Manœuvre"},
    {"Auftragsblatt", "Foglio d'ordine", "Bon de commande"},
    {"Seite", "Pagina", "Page"},
    {"Füllung", "Pannello", "Panneau"},
    {"Stück", "Pezzi", "Pièces"},
    {"Pos.", "Pos.", "Pos."},
    {"Position", "Posizione", "Position"},
    {"Positionen", "Posizioni", "Positions"},
    {"Profile", "Profili", "Profilés"},
    {"Profil", "Profilo", "Profilé"},
    {"Menge", "Q.tà", "Qté"},
    {"Angebot", "Offerta", "Offre"},
    {"Angebot angenommen. Vielen Dank!", "Offerta accettata. Grazie!", "Offre acceptée. Merci !"},
    {"Angebot Nr.", "Offerta n.", "Offre n°"},
    {"Grund", "Motivo", "Motif"},
    {"Demontage der alten Fenster", "Smontaggio delle vecchie finestre", "Dépose des anciennes fenêtres"},
    {"Rollladen", "Tapparella", "Volet roulant"},
    {"UNTERSCHRIFT", "FIRMA", "SIGNATURE"},
    {"Flügel", "Anta", "Vantail"},
    {"Leistung", "Servizio", "Prestation"},
    {"Rollläden", "Tapparelle", "Volets roulants"},
    {"Hier mit Finger oder Maus unterschreiben", "Firmi qui con il dito o il mouse",
     "Signez ici avec le doigt ou la souris"},
    {"Unterschreiben Sie im weißen Feld.", "Firmi nel riquadro bianco.", "Signez dans le cadre blanc."},
    {"Maße in mm · Glas: Breite × Höhe · Ansicht von innen",
     "Misure in mm · vetro: larghezza × altezza · vista dall'interno",
     "Cotes en mm · vitrage : largeur × hauteur · vue de l'intérieur"},
    {"Maße in mm · Ansicht von innen", "Misure in mm · vista dall'interno",
     "Cotes en mm · vue de l'intérieur"},
    {"Skizzen", "Schizzi", "Croquis"},
    {"Schiebe links", "Scorrevole a sinistra", "Coulissant à gauche"},
    {"Schiebe rechts", "Scorrevole a destra", "Coulissant à droite"},
    {"Schiebeelement", "Scorrevole", "Coulissant"},
    {"Etwas ist schiefgelaufen. Bitte versuchen Sie es erneut.", "Qualcosa è andato storto. Riprovi.",
     "Une erreur s'est produite. Veuillez réessayer."},
    {"Stahl", "Acciaio", "Acier"},
    {"Gurtband (manuell)", "Cinghia (manuale)", "Sangle (manuel)"},
    {"Zwischensumme", "Subtotale", "Sous-total"},
    {"System", "Sistema", "Système"},
    {"Sagen Sie uns warum (optional). So können wir Ihnen ein besseres Angebot machen.",
     "Ci dica il motivo (facoltativo). Ci aiuta a farLe un'offerta migliore.",
     "Dites-nous pourquoi (facultatif). Cela nous aide à vous faire une meilleure offre."},
    {"Bedingungen", "Condizioni", "Conditions"},
    {"Vielen Dank für Ihr Vertrauen.", "Grazie per la Sua fiducia.", "Merci de votre confiance."},
    {"Der Link ist möglicherweise veraltet. Bitten Sie die Firma um einen neuen.",
     "Il link potrebbe essere scaduto. Chieda un nuovo link all'azienda.",
     "Le lien est peut-être expiré. Demandez-en un nouveau à l'entreprise."},
    {"Das Angebot ist abgelaufen.", "L'offerta è scaduta.", "L'offre a expiré."},
    {"Das Angebot ist angenommen", "L'offerta è accettata", "L'offre est acceptée"},
    {"Dieses Angebot ist abgelaufen. Kontaktieren Sie uns für ein neues.",
     "Questa offerta è scaduta. Ci contatti per una nuova.",
     "Cette offre a expiré. Contactez-nous pour une nouvelle."},
    {"Dieses Angebot ist nicht mehr offen.", "Questa offerta non è più aperta.",
     "Cette offre n'est plus ouverte."},
    {"Dieses Angebot wurde nicht gefunden", "Offerta non trovata", "Offre introuvable"},
    {"Schwelle", "Soglia", "Seuil"},
    {"Kipp", "Vasistas", "Soufflet"},
    {"Dreh-Kipp links", "Anta-ribalta sinistra", "Oscillo-battant gauche"},
    {"Dreh-Kipp rechts", "Anta-ribalta destra", "Oscillo-battant droite"},
    {"Klapp", "Apertura a sporgere", "Projetant"},
    {"Gesamt", "Totale", "Total"},
    {"Gesamtfläche", "Superficie totale", "Surface totale"},
    {"Gesamtgewicht", "Peso totale", "Poids total"},
    {"Maße", "Misure", "Dimensions"},
    {"Stk", "Pz.", "Pce"},
    {"Kämpfer horiz.", "Traverso", "Traverse"},
    {"Transport", "Trasporto", "Transport"},
    {"Dreh, Anschlag links", "Anta, cerniere a sinistra", "Ouvrant, paumelles à gauche"},
    {"Dreh, Anschlag rechts", "Anta, cerniere a destra", "Ouvrant, paumelles à droite"},
    {"Einzelpreis", "Prezzo unitario", "Prix unitaire"},
    {"MwSt.", "IVA", "TVA"},
    {"Gültig bis", "Valida fino al", "Valable jusqu'au"},
    {"Ansicht von innen", "Vista dall'interno", "Vue de l'intérieur"},
    {"Gewicht", "Peso", "Poids"},
    {"Fenster", "Finestra", "Fenêtre"},
    {"Ohne MwSt.", "Senza IVA", "Hors TVA"},
    {"Sie haben dieses Angebot abgelehnt. Wenn Sie es sich anders überlegen, kontaktieren Sie uns.",
     "Ha rifiutato questa offerta. Se cambia idea, ci contatti.",
     "Vous avez refusé cette offre. Si vous changez d'avis, contactez-nous."},
    {"Ihr Angebot", "La Sua offerta", "Votre offre"},
    {"oben", "sopra", "en haut"},
    {"unten", "sotto", "en bas"},
    {"Felder", "campi", "champs"},
    {"links", "sinistra", "gauche"},
    {"pauschal", "forfait", "forfait"},
    {"Stk.", "pz.", "pce"},
    {"rechts", "destra", "droite"},
    {"Unterschrift und Stempel", "firma e timbro", "signature et cachet"},
    {"mit Stulp (Standflügel ohne Griff)", "con montante mobile (anta semifissa senza maniglia)",
     "avec battement (vantail semi-fixe sans poignée)"},
    {"ohne MwSt.", "senza IVA", "hors TVA"},
};

// Both maps are filled from the same rows, so a German text found in one is found in the other.
// Translations need not be unique, since nothing searches by them: "Ohne MwSt." and "ohne MwSt."
// both give "Hors TVA" or "hors TVA" in French, differing by case alone.
struct TranslationMaps
{
    QHash<QString, QString> italian;
    QHash<QString, QString> french;
};

// Returns the maps, building them on the first call from either public function. The reference
// stays valid until the program's static objects are destroyed, so callers may search it without a
// copy.
const TranslationMaps &maps()
{
    // A static inside the function is set up once, even if two threads make the first call
    // together. It also means that a lookup made while other static objects are still being
    // constructed finds full maps, as the table itself is a compile-time constant.
    static const TranslationMaps built = [] {
        TranslationMaps m;
        for (const Translation &row : kTranslations) {
            // The literals are UTF-8, and umlauts must decode properly here for the key to equal
            // the text a caller passes. No normalising is done: an "ü" written as "u" plus a
            // combining mark would not match.
            const QString german = QString::fromUtf8(row.german);
            // Inserting a key that is already there replaces its value. Should two rows carry the
            // same German text, the later one would win in both maps, without any warning.
            m.italian.insert(german, QString::fromUtf8(row.italian));
            m.french.insert(german, QString::fromUtf8(row.french));
        }
        return m;
    }();
    return built;
}

// Searches one map for the whole text. "Rabatt" gives "Sconto" in the Italian map, while "Rabatt "
// with a trailing space, or "rabatt", gives nothing.
std::optional<QString> find(const QHash<QString, QString> &map, const QString &german)
{
    const auto it = map.constFind(german);
    // The explicit test keeps a miss visible; QHash::value would return an empty string for an
    // unknown key, which looks like a translation.
    if (it == map.constEnd())
        return std::nullopt;
    // The optional holds its own QString, so the result does not depend on the iterator or the
    // map.
    return *it;
}

} // namespace

// The argument must be the complete German text as it stands in the table, before numbers or names
// are joined to it: "Angebot Nr." is found, "Angebot Nr. 12" is not.
std::optional<QString> italianByGerman(const QString &german)
{
    return find(maps().italian, german);
}

// Takes the same keys as italianByGerman: "Menge" gives "Qté" here and "Q.tà" there. A new text
// therefore needs a single row with both translations.
std::optional<QString> frenchByGerman(const QString &german)
{
    return find(maps().french, german);
}

} // namespace mirovel::l10n
