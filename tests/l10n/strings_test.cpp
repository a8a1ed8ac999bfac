/*
 * Pins the wording of the string table S in six languages and the rules by which it chooses a
 * text. Most tests are tables walked by one loop, where a row holds the input and the exact text
 * expected, and SCOPED_TRACE names the row in a failure. S is built from a Lang: its getters give
 * fixed texts, t() picks among the texts passed to it, and count() joins a number to the right
 * form of a Noun. StringsScope holds the S that the whole program shares, so the test that changes
 * it must put it back for the tests that follow.
 */
#include "../support/qt_printers.h"
#include "engine/design.h"
#include "l10n/lang.h"
#include "l10n/nouns.h"
#include "l10n/printed_names.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace mirovel::l10n {
namespace {

using mirovel::test::str;

// Fixes a language's place, number, code and label together. Code that keeps a language by index()
// or by code() depends on these pairs, so a new language belongs after the last row unless the
// numbers of the others may shift.
TEST(Lang, CodesLabelsAndOrder)
{
    struct Row
    {
        Lang lang;
        // Written out and not taken from the loop counter. If a language moved both in this table
        // and in Lang::all(), the place would still agree, but the number in its row would show
        // that index() has to be looked at too.
        int index;
        const char *code;
        const char *label;
    };
    const std::vector<Row> rows = {
        {Lang::sq, 0, "sq", "Shqip"},   {Lang::en, 1, "en", "English"},  {Lang::sr, 2, "sr", "Srpski"},
        {Lang::de, 3, "de", "Deutsch"}, {Lang::it, 4, "it", "Italiano"}, {Lang::fr, 5, "fr", "Français"},
    };
    // ASSERT and not EXPECT, because the loop below indexes Lang::all() by the row's position:
    // with a shorter list it would read past the end. The check stops the test before that can
    // happen.
    ASSERT_EQ(Lang::all().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(Lang::all()[i], rows[i].lang);
        EXPECT_EQ(rows[i].lang.index(), rows[i].index);
        // str() turns a QString into a value that compares with a C string by its content, so the
        // expected texts in these tables can be plain literals, accents included.
        EXPECT_EQ(str(rows[i].lang.code()), rows[i].code);
        EXPECT_EQ(str(rows[i].lang.label()), rows[i].label);
        // The way back: the code a language gives must lead to the same language again, so a
        // stored code can be read back without loss.
        EXPECT_EQ(Lang::fromCode(rows[i].lang.code()), rows[i].lang);
    }
}

// The lookup neither trims nor folds case: "DE", " de" and "de " differ from "de" and so miss
// German. The empty and the null string take the same road as the unknown "xx". The result is
// Albanian in each case, so a caller who must tell a bad code from real Albanian has to compare
// the code itself.
TEST(Lang, FromCodeFallsBackToAlbanian)
{
    for (const QString &code : {QStringLiteral("DE"), QStringLiteral(""), QStringLiteral("xx"),
                                QStringLiteral(" de"), QStringLiteral("de "), QString()}) {
        SCOPED_TRACE(str(code));
        EXPECT_EQ(Lang::fromCode(code), Lang::sq);
    }
}

/** One getter with the texts it must give. A null Albanian or Serbian text means the wording
 *  is ours: it must then be non-empty and not the English text. */
struct GetterCase
{
    const char *name;
    // A pointer to a const member without parameters, so one loop can call the getters as
    // (table.*getter)(). Methods that take an argument, such as pieces() or required(), don't fit
    // this type and have tests of their own.
    QString (S::*getter)() const;
    const char *sq;
    // Must not be null, unlike the Albanian and Serbian columns: the test compares it directly and
    // also builds a std::string from it, which is undefined for a null pointer.
    const char *en;
    const char *sr;
    // German, Italian and French are written out in the rows and compared exactly. Where a getter
    // has no wording of its own in them, the expected text is the English one: "save" expects
    // "Save" in all three, while "cancel" expects "Abbrechen", "Annulla" and "Annuler".
    const char *de;
    const char *it;
    const char *fr;
};

// The table is built on the first call and handed out by reference, so it is not copied for the
// loop. Its fields point at string literals and members of S, which live as long as the program. A
// getter without a row here is not checked by the loop below.
const std::vector<GetterCase> &getterCases()
{
    // The columns run sq, en, sr, de, it, fr, as in Lang::all(). They share one type, so two
    // swapped texts still compile and show up just as a failing comparison. The columns are
    // independent: "printCutList" leaves Albanian and Serbian open with null, yet fixes the
    // German, Italian and French wording. When a getter gains a German, Italian or French
    // translation, its row must change from the English text to the new one.
    static const std::vector<GetterCase> cases = {
        {"save", &S::save, "Ruaj", "Save", "Sačuvaj", "Save", "Save", "Save"},
        {"saved", &S::saved, "U ruajt", "Saved", "Sačuvano", "Saved", "Saved", "Saved"},
        {"cancel", &S::cancel, "Anulo", "Cancel", "Otkaži", "Abbrechen", "Annulla", "Annuler"},
        {"delete", &S::deleteLabel, "Fshi", "Delete", "Obriši", "Delete", "Delete", "Delete"},
        {"edit", &S::edit, "Ndrysho", "Edit", "Izmeni", "Edit", "Edit", "Edit"},
        {"duplicate", &S::duplicate, "Dyfisho", "Duplicate", "Dupliraj", "Duplicate", "Duplicate",
         "Duplicate"},
        {"close", &S::close, "Mbyll", "Close", "Zatvori", "Close", "Close", "Close"},
        {"undo", &S::undo, "Zhbëj", "Undo", "Poništi", "Undo", "Undo", "Undo"},
        {"redo", &S::redo, "Ribëj", "Redo", "Ponovi", "Redo", "Redo", "Redo"},
        {"continueLabel", &S::continueLabel, "Vazhdo", "Continue", "Nastavi", "Continue", "Continue",
         "Continue"},
        {"back", &S::back, "Kthehu", "Back", "Nazad", "Back", "Back", "Back"},
        {"confirm", &S::confirm, "Konfirmo", "Confirm", "Potvrdi", "Confirm", "Confirm", "Confirm"},
        {"today", &S::today, "Sot", "Today", "Danas", "Today", "Today", "Today"},
        {"status", &S::status, "Statusi", "Status", "Status", "Status", "Status", "Status"},
        {"number", &S::number, "Numri", "Number", "Broj", "Number", "Number", "Number"},
        {"name", &S::name, "Emri", "Name", "Ime", "Name", "Name", "Name"},
        {"notes", &S::notes, "Shënime", "Notes", "Beleške", "Anmerkungen", "Note", "Remarques"},
        {"date", &S::date, "Data", "Date", "Datum", "Datum", "Data", "Date"},
        {"dueDate", &S::dueDate, nullptr, "Due", nullptr, "Due", "Due", "Due"},
        {"amount", &S::amount, "Vlera", "Amount", "Iznos", "Betrag", "Importo", "Montant"},
        {"pdf", &S::pdf, nullptr, "PDF", nullptr, "PDF", "PDF", "PDF"},
        {"somethingWrong", &S::somethingWrong, "Diçka shkoi keq. Provoni përsëri.",
         "Something went wrong. Please try again.", "Nešto nije u redu. Pokušajte ponovo.",
         "Etwas ist schiefgelaufen. Bitte versuchen Sie es erneut.", "Qualcosa è andato storto. Riprovi.",
         "Une erreur s'est produite. Veuillez réessayer."},
        {"nameRequired", &S::nameRequired, "Plotësoni “Emri”.", "Fill in “Name”.", "Popunite „Ime“.",
         "Fill in “Name”.", "Fill in “Name”.", "Fill in “Name”."},
        {"mDashboard", &S::mDashboard, "Paneli", "Dashboard", "Kontrolna tabla", "Dashboard", "Dashboard",
         "Dashboard"},
        {"mQuotes", &S::mQuotes, "Oferta", "Quotes", "Ponude", "Quotes", "Quotes", "Quotes"},
        {"mCustomers", &S::mCustomers, "Klientët", "Customers", "Kupci", "Customers", "Customers",
         "Customers"},
        {"mProduction", &S::mProduction, "Prodhimi", "Production", "Proizvodnja", "Production", "Production",
         "Production"},
        {"mStock", &S::mStock, "Stoku dhe blerjet", "Stock & purchasing", "Zalihe i nabavka",
         "Stock & purchasing", "Stock & purchasing", "Stock & purchasing"},
        {"mCatalog", &S::mCatalog, "Katalogu", "Catalogue", "Katalog", "Catalogue", "Catalogue", "Catalogue"},
        {"mField", &S::mField, "Terreni", "Field", "Teren", "Field", "Field", "Field"},
        {"mFinance", &S::mFinance, "Financat", "Finance", "Finansije", "Finance", "Finance", "Finance"},
        {"commandHint", &S::commandHint, "Kërko ose shko te…", "Search or jump to…", "Traži ili idi na…",
         "Search or jump to…", "Search or jump to…", "Search or jump to…"},
        {"customer", &S::customer, "Klienti", "Customer", "Kupac", "Customer", "Customer", "Customer"},
        {"newCustomer", &S::newCustomer, "Klient i ri", "New customer", "Novi kupac", "Neuer Kunde",
         "Nuovo cliente", "Nouveau client"},
        {"editCustomer", &S::editCustomer, "Ndrysho klientin", "Edit customer", "Izmeni kupca",
         "Edit customer", "Edit customer", "Edit customer"},
        {"chooseCustomer", &S::chooseCustomer, "Zgjidh klientin", "Choose customer", "Izaberi kupca",
         "Choose customer", "Choose customer", "Choose customer"},
        {"searchCustomers", &S::searchCustomers, nullptr, "Search name, phone, city", nullptr,
         "Search name, phone, city", "Search name, phone, city", "Search name, phone, city"},
        {"noCustomer", &S::noCustomer, "Pa klient", "No customer", "Bez kupca", "No customer", "No customer",
         "No customer"},
        {"noCustomers", &S::noCustomers, "Ende pa klientë", "No customers yet", "Još nema kupaca",
         "No customers yet", "No customers yet", "No customers yet"},
        {"noCustomersBody", &S::noCustomersBody, "Shtoni klientin e parë, pastaj bëni ofertë për të.",
         "Add your first customer, then make them a quote.",
         "Dodajte prvog kupca, zatim mu napravite ponudu.",
         "Add your first customer, then make them a quote.",
         "Add your first customer, then make them a quote.",
         "Add your first customer, then make them a quote."},
        {"business", &S::business, "Biznes", "Business", "Firma", "Business", "Business", "Business"},
        {"person", &S::person, "Person", "Person", "Lice", "Person", "Person", "Person"},
        {"businessNo", &S::businessNo, "NUI / NRB", "Business no.", "PIB / MB", "Business no.",
         "Business no.", "Business no."},
        {"city", &S::city, "Qyteti", "City", "Grad", "City", "City", "City"},
        {"address", &S::address, "Adresa", "Address", "Adresa", "Address", "Address", "Address"},
        {"email", &S::email, "Email", "Email", "Email", "Email", "Email", "Email"},
        {"phone", &S::phone, "Telefoni", "Phone", "Telefon", "Phone", "Phone", "Phone"},
        {"product", &S::product, nullptr, "Product", nullptr, "Product", "Product", "Product"},
        {"window", &S::window, "Dritare", "Window", "Prozor", "Fenster", "Finestra", "Fenêtre"},
        {"door", &S::door, "Derë", "Door", "Vrata", "Tür", "Porta", "Porte"},
        {"balconyDoor", &S::balconyDoor, "Derë ballkoni", "Balcony door", "Balkonska vrata", "Balkontür",
         "Portafinestra", "Porte-fenêtre"},
        {"fixedWindow", &S::fixedWindow, "Fikse", "Fixed", "Fiksni", "Festelement", "Fisso", "Fixe"},
        {"sliding", &S::sliding, "Rrëshqitëse", "Sliding", "Klizna", "Schiebeelement", "Scorrevole",
         "Coulissant"},
        {"structure", &S::structure, "Ndërtimi", "Structure", "Konstrukcija", "Structure", "Structure",
         "Structure"},
        {"field", &S::field, "Fusha", "Field", "Polje", "Field", "Field", "Field"},
        {"selectField", &S::selectField, "Zgjidhni një fushë në vizatim", "Select a field on the drawing",
         "Izaberite polje na crtežu", "Select a field on the drawing", "Select a field on the drawing",
         "Select a field on the drawing"},
        {"mergeField", &S::mergeField, "Bashko fushën", "Merge field", "Spoji polje", "Merge field",
         "Merge field", "Merge field"},
        {"addTopLight", &S::addTopLight, "Shto dritë sipër", "Add top light", "Dodaj nadsvetlo",
         "Add top light", "Add top light", "Add top light"},
        {"splitRows", &S::splitRows, "Ndaj në rreshta", "Split into rows", "Podeli u redove",
         "Split into rows", "Split into rows", "Split into rows"},
        {"splitColumns", &S::splitColumns, "Ndaj në kolona", "Split into columns", "Podeli u kolone",
         "Split into columns", "Split into columns", "Split into columns"},
        {"opening", &S::opening, "Hapja", "Opening", "Otvaranje", "Öffnung", "Apertura", "Ouverture"},
        {"panel", &S::panel, "Panel", "Panel", "Panel", "Panel", "Panel", "Panel"},
        {"glass", &S::glass, "Xhami", "Glass", "Staklo", "Glas", "Vetro", "Vitrage"},
        {"glassList", &S::glassList, "Lista e xhamave", "Glass list", "Lista stakala", "Glass list",
         "Glass list", "Glass list"},
        {"colorOut", &S::colorOut, "Ngjyra jashtë", "Colour outside", "Boja spolja", "Farbe außen",
         "Colore esterno", "Couleur extérieure"},
        {"colorIn", &S::colorIn, "Ngjyra brenda", "Colour inside", "Boja unutra", "Farbe innen",
         "Colore interno", "Couleur intérieure"},
        {"threshold", &S::threshold, "Prag i ulët (derë)", "Low threshold (door)", "Nizak prag (vrata)",
         "Low threshold (door)", "Low threshold (door)", "Low threshold (door)"},
        {"thresholdWindow", &S::thresholdWindow, "Prag alumini (derë ballkoni)",
         "Aluminium threshold (balcony door)", "Alu prag (balkonska vrata)",
         "Aluminium threshold (balcony door)", "Aluminium threshold (balcony door)",
         "Aluminium threshold (balcony door)"},
        {"width", &S::width, "Gjerësia", "Width", "Širina", "Width", "Width", "Width"},
        {"height", &S::height, "Lartësia", "Height", "Visina", "Height", "Height", "Height"},
        {"dimensions", &S::dimensions, nullptr, "Dimensions", nullptr, "Dimensions", "Dimensions",
         "Dimensions"},
        {"system", &S::system, "Sistemi", "System", "Sistem", "System", "Sistema", "Système"},
        {"demoCatalog", &S::demoCatalog, "Katalog demo: çmimet janë ilustruese",
         "Demo catalogue: prices are illustrative", "Demo katalog: cene su ilustrativne",
         "Demo catalogue: prices are illustrative", "Demo catalogue: prices are illustrative",
         "Demo catalogue: prices are illustrative"},
        {"tryConfigurator", &S::tryConfigurator, "Provo konfiguruesin", "Try the configurator",
         "Probaj konfigurator", "Try the configurator", "Try the configurator", "Try the configurator"},
        {"quote", &S::quote, "Oferta", "Quote", "Ponuda", "Angebot", "Offerta", "Offre"},
        {"offerNo", &S::offerNo, "Oferta nr.", "Quote no.", "Ponuda br.", "Angebot Nr.", "Offerta n.",
         "Offre n°"},
        {"positions", &S::positions, "Pozicionet", "Positions", "Pozicije", "Positionen", "Posizioni",
         "Positions"},
        {"pos", &S::pos, "Poz.", "Pos.", "Poz.", "Pos.", "Pos.", "Pos."},
        {"addPosition", &S::addPosition, nullptr, "Add position", nullptr, "Add position", "Add position",
         "Add position"},
        {"noPositions", &S::noPositions, nullptr, "No positions yet. Add the first window.", nullptr,
         "No positions yet. Add the first window.", "No positions yet. Add the first window.",
         "No positions yet. Add the first window."},
        {"quantity", &S::quantity, "Sasia", "Quantity", "Količina", "Menge", "Q.tà", "Qté"},
        {"unitPrice", &S::unitPrice, "Çmimi", "Unit price", "Cena", "Einzelpreis", "Prezzo unitario",
         "Prix unitaire"},
        {"description", &S::description, "Përshkrimi", "Description", "Opis", "Beschreibung", "Descrizione",
         "Description"},
        {"perPiece", &S::perPiece, "për copë", "per piece", "po komadu", "per piece", "per piece",
         "per piece"},
        {"total", &S::total, "Totali", "Total", "Ukupno", "Gesamt", "Totale", "Total"},
        {"subtotal", &S::subtotal, "Nëntotali", "Subtotal", "Međuzbir", "Zwischensumme", "Subtotale",
         "Sous-total"},
        {"discount", &S::discount, "Zbritja", "Discount", "Popust", "Rabatt", "Sconto", "Remise"},
        {"vat", &S::vat, "TVSH", "VAT", "PDV", "MwSt.", "IVA", "TVA"},
        {"margin", &S::margin, "Marzha", "Margin", "Marža", "Margin", "Margin", "Margin"},
        {"cost", &S::cost, "Kosto", "Cost", "Trošak", "Cost", "Cost", "Cost"},
        {"breakdown", &S::breakdown, "Përbërja e çmimit", "Price breakdown", "Struktura cene",
         "Price breakdown", "Price breakdown", "Price breakdown"},
        {"materials", &S::materials, "Materiali (normativa)", "Materials (norms)", "Materijal (normativ)",
         "Materials (norms)", "Materials (norms)", "Materials (norms)"},
        {"addToQuote", &S::addToQuote, "Shto në ofertë", "Add to quote", "Dodaj u ponudu", "Add to quote",
         "Add to quote", "Add to quote"},
        {"validUntil", &S::validUntil, "Vlen deri", "Valid until", "Važi do", "Gültig bis", "Valida fino al",
         "Valable jusqu'au"},
        {"termsTitle", &S::termsTitle, "Kushtet", "Terms", "Uslovi", "Bedingungen", "Condizioni",
         "Conditions"},
        {"quoteTerms", &S::quoteTerms, "Kushtet në ofertë", "Quote terms", "Uslovi ponude", "Quote terms",
         "Quote terms", "Quote terms"},
        {"preparedFor", &S::preparedFor, "Për", "For", "Za", "Für", "Per", "Pour"},
        {"viewFromInside", &S::viewFromInside, "Pamje nga brenda", "View from inside", "Pogled iznutra",
         "Ansicht von innen", "Vista dall'interno", "Vue de l'intérieur"},
        {"signatureCustomer", &S::signatureCustomer, "Nënshkrimi i klientit", "Customer signature",
         "Potpis kupca", "Unterschrift Kunde", "Firma del cliente", "Signature du client"},
        {"thanks", &S::thanks, "Faleminderit për besimin.", "Thank you for your trust.",
         "Hvala na poverenju.", "Vielen Dank für Ihr Vertrauen.", "Grazie per la Sua fiducia.",
         "Merci de votre confiance."},
        {"pageOf", &S::pageOf, "Faqe", "Page", "Strana", "Seite", "Pagina", "Page"},
        {"copyLink", &S::copyLink, nullptr, "Copy customer link", nullptr, "Copy customer link",
         "Copy customer link", "Copy customer link"},
        {"linkCopied", &S::linkCopied, nullptr, "Link copied", nullptr, "Link copied", "Link copied",
         "Link copied"},
        {"markSent", &S::markSent, nullptr, "Mark as sent", nullptr, "Mark as sent", "Mark as sent",
         "Mark as sent"},
        {"markAccepted", &S::markAccepted, nullptr, "Customer accepted", nullptr, "Customer accepted",
         "Customer accepted", "Customer accepted"},
        {"toProduction", &S::toProduction, "Dërgo në prodhim", "Send to production", "Pošalji u proizvodnju",
         "Send to production", "Send to production", "Send to production"},
        {"orderCreated", &S::orderCreated, nullptr, "Order created", nullptr, "Order created",
         "Order created", "Order created"},
        {"noQuotes", &S::noQuotes, "Ende pa oferta", "No quotes yet", "Još nema ponuda", "No quotes yet",
         "No quotes yet", "No quotes yet"},
        {"noQuotesBody", &S::noQuotesBody, "Vizatoni dritaren e parë dhe çmimi del vetë.",
         "Draw the first window and the price follows.", "Nacrtajte prvi prozor i cena sledi.",
         "Draw the first window and the price follows.", "Draw the first window and the price follows.",
         "Draw the first window and the price follows."},
        {"recentQuotes", &S::recentQuotes, "Ofertat e fundit", "Recent quotes", "Poslednje ponude",
         "Recent quotes", "Recent quotes", "Recent quotes"},
        {"openQuotes", &S::openQuotes, "Oferta të hapura", "Open quotes", "Otvorene ponude", "Open quotes",
         "Open quotes", "Open quotes"},
        {"wonValue", &S::wonValue, "Vlera e fituar", "Won value", "Dobijena vrednost", "Won value",
         "Won value", "Won value"},
        {"order", &S::order, "Porosia", "Order", "Nalog", "Order", "Order", "Order"},
        {"orders", &S::orders, nullptr, "Orders", nullptr, "Orders", "Orders", "Orders"},
        {"noOrders", &S::noOrders, nullptr, "No orders yet", nullptr, "No orders yet", "No orders yet",
         "No orders yet"},
        {"noOrdersBody", &S::noOrdersBody, nullptr,
         "When a customer accepts a quote, send it to production in one click.", nullptr,
         "When a customer accepts a quote, send it to production in one click.",
         "When a customer accepts a quote, send it to production in one click.",
         "When a customer accepts a quote, send it to production in one click."},
        {"activeOrders", &S::activeOrders, "Porosi në punë", "Orders in progress", "Nalozi u radu",
         "Orders in progress", "Orders in progress", "Orders in progress"},
        {"readyOrders", &S::readyOrders, "Gati për montim", "Ready to install", "Spremno za montažu",
         "Ready to install", "Ready to install", "Ready to install"},
        {"cuts", &S::cuts, "Prerjet", "Cuts", "Sečenje", "Cuts", "Cuts", "Cuts"},
        {"cutList", &S::cutList, nullptr, "Cutting list", nullptr, "Cutting list", "Cutting list",
         "Cutting list"},
        {"printCutList", &S::printCutList, nullptr, "Print cutting list", nullptr, "Zuschnittliste drucken",
         "Stampa la distinta di taglio", "Imprimer la liste de découpe"},
        {"printLabels", &S::printLabels, nullptr, "Print labels", nullptr, "Etiketten drucken",
         "Stampa le etichette", "Imprimer les étiquettes"},
        {"moveTo", &S::moveTo, nullptr, "Move to", nullptr, "Move to", "Move to", "Move to"},
        {"bars", &S::bars, nullptr, "Bars", nullptr, "Bars", "Bars", "Bars"},
        {"waste", &S::waste, nullptr, "Waste", nullptr, "Waste", "Waste", "Waste"},
        {"offcut", &S::offcut, nullptr, "Offcut", nullptr, "Offcut", "Offcut", "Offcut"},
        {"signIn", &S::signIn, "Hyr", "Sign in", "Prijava", "Sign in", "Sign in", "Sign in"},
        {"signUp", &S::signUp, "Krijo llogari", "Create account", "Napravi nalog", "Create account",
         "Create account", "Create account"},
        {"signOut", &S::signOut, "Dil", "Sign out", "Odjava", "Sign out", "Sign out", "Sign out"},
        {"noAccount", &S::noAccount, "Nuk keni llogari?", "No account yet?", "Nemate nalog?",
         "No account yet?", "No account yet?", "No account yet?"},
        {"haveAccount", &S::haveAccount, "Keni llogari?", "Already have an account?", "Imate nalog?",
         "Already have an account?", "Already have an account?", "Already have an account?"},
        {"password", &S::password, "Fjalëkalimi", "Password", "Lozinka", "Password", "Password", "Password"},
        {"newPassword", &S::newPassword, "Fjalëkalimi i ri", "New password", "Nova lozinka", "New password",
         "New password", "New password"},
        {"passwordRule", &S::passwordRule, "Së paku 8 shkronja", "At least 8 characters",
         "Najmanje 8 znakova", "At least 8 characters", "At least 8 characters", "At least 8 characters"},
        {"forgotPassword", &S::forgotPassword, "Keni harruar fjalëkalimin?", "Forgot your password?",
         "Zaboravili ste lozinku?", "Forgot your password?", "Forgot your password?",
         "Forgot your password?"},
        {"forgotHint", &S::forgotHint,
         "Shkruani emailin. Ju dërgojmë një kod për të vendosur fjalëkalim të ri.",
         "Enter your email. We will send you a code to set a new password.",
         "Unesite email. Poslaćemo vam kod za novu lozinku.",
         "Enter your email. We will send you a code to set a new password.",
         "Enter your email. We will send you a code to set a new password.",
         "Enter your email. We will send you a code to set a new password."},
        {"fullName", &S::fullName, "Emri dhe mbiemri", "Full name", "Ime i prezime", "Full name", "Full name",
         "Full name"},
        {"sendCode", &S::sendCode, "Dërgo kodin", "Send code", "Pošalji kod", "Send code", "Send code",
         "Send code"},
        {"resendCode", &S::resendCode, "Dërgo kodin përsëri", "Send the code again", "Pošalji kod ponovo",
         "Send the code again", "Send the code again", "Send the code again"},
        {"enterCode", &S::enterCode, "Shkruani kodin", "Enter the code", "Unesite kod", "Enter the code",
         "Enter the code", "Enter the code"},
        {"tooManyRequests", &S::tooManyRequests, "Shumë kërkesa. Provoni pas pak minutash.",
         "Too many attempts. Try again in a few minutes.", "Previše pokušaja. Pokušajte za nekoliko minuta.",
         "Too many attempts. Try again in a few minutes.", "Too many attempts. Try again in a few minutes.",
         "Too many attempts. Try again in a few minutes."},
        {"badCode", &S::badCode, "Kodi është i gabuar ose ka skaduar.", "The code is wrong or has expired.",
         "Kod je pogrešan ili je istekao.", "The code is wrong or has expired.",
         "The code is wrong or has expired.", "The code is wrong or has expired."},
        {"weakPassword", &S::weakPassword, "Fjalëkalimi duhet të ketë së paku 8 shkronja.",
         "Password must be at least 8 characters.", "Lozinka mora imati bar 8 znakova.",
         "Password must be at least 8 characters.", "Password must be at least 8 characters.",
         "Password must be at least 8 characters."},
        {"emailTaken", &S::emailTaken, "Ky email ka llogari. Hyni.",
         "This email already has an account. Sign in.", "Ovaj email već ima nalog. Prijavite se.",
         "This email already has an account. Sign in.", "This email already has an account. Sign in.",
         "This email already has an account. Sign in."},
        {"emailNotConfirmed", &S::emailNotConfirmed,
         "Emaili ende nuk është konfirmuar. Hapni linkun në email.",
         "Email not confirmed yet. Open the link in the email.",
         "Email još nije potvrđen. Otvorite link iz emaila.",
         "Email not confirmed yet. Open the link in the email.",
         "Email not confirmed yet. Open the link in the email.",
         "Email not confirmed yet. Open the link in the email."},
        {"wrongLogin", &S::wrongLogin, "Email ose fjalëkalim i gabuar.", "Wrong email or password.",
         "Pogrešan email ili lozinka.", "Wrong email or password.", "Wrong email or password.",
         "Wrong email or password."},
        {"welcomeTitle", &S::welcomeTitle, "Çdo dritare, nga masa te fatura.",
         "Every window, from measurement to invoice.", "Svaki prozor, od mere do fakture.",
         "Every window, from measurement to invoice.", "Every window, from measurement to invoice.",
         "Every window, from measurement to invoice."},
        {"welcomeBody", &S::welcomeBody, "Vizatimi, çmimi, prodhimi, montimi dhe paraja, në një vend.",
         "Drawing, pricing, production, installation and money, in one place.",
         "Crtež, cena, proizvodnja, montaža i novac, na jednom mestu.",
         "Drawing, pricing, production, installation and money, in one place.",
         "Drawing, pricing, production, installation and money, in one place.",
         "Drawing, pricing, production, installation and money, in one place."},
        {"setupCompany", &S::setupCompany, "Krijoni kompaninë tuaj", "Set up your company", "Podesite firmu",
         "Set up your company", "Set up your company", "Set up your company"},
        {"setupCompanyBody", &S::setupCompanyBody,
         "Ju jeni pronari. Më vonë ftoni ekipin dhe caktoni kush çka sheh.",
         "You are the owner. Later you invite your team and choose who sees what.",
         "Vi ste vlasnik. Kasnije pozovite tim i odredite ko šta vidi.",
         "You are the owner. Later you invite your team and choose who sees what.",
         "You are the owner. Later you invite your team and choose who sees what.",
         "You are the owner. Later you invite your team and choose who sees what."},
        {"companyName", &S::companyName, "Emri i kompanisë", "Company name", "Naziv firme", "Company name",
         "Company name", "Company name"},
        {"companySettings", &S::companySettings, "Të dhënat e kompanisë", "Company details", "Podaci firme",
         "Company details", "Company details", "Company details"},
        {"legalName", &S::legalName, "Emri ligjor", "Legal name", "Pravni naziv", "Legal name", "Legal name",
         "Legal name"},
        {"vatNo", &S::vatNo, "Numri fiskal / TVSH", "VAT number", "PDV broj", "VAT number", "VAT number",
         "VAT number"},
        {"bankAccount", &S::bankAccount, "Llogaria bankare (IBAN)", "Bank account (IBAN)", "Račun (IBAN)",
         "Bankverbindung (IBAN)", "Coordinate bancarie (IBAN)", "Coordonnées bancaires (IBAN)"},
    };
    return cases;
}

// Two strengths of check meet here: an exact comparison where the row gives a text, and a weaker
// one for a null Albanian or Serbian entry. The checks are EXPECTs, so a wrong text in one row
// doesn't hide the others, and c.name in the trace tells which getter failed.
TEST(StringsGetters, EveryGetterGivesItsTextInEveryLanguage)
{
    // One table for each language, built before the loop and shared by the rows. The getters are
    // const, so reading one row cannot change what the next one sees.
    const S sq(Lang::sq), en(Lang::en), sr(Lang::sr), de(Lang::de), it(Lang::it), fr(Lang::fr);
    for (const GetterCase &c : getterCases()) {
        SCOPED_TRACE(c.name);
        // Asked of each row and not just of those with a null text. For the null ones it is
        // needed: an empty string differs from the English text, so the EXPECT_NE further down
        // would accept it.
        EXPECT_FALSE((sq.*c.getter)().isEmpty());
        EXPECT_FALSE((sr.*c.getter)().isEmpty());
        EXPECT_EQ(str((en.*c.getter)()), c.en);
        // Our own wording must not be English left standing on an Albanian or Serbian screen.
        const bool sameEverywhere = std::string(c.en) == "PDF";
        // A given text wins over the rule against English: "status" expects "Status" in Serbian,
        // the same as in English, and passes because it is pinned. With null, "dueDate" may read
        // as it likes in Albanian except empty or "Due". The "pdf" row is the exemption: null in
        // Albanian, "PDF" in English, so just the check for non-empty text remains.
        if (c.sq) {
            EXPECT_EQ(str((sq.*c.getter)()), c.sq);
        } else if (!sameEverywhere) {
            EXPECT_NE(str((sq.*c.getter)()), c.en);
        }
        if (c.sr) {
            EXPECT_EQ(str((sr.*c.getter)()), c.sr);
        } else if (!sameEverywhere) {
            EXPECT_NE(str((sr.*c.getter)()), c.en);
        }
        // These three have no null branch, so a null in their columns would not mean "open" but
        // would be compared as a text. Write the English wording where no translation exists.
        EXPECT_EQ(str((de.*c.getter)()), c.de);
        EXPECT_EQ(str((it.*c.getter)()), c.it);
        EXPECT_EQ(str((fr.*c.getter)()), c.fr);
    }
}

// One call of S::t(). The Albanian, English and Serbian texts are fixed at "A", "E" and "R" in the
// loop, so a row varies just the language and the last three arguments, and a one-letter result
// tells at once which argument was taken.
struct PickCase
{
    const char *name;
    Lang lang;
    // The optional tells a text that was left out from one that is empty. An absent value lets the
    // fallback run and gives "E" for German, while QString() counts as given and comes back as an
    // empty text. Turning these into plain strings would lose that difference.
    std::optional<QString> de;
    std::optional<QString> it;
    std::optional<QString> fr;
    // Compared whole, so a fallback to another language cannot pass by chance: no row expects "E"
    // unless the English text is the right outcome.
    const char *expected;
};

// The order of choice: Albanian, English and Serbian take their own argument, whatever else is
// passed. German takes its argument or else the English text. Italian and French take their own
// argument first, then look up the German text as a key in a dictionary, and end at the English
// text when that finds nothing.
TEST(StringsT, PicksTheTextOfTheLanguage)
{
    // Traced for the key "Abbrechen": Italian gives "Annulla" and French "Annuler", but with
    // "Basta" passed as the Italian text the lookup is not used and "Basta" comes out. The key
    // must match to the letter: "abbrechen" and "Abbrechen " with a trailing blank both end at
    // "E". A change to a German wording at a call therefore has to be made in the dictionary key
    // as well, or Italian and French readers get English.
    const std::vector<PickCase> cases = {
        {"albanian", Lang::sq, QStringLiteral("Abbrechen"), {}, {}, "A"},
        {"english", Lang::en, QStringLiteral("Abbrechen"), {}, {}, "E"},
        {"serbian", Lang::sr, QStringLiteral("Abbrechen"), {}, {}, "R"},
        {"german given", Lang::de, QStringLiteral("Abbrechen"), {}, {}, "Abbrechen"},
        {"german absent", Lang::de, {}, {}, {}, "E"},
        {"german empty counts as given", Lang::de, QString(), {}, {}, ""},
        {"italian from german key", Lang::it, QStringLiteral("Abbrechen"), {}, {}, "Annulla"},
        {"french from german key", Lang::fr, QStringLiteral("Abbrechen"), {}, {}, "Annuler"},
        {"italian explicit wins",
         Lang::it,
         QStringLiteral("Abbrechen"),
         QStringLiteral("Basta"),
         {},
         "Basta"},
        {"french explicit wins",
         Lang::fr,
         QStringLiteral("Abbrechen"),
         {},
         QStringLiteral("Offre pour X"),
         "Offre pour X"},
        {"french explicit without german", Lang::fr, {}, {}, QStringLiteral("Bonjour"), "Bonjour"},
        {"italian empty counts as given", Lang::it, QStringLiteral("Abbrechen"), QString(), {}, ""},
        {"italian german not a key", Lang::it, QStringLiteral("Kein Schlüssel"), {}, {}, "E"},
        {"french german not a key", Lang::fr, QStringLiteral("Kein Schlüssel"), {}, {}, "E"},
        {"key differs in case", Lang::fr, QStringLiteral("abbrechen"), {}, {}, "E"},
        {"key with extra blank", Lang::it, QStringLiteral("Abbrechen "), {}, {}, "E"},
        {"italian without german", Lang::it, {}, {}, {}, "E"},
        {"french without german", Lang::fr, {}, {}, {}, "E"},
        {"abbreviation key", Lang::fr, QStringLiteral("Stk."), {}, {}, "pce"},
        {"long portal key",
         Lang::it,
         QStringLiteral("Sie haben dieses Angebot abgelehnt. Wenn Sie es sich anders überlegen, "
                        "kontaktieren Sie uns."),
         {},
         {},
         "Ha rifiutato questa offerta. Se cambia idea, ci contatti."},
        {"3D hint", Lang::fr, QStringLiteral("ZIEHEN ZUM DREHEN"), {}, {}, "FAITES GLISSER POUR TOURNER"},
    };
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.name);
        const S s(c.lang);
        // The arguments follow the order of the languages: sq, en, sr, then the optional de, it,
        // fr. The last three are passed even when absent, which is how the rows cover calls that
        // leave them out.
        EXPECT_EQ(str(s.t(QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("R"), c.de, c.it, c.fr)),
                  c.expected);
    }
}

