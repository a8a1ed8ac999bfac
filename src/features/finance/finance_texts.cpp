#include "features/finance/finance_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::finance::texts {

namespace {

QString t(const l10n::S &s, const char *sq, const char *en, const char *sr)
{
    return s.t(QString::fromUtf8(sq), QString::fromUtf8(en), QString::fromUtf8(sr));
}

} // namespace

QString summary(const l10n::S &s)
{
    return t(s, "Përmbledhje", "Summary", "Pregled");
}
QString invoicesTab(const l10n::S &s)
{
    return t(s, "Faturat", "Invoices", "Fakture");
}
QString debts(const l10n::S &s)
{
    return t(s, "Borxhet", "Debts", "Dugovi");
}
QString expenses(const l10n::S &s)
{
    return t(s, "Shpenzimet", "Expenses", "Troškovi");
}
QString profitPerJob(const l10n::S &s)
{
    return t(s, "Fitimi për punë", "Profit per job", "Dobit po poslu");
}
QString newInvoice(const l10n::S &s)
{
    return t(s, "Faturë e re", "New invoice", "Nova faktura");
}
QString comesLater(const l10n::S &s)
{
    return t(s, "Kjo pjesë vjen së shpejti.", "This part comes in a later version.",
             "Ovaj deo stiže uskoro.");
}

QString noInvoices(const l10n::S &s)
{
    return t(s, "Ende pa fatura", "No invoices yet", "Još nema faktura");
}
QString noInvoicesBody(const l10n::S &s)
{
    return t(s, "Lëshoni faturë nga një ofertë ose shkruajeni vetë, me ose pa TVSH.",
             "Issue an invoice from a quote or write your own, with or without VAT.",
             "Izdajte fakturu iz ponude ili je napišite sami, sa ili bez PDV-a.");
}
QString nobodyOwes(const l10n::S &s)
{
    return t(s, "Askush nuk ju ka borxh", "Nobody owes you", "Niko vam ne duguje");
}
QString totalOutstanding(const l10n::S &s)
{
    return t(s, "Gjithsej për t'u arkëtuar", "Total outstanding", "Ukupno za naplatu");
}
QString invoicesColumn(const l10n::S &s)
{
    return t(s, "Fatura", "Invoices", "Fakture");
}
QString oldestDue(const l10n::S &s)
{
    return t(s, "Afati më i vjetër", "Oldest due", "Najstariji rok");
}
QString owed(const l10n::S &s)
{
    return t(s, "Borxhi", "Owed", "Dug");
}
QString paid(const l10n::S &s)
{
    return t(s, "Paguar", "Paid", "Plaćeno");
}
QString cancelled(const l10n::S &s)
{
    return t(s, "Anuluar", "Cancelled", "Otkazano");
}
QString overdue(const l10n::S &s)
{
    return t(s, "Me vonesë", "Overdue", "Kasni");
}
QString partlyPaid(const l10n::S &s)
{
    return t(s, "Pjesërisht", "Partly paid", "Delimično");
}
QString unpaid(const l10n::S &s)
{
    return t(s, "E papaguar", "Unpaid", "Neplaćeno");
}

QString invoice(const l10n::S &s)
{
    return t(s, "Fatura", "Invoice", "Faktura");
}
QString due(const l10n::S &s)
{
    return t(s, "afati", "due", "rok");
}
QString recordPayment(const l10n::S &s)
{
    return t(s, "Regjistro pagesë", "Record payment", "Evidentiraj uplatu");
}
QString net(const l10n::S &s)
{
    return t(s, "Baza", "Net", "Osnovica");
}
QString withoutVat(const l10n::S &s)
{
    return t(s, "Pa TVSH", "Without VAT", "Bez PDV");
}
QString leftToPay(const l10n::S &s)
{
    return t(s, "Mbetet për pagesë", "Left to pay", "Preostalo");
}
QString amount(const l10n::S &s)
{
    return t(s, "Shuma", "Amount", "Iznos");
}
QString method(const l10n::S &s)
{
    return t(s, "Mënyra", "Method", "Način");
}
QString type(const l10n::S &s)
{
    return t(s, "Lloji", "Type", "Vrsta");
}
QString paymentRecorded(const l10n::S &s)
{
    return t(s, "Pagesa u regjistrua.", "Payment recorded.", "Uplata evidentirana.");
}
QString amountAboveZero(const l10n::S &s)
{
    return t(s, "Shuma duhet të jetë mbi zero.", "Amount must be above zero.",
             "Iznos mora biti veći od nule.");
}
QString methodLabel(const l10n::S &s, const QString &method)
{
    if (method == u"cash")
        return t(s, "Para në dorë", "Cash", "Gotovina");
    if (method == u"bank")
        return t(s, "Bankë", "Bank", "Banka");
    if (method == u"card")
        return t(s, "Kartelë", "Card", "Kartica");
    if (method == u"other")
        return t(s, "Tjetër", "Other", "Ostalo");
    return QString();
}
QString deposit(const l10n::S &s)
{
    return t(s, "Paradhënie", "Deposit", "Avans");
}
QString payment(const l10n::S &s)
{
    return t(s, "Pagesë", "Payment", "Uplata");
}

