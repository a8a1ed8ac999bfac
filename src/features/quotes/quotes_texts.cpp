/*
 * Supplies the user-facing wording for quotes as free functions that take an l10n::S and return a
 * QString. Wording goes through s.t, which receives the variants in a fixed order: Albanian,
 * English, Serbian, then for some texts German, and for one text Italian and French as well. Fixed
 * texts are a single s.t call; the others join or substitute caller values into the chosen
 * sentence. Names, dates, totals and rates arrive as finished strings and are inserted without
 * reformatting. Nothing is stored between calls, so the functions can be called in any order.
 */
#include "features/quotes/quotes_texts.h"

#include "l10n/nouns.h"
#include "l10n/strings.h"

namespace mirovel::features::quotes::texts {

QString newQuote(const l10n::S &s)
{
    // The position of an argument decides its language, so two swapped strings still compile and
    // show up under the wrong language. This is the one text with all six variants; German is
    // fourth, Italian fifth and French sixth.
    return s.t(QStringLiteral("Ofertë e re"), QStringLiteral("New quote"), QStringLiteral("Nova ponuda"),
               QStringLiteral("Neues Angebot"), QStringLiteral("Nuovo preventivo"),
               QStringLiteral("Nouveau devis"));
}

QString noQuotes(const l10n::S &s)
{
    return s.t(QStringLiteral("Ende pa oferta"), QStringLiteral("No quotes yet"),
               QStringLiteral("Još nema ponuda"));
}

QString noQuotesBody(const l10n::S &s)
{
    return s.t(QStringLiteral("Vizatoni dritaren e parë dhe çmimi del vetë."),
               QStringLiteral("Draw the first window and the price follows."),
               QStringLiteral("Nacrtajte prvi prozor i cena sledi."));
}

QString preview(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shiko"), QString::fromUtf8("Preview"), QString::fromUtf8("Pregled"));
}

QString pdf(const l10n::S &s)
{
    // The word is the same in all three variants but still goes through s.t, so callers treat it
    // like every other label here and a language can later differ without changing them.
    return s.t(QString::fromUtf8("PDF"), QString::fromUtf8("PDF"), QString::fromUtf8("PDF"));
}

QString sketches(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Skicat"), QString::fromUtf8("Sketches"), QString::fromUtf8("Skice"));
}

QString costButton(const l10n::S &s)
{
    // The fourth argument is German. A text can gain German by appending it here, but Italian or
    // French cannot be added without filling the fourth place first.
    return s.t(QString::fromUtf8("Kosto"), QString::fromUtf8("Cost"), QString::fromUtf8("Trošak"),
               QString::fromUtf8("Kosten"));
}

QString sendEmail(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Dërgo me e-mail"), QString::fromUtf8("Send by e-mail"),
               QString::fromUtf8("Pošalji e-mailom"));
}

QString chooseCustomerAction(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Zgjidh klientin"), QString::fromUtf8("Choose customer"),
               QString::fromUtf8("Izaberi kupca"));
}

QString pdfDesign(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Dizajni i PDF-së"), QString::fromUtf8("PDF design"),
               QString::fromUtf8("Dizajn PDF-a"));
}

QString quoteLanguage(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Gjuha e ofertës"), QString::fromUtf8("Quote language"),
               QString::fromUtf8("Jezik ponude"));
}

QString declined(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Klienti e refuzoi ofertën."),
               QString::fromUtf8("The customer declined the quote."),
               QString::fromUtf8("Kupac je odbio ponudu."));
}

// Serves as a label on its own and as the lead-in to the customer's words in
// declinedToProductionBody. It carries no colon because that function adds ": " itself; putting
// one here would double it.
QString reason(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Arsyeja"), QString::fromUtf8("Reason"), QString::fromUtf8("Razlog"));
}

QString check(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Kontrollo"), QString::fromUtf8("Check"), QString::fromUtf8("Proveri"));
}

QString discard(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Hidhe"), QString::fromUtf8("Discard"), QString::fromUtf8("Odbaci"));
}

QString positions(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Pozicionet"), QString::fromUtf8("Positions"), QString::fromUtf8("Pozicije"),
               QString::fromUtf8("Positionen"));
}

QString photoPdf(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Foto / PDF"), QString::fromUtf8("Photo / PDF"),
               QString::fromUtf8("Foto / PDF"));
}

QString addGlass(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shto xham"), QString::fromUtf8("Add glass"),
               QString::fromUtf8("Dodaj staklo"), QString::fromUtf8("Glas hinzufügen"));
}