// The lookup for Italian and French starts from the German argument and from nothing else, even
// when the English text happens to be spelled like a key. Searching by the English text too would
// translate words that were not offered for it.
TEST(StringsT, EnglishTextThatIsAGermanKeyIsNotLookedUp)
{
    // "System" is a German key; without a German argument the English text stands in as is.
    EXPECT_EQ(str(S(Lang::it).t("Sistemi", "System", "Sistem")), "System");
    EXPECT_EQ(str(S(Lang::fr).t("Sistemi", "System", "Sistem")), "System");
    // The same three texts, now with "System" passed as German as well: the lookup runs and gives
    // "Sistema". This is the counterpart to the two lines above and shows that the dictionary does
    // hold the key.
    EXPECT_EQ(str(S(Lang::it).t("Sistemi", "System", "Sistem", QStringLiteral("System"))), "Sistema");
}

// Two tables built apart compare equal when their language is the same and unequal when it
// differs. Comparing two S values is thus enough to find out whether the language has changed.
TEST(StringsT, TablesOfTheSameLanguageAgree)
{
    EXPECT_EQ(S(Lang::sr), S(Lang::sr));
    EXPECT_FALSE(S(Lang::sr) == S(Lang::en));
    // A table made without a language is Albanian, which agrees with the fallback of
    // Lang::fromCode and with the language StringsScope starts in.
    EXPECT_EQ(S().lang(), Lang::sq);
}