QString fromQuote(const l10n::S &s)
{
    return t(s, "Nga oferta", "From a quote", "Iz ponude");
}
QString freeInvoice(const l10n::S &s)
{
    return t(s, "E lirë", "Free invoice", "Slobodna");
}
QString noQuoteToInvoice(const l10n::S &s)
{
    return t(s,
             "Nuk ka ofertë të dërguar ose të aprovuar pa faturë. Zgjidhni \"E lirë\" për të shkruar faturën "
             "vetë.",
             "No sent or approved quote without an invoice. Choose \"Free invoice\" to write one yourself.",
             "Nema poslate ili odobrene ponude bez fakture. Izaberite \"Slobodna\" da je sami napišete.");
}
QString lines(const l10n::S &s)
{
    return t(s, "RRESHTAT", "LINES", "STAVKE");
}
QString lineHint(const l10n::S &s)
{
    return t(s, "p.sh. Montim, transport, dritare PVC", "e.g. Installation, transport, PVC window",
             "npr. Montaža, prevoz, PVC prozor");
}
QString addLine(const l10n::S &s)
{
    return t(s, "Shto rresht", "Add line", "Dodaj red");
}
QString withVat(const l10n::S &s, int rate)
{
    return t(s, "Me TVSH ", "With VAT ", "Sa PDV ") + QString::number(rate) + QLatin1Char('%');
}
QString paymentTerm(const l10n::S &s)
{
    return t(s, "Afati i pagesës", "Payment term", "Rok plaćanja");
}
QString days(const l10n::S &s)
{
    return t(s, "ditë", "days", "dana");
}
QString noteOptional(const l10n::S &s)
{
    return t(s, "Shënim në faturë (jo i detyrueshëm)", "Note on the invoice (optional)",
             "Napomena na fakturi (nije obavezno)");
}
QString issueInvoice(const l10n::S &s)
{
    return t(s, "Lësho faturën", "Issue invoice", "Izdaj fakturu");
}
QString addDescribedLine(const l10n::S &s)
{
    return t(s, "Shtoni të paktën një rresht me përshkrim.", "Add at least one line with a description.",
             "Dodajte bar jedan red sa opisom.");
}

QString thisMonth(const l10n::S &s)
{
    return t(s, "Ky muaj", "This month", "Ovaj mesec");
}
QString lastMonth(const l10n::S &s)
{
    return t(s, "Muaji i kaluar", "Last month", "Prošli mesec");
}
QString thisYear(const l10n::S &s)
{
    return t(s, "Ky vit", "This year", "Ova godina");
}
QString allTime(const l10n::S &s)
{
    return t(s, "Krejt", "All time", "Sve");
}
QString collected(const l10n::S &s)
{
    return t(s, "Të arkëtuara", "Collected", "Naplaćeno");
}
QString invoiced(const l10n::S &s)
{
    return t(s, "Të faturuara", "Invoiced", "Fakturisano");
}
QString outstanding(const l10n::S &s)
{
    return t(s, "Për t'u arkëtuar", "Outstanding", "Za naplatu");
}
QString invoiceCount(const l10n::S &s, qint64 count)
{
    return QString::number(count) + t(s, " fatura", " invoices", " faktura");
}
QString collectedLessExpenses(const l10n::S &s)
{
    return t(s, "Arkëtime − shpenzime", "Collected − expenses", "Naplata − troškovi");
}
QString collectedSixMonths(const l10n::S &s)
{
    return t(s, "Arkëtimet, 6 muajt e fundit", "Collected, last 6 months", "Naplata, poslednjih 6 meseci");
}
QString needsAttention(const l10n::S &s)
{
    return t(s, "Kërkojnë vëmendje", "Needs attention", "Zahteva pažnju");
}
QString dueColumn(const l10n::S &s)
{
    return t(s, "Afati", "Due", "Rok");
}
QString noOverdue(const l10n::S &s)
{
    return t(s, "Asnjë faturë me vonesë.", "No overdue invoices.", "Nema faktura koje kasne.");
}

