/*
 * Supplies the finance page's wording: a caller passes its l10n::S and gets back one finished
 * QString. The wordings go to S::t() by position, in the order Albanian, English, Serbian, so
 * swapping two of them compiles but shows the wrong language. The functions hold no state and can
 * be called in any order. methodLabel() and categoryName() first choose a wording by a stored key,
 * withVat() appends a number, and the two counted texts go through S::count() with a shared noun.
 */
#include "features/finance/finance_texts.h"

#include "l10n/nouns.h"
#include "l10n/strings.h"

namespace mirovel::features::finance::texts {

QString summary(const l10n::S &s)
{
    return s.t("Përmbledhje", "Summary", "Pregled");
}
QString invoicesTab(const l10n::S &s)
{
    return s.t("Faturat", "Invoices", "Fakture");
}
QString debts(const l10n::S &s)
{
    return s.t("Borxhet", "Debts", "Dugovi");
}
QString expenses(const l10n::S &s)
{
    return s.t("Shpenzimet", "Expenses", "Troškovi");
}
QString profitPerJob(const l10n::S &s)
{
    return s.t("Fitimi për punë", "Profit per job", "Dobit po poslu");
}
QString newInvoice(const l10n::S &s)
{
    // The six-wording form of t() carries on after Serbian with German, Italian and French. Only
    // this text, recordPayment() and newExpense() use it here; the others pass three.
    return s.t(QStringLiteral("Faturë e re"), QStringLiteral("New invoice"), QStringLiteral("Nova faktura"),
               QStringLiteral("Neue Rechnung"), QStringLiteral("Nuova fattura"),
               QStringLiteral("Nouvelle facture"));
}
QString previewInvoice(const l10n::S &s)
{
    // The Serbian wording is the same as that of summary(), so the shown text can't tell the two
    // apart in that language.
    return s.t("Shiko", "Preview", "Pregled");
}
QString comesLater(const l10n::S &s)
{
    return s.t("Kjo pjesë vjen së shpejti.", "This part comes in a later version.", "Ovaj deo stiže uskoro.");
}

QString noInvoices(const l10n::S &s)
{
    return s.t("Ende pa fatura", "No invoices yet", "Još nema faktura");
}
QString noInvoicesBody(const l10n::S &s)
{
    // The two ways named here, from a quote or written by hand, are the choices labelled by
    // fromQuote() and freeInvoice(). The VAT choice has its words in withVat() and withoutVat().
    return s.t("Lëshoni faturë nga një ofertë ose shkruajeni vetë, me ose pa TVSH.",
               "Issue an invoice from a quote or write your own, with or without VAT.",
               "Izdajte fakturu iz ponude ili je napišite sami, sa ili bez PDV-a.");
}
QString nobodyOwes(const l10n::S &s)
{
    return s.t("Askush nuk ju ka borxh", "Nobody owes you", "Niko vam ne duguje");
}
QString totalOutstanding(const l10n::S &s)
{
    return s.t("Gjithsej për t'u arkëtuar", "Total outstanding", "Ukupno za naplatu");
}
QString invoicesColumn(const l10n::S &s)
{
    // Albanian writes the bare plural exactly like the singular of invoice(), while invoicesTab()
    // has the definite plural "Faturat". Replacing this text with invoicesTab() would therefore
    // change only the Albanian heading.
    return s.t("Fatura", "Invoices", "Fakture");
}
QString oldestDue(const l10n::S &s)
{
    return s.t("Afati më i vjetër", "Oldest due", "Najstariji rok");
}
QString owed(const l10n::S &s)
{
    return s.t("Borxhi", "Owed", "Dug");
}
QString paid(const l10n::S &s)
{
    return s.t("Paguar", "Paid", "Plaćeno");
}
QString cancelled(const l10n::S &s)
{
    return s.t("Anuluar", "Cancelled", "Otkazano");
}
QString overdue(const l10n::S &s)
{
    return s.t("Me vonesë", "Overdue", "Kasni");
}
QString partlyPaid(const l10n::S &s)
{
    return s.t("Pjesërisht", "Partly paid", "Delimično");
}
QString unpaid(const l10n::S &s)
{
    return s.t("E papaguar", "Unpaid", "Neplaćeno");
}

QString invoice(const l10n::S &s)
{
    // The detail view puts a space and the invoice number after this word to form its title, so
    // the wording has to read well in front of a number.
    return s.t("Fatura", "Invoice", "Faktura");
}
QString due(const l10n::S &s)
{
    // Lower case on purpose of its place: the detail view sets it in the middle of a line, before
    // the due day. dueColumn() is the same word with a capital, for a heading.
    return s.t("afati", "due", "rok");
}
QString recordPayment(const l10n::S &s)
{
    return s.t(QStringLiteral("Regjistro pagesë"), QStringLiteral("Record payment"),
               QStringLiteral("Evidentiraj uplatu"), QStringLiteral("Zahlung erfassen"),
               QStringLiteral("Registra pagamento"), QStringLiteral("Enregistrer un paiement"));
}
QString net(const l10n::S &s)
{
    return s.t("Baza", "Net", "Osnovica");
}
QString withoutVat(const l10n::S &s)
{
    // Also stands as the label of the VAT line in the invoice totals when the rate is not above
    // zero.
    return s.t("Pa TVSH", "Without VAT", "Bez PDV");
}
QString leftToPay(const l10n::S &s)
{
    return s.t("Mbetet për pagesë", "Left to pay", "Preostalo");
}
QString amount(const l10n::S &s)
{
    return s.t("Shuma", "Amount", "Iznos");
}
QString method(const l10n::S &s)
{
    return s.t("Mënyra", "Method", "Način");
}
QString type(const l10n::S &s)
{
    return s.t("Lloji", "Type", "Vrsta");
}
QString paymentRecorded(const l10n::S &s)
{
    return s.t("Pagesa u regjistrua.", "Payment recorded.", "Uplata evidentirana.");
}
QString amountAboveZero(const l10n::S &s)
{
    // paymentProblem() returns this text for an amount of 0 or below, so the wording must keep
    // saying that zero itself is refused.
    return s.t("Shuma duhet të jetë mbi zero.", "Amount must be above zero.",
               "Iznos mora biti veći od nule.");
}
QString methodLabel(const l10n::S &s, const QString &method)
{
    // The comparison is exact and case-sensitive: "cash" matches, "Cash" falls through to the end.
    // The keys are what paymentRow() writes into a payment, so a label may be reworded freely but
    // a key may not. A new method needs a branch here and an entry in the list in paymentFields().
    if (method == u"cash")
        return s.t("Para në dorë", "Cash", "Gotovina");
    if (method == u"bank")
        return s.t("Bankë", "Bank", "Banka");
    if (method == u"card")
        return s.t("Kartelë", "Card", "Kartica");
    if (method == u"other")
        return s.t("Tjetër", "Other", "Ostalo");
    // A null string rather than the raw key, so an unknown method puts no untranslated word on the
    // page.
    return QString();
}
QString deposit(const l10n::S &s)
{
    // Serves both as an option in the payment form and as the first word of a deposit's line in
    // the invoice totals; payment() is its counterpart in both places.
    return s.t("Paradhënie", "Deposit", "Avans");
}
QString payment(const l10n::S &s)
{
    return s.t("Pagesë", "Payment", "Uplata");
}

QString fromQuote(const l10n::S &s)
{
    return s.t("Nga oferta", "From a quote", "Iz ponude");
}
QString freeInvoice(const l10n::S &s)
{
    return s.t("E lirë", "Free invoice", "Slobodna");
}
QString noQuoteToInvoice(const l10n::S &s)
{
    // The quoted words repeat freeInvoice() in each language: "E lirë", "Free invoice" and
    // "Slobodna". Renaming that choice means changing the quotes here too, or the hint names
    // something the user can't find.
    return s.t(
        "Nuk ka ofertë të dërguar ose të aprovuar pa faturë. Zgjidhni \"E lirë\" për të shkruar faturën "
        "vetë.",
        "No sent or approved quote without an invoice. Choose \"Free invoice\" to write one yourself.",
        "Nema poslate ili odobrene ponude bez fakture. Izaberite \"Slobodna\" da je sami napišete.");
}
QString lines(const l10n::S &s)
{
    // The capitals are part of the text; no code here changes the case, so a translation has to be
    // typed in capitals as well.
    return s.t("RRESHTAT", "LINES", "STAVKE");
}
QString lineHint(const l10n::S &s)
{
    return s.t("p.sh. Montim, transport, dritare PVC", "e.g. Installation, transport, PVC window",
               "npr. Montaža, prevoz, PVC prozor");
}
QString addLine(const l10n::S &s)
{
    return s.t("Shto rresht", "Add line", "Dodaj red");
}
QString withVat(const l10n::S &s, int rate)
{
    // Each wording ends with a space because the number is joined straight on: 18 gives "Me TVSH
    // 18%" in Albanian. The rate is a whole percentage, and 0 is not treated apart: it gives "With
    // VAT 0%", while withoutVat() is the text for no VAT.
    return s.t("Me TVSH ", "With VAT ", "Sa PDV ") + QString::number(rate) + QLatin1Char('%');
}
QString paymentTerm(const l10n::S &s)
{
    return s.t("Afati i pagesës", "Payment term", "Rok plaćanja");
}
QString days(const l10n::S &s)
{
    return s.t("ditë", "days", "dana");
}
QString noteOptional(const l10n::S &s)
{
    return s.t("Shënim në faturë (jo i detyrueshëm)", "Note on the invoice (optional)",
               "Napomena na fakturi (nije obavezno)");
}
QString issueInvoice(const l10n::S &s)
{
    return s.t("Lësho faturën", "Issue invoice", "Izdaj fakturu");
}
QString addDescribedLine(const l10n::S &s)
{
    return s.t("Shtoni të paktën një rresht me përshkrim.", "Add at least one line with a description.",
               "Dodajte bar jedan red sa opisom.");
}

QString thisMonth(const l10n::S &s)
{
    return s.t("Ky muaj", "This month", "Ovaj mesec");
}
QString lastMonth(const l10n::S &s)
{
    return s.t("Muaji i kaluar", "Last month", "Prošli mesec");
}
QString thisYear(const l10n::S &s)
{
    return s.t("Ky vit", "This year", "Ova godina");
}
QString allTime(const l10n::S &s)
{
    return s.t("Krejt", "All time", "Sve");
}
QString collected(const l10n::S &s)
{
    return s.t("Të arkëtuara", "Collected", "Naplaćeno");
}
QString invoiced(const l10n::S &s)
{
    return s.t("Të faturuara", "Invoiced", "Fakturisano");
}
QString outstanding(const l10n::S &s)
{
    return s.t("Për t'u arkëtuar", "Outstanding", "Za naplatu");
}
QString invoiceCount(const l10n::S &s, qint64 count)
{
    // The result already holds the number beside the noun, so a caller must not put the count in
    // front again. The same goes for jobs().
    return s.count(count, l10n::nouns::invoices);
}
QString collectedLessExpenses(const l10n::S &s)
{
    // The sign is the true minus U+2212, not a hyphen, as in the payment lines of the invoice
    // totals. A search for the text with a plain hyphen won't match.
    return s.t("Arkëtime − shpenzime", "Collected − expenses", "Naplata − troškovi");
}
QString collectedSixMonths(const l10n::S &s)
{
    // The span of six months is written into each wording and not passed in, so it must be changed
    // here by hand if the period shown changes.
    return s.t("Arkëtimet, 6 muajt e fundit", "Collected, last 6 months", "Naplata, poslednjih 6 meseci");
}
QString needsAttention(const l10n::S &s)
{
    return s.t("Kërkojnë vëmendje", "Needs attention", "Zahteva pažnju");
}
QString dueColumn(const l10n::S &s)
{
    return s.t("Afati", "Due", "Rok");
}
QString noOverdue(const l10n::S &s)
{
    return s.t("Asnjë faturë me vonesë.", "No overdue invoices.", "Nema faktura koje kasne.");
}

QString noJobs(const l10n::S &s)
{
    return s.t("Ende pa punë për të matur", "No jobs to measure yet", "Još nema poslova za merenje");
}
QString noJobsBody(const l10n::S &s)
{
    return s.t("Kur një ofertë kalon në prodhim, këtu shihni fitimin e planifikuar dhe atë të vërtetë për "
               "secilën punë.",
               "When a quote goes to production, you see the planned and the real profit of each job here.",
               "Kada ponuda pređe u proizvodnju, ovde vidite planiranu i stvarnu dobit svakog posla.");
}
QString salesNet(const l10n::S &s)
{
    return s.t("Shitje pa TVSH", "Sales net of VAT", "Prodaja bez PDV");
}
QString jobs(const l10n::S &s, int count)
{
    return s.count(count, l10n::nouns::jobs);
}
QString plannedProfit(const l10n::S &s)
{
    return s.t("Fitimi i planifikuar", "Planned profit", "Planirana dobit");
}
QString realProfit(const l10n::S &s)
{
    return s.t("Fitimi i vërtetë", "Real profit", "Stvarna dobit");
}
QString takeMaterial(const l10n::S &s)
{
    // Begins in lower case in all three languages, since it is a fragment to set beside other
    // words and not a sentence of its own.
    return s.t("zbritni materialin te porosia", "take material from stock on the order",
               "skinite materijal na nalogu");
}
QString orderColumn(const l10n::S &s)
{
    return s.t("Porosia", "Order", "Nalog");
}
QString sale(const l10n::S &s)
{
    return s.t("Shitja", "Sale", "Prodaja");
}
QString plannedCost(const l10n::S &s)
{
    return s.t("Kosto plan", "Planned cost", "Plan trošak");
}
QString realCost(const l10n::S &s)
{
    return s.t("Kosto reale", "Real cost", "Stvarni trošak");
}
QString profit(const l10n::S &s)
{
    return s.t("Fitimi", "Profit", "Dobit");
}
QString margin(const l10n::S &s)
{
    return s.t("Marzha", "Margin", "Marža");
}
QString profitNote(const l10n::S &s)
{
    // Explains the headings plannedCost() and realCost(). The Albanian and English sentences open
    // with those very headings, so a renamed heading needs the same change here; Serbian spells
    // the first one out as "Planirani trošak".
    return s.t("Kosto plan vjen nga normativa e ofertës. Kosto reale është materiali i zbritur nga stoku për "
               "porosinë, plus shpenzimet e lidhura me të.",
               "Planned cost comes from the quote's bill of materials. Real cost is the material taken from "
               "stock for the order, plus expenses linked to it.",
               "Planirani trošak dolazi iz normativa ponude. Stvarni trošak je materijal skinut sa zaliha za "
               "nalog, plus troškovi vezani za njega.");
}

QString categoryName(const l10n::S &s, const QString &key)
{
    // Matches the key exactly and ignores the language; the labels may cover more than the key
    // says, as "fuel" gives "Fuel and transport". The key "other" shares its words with
    // methodLabel(), but the two key sets are separate and a change in one doesn't reach the
    // other.
    if (key == QLatin1String("materials"))
        return s.t("Material", "Materials", "Materijal");
    if (key == QLatin1String("salaries"))
        return s.t("Paga", "Salaries", "Plate");
    if (key == QLatin1String("rent"))
        return s.t("Qira", "Rent", "Kirija");
    if (key == QLatin1String("fuel"))
        return s.t("Karburant dhe transport", "Fuel and transport", "Gorivo i transport");
    if (key == QLatin1String("utilities"))
        return s.t("Rrymë, ujë, internet", "Utilities", "Struja, voda, internet");
    if (key == QLatin1String("tools"))
        return s.t("Vegla dhe makina", "Tools and machines", "Alati i mašine");
    if (key == QLatin1String("tax"))
        return s.t("Tatime dhe kontribute", "Taxes", "Porezi i doprinosi");
    if (key == QLatin1String("other"))
        return s.t("Tjetër", "Other", "Ostalo");
    // An unknown or empty key ends here with a null string, so a new category stays without a
    // label until it has its own branch.
    return {};
}
QString noExpenses(const l10n::S &s)
{
    return s.t("Ende pa shpenzime", "No expenses yet", "Još nema troškova");
}
QString noExpensesBody(const l10n::S &s)
{
    return s.t("Shënoni pagat, qiranë, karburantin dhe blerjet, që të shihni fitimin e vërtetë.",
               "Record salaries, rent, fuel and purchases to see your real profit.",
               "Unesite plate, kiriju, gorivo i nabavke da vidite stvarnu dobit.");
}
QString newExpense(const l10n::S &s)
{
    return s.t(QStringLiteral("Shpenzim i ri"), QStringLiteral("New expense"), QStringLiteral("Novi trošak"),
               QStringLiteral("Neue Ausgabe"), QStringLiteral("Nuova spesa"),
               QStringLiteral("Nouvelle dépense"));
}
QString category(const l10n::S &s)
{
    return s.t("Kategoria", "Category", "Kategorija");
}
QString repeats(const l10n::S &s)
{
    return s.t("Përsëritet", "Repeats", "Ponavlja se");
}
QString no(const l10n::S &s)
{
    return s.t("Jo", "No", "Ne");
}
QString monthly(const l10n::S &s)
{
    return s.t("Çdo muaj", "Monthly", "Mesečno");
}
QString yearly(const l10n::S &s)
{
    return s.t("Çdo vit", "Yearly", "Godišnje");
}
QString linkOrder(const l10n::S &s)
{
    // The bracketed words tie in with profitNote(), which counts expenses linked to an order into
    // that job's real cost.
    return s.t("Lidhe me porosinë (për fitimin e punës)", "Link to an order (for job profit)",
               "Poveži sa nalogom (za dobit posla)");
}
QString noOrder(const l10n::S &s)
{
    return s.t("Pa porosi", "No order", "Bez naloga");
}

} // namespace mirovel::features::finance::texts