// Each of the thirteen openings in the rows is read in all six languages, with no row left open by
// a null. An opening added to the enum needs a row here, since the loop walks the rows and not the
// enum.
TEST(StringsOpeningName, AllOpeningsInFourLanguages)
{
    struct Row
    {
        engine::Opening opening;
        // One declaration for six columns, in the order of Lang::all(). As in the getter table,
        // the compiler cannot notice two texts put in each other's place.
        const char *sq, *en, *sr, *de, *it, *fr;
    };
    // These texts describe how a single field opens and are separate from the names of the product
    // kinds. The two share some words but not all: S::fixedWindow reads "Fiksni" and "Festelement"
    // in Serbian and German, Opening::fixed reads "Fiksno" and "Festverglasung". So one cannot
    // stand in for the other. Left and right come in pairs of rows that differ in little more than
    // one word, which is where a mix-up is easiest to miss.
    const std::vector<Row> rows = {
        {engine::Opening::fixed, "Fikse", "Fixed", "Fiksno", "Festverglasung", "Vetrata fissa",
         "Vitrage fixe"},
        {engine::Opening::turnLeft, "Hapje majtas", "Turn, hinge left", "Otvaranje levo",
         "Dreh, Anschlag links", "Anta, cerniere a sinistra", "Ouvrant, paumelles à gauche"},
        {engine::Opening::turnRight, "Hapje djathtas", "Turn, hinge right", "Otvaranje desno",
         "Dreh, Anschlag rechts", "Anta, cerniere a destra", "Ouvrant, paumelles à droite"},
        {engine::Opening::tiltTurnLeft, "Hap-kip majtas", "Tilt-turn left", "Okretno-nagibno levo",
         "Dreh-Kipp links", "Anta-ribalta sinistra", "Oscillo-battant gauche"},
        {engine::Opening::tiltTurnRight, "Hap-kip djathtas", "Tilt-turn right", "Okretno-nagibno desno",
         "Dreh-Kipp rechts", "Anta-ribalta destra", "Oscillo-battant droite"},
        {engine::Opening::tilt, "Kip", "Tilt", "Nagibno", "Kipp", "Vasistas", "Soufflet"},
        {engine::Opening::topHung, "Hapje lart", "Top hung", "Gornje vešanje", "Klapp", "Apertura a sporgere",
         "Projetant"},
        {engine::Opening::slideLeft, "Rrëshqet majtas", "Slides left", "Klizi levo", "Schiebe links",
         "Scorrevole a sinistra", "Coulissant à gauche"},
        {engine::Opening::slideRight, "Rrëshqet djathtas", "Slides right", "Klizi desno", "Schiebe rechts",
         "Scorrevole a destra", "Coulissant à droite"},
        {engine::Opening::doorInLeft, "Derë brenda, majtas", "Door in, left", "Vrata unutra, levo",
         "Tür nach innen, links", "Porta verso l'interno, sinistra",
         "Porte ouvrant vers l'intérieur, gauche"},
        {engine::Opening::doorInRight, "Derë brenda, djathtas", "Door in, right", "Vrata unutra, desno",
         "Tür nach innen, rechts", "Porta verso l'interno, destra", "Porte ouvrant vers l'intérieur, droite"},
        {engine::Opening::doorOutLeft, "Derë jashtë, majtas", "Door out, left", "Vrata spolja, levo",
         "Tür nach außen, links", "Porta verso l'esterno, sinistra",
         "Porte ouvrant vers l'extérieur, gauche"},
        {engine::Opening::doorOutRight, "Derë jashtë, djathtas", "Door out, right", "Vrata spolja, desno",
         "Tür nach außen, rechts", "Porta verso l'esterno, destra", "Porte ouvrant vers l'extérieur, droite"},
    };
    for (const Row &row : rows) {
        // The English name serves as the row's name in a failure, as the opening itself has no
        // text without S.
        SCOPED_TRACE(row.en);
        EXPECT_EQ(str(S(Lang::sq).openingName(row.opening)), row.sq);
        EXPECT_EQ(str(S(Lang::en).openingName(row.opening)), row.en);
        EXPECT_EQ(str(S(Lang::sr).openingName(row.opening)), row.sr);
        EXPECT_EQ(str(S(Lang::de).openingName(row.opening)), row.de);
        EXPECT_EQ(str(S(Lang::it).openingName(row.opening)), row.it);
        EXPECT_EQ(str(S(Lang::fr).openingName(row.opening)), row.fr);
    }
    // A value that none of the rows holds gives an empty text. The caller then has nothing to
    // print, and not the name of a wrong opening. Unlike the status methods, there is no code that
    // could be returned in its place.
    EXPECT_TRUE(S(Lang::en).openingName(static_cast<engine::Opening>(99)).isEmpty());
}

