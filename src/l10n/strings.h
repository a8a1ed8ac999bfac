#pragma once

#include "l10n/lang.h"

#include <QString>
#include <optional>

namespace mirovel::engine {
enum class Opening;
}

namespace mirovel::l10n {

/** The form a count asks of the noun it counts. */
enum class Plural {
    one,  // Albanian, English, German, Italian: 1; French: 0 and 1; Serbian: 1, 21, 31, … but not 11
    few,  // Serbian only: 2–4, 22–24, … but not 12–14
    other // every other count
};

/** A noun (or the words after a count) in the forms a count takes, UTF-8 literals. Albanian,
 *  English and Serbian are always given; German, Italian and French only for words that reach
 *  documents, English standing in where they are absent. */
struct Noun
{
    const char *sqOne, *sqMany;
    const char *enOne, *enMany;
    const char *srOne, *srFew, *srMany;
    const char *deOne = nullptr, *deMany = nullptr;
    const char *itOne = nullptr, *itMany = nullptr;
    const char *frOne = nullptr, *frMany = nullptr;
};

/** The text table of one language: every text a screen or document shows comes from here.
 *  A small immutable value; each getter computes its text from the language on every call,
 *  so two tables of the same language always give the same texts. */
class S
{
public:
    explicit S(Lang lang = Lang::sq) : m_lang(lang) {}

    Lang lang() const { return m_lang; }

    /** The text of this table's language from texts written side by side at the call.
     *  Albanian, English and Serbian are always given; German only for texts that reach
     *  customers (documents, portal). Without an Italian or French text, the German text is
     *  looked up in the built-in translations; English stands in wherever a language has
     *  none. An empty text counts as given: only an absent one falls back. */
    QString t(const QString &sq, const QString &en, const QString &sr,
              const std::optional<QString> &de = std::nullopt,
              const std::optional<QString> &it = std::nullopt,
              const std::optional<QString> &fr = std::nullopt) const;
    /** The same from UTF-8 literals written side by side, as the modules' text tables give them. */
    QString t(const char *sq, const char *en, const char *sr) const
    {
        return t(QString::fromUtf8(sq), QString::fromUtf8(en), QString::fromUtf8(sr));
    }

    // Actions and common words
    QString save() const;
    QString saved() const;
    QString cancel() const;
    QString deleteLabel() const; // "Delete"; the keyword cannot be a name
    QString edit() const;
    QString duplicate() const;
    QString close() const;
    QString undo() const;
    QString redo() const;
    QString continueLabel() const;
    QString back() const;
    QString confirm() const;
    QString today() const;
    QString status() const;
    QString number() const;
    QString name() const;
    QString notes() const;
    QString date() const;
    QString dueDate() const;
    QString amount() const;
    QString pdf() const;
    QString somethingWrong() const;
    QString nameRequired() const;
    /** The one text of a field left empty that must be filled, naming it by its label. */
    QString required(const QString &label) const;
    /** A text the service refused as longer than its column holds. */
    QString tooLong() const;
    /** Under an input that holds as many characters as it takes: "At most 254 characters". */
    QString charactersAtMost(qint64 n) const;
    /** An e-mail address the service would not take or could not mail. */
    QString emailInvalid() const;
    /** An example e-mail address in the language, for a field's placeholder: "name@example.com". */
    QString emailExample() const;

    // Modules
    QString mDashboard() const;
    QString mQuotes() const;
    QString mCustomers() const;
    QString mProduction() const;
    QString mStock() const;
    QString mCatalog() const;
    QString mField() const;
    QString mFinance() const;
    QString commandHint() const;

    // Customers
    QString customer() const;
    QString newCustomer() const;
    QString editCustomer() const;
    QString chooseCustomer() const;
    QString searchCustomers() const;
    QString noCustomer() const;
    QString noCustomers() const;
    QString noCustomersBody() const;
    QString business() const;
    QString person() const;
    QString businessNo() const;
    QString city() const;
    QString address() const;
    QString email() const;
    QString phone() const;

    // Drawing and configuration
    QString product() const;
    QString window() const;
    QString door() const;
    QString balconyDoor() const;
    QString fixedWindow() const;
    QString sliding() const;
    QString structure() const;
    QString field() const;
    QString selectField() const;
    QString mergeField() const;
    QString addTopLight() const;
    QString splitRows() const;
    QString splitColumns() const;
    QString opening() const;
    QString panel() const;
    QString glass() const;
    QString glassList() const;
    QString colorOut() const;
    QString colorIn() const;
    QString threshold() const;
    QString thresholdWindow() const;
    QString width() const;
    QString height() const;
    QString dimensions() const;
    QString system() const;
    QString demoCatalog() const;
    QString tryConfigurator() const;

