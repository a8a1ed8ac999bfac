/*
 * Supplies the words shared across screens: actions, field labels, input errors and the names of
 * the modules. Most are fixed literals passed to t(), and the few with a German version can also
 * reach Italian and French through the lookup by German text. The input errors are put together
 * from smaller parts: nameRequired() goes through required(), charactersAtMost() through count(),
 * and emailInvalid() through emailExample(), so a change in one of those parts shows in the
 * messages built on it.
 */
#include "l10n/strings.h"

namespace mirovel::l10n {

QString S::save() const
{
    return t("Ruaj", "Save", "Sačuvaj");
}

QString S::saved() const
{
    return t("U ruajt", "Saved", "Sačuvano");
}

QString S::cancel() const
{
    return t("Anulo", "Cancel", "Otkaži", "Abbrechen");
}

QString S::deleteLabel() const
{
    return t("Fshi", "Delete", "Obriši");
}

QString S::edit() const
{
    return t("Ndrysho", "Edit", "Izmeni");
}

QString S::duplicate() const
{
    return t("Dyfisho", "Duplicate", "Dupliraj");
}

QString S::close() const
{
    return t("Mbyll", "Close", "Zatvori");
}

QString S::undo() const
{
    return t("Zhbëj", "Undo", "Poništi");
}

QString S::redo() const
{
    return t("Ribëj", "Redo", "Ponovi");
}

QString S::continueLabel() const
{
    return t("Vazhdo", "Continue", "Nastavi");
}

QString S::back() const
{
    return t("Kthehu", "Back", "Nazad");
}

QString S::confirm() const
{
    return t("Konfirmo", "Confirm", "Potvrdi");
}

QString S::today() const
{
    return t("Sot", "Today", "Danas");
}

QString S::status() const
{
    return t("Statusi", "Status", "Status");
}

QString S::number() const
{
    return t("Numri", "Number", "Broj");
}

QString S::name() const
{
    return t("Emri", "Name", "Ime");
}

QString S::notes() const
{
    return t("Shënime", "Notes", "Beleške", "Anmerkungen");
}

QString S::date() const
{
    return t("Data", "Date", "Datum", "Datum");
}

QString S::dueDate() const
{
    return t("Afati", "Due", "Rok");
}

QString S::amount() const
{
    return t("Vlera", "Amount", "Iznos", "Betrag");
}

QString S::pdf() const
{
    return t("PDF", "PDF", "PDF");
}

QString S::somethingWrong() const
{
    return t("Diçka shkoi keq. Provoni përsëri.", "Something went wrong. Please try again.",
             "Nešto nije u redu. Pokušajte ponovo.",
             "Etwas ist schiefgelaufen. Bitte versuchen Sie es erneut.");
}

QString S::nameRequired() const
{
    // The label comes from the same table as the sentence, so an English table gives "Fill in
    // “Name”."
    return required(name());
}

QString S::required(const QString &label) const
{
    // The label is inserted after the language is chosen, so each version must hold %1. It goes in
    // as given, and the caller has to pass it already in the reader's language.
    return t(QStringLiteral("Plotësoni “%1”."), QStringLiteral("Fill in “%1”."),
             QStringLiteral("Popunite „%1“."))
        .arg(label);
}

QString S::tooLong() const
{
    // The limits 254 and 20,000 are plain text here, with the thousands separated differently in
    // each language. A changed limit has to be typed into all three versions.
    return t("Një tekst është shumë i gjatë: emrat, kodet dhe emailet mbajnë deri në 254 shkronja, "
             "tekstet e tjera deri në 20 000.",
             "A text is too long: names, codes and e-mail addresses hold up to 254 characters, "
             "other texts up to 20,000.",
             "Tekst je predugačak: imena, šifre i email adrese imaju najviše 254 znaka, "
             "ostali tekstovi najviše 20.000.");
}

QString S::charactersAtMost(qint64 n) const
{
    // The order follows Noun: one and many for Albanian and English, then one, few and many for
    // Serbian. The languages after these stay null, for which English stands in.
    static constexpr Noun characters{"shkronjë", "shkronja", "character", "characters",
                                     "znak",     "znaka",    "znakova"};
    // For 254 the Serbian count takes the few form, because it ends in 4 and not in 14: "Najviše
    // 254 znaka". For 1 the English text is "At most 1 character". The openings end in a blank
    // because count() starts with the number.
    return t("Së shumti ", "At most ", "Najviše ") + count(n, characters);
}

QString S::emailInvalid() const
{
    // Fetched once and placed in all three sentences before t() picks one. It comes from this same
    // table, so the example is in the language of the sentence around it.
    const QString example = emailExample();
    return t(QStringLiteral("Kjo nuk është adresë emaili që merr posta, p.sh. ") + example + QLatin1Char('.'),
             QStringLiteral("This is not an e-mail address that can receive mail, e.g. ") + example +
                 QLatin1Char('.'),
             QStringLiteral("Ovo nije email adresa koja prima poštu, npr. ") + example + QLatin1Char('.'));
}

QString S::emailExample() const
{
    return t("emri@shembull.com", "name@example.com", "ime@primer.com");
}

QString S::mDashboard() const
{
    return t("Paneli", "Dashboard", "Kontrolna tabla");
}

QString S::mQuotes() const
{
    return t("Oferta", "Quotes", "Ponude");
}

QString S::mCustomers() const
{
    return t("Klientët", "Customers", "Kupci");
}

QString S::mProduction() const
{
    return t("Prodhimi", "Production", "Proizvodnja");
}

QString S::mStock() const
{
    return t("Stoku dhe blerjet", "Stock & purchasing", "Zalihe i nabavka");
}

QString S::mCatalog() const
{
    return t("Katalogu", "Catalogue", "Katalog");
}

QString S::mField() const
{
    return t("Terreni", "Field", "Teren");
}

QString S::mFinance() const
{
    return t("Financat", "Finance", "Finansije");
}

QString S::commandHint() const
{
    return t("Kërko ose shko te…", "Search or jump to…", "Traži ili idi na…");
}

} // namespace mirovel::l10n