QString glassEmpty(const l10n::S &s)
{
    // The unit is part of the wording: sizes are asked for in cm in all four languages. If the
    // input unit changes, each of these sentences has to change with it.
    return s.t(
        QString::fromUtf8("Shtoni xhamin: lloji, masat në cm dhe copët. Sipërfaqja dhe vlera dalin vetë."),
        QString::fromUtf8(
            "Add the glass: type, sizes in cm and pieces. The area and the value come out by themselves."),
        QString::fromUtf8("Dodajte staklo: vrsta, mere u cm i komadi. Površina i vrednost se računaju sami."),
        QString::fromUtf8("Glas hinzufügen: Art, Maße in cm und Stück. Fläche und Wert werden berechnet."));
}

QString quoteTexts(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Tekstet e ofertës"), QString::fromUtf8("Quote texts"),
               QString::fromUtf8("Tekstovi ponude"));
}

// Pairs with notesLabel: this one names the place above the positions, the other just says
// "Below". The second label leans on this one to say what it is below, so reword them together.
QString introLabel(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Sipër pozicioneve (profili, xhami, mekanizmi…)"),
               QString::fromUtf8("Above the positions (profile, glass, hardware…)"),
               QString::fromUtf8("Iznad pozicija (profil, staklo, okov…)"));
}

QString notesLabel(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Poshtë (çka përfshin çmimi, pagesa, garancia…)"),
               QString::fromUtf8("Below (what the price includes, payment, warranty…)"),
               QString::fromUtf8("Ispod (šta cena uključuje, plaćanje, garancija…)"));
}

QString vatWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("TVSH"), QString::fromUtf8("VAT"), QString::fromUtf8("PDV"),
               QString::fromUtf8("MwSt."));
}

// Differs from noVat only in English, "Without VAT" against "No VAT". The Albanian and Serbian
// strings are identical in both functions, so a correction to either wording belongs in both
// places.
QString withoutVat(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Pa TVSH"), QString::fromUtf8("Without VAT"), QString::fromUtf8("Bez PDV"));
}

QString noVat(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Pa TVSH"), QString::fromUtf8("No VAT"), QString::fromUtf8("Bez PDV"));
}

QString quoteVat(const l10n::S &s)
{
    return s.t(QString::fromUtf8("TVSH e ofertës"), QString::fromUtf8("Quote VAT"),
               QString::fromUtf8("PDV ponude"));
}

QString quoteWithoutVat(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Oferta pa TVSH."), QString::fromUtf8("Quote without VAT."),
               QString::fromUtf8("Ponuda bez PDV."));
}

QString chooseDesign(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Zgjidhni dizajnin e ofertës"), QString::fromUtf8("Choose the quote design"),
               QString::fromUtf8("Izaberite dizajn ponude"));
}

QString retry(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Provo përsëri"), QString::fromUtf8("Try again"),
               QString::fromUtf8("Pokušaj ponovo"));
}

// Builds a closed sentence from a lead-in, the name, an optional date part and a full stop. With
// name "Ana" and date "3 May" the English result is "Accepted online by Ana on 3 May."; with an
// empty date it is "Accepted online by Ana."
QString acceptedOnline(const l10n::S &s, const QString &name, const QString &date)
{
    // The date and its preposition are made as one piece, so an empty date removes both and leaves
    // no dangling " on ". The blanks on both sides of the preposition are needed because the parts
    // are joined with nothing between them.
    const QString on =
        date.isEmpty()
            ? QString()
            : s.t(QString::fromUtf8(" më "), QStringLiteral(" on "), QStringLiteral(" dana ")) + date;
    return s.t(QStringLiteral("Pranuar online nga "), QStringLiteral("Accepted online by "),
               QString::fromUtf8("Prihvaćeno online od ")) +
           name + on + QLatin1Char('.');
}

// Inside this function the parameter hides the label function positions() declared above. The noun
// passed to s.count is therefore reached by its qualified name, l10n::nouns::positions.
QString sketchBanner(const l10n::S &s, int positions)
{
    // The counted noun is made once and placed in the middle of each variant. Number and noun come
    // from s.count together, so the sentences around it must not add a noun of their own.
    const QString n = s.count(positions, l10n::nouns::positions);
    // All three sentences are assembled before s.t picks one. The surrounding pieces carry their
    // own blanks: " · " ends with one and " to check" begins with one, so n needs none.
    return s.t(QString::fromUtf8("Skicë e lexuar nga fotoja · ") + n + QString::fromUtf8(" për kontroll"),
               QStringLiteral("Sketch read from a photo · ") + n + QStringLiteral(" to check"),
               QStringLiteral("Skica sa fotografije · ") + n + QStringLiteral(" za proveru"));
}

