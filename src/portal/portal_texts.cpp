/*
 * Supplies the wording of the customer's quote page in Albanian, English, Serbian, German, Italian
 * and French. A text is chosen by m_lang at the moment of the call: nearly all methods hand six
 * literals to pick(), which returns the one that fits, while consent() and the French branch of
 * inclVat() build their sentence themselves because a value sits in its middle. Nothing is cached
 * or changed by a call, so the methods need no order among themselves. The results are plain text:
 * values passed in are joined as they come, with no entity escaping here.
 */
#include "portal/portal_texts.h"

namespace mirovel::portal {

// The six parameters share one type, so the compiler catches a missing or surplus text but not two
// swapped ones: a call with Italian before German would build and show the wrong language. Keep
// the order sq, en, sr, de, it, fr at each call; the cases below run in a different order. Each
// slot must be filled even where two languages share a word, as with "Datum" in date(). The texts
// arrive as char pointers, hence the decoding at run time instead of QStringLiteral.
QString PortalTexts::pick(const char *sq, const char *en, const char *sr, const char *de, const char *it,
                          const char *fr) const
{
    // Without a default label, compilers that check switches over enums can warn here when a
    // language is added to l10n::Lang.
    switch (m_lang) {
    case l10n::Lang::sq:
        return QString::fromUtf8(sq);
    case l10n::Lang::sr:
        return QString::fromUtf8(sr);
    case l10n::Lang::de:
        return QString::fromUtf8(de);
    case l10n::Lang::it:
        return QString::fromUtf8(it);
    case l10n::Lang::fr:
        return QString::fromUtf8(fr);
    // English leaves the switch rather than returning, so that the line after it serves both
    // English and a value that matches no case.
    case l10n::Lang::en:
        break;
    }
    return QString::fromUtf8(en);
}

// Short heading that states only the fact; the advice to ask for a new link is in notFoundBody().
QString PortalTexts::notFoundTitle() const
{
    return pick("Kjo ofertë nuk u gjet", "This quote was not found", "Ova ponuda nije pronađena",
                "Dieses Angebot wurde nicht gefunden", "Offerta non trovata", "Offre introuvable");
}
QString PortalTexts::notFoundBody() const
{
    return pick("Linku mund të jetë i vjetër. Kërkoni një link të ri nga kompania që jua dërgoi.",
                "The link may be old. Ask the company that sent it for a new one.",
                "Link je možda star. Zatražite novi od firme koja vam ga je poslala.",
                "Der Link ist möglicherweise veraltet. Bitten Sie die Firma um einen neuen.",
                "Il link potrebbe essere scaduto. Chieda un nuovo link all'azienda.",
                "Le lien est peut-être expiré. Demandez-en un nouveau à l'entreprise.");
}
// One call gives one language. An answer that shows the sentence in six languages has to ask once
// under each value of m_lang.
QString PortalTexts::tooManyAttempts() const
{
    return pick("Shumë përpjekje. Prisni disa minuta dhe hapeni sërish linkun.",
                "Too many attempts. Wait a few minutes and open the link again.",
                "Previše pokušaja. Sačekajte nekoliko minuta i ponovo otvorite link.",
                "Zu viele Versuche. Warten Sie einige Minuten und öffnen Sie den Link erneut.",
                "Troppi tentativi. Attenda qualche minuto e apra di nuovo il link.",
                "Trop de tentatives. Attendez quelques minutes et rouvrez le lien.");
}
QString PortalTexts::openInApp() const
{
    return pick("Hapeni në aplikacionin Mirovel", "Open this in the Mirovel app",
                "Otvorite u aplikaciji Mirovel", "In der Mirovel-App öffnen", "Apra nell'app Mirovel",
                "Ouvrez-le dans l'application Mirovel");
}
// The sentence ends in the label for the account and a colon, with no space after it, so the
// address and the gap before it are for the caller to add. French puts a space before the colon
// too, as it does before "!", ";" and "%" elsewhere in these texts.
QString PortalTexts::openInAppBody() const
{
    return pick("Ky link hapet në aplikacionin Mirovel. Llogaria:",
                "This link is opened in the Mirovel app. Account:",
                "Ovaj link se otvara u aplikaciji Mirovel. Nalog:",
                "Dieser Link wird in der Mirovel-App geöffnet. Konto:",
                "Questo link si apre nell'app Mirovel. Account:",
                "Ce lien s'ouvre dans l'application Mirovel. Compte :");
}
QString PortalTexts::quote() const
{
    return pick("Oferta", "Quote", "Ponuda", "Angebot", "Offerta", "Offre");
}
// The name goes last in all six languages, so a prefix is enough and no placeholder is needed. The
// space that ends each prefix is part of the text: "Angebot für " and "Krasniqi" give "Angebot für
// Krasniqi". An empty name leaves the prefix with its trailing space.
QString PortalTexts::quoteFor(const QString &name) const
{
    return pick("Ofertë për ", "Quote for ", "Ponuda za ", "Angebot für ", "Offerta per ", "Offre pour ") +
           name;
}
// The possessives are the formal ones ("Ihr", "La Sua", "Votre"), in line with the polite verb
// forms in the longer sentences. A new text that addresses the customer in a sentence should keep
// that form.
QString PortalTexts::yourQuote() const
{
    return pick("Oferta juaj", "Your quote", "Vaša ponuda", "Ihr Angebot", "La Sua offerta", "Votre offre");
}
QString PortalTexts::date() const
{
    return pick("Data", "Date", "Datum", "Datum", "Data", "Date");
}
// Label without the date or a colon; the phrase is worded to be followed by the date.
QString PortalTexts::validUntil() const
{
    return pick("Vlen deri", "Valid until", "Važi do", "Gültig bis", "Valida fino al", "Valable jusqu'au");
}
QString PortalTexts::total() const
{
    return pick("Totali", "Total", "Ukupno", "Gesamt", "Totale", "Total");
}
// Expects the rate as finished text without a percent sign, which is added here: "20" gives "incl.
// VAT 20%" in English and "TVA 20 % incluse" in French. The tax's name is spelled out again in
// withoutVat() and vat(), so a change of term has to be made in all three.
QString PortalTexts::inclVat(const QString &rate) const
{
    // French needs words on both sides of the rate, which the prefix pattern below cannot express,
    // so it is built apart.
    if (m_lang == l10n::Lang::fr)
        return QStringLiteral("TVA ") + rate + QStringLiteral(" % incluse");
    // The French slot is empty because that language has already returned; it is there only to
    // complete the six arguments.
    return pick("me TVSH ", "incl. VAT ", "sa PDV ", "inkl. MwSt. ", "IVA inclusa ", "") + rate +
           QLatin1Char('%');
}
QString PortalTexts::withoutVat() const
{
    return pick("pa TVSH", "without VAT", "bez PDV", "ohne MwSt.", "senza IVA", "hors TVA");
}
QString PortalTexts::acceptedTitle() const
{
    return pick("Oferta është pranuar", "The quote is accepted", "Ponuda je prihvaćena",
                "Das Angebot ist angenommen", "L'offerta è accettata", "L'offre est acceptée");
}
// Says only that the customer declined. Once the quote has gone to production after a refusal,
// declinedThenProduction() carries the wording that fits.
QString PortalTexts::declinedNotice() const
{
    return pick(
        "E keni refuzuar këtë ofertë. Nëse ndërroni mendje, na kontaktoni.",
        "You declined this quote. If you change your mind, contact us.",
        "Odbili ste ovu ponudu. Ako se predomislite, javite nam se.",
        "Sie haben dieses Angebot abgelehnt. Wenn Sie es sich anders überlegen, kontaktieren Sie uns.",
        "Ha rifiutato questa offerta. Se cambia idea, ci contatti.",
        "Vous avez refusé cette offre. Si vous changez d'avis, contactez-nous.");
}
// The longer of two texts on expiry: it adds the advice to ask for a new quote, which expired()
// leaves out.
QString PortalTexts::expiredNotice() const
{
    return pick("Afati i kësaj oferte ka kaluar. Na kontaktoni për një ofertë të re.",
                "This quote has expired. Contact us for a new one.",
                "Rok ove ponude je istekao. Javite nam se za novu.",
                "Dieses Angebot ist abgelaufen. Kontaktieren Sie uns für ein neues.",
                "Questa offerta è scaduta. Ci contatti per una nuova.",
                "Cette offre a expiré. Contactez-nous pour une nouvelle.");
}
QString PortalTexts::positions() const
{
    return pick("Pozicionet", "Positions", "Pozicije", "Positionen", "Posizioni", "Positions");
}
QString PortalTexts::system() const
{
    return pick("Sistemi", "System", "Sistem", "System", "Sistema", "Système");
}
QString PortalTexts::glass() const
{
    return pick("Xhami", "Glass", "Staklo", "Glas", "Vetro", "Vitrage");
}
QString PortalTexts::panel() const
{
    return pick("Paneli", "Panel", "Panel", "Füllung", "Pannello", "Panneau");
}
QString PortalTexts::colorInside() const
{
    return pick("Ngjyra brenda", "Colour inside", "Boja unutra", "Farbe innen", "Colore interno",
                "Couleur intérieure");
}
QString PortalTexts::colorOutside() const
{
    return pick("Ngjyra jashtë", "Colour outside", "Boja spolja", "Farbe außen", "Colore esterno",
                "Couleur extérieure");
}
// A noun in all six languages, the way a sash opens, and not the command to open it; that is
// openSashes().
QString PortalTexts::opening() const
{
    return pick("Hapja", "Opening", "Otvaranje", "Öffnung", "Apertura", "Ouverture");
}
// Thermal insulation is meant: the German, Italian and French texts say so outright, so a new
// translation should not suggest sound.
QString PortalTexts::insulation() const
{
    return pick("Izolimi", "Insulation", "Izolacija", "Wärmeschutz", "Isolamento termico",
                "Isolation thermique");
}
QString PortalTexts::shutter() const
{
    return pick("Roleta", "Shutter", "Roletna", "Rollladen", "Tapparella", "Volet roulant");
}
// How the shutter or sash is driven, as "Antrieb" and "Azionamento" show, not instructions for
// use.
QString PortalTexts::operation() const
{
    return pick("Komandimi", "Operation", "Upravljanje", "Antrieb", "Azionamento", "Manœuvre");
}
QString PortalTexts::extensionProfile() const
{
    return pick("Profili shtesë", "Extension profile", "Proširni profil", "Verbreiterung",
                "Profilo di allargamento", "Profilé d'élargissement");
}
QString PortalTexts::extra() const
{
    return pick("Shtesë", "Extra", "Dodatak", "Zubehör", "Accessorio", "Accessoire");
}
QString PortalTexts::notes() const
{
    return pick("Shënime", "Notes", "Beleške", "Anmerkungen", "Note", "Remarques");
}
QString PortalTexts::subtotal() const
{
    return pick("Nëntotali", "Subtotal", "Međuzbir", "Zwischensumme", "Subtotale", "Sous-total");
}
QString PortalTexts::discount() const
{
    return pick("Zbritja", "Discount", "Popust", "Rabatt", "Sconto", "Remise");
}
QString PortalTexts::vat() const
{
    return pick("TVSH", "VAT", "PDV", "MwSt.", "IVA", "TVA");
}
QString PortalTexts::terms() const
{
    return pick("Kushtet", "Terms", "Uslovi", "Bedingungen", "Condizioni", "Conditions");
}
QString PortalTexts::anyQuestions() const
{
    return pick("Keni pyetje?", "Any questions?", "Imate pitanja?", "Any questions?", "Any questions?",
                "Any questions?");
}
// The abbreviation is the same in all six languages, so pick() is bypassed and the literal needs
// no decoding at run time.
QString PortalTexts::pdf() const
{
    return QStringLiteral("PDF");
}
QString PortalTexts::decline() const
{
    return pick("Refuzo", "Decline", "Odbij", "Ablehnen", "Rifiuta", "Refuser");
}
QString PortalTexts::accept() const
{
    return pick("Prano", "Accept", "Prihvati", "Annehmen", "Accetta", "Accepter");
}
QString PortalTexts::acceptTheQuote() const
{
    return pick("Prano ofertën", "Accept the quote", "Prihvati ponudu", "Angebot annehmen",
                "Accetta l'offerta", "Accepter l'offre");
}
// The capitals are typed into the translations, as in signature(); no case conversion happens
// here, so a new language has to be entered in capitals as well.
QString PortalTexts::dragToRotate() const
{
    return pick("TËRHIQE PËR TA RROTULLUAR", "DRAG TO ROTATE", "PREVUCITE ZA ROTACIJU", "ZIEHEN ZUM DREHEN",
                "TRASCINA PER RUOTARE", "FAITES GLISSER POUR TOURNER");
}
// Command forms that make a pair with closeSashes(); change the noun for the sash in both
// together.
QString PortalTexts::openSashes() const
{
    return pick("Hap krahët", "Open sashes", "Otvori krila", "Flügel öffnen", "Apri le ante",
                "Ouvrir les vantaux");
}
QString PortalTexts::closeSashes() const
{
    return pick("Mbyll krahët", "Close sashes", "Zatvori krila", "Flügel schließen", "Chiudi le ante",
                "Fermer les vantaux");
}
QString PortalTexts::close() const
{
    return pick("Mbyll", "Close", "Zatvori", "Schließen", "Chiudi", "Fermer");
}
QString PortalTexts::somethingWrong() const
{
    return pick("Diçka shkoi keq. Provoni përsëri.", "Something went wrong. Please try again.",
                "Nešto nije u redu. Pokušajte ponovo.",
                "Etwas ist schiefgelaufen. Bitte versuchen Sie es erneut.",
                "Qualcosa è andato storto. Riprovi.", "Une erreur s'est produite. Veuillez réessayer.");
}
QString PortalTexts::language() const
{
    return pick("Gjuha", "Language", "Jezik", "Sprache", "Lingua", "Langue");
}
QString PortalTexts::fullName() const
{
    return pick("Emri dhe mbiemri", "Full name", "Ime i prezime", "Vor- und Nachname", "Nome e cognome",
                "Prénom et nom");
}
QString PortalTexts::signature() const
{
    return pick("NËNSHKRIMI", "SIGNATURE", "POTPIS", "UNTERSCHRIFT", "FIRMA", "SIGNATURE");
}
QString PortalTexts::clear() const
{
    return pick("Fshije", "Clear", "Obriši", "Löschen", "Cancella", "Effacer");
}
QString PortalTexts::signHere() const
{
    return pick("Nënshkruani këtu me gisht ose me maus", "Sign here with your finger or mouse",
                "Potpišite se ovde prstom ili mišem", "Hier mit Finger oder Maus unterschreiben",
                "Firmi qui con il dito o il mouse", "Signez ici avec le doigt ou la souris");
}
// The quote's number falls inside the sentence and the words after it differ by language, so each
// case joins its own two halves. The spaces around the number belong to the halves: "A-17" gives
// "By signing you accept quote A-17 with the price and terms shown." The sentence refers to a
// price and terms on view, so it holds only where the customer can see both.
QString PortalTexts::consent(const QString &number) const
{
    switch (m_lang) {
    case l10n::Lang::sq:
        return QStringLiteral("Duke nënshkruar, e pranoni ofertën ") + number +
               QStringLiteral(" me çmimin dhe kushtet e shënuara.");
    case l10n::Lang::sr:
        return QStringLiteral("Potpisom prihvatate ponudu ") + number +
               QStringLiteral(" sa navedenom cenom i uslovima.");
    case l10n::Lang::de:
        return QStringLiteral("Mit Ihrer Unterschrift nehmen Sie das Angebot ") + number +
               QStringLiteral(" zum angegebenen Preis und zu den Bedingungen an.");
    case l10n::Lang::it:
        return QStringLiteral("Firmando accetta l'offerta ") + number +
               QStringLiteral(" al prezzo e alle condizioni indicate.");
    case l10n::Lang::fr:
        return QStringLiteral("En signant, vous acceptez l'offre ") + number +
               QStringLiteral(" au prix et aux conditions indiqués.");
    // As in pick(), English is the text for whatever the cases above did not return.
    case l10n::Lang::en:
        break;
    }
    return QStringLiteral("By signing you accept quote ") + number +
           QStringLiteral(" with the price and terms shown.");
}
QString PortalTexts::cancel() const
{
    return pick("Anulo", "Cancel", "Otkaži", "Abbrechen", "Annulla", "Annuler");
}
QString PortalTexts::acceptAndSign() const
{
    return pick("Prano dhe nënshkruaj", "Accept and sign", "Prihvati i potpiši",
                "Annehmen und unterschreiben", "Accetta e firma", "Accepter et signer");
}
QString PortalTexts::enterName() const
{
    return pick("Shkruani emrin tuaj.", "Enter your name.", "Unesite svoje ime.",
                "Geben Sie Ihren Namen ein.", "Inserisca il Suo nome.", "Indiquez votre nom.");
}
// The text names the colour of the signature field in all six languages, so it stays true only
// while that field is drawn white.
QString PortalTexts::signInBox() const
{
    return pick("Nënshkruani në kutinë e bardhë.", "Sign in the white box.", "Potpišite se u belom polju.",
                "Unterschreiben Sie im weißen Feld.", "Firmi nel riquadro bianco.",
                "Signez dans le cadre blanc.");
}
QString PortalTexts::expired() const
{
    return pick("Afati i ofertës ka kaluar.", "The quote has expired.", "Rok ponude je istekao.",
                "Das Angebot ist abgelaufen.", "L'offerta è scaduta.", "L'offre a expiré.");
}
// Tells the customer to try later, so it suits a block that can lift by itself. For a final state
// use notOpen() or expired(), which promise nothing. The German and French sentences are split
// over two literals that the compiler joins: the space at the end of the first half is needed, and
// a comma between the halves would count as a seventh argument.
QString PortalTexts::pausedNotice() const
{
    return pick("Për momentin kësaj oferte nuk mund t'i përgjigjeni. Provoni më vonë ose na kontaktoni.",
                "This quote cannot be answered for now. Try again later or contact us.",
                "Na ovu ponudu trenutno nije moguće odgovoriti. Pokušajte kasnije ili nam se javite.",
                "Auf dieses Angebot kann derzeit nicht geantwortet werden. Versuchen Sie es später erneut "
                "oder kontaktieren Sie uns.",
                "Al momento non è possibile rispondere a questa offerta. Riprovi più tardi o ci contatti.",
                "Il n'est pas possible de répondre à cette offre pour le moment. Réessayez plus tard ou "
                "contactez-nous.");
}
// Gives no cause, so it fits any state in which the quote can no longer be answered; expired() and
// wentToProduction() name theirs.
QString PortalTexts::notOpen() const
{
    return pick("Kjo ofertë nuk është më e hapur.", "This quote is no longer open.",
                "Ova ponuda više nije otvorena.", "Dieses Angebot ist nicht mehr offen.",
                "Questa offerta non è più aperta.", "Cette offre n'est plus ouverte.");
}
QString PortalTexts::acceptedToast() const
{
    return pick("Oferta u pranua. Faleminderit!", "Quote accepted. Thank you!",
                "Ponuda je prihvaćena. Hvala!", "Angebot angenommen. Vielen Dank!",
                "Offerta accettata. Grazie!", "Offre acceptée. Merci !");
}
QString PortalTexts::declineTitle() const
{
    return pick("Refuzo ofertën", "Decline the quote", "Odbij ponudu", "Angebot ablehnen",
                "Rifiuta l'offerta", "Refuser l'offre");
}
// States in each language that the reason is optional, so an empty reason has to be accepted
// wherever this text is shown.
QString PortalTexts::declineBody() const
{
    return pick(
        "Na tregoni arsyen (nuk është e detyrueshme). Kjo na ndihmon t'ju bëjmë një ofertë më të mirë.",
        "Tell us why (optional). It helps us make you a better offer.",
        "Recite nam razlog (nije obavezno). To nam pomaže da napravimo bolju ponudu.",
        "Sagen Sie uns warum (optional). So können wir Ihnen ein besseres Angebot machen.",
        "Ci dica il motivo (facoltativo). Ci aiuta a farLe un'offerta migliore.",
        "Dites-nous pourquoi (facultatif). Cela nous aide à vous faire une meilleure offre.");
}
QString PortalTexts::reason() const
{
    return pick("Arsyeja", "Reason", "Razlog", "Grund", "Motivo", "Motif");
}

// For one order of events only: refused first, sent to production afterwards. It asks the customer
// to get in touch if that was not agreed, which the neutral wentToProduction() does not.
QString PortalTexts::declinedThenProduction() const
{
    return pick(
        "E keni refuzuar këtë ofertë; që atëherë ajo është dërguar në prodhim. Nëse kjo nuk është "
        "ajo që ramë dakord, na kontaktoni.",
        "You declined this quote; it has gone to production since. If that is not what we agreed, "
        "contact us.",
        "Odbili ste ovu ponudu; od tada je poslata u proizvodnju. Ako to nije ono što smo dogovorili, "
        "javite nam se.",
        "Sie haben dieses Angebot abgelehnt; es ist seitdem in die Fertigung gegangen. Wenn das nicht "
        "unserer Absprache entspricht, kontaktieren Sie uns.",
        "Ha rifiutato questa offerta; da allora è passata in produzione. Se non è ciò che abbiamo "
        "concordato, ci contatti.",
        "Vous avez refusé cette offre ; elle est depuis passée en production. Si ce n'est pas ce qui "
        "a été convenu, contactez-nous.");
}

// Name, date and total come in as finished text; nothing is formatted for the language here.
// Inside this method the parameters date and total hide the methods of the same names.
QString PortalTexts::changedSinceAccepted(const QString &name, const QString &date,
                                          const QString &total) const
{
    // Numbered markers let each language set its own order: Serbian, Italian and French put the
    // date %2 before the name %1. A translation must keep all three markers, since arguments are
    // assigned by rank: without %2, the date would land in the place of %3.
    return pick("Kjo ofertë u ndryshua pasi %1 e pranoi më %2, me totalin %3. Ju lutemi kontrollojeni dhe "
                "pranojeni përsëri.",
                "This quote has changed since %1 accepted it on %2 at a total of %3. Please check it and "
                "accept it again.",
                "Ova ponuda je izmenjena posle prihvatanja od %2 (%1, ukupno %3). Proverite je i prihvatite "
                "je ponovo.",
                "Dieses Angebot wurde geändert, nachdem %1 es am %2 zu einem Gesamtbetrag von %3 angenommen "
                "hatte. Bitte prüfen Sie es und nehmen Sie es erneut an.",
                "Questa offerta è stata modificata dopo l'accettazione del %2 da parte di %1 (totale %3). La "
                "controlli e la accetti di nuovo.",
                "Cette offre a été modifiée après son acceptation le %2 par %1 (total %3). Vérifiez-la et "
                "acceptez-la de nouveau.")
        .arg(name, date, total);
}

// The text says the current quote stands below it, so it has to be shown above freshly loaded
// content. Over the old content it would mislead the customer about what is being decided.
QString PortalTexts::changedWhileOpen() const
{
    return pick("Kjo ofertë u ndryshua ndërsa e kishit të hapur. Më poshtë është ashtu siç është tani: ju "
                "lutemi lexojeni përsëri para se të vendosni.",
                "This quote was changed while you had it open. Below it is as it stands now: please read "
                "it again before you decide.",
                "Ova ponuda je izmenjena dok ste je imali otvorenu. Ispod je onakva kakva je sada: "
                "pročitajte je ponovo pre nego što odlučite.",
                "Dieses Angebot wurde geändert, während Sie es geöffnet hatten. Unten sehen Sie es im "
                "jetzigen Stand: Bitte lesen Sie es erneut, bevor Sie entscheiden.",
                "Questa offerta è stata modificata mentre la teneva aperta. Qui sotto è com'è ora: la "
                "rilegga prima di decidere.",
                "Cette offre a été modifiée pendant que vous l'aviez ouverte. Elle figure ci-dessous telle "
                "qu'elle est maintenant : relisez-la avant de décider.");
}
QString PortalTexts::wentToProduction() const
{
    return pick("Kjo ofertë është dërguar në prodhim.", "This quote has gone to production.",
                "Ova ponuda je poslata u proizvodnju.", "Dieses Angebot ist in die Fertigung gegangen.",
                "Questa offerta è passata in produzione.", "Cette offre est passée en production.");
}

} // namespace mirovel::portal