QString noJobs(const l10n::S &s)
{
    return t(s, "Ende pa punë për të matur", "No jobs to measure yet", "Još nema poslova za merenje");
}
QString noJobsBody(const l10n::S &s)
{
    return t(s,
             "Kur një ofertë kalon në prodhim, këtu shihni fitimin e planifikuar dhe atë të vërtetë për "
             "secilën punë.",
             "When a quote goes to production, you see the planned and the real profit of each job here.",
             "Kada ponuda pređe u proizvodnju, ovde vidite planiranu i stvarnu dobit svakog posla.");
}
QString salesNet(const l10n::S &s)
{
    return t(s, "Shitje pa TVSH", "Sales net of VAT", "Prodaja bez PDV");
}
QString jobs(const l10n::S &s)
{
    return t(s, "punë", "jobs", "poslova");
}
QString plannedProfit(const l10n::S &s)
{
    return t(s, "Fitimi i planifikuar", "Planned profit", "Planirana dobit");
}
QString realProfit(const l10n::S &s)
{
    return t(s, "Fitimi i vërtetë", "Real profit", "Stvarna dobit");
}
QString takeMaterial(const l10n::S &s)
{
    return t(s, "zbritni materialin te porosia", "take material from stock on the order",
             "skinite materijal na nalogu");
}
QString orderColumn(const l10n::S &s)
{
    return t(s, "Porosia", "Order", "Nalog");
}
QString sale(const l10n::S &s)
{
    return t(s, "Shitja", "Sale", "Prodaja");
}
QString plannedCost(const l10n::S &s)
{
    return t(s, "Kosto plan", "Planned cost", "Plan trošak");
}
QString realCost(const l10n::S &s)
{
    return t(s, "Kosto reale", "Real cost", "Stvarni trošak");
}
QString profit(const l10n::S &s)
{
    return t(s, "Fitimi", "Profit", "Dobit");
}
QString margin(const l10n::S &s)
{
    return t(s, "Marzha", "Margin", "Marža");
}
QString profitNote(const l10n::S &s)
{
    return t(s,
             "Kosto plan vjen nga normativa e ofertës. Kosto reale është materiali i zbritur nga stoku për "
             "porosinë, plus shpenzimet e lidhura me të.",
             "Planned cost comes from the quote's bill of materials. Real cost is the material taken from "
             "stock for the order, plus expenses linked to it.",
             "Planirani trošak dolazi iz normativa ponude. Stvarni trošak je materijal skinut sa zaliha za "
             "nalog, plus troškovi vezani za njega.");
}

QString categoryName(const l10n::S &s, const QString &key)
{
    if (key == QLatin1String("materials"))
        return t(s, "Material", "Materials", "Materijal");
    if (key == QLatin1String("salaries"))
        return t(s, "Paga", "Salaries", "Plate");
    if (key == QLatin1String("rent"))
        return t(s, "Qira", "Rent", "Kirija");
    if (key == QLatin1String("fuel"))
        return t(s, "Karburant dhe transport", "Fuel and transport", "Gorivo i transport");
    if (key == QLatin1String("utilities"))
        return t(s, "Rrymë, ujë, internet", "Utilities", "Struja, voda, internet");
    if (key == QLatin1String("tools"))
        return t(s, "Vegla dhe makina", "Tools and machines", "Alati i mašine");
    if (key == QLatin1String("tax"))
        return t(s, "Tatime dhe kontribute", "Taxes", "Porezi i doprinosi");
    if (key == QLatin1String("other"))
        return t(s, "Tjetër", "Other", "Ostalo");
    return {};
}
QString noExpenses(const l10n::S &s)
{
    return t(s, "Ende pa shpenzime", "No expenses yet", "Još nema troškova");
}
QString noExpensesBody(const l10n::S &s)
{
    return t(s, "Shënoni pagat, qiranë, karburantin dhe blerjet, që të shihni fitimin e vërtetë.",
             "Record salaries, rent, fuel and purchases to see your real profit.",
             "Unesite plate, kiriju, gorivo i nabavke da vidite stvarnu dobit.");
}
QString newExpense(const l10n::S &s)
{
    return t(s, "Shpenzim i ri", "New expense", "Novi trošak");
}
QString category(const l10n::S &s)
{
    return t(s, "Kategoria", "Category", "Kategorija");
}
QString repeats(const l10n::S &s)
{
    return t(s, "Përsëritet", "Repeats", "Ponavlja se");
}
QString no(const l10n::S &s)
{
    return t(s, "Jo", "No", "Ne");
}
QString monthly(const l10n::S &s)
{
    return t(s, "Çdo muaj", "Monthly", "Mesečno");
}
QString yearly(const l10n::S &s)
{
    return t(s, "Çdo vit", "Yearly", "Godišnje");
}
QString linkOrder(const l10n::S &s)
{
    return t(s, "Lidhe me porosinë (për fitimin e punës)", "Link to an order (for job profit)",
             "Poveži sa nalogom (za dobit posla)");
}
QString noOrder(const l10n::S &s)
{
    return t(s, "Pa porosi", "No order", "Bez naloga");
}

} // namespace mirovel::features::finance::texts