QString saveAsStandard(const l10n::S &s, const QString &languageCode)
{
    // Only the text before the bracket is translated; the code and the closing bracket are the
    // same for every language. The code is shown in capitals, so "de" gives "Save as standard
    // (DE)".
    return s.t(QStringLiteral("Ruaj si standard ("), QStringLiteral("Save as standard ("),
               QString::fromUtf8("Sačuvaj kao standard (")) +
           languageCode.toUpper() + QLatin1Char(')');
}

// Turns a country code into its name in the language of s. The codes are compared exactly and in
// lower case, so "de" gives "Germany" in English while "DE" matches nothing and comes back as
// "DE".
QString countryName(const l10n::S &s, const QString &code)
{
    if (code == u"xk")
        return s.t(QString::fromUtf8("Kosovë"), QStringLiteral("Kosovo"), QStringLiteral("Kosovo"));
    if (code == u"de")
        return s.t(QStringLiteral("Gjermani"), QStringLiteral("Germany"), QString::fromUtf8("Nemačka"));
    if (code == u"ch")
        return s.t(QString::fromUtf8("Zvicër"), QStringLiteral("Switzerland"),
                   QString::fromUtf8("Švajcarska"));
    if (code == u"it")
        return s.t(QStringLiteral("Itali"), QStringLiteral("Italy"), QStringLiteral("Italija"));
    if (code == u"at")
        return s.t(QStringLiteral("Austri"), QStringLiteral("Austria"), QStringLiteral("Austrija"));
    if (code == u"fr")
        return s.t(QString::fromUtf8("Francë"), QStringLiteral("France"), QStringLiteral("Francuska"));
    // A code without an entry is returned unchanged, so the caller shows the bare code instead of
    // a blank. An empty code gives an empty string. A new country needs its own branch above this
    // line.
    return code;
}

// The language name is inserted as given after "në", "in" or "na", so the caller must pass a form
// that reads correctly there. The rate comes without a percent sign, since the sentence adds it:
// "German" and "19" give "Quote in German, with 19% VAT."
QString quoteInLanguage(const l10n::S &s, const QString &language, const QString &rate,
                        const QString &country)
{
    // The country is named in brackets in the Albanian sentence only; the English and Serbian ones
    // end after the rate. A change to country is therefore visible in just one of the three.
    return s.t(
        QString::fromUtf8("Oferta në ") + language + QStringLiteral(", me TVSH ") + rate +
            QStringLiteral("% (") + country + QStringLiteral(")."),
        QStringLiteral("Quote in ") + language + QStringLiteral(", with ") + rate + QStringLiteral("% VAT."),
        QStringLiteral("Ponuda na ") + language + QStringLiteral(", sa PDV ") + rate + QStringLiteral("%."));
}

QString savedAsStandard(const l10n::S &s, const QString &language)
{
    // Serbian places the word "jeziku" before the language name here, while quoteInLanguage puts
    // the name directly after "na". The two sentences may thus call for different grammatical
    // forms of the same language name.
    return s.t(QString::fromUtf8("U ruajtën si tekste standarde për ofertat në ") + language +
                   QLatin1Char('.'),
               QStringLiteral("Saved as the standard texts for quotes in ") + language + QLatin1Char('.'),
               QString::fromUtf8("Sačuvano kao standardni tekst za ponude na jeziku ") + language +
                   QLatin1Char('.'));
}

// Expects the bare number as text, because the percent sign and the full stop are added here: "19"
// gives "VAT 19%." and "19%" would give "VAT 19%%."
QString vatSet(const l10n::S &s, const QString &rate)
{
    return s.t(QStringLiteral("TVSH ") + rate + QStringLiteral("%."),
               QStringLiteral("VAT ") + rate + QStringLiteral("%."),
               QStringLiteral("PDV ") + rate + QStringLiteral("%."));
}

QString emailTitle(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Dërgo ofertën me e-mail"), QStringLiteral("Send the quote by e-mail"),
               QStringLiteral("Pošalji ponudu e-mailom"));
}

QString send(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Dërgo"), QStringLiteral("Send"), QString::fromUtf8("Pošalji"));
}

QString customerEmail(const l10n::S &s)
{
    return s.t(QStringLiteral("E-maili i klientit"), QStringLiteral("Customer e-mail"),
               QStringLiteral("E-mail kupca"));
}