/** A text keyed by a code the data carries: a validation code or a status. */
struct CodeCase
{
    // problem, quoteStatus and orderStatus share this signature, so their cases can stand in one
    // table. The pointer in the row decides which one is called.
    QString (S::*method)(const QString &) const;
    // Holds the code just as the data would carry it, with its suffix, blanks or capitals, because
    // how these are treated is part of what the rows check.
    const char *code;
    Lang lang;
    const char *expected;
};

// A problem code may carry details after a colon, and the part before the first colon chooses the
// text. "field_too_small:A2" and "field_too_small:A2:x" both read as field_too_small, "too_large:"
// works with nothing after the colon, and "norm" works without one. The status codes have no such
// part and are matched whole.
TEST(StringsCodes, ProblemsAndStatuses)
{
    // A code that isn't known comes back unchanged, so the screen shows the raw code and not a
    // blank: "unknown_code:S1" keeps its suffix, and "Accepted", "accepted " and "READY" miss
    // through case or a blank. Each method knows its own codes: "new" is an order status but not a
    // quote status, and "converted" is the reverse. German and French rows expect the English
    // wording, as with "norm" and "converted".
    const std::vector<CodeCase> cases = {
        {&S::problem, "field_too_small:A2", Lang::en, "A field is narrower than 250 mm."},
        {&S::problem, "field_too_small:A2:x", Lang::sr, "Polje je uže od 250 mm."},
        {&S::problem, "too_small", Lang::en, "The product is too small."},
        {&S::problem, "too_small", Lang::sq, "Produkti është shumë i vogël."},
        {&S::problem, "too_large:", Lang::en, "Too large for this system."},
        {&S::problem, "parts_do_not_add_up:S1", Lang::sq, "Pjesët nuk e mbushin masën e plotë."},
        {&S::problem, "norm:ART-1", Lang::sr, "Formula normativa ima grešku."},
        {&S::problem, "norm", Lang::de, "A norm formula has an error."},
        {&S::problem, "unknown_code:S1", Lang::en, "unknown_code:S1"},
        {&S::problem, "Too_small", Lang::en, "Too_small"},
        {&S::problem, "", Lang::en, ""},
        {&S::quoteStatus, "draft", Lang::sr, "Nacrt"},
        {&S::quoteStatus, "sent", Lang::sq, "Dërguar"},
        {&S::quoteStatus, "viewed", Lang::sr, "Viđeno"},
        {&S::quoteStatus, "accepted", Lang::en, "Approved"},
        {&S::quoteStatus, "accepted", Lang::sq, "Aprovuar"},
        {&S::quoteStatus, "rejected", Lang::en, "Rejected"},
        {&S::quoteStatus, "expired", Lang::sr, "Isteklo"},
        {&S::quoteStatus, "converted", Lang::en, "In production"},
        {&S::quoteStatus, "converted", Lang::fr, "In production"},
        {&S::quoteStatus, "Accepted", Lang::en, "Accepted"},
        {&S::quoteStatus, "accepted ", Lang::en, "accepted "},
        {&S::quoteStatus, "new", Lang::en, "new"},
        {&S::orderStatus, "new", Lang::en, "New"},
        {&S::orderStatus, "materials", Lang::sr, "Materijal"},
        {&S::orderStatus, "cutting", Lang::sq, "Prerja"},
        {&S::orderStatus, "welding", Lang::en, "Welding"},
        {&S::orderStatus, "cleaning", Lang::sr, "Čišćenje"},
        {&S::orderStatus, "assembly", Lang::sq, "Montimi i mekanizmave"},
        {&S::orderStatus, "beads", Lang::en, "Bead cutting"},
        {&S::orderStatus, "glazing", Lang::sr, "Staklo"},
        {&S::orderStatus, "ready", Lang::sq, "Gati"},
        {&S::orderStatus, "installing", Lang::en, "Installing"},
        {&S::orderStatus, "done", Lang::sr, "Završeno"},
        {&S::orderStatus, "cancelled", Lang::sq, "Anuluar"},
        {&S::orderStatus, "converted", Lang::en, "converted"},
        {&S::orderStatus, "READY", Lang::en, "READY"},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.code);
        // The S is a temporary that lives until the end of this full expression. The method
        // returns its QString by value, so nothing refers to the table once the comparison is
        // done.
        EXPECT_EQ(str((S(c.lang).*c.method)(QString::fromUtf8(c.code))), c.expected);
    }
}

