/*
 * Words the sign-in, registration and company set-up steps, handing the versions of each text to
 * t(), which returns the one for the table's language. Apart from the bank account label the calls
 * carry no German, so German, Italian and French tables show English here. Two messages about lost
 * access also take a company name: the sentence is chosen first, the name goes in next, and
 * oneFullStop() comes last, because a doubled stop can only appear once the name is in place.
 */
#include "l10n/strings.h"

namespace mirovel::l10n {

QString S::signIn() const
{
    return t("Hyr", "Sign in", "Prijava");
}

QString S::signUp() const
{
    return t("Krijo llogari", "Create account", "Napravi nalog");
}

QString S::signOut() const
{
    return t("Dil", "Sign out", "Odjava");
}

QString S::noAccount() const
{
    return t("Nuk keni llogari?", "No account yet?", "Nemate nalog?");
}

QString S::haveAccount() const
{
    return t("Keni llogari?", "Already have an account?", "Imate nalog?");
}

QString S::password() const
{
    return t("Fjalëkalimi", "Password", "Lozinka");
}

QString S::newPassword() const
{
    return t("Fjalëkalimi i ri", "New password", "Nova lozinka");
}

QString S::passwordRule() const
{
    // The minimum of 8 is typed into each language here and again in weakPassword(), so a new
    // minimum has to reach all six literals.
    return t("Së paku 8 shkronja", "At least 8 characters", "Najmanje 8 znakova");
}

QString S::forgotPassword() const
{
    // signInLocked() quotes this question word for word in all three languages to point the reader
    // to it, so a rewording here has to be repeated there.
    return t("Keni harruar fjalëkalimin?", "Forgot your password?", "Zaboravili ste lozinku?");
}

QString S::forgotHint() const
{
    return t("Shkruani emailin. Ju dërgojmë një kod për të vendosur fjalëkalim të ri.",
             "Enter your email. We will send you a code to set a new password.",
             "Unesite email. Poslaćemo vam kod za novu lozinku.");
}

QString S::fullName() const
{
    return t("Emri dhe mbiemri", "Full name", "Ime i prezime");
}

QString S::sendCode() const
{
    return t("Dërgo kodin", "Send code", "Pošalji kod");
}

QString S::resendCode() const
{
    return t("Dërgo kodin përsëri", "Send the code again", "Pošalji kod ponovo");
}

QString S::enterCode() const
{
    return t("Shkruani kodin", "Enter the code", "Unesite kod");
}

QString S::tooManyRequests() const
{
    return t("Shumë kërkesa. Provoni pas pak minutash.", "Too many attempts. Try again in a few minutes.",
             "Previše pokušaja. Pokušajte za nekoliko minuta.");
}

QString S::badCode() const
{
    return t("Kodi është i gabuar ose ka skaduar.", "The code is wrong or has expired.",
             "Kod je pogrešan ili je istekao.");
}

QString S::weakPassword() const
{
    return t("Fjalëkalimi duhet të ketë së paku 8 shkronja.", "Password must be at least 8 characters.",
             "Lozinka mora imati bar 8 znakova.");
}

QString S::emailTaken() const
{
    return t("Ky email ka llogari. Hyni.", "This email already has an account. Sign in.",
             "Ovaj email već ima nalog. Prijavite se.");
}

QString S::emailNotConfirmed() const
{
    return t("Emaili ende nuk është konfirmuar. Hapni linkun në email.",
             "Email not confirmed yet. Open the link in the email.",
             "Email još nije potvrđen. Otvorite link iz emaila.");
}

QString S::wrongLogin() const
{
    // One text covers both causes, so it does not tell the reader which of the two entries was
    // wrong.
    return t("Email ose fjalëkalim i gabuar.", "Wrong email or password.", "Pogrešan email ili lozinka.");
}

QString S::welcomeTitle() const
{
    return t("Çdo dritare, nga masa te fatura.", "Every window, from measurement to invoice.",
             "Svaki prozor, od mere do fakture.");
}

QString S::welcomeBody() const
{
    return t("Vizatimi, çmimi, prodhimi, montimi dhe paraja, në një vend.",
             "Drawing, pricing, production, installation and money, in one place.",
             "Crtež, cena, proizvodnja, montaža i novac, na jednom mestu.");
}

QString S::setupCompany() const
{
    return t("Krijoni kompaninë tuaj", "Set up your company", "Podesite firmu");
}

QString S::setupCompanyBody() const
{
    return t("Ju jeni pronari. Më vonë ftoni ekipin dhe caktoni kush çka sheh.",
             "You are the owner. Later you invite your team and choose who sees what.",
             "Vi ste vlasnik. Kasnije pozovite tim i odredite ko šta vidi.");
}

namespace {

/** A sentence that ends with a name ending in a full stop ("Sh.p.k.") ends with that one stop, and one
 *  that ends with a name cut short ("Dritare e…") with its ellipsis alone. */
QString oneFullStop(QString sentence)
{
    // With the name "Sh.p.k." a sentence ends in "Sh.p.k..", the first test matches and one stop
    // goes. A name cut to "Dritare e…" gives "e….", which the second test catches. In both cases
    // the last character is the sentence's own stop, so chop(1) leaves the name whole. Any other
    // ending, and an empty text, passes unchanged.
    if (sentence.endsWith(QStringLiteral("..")) || sentence.endsWith(QStringLiteral("\u2026.")))
        sentence.chop(1);
    return sentence;
}

} // namespace

QString S::accessSwitchedOff(const QString &company) const
{
    // The Albanian and Serbian sentences end with the name and can double the stop; the English
    // one ends in "owner." whatever the name is. Each version needs its %1, since arg() works on
    // the one t() has chosen.
    return oneFullStop(t("Pronari jua ndali qasjen në %1.",
                         "Your access to %1 was switched off by its owner.",
                         "Vlasnik vam je isključio pristup firmi %1.")
                           .arg(company));
}

QString S::accessSwitchedOffNext() const
{
    // The word "below" holds only where the company set-up follows this text on the screen.
    return t("Kërkojini pronarit t'jua kthejë qasjen, ose krijoni më poshtë kompaninë tuaj.",
             "Ask its owner to let you in again, or set up a company of your own below.",
             "Zamolite vlasnika da vam vrati pristup ili ispod podesite svoju firmu.");
}

QString S::notSavedAccessOff(const QString &company) const
{
    // Repeats the clause of accessSwitchedOff() after the news that nothing was saved, so the two
    // are best reworded together.
    return oneFullStop(t("Nuk u ruajt: pronari jua ndali qasjen në %1.",
                         "Not saved: your access to %1 was switched off by its owner.",
                         "Nije sačuvano: vlasnik vam je isključio pristup firmi %1.")
                           .arg(company));
}

QString S::companyName() const
{
    return t("Emri i kompanisë", "Company name", "Naziv firme");
}

QString S::companySettings() const
{
    return t("Të dhënat e kompanisë", "Company details", "Podaci firme");
}

QString S::legalName() const
{
    return t("Emri ligjor", "Legal name", "Pravni naziv");
}

QString S::vatNo() const
{
    return t("Numri fiskal / TVSH", "VAT number", "PDV broj");
}

QString S::bankAccount() const
{
    // With a German text given, a German table shows "Bankverbindung (IBAN)", and Italian and
    // French tables look that wording up before they settle for English.
    return t("Llogaria bankare (IBAN)", "Bank account (IBAN)", "Račun (IBAN)", "Bankverbindung (IBAN)");
}

QString S::codeSent(const QString &email) const
{
    // The address and the closing stop are joined on after the choice, so each version must put
    // the address last and keep its trailing blank, the only thing that separates the two.
    return t("Ju dërguam një kod në ", "We sent a code to ", "Poslali smo kod na ") + email +
           QLatin1Char('.');
}

} // namespace mirovel::l10n
