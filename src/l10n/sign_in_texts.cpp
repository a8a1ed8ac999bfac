/*
 * Words the notice for a sign-in held back after too many wrong passwords; a table in a language
 * other than Albanian or Serbian gets the English text.
 */
#include "l10n/sign_in_texts.h"

#include "l10n/strings.h"

namespace mirovel::l10n {

QString signInLocked(const S &s)
{
    // The quoted phrase repeats S::forgotPassword() in the same language, so the reader can find
    // it by its words; change both together.
    return s.t("Shumë fjalëkalime të gabuara nga kjo pajisje. Vendosni një të ri me \"Keni harruar "
               "fjalëkalimin?\" ose provoni pas 15 minutash.",
               "Too many wrong passwords from here. Set a new one with \"Forgot your password?\" or try "
               "again in 15 minutes.",
               "Previše pogrešnih lozinki odavde. Postavite novu preko \"Zaboravili ste lozinku?\" ili "
               "pokušajte za 15 minuta.");
}

} // namespace mirovel::l10n