    // Prices and quotes
    QString quote() const;
    QString offerNo() const;
    QString positions() const;
    QString pos() const;
    QString addPosition() const;
    QString noPositions() const;
    QString quantity() const;
    QString unitPrice() const;
    QString description() const;
    QString perPiece() const;
    QString total() const;
    QString subtotal() const;
    QString discount() const;
    QString vat() const;
    QString margin() const;
    QString cost() const;
    QString breakdown() const;
    QString materials() const;
    QString addToQuote() const;
    /** The configurator's button when it edits a position the quote holds already. */
    QString savePosition() const;
    QString validUntil() const;
    QString termsTitle() const;
    QString quoteTerms() const;
    QString preparedFor() const;
    QString viewFromInside() const;
    QString signatureCustomer() const;
    QString thanks() const;
    QString pageOf() const;
    QString copyLink() const;
    QString linkCopied() const;
    QString markSent() const;
    QString markAccepted() const;
    QString toProduction() const;
    QString orderCreated() const;
    QString noQuotes() const;
    QString noQuotesBody() const;
    QString recentQuotes() const;
    QString openQuotes() const;
    QString wonValue() const;

    // Production
    QString order() const;
    QString orders() const;
    QString noOrders() const;
    QString noOrdersBody() const;
    QString activeOrders() const;
    QString readyOrders() const;
    QString cuts() const;
    QString cutList() const;
    QString printCutList() const;
    QString printLabels() const;
    QString moveTo() const;
    QString bars() const;
    /** One bar of a cutting plan by its number: "Bar 3". */
    QString barNumber(int n) const;
    QString waste() const;
    QString offcut() const;
    /** The share of a bar's length that is cut into pieces. */
    QString yield() const;
    /** The heading of the pieces longer than a stock bar, with its colon. */
    QString tooLongForBar() const;

    // Sign-in and company
    QString signIn() const;
    QString signUp() const;
    QString signOut() const;
    QString noAccount() const;
    QString haveAccount() const;
    QString password() const;
    QString newPassword() const;
    QString passwordRule() const;
    QString forgotPassword() const;
    QString forgotHint() const;
    QString fullName() const;
    QString sendCode() const;
    QString resendCode() const;
    QString enterCode() const;
    QString tooManyRequests() const;
    QString badCode() const;
    QString weakPassword() const;
    QString emailTaken() const;
    QString emailNotConfirmed() const;
    QString wrongLogin() const;
    QString welcomeTitle() const;
    QString welcomeBody() const;
    QString setupCompany() const;
    QString setupCompanyBody() const;
    /** Above the company set-up when the member's company went away during the run. */
    QString accessSwitchedOff(const QString &company) const;
    /** Under it: what the member can do now. */
    QString accessSwitchedOffNext() const;
    /** A write the service refused because the member's access to `company` was switched off. */
    QString notSavedAccessOff(const QString &company) const;
    QString companyName() const;
    QString companySettings() const;
    QString legalName() const;
    QString vatNo() const;
    QString bankAccount() const;

    /** Name of a leaf opening, e.g. "Tilt-turn left". */
    QString openingName(engine::Opening opening) const;
    /** Message for a design validation code or the "norm" warning; the part after the first
     *  ":" names the element and is not shown. An unknown code comes back whole. */
    QString problem(const QString &code) const;
    /** Label of a quote status; an unknown status comes back unchanged. */
    QString quoteStatus(const QString &status) const;
    /** Label of an order or unit status; an unknown status comes back unchanged. */
    QString orderStatus(const QString &status) const;
    /** A count of pieces, e.g. "1 pc", "3 pcs". */
    QString pieces(int n) const;
    /** The form a count of `n` asks for in this language. */
    Plural plural(qint64 n) const;
    /** The form of `noun` a count of `n` takes, without the number: "jobs", "poslova". */
    QString form(qint64 n, const Noun &noun) const;
    /** `n`, a blank and the form of `noun` the count takes: "1 job", "2 jobs", "5 poslova"; a form
     *  that holds %1 is a whole text with the number in its place ("Šalju se 2 izmene…"). */
    QString count(qint64 n, const Noun &noun) const;
    /** Confirmation that a sign-in code went to `email`. */
    QString codeSent(const QString &email) const;

    friend bool operator==(const S &a, const S &b) { return a.m_lang == b.m_lang; }

private:
    Lang m_lang;
};

} // namespace mirovel::l10n