// pieces() prints a number with a short unit, and codeSent() puts an address into a sentence. Both
// are checked at their edges: zero, one and a negative number for the first, an empty address for
// the second.
TEST(StringsParametrised, PiecesAndCodeSent)
{
    // Zero takes the plural in English, so "pc" without the s belongs to 1 alone among the numbers
    // tried here.
    EXPECT_EQ(str(S(Lang::en).pieces(0)), "0 pcs");
    EXPECT_EQ(str(S(Lang::en).pieces(1)), "1 pc");
    EXPECT_EQ(str(S(Lang::sq).pieces(3)), "3 copë");
    EXPECT_EQ(str(S(Lang::sr).pieces(12)), "12 kom");
    // The number is printed as it is, sign included, and -2 takes the plural. Nothing clamps it to
    // zero, so a caller who doesn't want to show a negative amount has to deal with it before the
    // call.
    EXPECT_EQ(str(S(Lang::en).pieces(-2)), "-2 pcs");
    // German and French have no unit of their own here and give the English one.
    EXPECT_EQ(str(S(Lang::de).pieces(5)), "5 pcs");
    EXPECT_EQ(str(S(Lang::fr).pieces(5)), "5 pcs");

    EXPECT_EQ(str(S(Lang::en).codeSent(QStringLiteral("ana@example.com"))),
              "We sent a code to ana@example.com.");
    EXPECT_EQ(str(S(Lang::sq).codeSent(QStringLiteral("a@b.c"))), "Ju dërguam një kod në a@b.c.");
    EXPECT_EQ(str(S(Lang::sr).codeSent(QStringLiteral("a@b.c"))), "Poslali smo kod na a@b.c.");
    // An empty address is put in like any other text and leaves the sentence with a gap before the
    // full stop. A caller has to make sure that there is an address to show.
    EXPECT_EQ(str(S(Lang::en).codeSent(QString())), "We sent a code to .");
}