QString messageOptional(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Mesazh (jo i detyrueshëm)"), QStringLiteral("Message (optional)"),
               QStringLiteral("Poruka (nije obavezno)"));
}

QString quoteSentTo(const l10n::S &s, const QString &address)
{
    return s.t(QString::fromUtf8("Oferta u dërgua te "), QStringLiteral("Quote sent to "),
               QStringLiteral("Ponuda je poslata na ")) +
           address + QLatin1Char('.');
}

QString emailLimit(const l10n::S &s)
{
    // The limit of 100 is written into each sentence and not taken from a setting or parameter.
    // Whoever changes the limit has to change the number in all three strings as well.
    return s.t(QString::fromUtf8("Keni arritur kufirin ditor të e-mailave (100)."),
               QStringLiteral("You reached the daily e-mail limit (100)."),
               QStringLiteral("Dostigli ste dnevni limit e-mailova (100)."));
}

QString changeTotal(const l10n::S &s)
{
    return s.t(QStringLiteral("Ndrysho totalin"), QStringLiteral("Change the total"),
               QStringLiteral("Promeni ukupno"));
}

// Tells the user what a new total does, so it has to agree with the calculation: positions,
// shutters and services scale by one proportion, while discount and VAT stay. If another kind of
// line starts to scale, this text needs it too.
QString changeTotalBody(const l10n::S &s)
{
    return s.t(
        QString::fromUtf8("Shkruani totalin që doni. Çmimet e të gjitha pozicioneve, roletave dhe "
                          "shërbimeve ndryshojnë proporcionalisht. Zbritja dhe TVSH-ja mbeten siç janë."),
        QStringLiteral("Type the total you want. Every position, shutter and service changes by the same "
                       "proportion. Discount and VAT stay as they are."),
        QString::fromUtf8("Upišite željeni iznos. Sve pozicije, roletne i usluge menjaju se srazmerno. "
                          "Popust i PDV ostaju isti."));
}

QString totalField(const l10n::S &s)
{
    return s.t(QStringLiteral("Totali"), QStringLiteral("Total"), QStringLiteral("Ukupno"),
               QStringLiteral("Gesamt"));
}

QString totalChanged(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Totali u ndryshua dhe u shpërnda në të gjitha pozicionet."),
               QStringLiteral("Total changed and spread over every position."),
               QString::fromUtf8("Ukupno je promenjeno i raspoređeno na sve pozicije."));
}

QString linksNotSetUp(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Lidhjet për klientët nuk janë konfiguruar."),
               QStringLiteral("Customer links are not set up."),
               QString::fromUtf8("Linkovi za kupce nisu podešeni."));
}

QString takeBackTitle(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Të ndryshohet një ofertë e pranuar?"),
               QStringLiteral("Change an accepted quote?"), QString::fromUtf8("Izmeniti prihvaćenu ponudu?"));
}

// Explains what is lost by editing an accepted quote. The list of changes that withdraw the
// acceptance is plain text in three languages, so it must be kept in step with the edits that
// really trigger it.
QString takeBackBody(const l10n::S &s, const QString &name, const QString &date, const QString &total)
{
    // The status name is fetched from s, not typed into the sentences, so the text quotes the same
    // label that quoteStatus gives for "sent".
    const QString sent = s.quoteStatus(QStringLiteral("sent"));
    return s
        .t(QString::fromUtf8(
               "%1 e pranoi këtë ofertë online më %2, me totalin %3. Një ndryshim i "
               "pozicioneve, çmimeve, zbritjes, TVSH-së, shërbimeve, teksteve ose klientit e "
               "tërheq këtë pranim: oferta kthehet në „%4“ dhe klienti duhet ta pranojë përsëri. Pranimi i "
               "mëparshëm mbetet i regjistruar."),
           QStringLiteral(
               "%1 accepted this quote online on %2, at a total of %3. Changing its positions, "
               "prices, discount, VAT, services, texts or customer takes that acceptance back: the quote "
               "goes back to “%4” and the customer has to accept it again. The earlier acceptance "
               "stays on record."),
           QString::fromUtf8(
               "Ovu ponudu je online prihvatio kupac %1, %2, na ukupan iznos od %3. Izmena "
               "pozicija, cena, popusta, PDV-a, usluga, tekstova ili kupca povlači to prihvatanje: ponuda "
               "se vraća u status „%4“ i kupac mora ponovo da je prihvati. Ranije prihvatanje "
               "ostaje zabeleženo."))
        .arg(name, date, total, sent);
}