// Follows one noun through the languages of the screens. The number decides the form, and the text
// is the number, a blank and that form.
TEST(StringsParametrised, CountsTakeTheNounsFormForTheNumber)
{
    // Seven forms fill the screen languages: one and other for Albanian, one and other for
    // English, and one, few and other for Serbian. Albanian "punë" is the same in both, so its
    // rows cannot tell which form was taken. The next test uses made-up forms for that.
    const Noun jobs{"punë", "punë", "job", "jobs", "posao", "posla", "poslova"};
    struct Case
    {
        Lang lang;
        int n;
        const char *expected;
    };
    // Serbian goes by the last digits. 1 and 21 end in 1 and give "posao"; 3 and 24 end in 2 to 4
    // and give "posla"; 0 and 5 give "poslova". 11 and 13 end in the same digits as 1 and 3 but
    // belong to the teens, so they give "poslova" too. In English -1 counts as one, so the sign
    // plays no part in choosing the form. German has no forms in this noun and shows the English
    // "1 job".
    const std::vector<Case> cases{
        {Lang::en, 1, "1 job"},     {Lang::en, 0, "0 jobs"},    {Lang::en, 2, "2 jobs"},
        {Lang::en, -1, "-1 job"},   {Lang::sq, 1, "1 punë"},    {Lang::sq, 7, "7 punë"},
        {Lang::sr, 1, "1 posao"},   {Lang::sr, 21, "21 posao"}, {Lang::sr, 11, "11 poslova"},
        {Lang::sr, 3, "3 posla"},   {Lang::sr, 24, "24 posla"}, {Lang::sr, 13, "13 poslova"},
        {Lang::sr, 5, "5 poslova"}, {Lang::sr, 0, "0 poslova"}, {Lang::de, 1, "1 job"},
    };
    for (const Case &c : cases) {
        // The expected text names the row here, since it holds both the number and the form.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(str(S(c.lang).count(c.n, jobs)), c.expected);
    }
}