// Confirms both effects in one answer, the edit and the loss of the acceptance, matching the two
// things takeBackBody describes.
QString takeBackConfirm(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ndrysho dhe tërhiq pranimin"), QStringLiteral("Change and take it back"),
               QString::fromUtf8("Izmeni i povuci prihvatanje"));
}

QString customerChangeTitle(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Të ndryshohet klienti?"), QStringLiteral("Change the customer?"),
               QString::fromUtf8("Promeniti kupca?"));
}

QString customerLinkRetired(const l10n::S &s)
{
    // A complete sentence pair with no leading or trailing blank, so code that shows it next to
    // customerDeclineStays has to add its own separator.
    return s.t(
        QString::fromUtf8("Lidhja e klientit me të cilën u dërgua kjo ofertë pushon së punuari: faqja, "
                          "PDF-ja dhe përgjigjja përmes saj. Oferta merr një lidhje të re kur t’ia "
                          "dërgoni klientit të ri."),
        QStringLiteral("The customer link this quote went out with stops working: its page, its PDF and "
                       "answers through it. The quote gets a new link when you send it to the new "
                       "customer."),
        QString::fromUtf8("Link za kupca s kojim je ova ponuda poslata prestaje da radi: stranica, PDF "
                          "i odgovori preko njega. Ponuda dobija novi link kada je pošaljete novom "
                          "kupcu."));
}

QString customerDeclineStays(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Refuzimi i klientit të mëparshëm mbetet i tij: për klientin e ri oferta "
                                 "është e dërguar, pa refuzim."),
               QStringLiteral("The earlier customer's decline stays theirs: for the new customer the quote "
                              "is sent, with no decline."),
               QString::fromUtf8("Odbijanje prethodnog kupca ostaje njegovo: za novog kupca ponuda je "
                                 "poslata, bez odbijanja."));
}

QString customerChangeConfirm(const l10n::S &s)
{
    return s.t(QStringLiteral("Ndrysho klientin"), QStringLiteral("Change the customer"),
               QStringLiteral("Promeni kupca"));
}

namespace {

/** The advice that closes both questions before a quote goes to production without an acceptance. */
QString onlyIfAgreedSince(const l10n::S &s)
{
    // Ends the declined, expired and unanswered production texts. "Since" points back to the event
    // told just before it, so it has to follow that sentence and makes no sense alone. It is
    // defined ahead of its callers because a name in this unnamed namespace must be declared
    // before use.
    return s.t(QString::fromUtf8("Dërgojeni në prodhim vetëm nëse klienti ka rënë dakord që atëherë."),
               QStringLiteral("Send it to production only if the customer has agreed since."),
               QString::fromUtf8("Pošaljite je u proizvodnju samo ako se kupac u međuvremenu saglasio."));
}

} // namespace

QString declinedToProductionTitle(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Të dërgohet në prodhim një ofertë e refuzuar?"),
               QStringLiteral("Send a declined quote to production?"),
               QString::fromUtf8("Poslati odbijenu ponudu u proizvodnju?"));
}

// Joins up to three parts: the refusal, the reason if there is one, and the closing advice. With
// date "3 May" and why "Too expensive" the English text reads "The customer declined this quote on
// the customer page on 3 May. Reason: Too expensive. Send it to production only if the customer
// has agreed since."
QString declinedToProductionBody(const l10n::S &s, const QString &date, const QString &why)
{
    // The undated sentence is a separate wording without %1, and .arg belongs to the dated branch
    // alone. The date is filled in before the reason is appended, so a "%1" typed by the customer
    // in the reason stays as typed.
    QString text = date.isEmpty()
                       ? s.t(QString::fromUtf8("Klienti e refuzoi këtë ofertë në faqen e klientit."),
                             QStringLiteral("The customer declined this quote on the customer page."),
                             QString::fromUtf8("Kupac je odbio ovu ponudu na stranici za kupce."))
                       : s.t(QString::fromUtf8("Klienti e refuzoi këtë ofertë në faqen e klientit më %1."),
                             QStringLiteral("The customer declined this quote on the customer page on %1."),
                             QString::fromUtf8("Kupac je odbio ovu ponudu na stranici za kupce %1."))
                             .arg(date);
    if (!why.isEmpty()) {
        text += QLatin1Char(' ') + reason(s) + QStringLiteral(": ") + why;
        // The reason is free text that may already end its sentence. A full stop is added only
        // when it does not end in ".", "!" or "?", so "Too late!" stays as it is and "Too late"
        // becomes "Too late."
        if (!why.endsWith(QLatin1Char('.')) && !why.endsWith(QLatin1Char('!')) &&
            !why.endsWith(QLatin1Char('?')))
            text += QLatin1Char('.');
    }
    return text + QLatin1Char(' ') + onlyIfAgreedSince(s);
}

QString expiredToProductionTitle(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Të dërgohet në prodhim një ofertë e skaduar?"),
               QStringLiteral("Send an expired quote to production?"),
               QString::fromUtf8("Poslati isteklu ponudu u proizvodnju?"));
}

QString expiredToProductionBody(const l10n::S &s, const QString &date)
{
    // As in declinedToProductionBody, an empty date selects a sentence with no placeholder instead
    // of leaving a gap. Only the first sentence varies; the advice is appended the same way in
    // both cases.
    const QString ended =
        date.isEmpty()
            ? s.t(QString::fromUtf8("Afati i kësaj oferte mbaroi pa përgjigje nga klienti."),
                  QStringLiteral("This quote expired without an answer from the customer."),
                  QString::fromUtf8("Ova ponuda je istekla bez odgovora kupca."))
            : s.t(QString::fromUtf8("Afati i kësaj oferte mbaroi më %1 pa përgjigje nga klienti."),
                  QStringLiteral("This quote was valid until %1 and expired without an answer from the "
                                 "customer."),
                  QString::fromUtf8("Ova ponuda je važila do %1 i istekla je bez odgovora kupca."))
                  .arg(date);
    return ended + QLatin1Char(' ') + onlyIfAgreedSince(s);
}

QString unansweredToProductionTitle(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Të dërgohet në prodhim një ofertë që klienti nuk e ka pranuar?"),
               QStringLiteral("Send a quote the customer has not accepted to production?"),
               QString::fromUtf8("Poslati u proizvodnju ponudu koju kupac nije prihvatio?"));
}

QString unansweredToProductionBody(const l10n::S &s)
{
    // "As it stands now" keeps the sentence true for a quote that was accepted once and then
    // changed, the case earlierAcceptance describes. Dropping those words would deny an acceptance
    // that stays on record.
    return s.t(QString::fromUtf8("Klienti nuk e ka pranuar këtë ofertë ashtu siç është tani; ajo ende pret "
                                 "përgjigjen e tij."),
               QStringLiteral(
                   "The customer has not accepted this quote as it stands now; it is still waiting "
                   "for their answer."),
               QString::fromUtf8("Kupac nije prihvatio ovu ponudu ovakvu kakva je sada; ona još čeka "
                                 "njegov odgovor.")) +
           QLatin1Char(' ') + onlyIfAgreedSince(s);
}

QString earlierAcceptance(const l10n::S &s, const QString &name, const QString &date, const QString &total,
                          const QString &takenBack)
{
    // The clause is completed first and then goes into the main sentence as %4. It starts in lower
    // case and has no full stop because it sits after a semicolon: "5 May" gives "taken back on 5
    // May by a change", and an empty takenBack drops the date.
    const QString taken = takenBack.isEmpty() ? s.t(QString::fromUtf8("u tërhoq nga një ndryshim"),
                                                    QStringLiteral("taken back by a change"),
                                                    QString::fromUtf8("povučeno zbog izmene"))
                                              : s.t(QString::fromUtf8("u tërhoq më %1 nga një ndryshim"),
                                                    QStringLiteral("taken back on %1 by a change"),
                                                    QString::fromUtf8("povučeno %1 zbog izmene"))
                                                    .arg(takenBack);
    // One arg call with four strings fills all places in a single pass, so a "%2" inside a name is
    // not replaced again, as it could be with chained calls. Values are matched to the placeholder
    // numbers in rising order, so each variant must keep %1 to %4: without %2, the date would land
    // in %3, where the total belongs.
    return s
        .t(QString::fromUtf8("Pranuar më parë online nga %1 më %2, me totalin %3; %4. Klienti mund ta "
                             "pranojë ofertën e ndryshuar përsëri."),
           QStringLiteral("Accepted earlier online by %1 on %2, at a total of %3; %4. The customer can "
                          "accept the changed quote again."),
           QString::fromUtf8("Ranije prihvaćeno online od %1 dana %2, na ukupan iznos od %3; %4. Kupac može "
                             "ponovo da prihvati izmenjenu ponudu."))
        .arg(name, date, total, taken);
}

} // namespace mirovel::features::quotes::texts