// Checks the choice of the form apart from real words, which often look alike in two forms. Ten
// numbers in six languages make sixty checks. The second half then covers nouns that lack some
// languages and withFields(), which builds on the same counting.
TEST(StringsParametrised, EachLanguageCountsByItsOwnRuleAndADocumentNounHasAllSixLanguages)
{
    // Each form names itself, so the table reads which form each count took.
    const Noun forms{"sq-one", "sq-other", "en-one", "en-other", "sr-one", "sr-few",  "sr-other",
                     "de-one", "de-other", "it-one", "it-other", "fr-one", "fr-other"};
    // Each number is here to separate rules. 0 tells French from the others; 2 and 22 call for the
    // Serbian few; 21 and 101 go back to its one; 11 and 111 end in 1 but stay with other; 5 and
    // 25 are plain cases of other.
    const std::vector<int> numbers{0, 1, 2, 5, 11, 21, 22, 25, 101, 111};
    struct Row
    {
        Lang lang;
        // Read by the same index as `numbers`, so a list must be as long as that one. A shorter
        // one would be read past its end, since operator[] does not check.
        std::vector<const char *> taken; // the form for each of `numbers`
    };
    // Serbian is the one language here with few, and it takes one again at 21 and 101. French is
    // the one that counts 0 as singular. The remaining four languages share a rule: 1 takes one,
    // and the other numbers in the list take other.
    const std::vector<Row> rows = {
        {Lang::sq, {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {Lang::en, {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {Lang::sr, {"other", "one", "few", "other", "other", "one", "few", "other", "one", "other"}},
        {Lang::de, {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {Lang::it, {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {Lang::fr, {"one", "one", "other", "other", "other", "other", "other", "other", "other", "other"}},
    };
    for (const Row &row : rows) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Gives the language and the number, as in "sr 21", because a row alone doesn't tell
            // which of its ten numbers failed.
            SCOPED_TRACE(row.lang.code().toStdString() + " " + std::to_string(numbers[i]));
            // Puts together the text that the named forms must give. For Serbian and 22 this is
            // "22", a blank, "sr", a hyphen and "few", so "22 sr-few". This works because the
            // forms above are named by the language's code, a hyphen and the form; a form named
            // otherwise would fail even if counted rightly.
            const QString expected = QString::number(numbers[i]) + QLatin1Char(' ') + row.lang.code() +
                                     QLatin1Char('-') + QLatin1String(row.taken[i]);
            EXPECT_EQ(S(row.lang).count(numbers[i], forms), expected);
        }
    }
    // A noun without a document language's forms counts in English there, by English's rule.
    const Noun screenOnly{"punë", "punë", "job", "jobs", "posao", "posla", "poslova"};
    // 0 is the number that shows whose rule is in use. By the French rule it would take the
    // singular and read "0 job". Since the words are English, English's rule has to come with
    // them, and the result is "0 jobs".
    EXPECT_EQ(str(S(Lang::fr).count(0, screenOnly)), "0 jobs");
    EXPECT_EQ(str(S(Lang::fr).count(1, screenOnly)), "1 job");
    // The fields of an automatic name, which documents print in all six languages.
    EXPECT_EQ(str(withFields(QStringLiteral("Prozor"), 3, S(Lang::sr))), "Prozor · 3 polja");
    // The count is put after a middle dot and takes its language from the S passed in, while the
    // name before the dot is kept as given. The caller must therefore pass a name in the same
    // language, or the two halves will not match.
    EXPECT_EQ(str(withFields(QStringLiteral("Finestra"), 3, S(Lang::it))), "Finestra · 3 campi");
    EXPECT_EQ(str(withFields(QStringLiteral("Fenêtre"), 2, S(Lang::fr))), "Fenêtre · 2 champs");
    // 21 runs the Serbian rule through withFields() as well: it takes the form of 1, "polje",
    // where 3 took "polja".
    EXPECT_EQ(str(withFields(QStringLiteral("Prozor"), 21, S(Lang::sr))), "Prozor · 21 polje");
    EXPECT_EQ(str(withFields(QStringLiteral("Dritare"), 5, S(Lang::sq))), "Dritare · 5 fusha");
}

// Tests the nouns the program really uses, whereas the tests before it used nouns made on the
// spot. A noun that is added needs a row here, because the loop knows nothing of nouns that are
// not listed.
TEST(StringsParametrised, EveryCountOnAScreenTakesItsLanguagesForm)
{
    // Each counted text, written out at 1, 2 and 5 in Albanian, English and Serbian (and 21, which
    // Serbian counts as one): the words around the number must agree with it in each.
    struct Row
    {
        const char *name;
        // A reference to the noun itself and not a copy, so the row reads what the program holds.
        // The noun must outlive the row.
        const Noun &noun;
        // Albanian and English have two forms, so 1 and 2 reach both. Serbian needs 1, 2 and 5 for
        // its three, and 21 to show that the first comes back for a compound number.
        const char *sq1, *sq2, *en1, *en2, *sr1, *sr2, *sr5, *sr21;
    };
    // The number need not come first. "more" gives "… dhe 1 tjetër" and "accountsConfirmed" gives
    // "U konfirmua 1 llogari", so a caller must let count() place the number and not write it in
    // front. The whole phrase agrees, verb included: "1 red ima", "2 reda imaju", "5 redova ima".
    // Two nouns may differ in a single form: "positions" and "positionsAdded" match in Albanian
    // and English, but Serbian has "1 pozicija" in one and "1 poziciju" in the other, so they must
    // not be merged.
    const std::vector<Row> rows = {
        {"positions", nouns::positions, "1 pozicion", "2 pozicione", "1 position", "2 positions",
         "1 pozicija", "2 pozicije", "5 pozicija", "21 pozicija"},
        {"positionsAdded", nouns::positionsAdded, "1 pozicion", "2 pozicione", "1 position", "2 positions",
         "1 poziciju", "2 pozicije", "5 pozicija", "21 poziciju"},
        {"fields", nouns::fields, "1 fushë", "2 fusha", "1 field", "2 fields", "1 polje", "2 polja",
         "5 polja", "21 polje"},
        {"pieces", nouns::pieces, "1 copë", "2 copë", "1 piece", "2 pieces", "1 komad", "2 komada",
         "5 komada", "21 komad"},
        {"pcs", nouns::pcs, "1 copë", "2 copë", "1 pc", "2 pcs", "1 kom", "2 kom", "5 kom", "21 kom"},
        {"articles", nouns::articles, "1 artikull", "2 artikuj", "1 article", "2 articles", "1 artikal",
         "2 artikla", "5 artikala", "21 artikal"},
        {"newArticles", nouns::newArticles, "1 i ri", "2 të rinj", "1 new", "2 new", "1 novi", "2 nova",
         "5 novih", "21 novi"},
        {"existingArticles", nouns::existingArticles, "1 ekzistues", "2 ekzistues", "1 existing",
         "2 existing", "1 postojeći", "2 postojeća", "5 postojećih", "21 postojeći"},
        {"articlesSaved", nouns::articlesSaved, "1 artikull u ruajt", "2 artikuj u ruajtën",
         "1 article was saved", "2 articles were saved", "1 artikal je sačuvan", "2 artikla su sačuvana",
         "5 artikala je sačuvano", "21 artikal je sačuvan"},
        {"rows", nouns::rows, "1 rresht", "2 rreshta", "1 row", "2 rows", "1 red", "2 reda", "5 redova",
         "21 red"},
        {"rowsHave", nouns::rowsHave, "1 rresht ka", "2 rreshta kanë", "1 row has", "2 rows have",
         "1 red ima", "2 reda imaju", "5 redova ima", "21 red ima"},
        {"rowsRefused", nouns::rowsRefused,
         "1 rresht u refuzua:", "2 rreshta u refuzuan:", "1 row was refused:", "2 rows were refused:",
         "1 red je odbijen:", "2 reda su odbijena:", "5 redova je odbijeno:", "21 red je odbijen:"},
        {"more", nouns::more, "… dhe 1 tjetër", "… dhe 2 të tjerë", "… and 1 more", "… and 2 more",
         "… i još 1", "… i još 2", "… i još 5", "… i još 21"},
        {"invoices", nouns::invoices, "1 faturë", "2 fatura", "1 invoice", "2 invoices", "1 faktura",
         "2 fakture", "5 faktura", "21 faktura"},
        {"jobs", nouns::jobs, "1 punë", "2 punë", "1 job", "2 jobs", "1 posao", "2 posla", "5 poslova",
         "21 posao"},
        {"newMeasurements", nouns::newMeasurements, "1 matje e re nga terreni pret ofertë.",
         "2 matje të reja nga terreni presin ofertë.", "1 new site measurement is waiting for a quote.",
         "2 new site measurements are waiting for a quote.", "1 novo merenje sa terena čeka ponudu.",
         "2 nova merenja sa terena čekaju ponudu.", "5 novih merenja sa terena čeka ponudu.",
         "21 novo merenje sa terena čeka ponudu."},
        {"steps", nouns::steps, "1 hap", "2 hapa", "1 step", "2 steps", "1 koraka", "2 koraka", "5 koraka",
         "21 koraka"},
        {"changes", nouns::changes, "1 ndryshim", "2 ndryshime", "1 change", "2 changes", "1 izmena",
         "2 izmene", "5 izmena", "21 izmena"},
        {"changesWaiting", nouns::changesWaiting, "1 ndryshim pret", "2 ndryshime presin", "1 change waiting",
         "2 changes waiting", "1 izmena čeka", "2 izmene čekaju", "5 izmena čeka", "21 izmena čeka"},
        {"changesSending", nouns::changesSending, "Po dërgohet 1 ndryshim i bërë pa internet…",
         "Po dërgohen 2 ndryshime të bëra pa internet…", "Sending 1 change made offline…",
         "Sending 2 changes made offline…", "Šalje se 1 izmena napravljena bez interneta…",
         "Šalju se 2 izmene napravljene bez interneta…", "Šalje se 5 izmena napravljenih bez interneta…",
         "Šalje se 21 izmena napravljena bez interneta…"},
        {"days", nouns::days, "1 ditë", "2 ditë", "1 d", "2 d", "1 dan", "2 dana", "5 dana", "21 dan"},
        {"companies", nouns::companies, "1 kompani", "2 kompani", "1 company", "2 companies", "1 kompanija",
         "2 kompanije", "5 kompanija", "21 kompanija"},
        {"signUps", nouns::signUps, "1 regjistrim", "2 regjistrime", "1 sign-up", "2 sign-ups",
         "1 registracija", "2 registracije", "5 registracija", "21 registracija"},
        {"users", nouns::users, "1 përdorues", "2 përdorues", "1 user", "2 users", "1 korisnik",
         "2 korisnika", "5 korisnika", "21 korisnik"},
        {"chosen", nouns::chosen, "1 e zgjedhur", "2 të zgjedhura", "1 chosen", "2 chosen", "1 izabrana",
         "2 izabrane", "5 izabranih", "21 izabrana"},
        {"readingsInAll", nouns::readingsInAll, "1 lexim gjithsej", "2 lexime gjithsej", "1 reading in all",
         "2 readings in all", "1 čitanje ukupno", "2 čitanja ukupno", "5 čitanja ukupno",
         "21 čitanje ukupno"},
        {"sketchReadings", nouns::sketchReadings, "1 lexim skice", "2 lexime skicash", "1 sketch reading",
         "2 sketch readings", "1 čitanje skice", "2 čitanja skica", "5 čitanja skica", "21 čitanje skice"},
        {"tokens", nouns::tokens, "1 token", "2 tokena", "1 token", "2 tokens", "1 token", "2 tokena",
         "5 tokena", "21 token"},
        {"accountsConfirmed", nouns::accountsConfirmed, "U konfirmua 1 llogari", "U konfirmuan 2 llogari",
         "1 account was confirmed", "2 accounts were confirmed", "Potvrđen je 1 nalog",
         "Potvrđena su 2 naloga", "Potvrđeno je 5 naloga", "Potvrđen je 21 nalog"},
        {"mailedTo", nouns::mailedTo, "dhe iu dërgua e-maili 1 marrësi.", "dhe iu dërgua e-maili 2 marrësve.",
         "and mailed to 1 recipient.", "and mailed to 2 recipients.", "i poslat je mejl 1 primaocu.",
         "i poslat je mejl 2 primaoca.", "i poslat je mejl 5 primalaca.", "i poslat je mejl 21 primaocu."},
        {"postsGoOut", nouns::postsGoOut, "1 postim del vetë në Facebook dhe Instagram, në orën e vet.",
         "2 postime dalin vetë në Facebook dhe Instagram, secili në orën e vet.",
         "1 post goes out by itself on Facebook and Instagram, at its own time.",
         "2 posts go out by themselves on Facebook and Instagram, each at its own time.",
         "1 objava izlazi automatski na Facebook i Instagram, u svoje vreme.",
         "2 objave izlaze automatski na Facebook i Instagram, svaka u svoje vreme.",
         "5 objava izlazi automatski na Facebook i Instagram, svaka u svoje vreme.",
         "21 objava izlazi automatski na Facebook i Instagram, u svoje vreme."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Captures the row by reference, which is fine because the lambda lives no longer than
        // this pass of the loop. It builds a new S for each call, so the languages share nothing.
        const auto counted = [&row](Lang lang, int n) { return str(S(lang).count(n, row.noun)); };
        EXPECT_EQ(counted(Lang::sq, 1), row.sq1);
        EXPECT_EQ(counted(Lang::sq, 2), row.sq2);
        EXPECT_EQ(counted(Lang::en, 1), row.en1);
        EXPECT_EQ(counted(Lang::en, 2), row.en2);
        EXPECT_EQ(counted(Lang::sr, 1), row.sr1);
        EXPECT_EQ(counted(Lang::sr, 2), row.sr2);
        EXPECT_EQ(counted(Lang::sr, 5), row.sr5);
        // Apart from the number, this must read like the text for 1: "1 posao" and "21 posao".
        // Choosing by "is it exactly 1" would give "21 poslova" here and still pass the checks for
        // 1, 2 and 5.
        EXPECT_EQ(counted(Lang::sr, 21), row.sr21);
    }
}

// required() and barNumber() each fill one value into a sentence or label, so a form needs no text
// of its own for each field.
TEST(StringsParametrised, OneRequiredTextNamingTheFieldAndABarByItsNumber)
{
    EXPECT_EQ(str(S(Lang::en).required(QStringLiteral("Supplier"))), "Fill in “Supplier”.");
    EXPECT_EQ(str(S(Lang::sq).required(QStringLiteral("Tema"))), "Plotësoni “Tema”.");
    // The quotation marks belong to the language: Serbian opens with a low mark, Albanian and
    // English with a high one. They come from required(), so a caller passes the bare field name.
    EXPECT_EQ(str(S(Lang::sr).required(QStringLiteral("Ime"))), "Popunite „Ime“.");
    // Ties the fixed getter to the general method: nameRequired() must read just like required()
    // applied to name(). If the label "Name" or the sentence is reworded in one place only, this
    // line fails and keeps two wordings from appearing for one message.
    EXPECT_EQ(S(Lang::en).nameRequired(), S(Lang::en).required(S(Lang::en).name()));
    // The number is shown as passed, with nothing added. Code that counts bars from zero has to
    // add one before the call if the first is to read "Bar 1".
    EXPECT_EQ(str(S(Lang::en).barNumber(1)), "Bar 1");
    EXPECT_EQ(str(S(Lang::sq).barNumber(2)), "Shufra 2");
    EXPECT_EQ(str(S(Lang::sr).barNumber(3)), "Šipka 3");
}

// A company name may itself end in a full stop or an ellipsis. Where the name closes the sentence,
// a further stop would double it, so whether one is added depends on the name's last character and
// on where the language puts the name.
TEST(StringsParametrised, ACompanyWhoseAccessWentIsNamedWithOneFullStopWhereItEndsTheSentence)
{
    // Ends in the stop of an abbreviation, which makes it the case where a stop simply added to
    // the sentence would show up as two.
    const QString company = QStringLiteral("Dritaret Sh.p.k.");
    // The Albanian sentence ends with the name, so the stop of "Sh.p.k." also closes the sentence.
    EXPECT_EQ(str(S(Lang::sq).accessSwitchedOff(company)), "Pronari jua ndali qasjen në Dritaret Sh.p.k.");
    // In English the name stands in the middle. Its own stop stays, and the sentence still gets
    // one at its end, as the two are not next to each other.
    EXPECT_EQ(str(S(Lang::en).accessSwitchedOff(company)),
              "Your access to Dritaret Sh.p.k. was switched off by its owner.");
    // A second message with the same ending, so the rule holds for both of them and not just for
    // accessSwitchedOff().
    EXPECT_EQ(str(S(Lang::sr).notSavedAccessOff(company)),
              "Nije sačuvano: vlasnik vam je isključio pristup firmi Dritaret Sh.p.k.");
    // The ordinary case: "Dritare" ends in a letter, so the sentence adds its own stop. Without
    // this line, dropping the stop altogether would go unnoticed in Serbian.
    EXPECT_EQ(str(S(Lang::sr).accessSwitchedOff(QStringLiteral("Dritare"))),
              "Vlasnik vam je isključio pristup firmi Dritare.");
    // A name cut short ends the sentence with its ellipsis alone.
    const QString cut = QStringLiteral("Prozori Dritare e Dyer Alumini D\u2026");
    EXPECT_EQ(str(S(Lang::sq).accessSwitchedOff(cut)),
              "Pronari jua ndali qasjen në Prozori Dritare e Dyer Alumini D\u2026");
    // Again the name is inside the English sentence, so the ellipsis is followed by more words and
    // the closing stop remains.
    EXPECT_EQ(str(S(Lang::en).accessSwitchedOff(cut)),
              "Your access to Prozori Dritare e Dyer Alumini D\u2026 was switched off by its owner.");
    EXPECT_EQ(str(S(Lang::sr).accessSwitchedOff(cut)),
              "Vlasnik vam je isključio pristup firmi Prozori Dritare e Dyer Alumini D\u2026");
    // The bound of an input, counted as each language counts.
    EXPECT_EQ(str(S(Lang::sr).charactersAtMost(254)), "Najviše 254 znaka");
    // 254 ends in 4 and is not in the teens, so it took "znaka", the few form, on the line above;
    // 80 takes "znakova". The bound follows the same Serbian rule as count().
    EXPECT_EQ(str(S(Lang::sr).charactersAtMost(80)), "Najviše 80 znakova");
    EXPECT_EQ(str(S(Lang::sq).charactersAtMost(1)), "Së shumti 1 shkronjë");
    EXPECT_EQ(str(S(Lang::en).charactersAtMost(4)), "At most 4 characters");
}

// Follows the shared scope through a run of settings while counting its signal. The order matters,
// because each expected count builds on the calls before it.
TEST(StringsScopeTest, StartsAlbanianAndSignalsOnlyANewLanguage)
{
    StringsScope &scope = StringsScope::instance();
    // Both calls must give the same object. With a copy, a language set in one place would not
    // reach code that reads the scope elsewhere.
    EXPECT_EQ(&scope, &StringsScope::instance());
    // The scope is shared by the whole program; put it back to Albanian however the case ends.
    struct Restore
    {
        // Runs when the test function is left, also when a fatal failure ends it early. Without it
        // the scope would stay Serbian, and a later test in the same process that expects Albanian
        // texts would fail for a reason found nowhere in its own code.
        ~Restore() { StringsScope::instance().setS(S(Lang::sq)); }
    } restore;
    // Holds on a scope that nobody has touched or that was put back, so a test that runs earlier
    // in the process and changes the language has to restore it as this one does.
    EXPECT_EQ(scope.s().lang(), Lang::sq);

    int changes = 0;
    // Declared after the counter and after restore, and locals are destroyed in reverse order. The
    // receiver therefore goes first and takes its connection with it. When restore then sets
    // Albanian, the signal no longer reaches the lambda, which holds a reference to a counter that
    // is already gone. Moving this line above restore would break that.
    QObject receiver;
    // Passing the receiver as context ties the connection to its lifetime. It lives in the thread
    // that emits the signal, so the lambda runs directly inside setS() and the counter is up to
    // date on the next line, with no event loop needed.
    QObject::connect(&scope, &StringsScope::changed, &receiver, [&changes] { ++changes; });

    // The scope is Albanian already, so this must not signal. Listeners would otherwise redo their
    // texts with nothing changed.
    scope.setS(S(Lang::sq));
    EXPECT_EQ(changes, 0);
    scope.setS(S(Lang::en));
    EXPECT_EQ(changes, 1);
    // The getter is read through the scope once the signal has gone out, which shows that the new
    // table is in place and not just announced.
    EXPECT_EQ(str(scope.s().save()), "Save");
    // A newly built S for the language already set. It is a different object from the one passed
    // before, so the count can stay at 1 only if the language is compared and not the object.
    scope.setS(S(Lang::en));
    EXPECT_EQ(changes, 1);
    // A change between two languages that are both not the starting one, so the signal doesn't
    // depend on leaving or reaching Albanian.
    scope.setS(S(Lang::sr));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(str(scope.s().save()), "Sačuvaj");
}

} // namespace
} // namespace mirovel::l10n
