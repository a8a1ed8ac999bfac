/*
 * Turns a language choice into the wording of the PIN lock, the notifications, the suspension
 * notice and a few general actions. Each function hands s.t() the same message three times, in the
 * order Albanian, English, Serbian, and returns what it gives back. All three arguments are
 * strings, so a swapped pair still compiles and only shows as the wrong language on screen.
 * Nothing is kept here: the language comes with the `s` a caller passes, and a text already
 * returned does not change afterwards.
 */
#include "features/shell/shell_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::shell::texts {

QString pinTitle(const l10n::S &s)
{
    return s.t(QStringLiteral("Kodi PIN"), QStringLiteral("PIN code"), QStringLiteral("PIN kod"));
}

// The number of digits is written into the words here, in pinNewCode() and in pinEntry(), nine
// strings in all; a code of another length needs each of them changed. Adjacent literals join into
// one string at compile time, so the space that closes a piece is what keeps the words apart.
QString pinExplanation(const l10n::S &s)
{
    return s.t(
        QStringLiteral("Herën e parë hyni me e-mail. Pastaj, kur e mbyllni dhe e hapni programin në "
                       "këtë pajisje, kërkohet vetëm ky kod me 4 shifra."),
        QStringLiteral("The first time you sign in with e-mail. After that, when you close and open the "
                       "app on this device, only this 4-digit code is asked."),
        QStringLiteral("Prvi put se prijavljujete e-mailom. Posle toga, na ovom uređaju traži se samo "
                       "ovaj kod od 4 cifre."));
}

QString pinNewCode(const l10n::S &s)
{
    return s.t(QStringLiteral("Kodi i ri (4 shifra)"), QStringLiteral("New code (4 digits)"),
               QStringLiteral("Novi kod (4 cifre)"));
}

QString pinRepeat(const l10n::S &s)
{
    return s.t(QStringLiteral("Përsërite kodin"), QStringLiteral("Repeat the code"),
               QStringLiteral("Ponovite kod"));
}

QString pinRemove(const l10n::S &s)
{
    return s.t(QStringLiteral("Hiqe kodin"), QStringLiteral("Remove the code"), QStringLiteral("Ukloni kod"));
}

QString pinSaved(const l10n::S &s)
{
    return s.t(QStringLiteral("Kodi PIN u ruajt."), QStringLiteral("PIN saved."),
               QStringLiteral("PIN sačuvan."));
}

QString pinRemoved(const l10n::S &s)
{
    return s.t(QStringLiteral("Kodi PIN u hoq."), QStringLiteral("PIN removed."),
               QStringLiteral("PIN uklonjen."));
}

QString pinHeading(const l10n::S &s)
{
    return s.t(QStringLiteral("Shkruani kodin PIN"), QStringLiteral("Enter your PIN"),
               QStringLiteral("Unesite PIN"));
}

QString pinWrong(const l10n::S &s)
{
    return s.t(QStringLiteral("Kodi nuk është i saktë"), QStringLiteral("Wrong PIN"),
               QStringLiteral("Pogrešan PIN"));
}

QString pinForgot(const l10n::S &s)
{
    return s.t(QStringLiteral("Harrova kodin · hyr me e-mail"),
               QStringLiteral("Forgot the PIN · sign in with e-mail"),
               QStringLiteral("Zaboravio sam PIN · prijava e-mailom"));
}

// Names no number of tries, so the limit can change without touching the words. Like pinForgot(),
// it points the user to signing in with e-mail.
QString pinTooManyTries(const l10n::S &s)
{
    return s.t(QStringLiteral("Shumë tentime. Hyni sërish me e-mail."),
               QStringLiteral("Too many tries. Sign in again with e-mail."),
               QStringLiteral("Previše pokušaja. Prijavite se ponovo e-mailom."));
}

QString more(const l10n::S &s)
{
    return s.t(QStringLiteral("Më shumë"), QStringLiteral("More"), QStringLiteral("Više"));
}

QString profile(const l10n::S &s)
{
    return s.t(QStringLiteral("Profili"), QStringLiteral("Profile"), QStringLiteral("Profil"));
}

QString pinEntry(const l10n::S &s)
{
    return s.t(QStringLiteral("Kodi PIN (4 shifra)"), QStringLiteral("PIN code (4 digits)"),
               QStringLiteral("PIN kod (4 cifre)"));
}

QString deleteAccount(const l10n::S &s)
{
    return s.t(QStringLiteral("Fshi llogarinë"), QStringLiteral("Delete account"),
               QStringLiteral("Obriši nalog"));
}

QString notifications(const l10n::S &s)
{
    return s.t(QStringLiteral("Njoftimet"), QStringLiteral("Notifications"), QStringLiteral("Obaveštenja"));
}

QString markAllRead(const l10n::S &s)
{
    return s.t(QStringLiteral("Shëno të lexuara"), QStringLiteral("Mark all read"),
               QStringLiteral("Označi pročitano"));
}

// The Albanian and English lines name what fills the list, so a new kind of notice makes them
// incomplete.
QString noNotifications(const l10n::S &s)
{
    return s.t(
        QStringLiteral("Ende asnjë njoftim. Këtu dalin matjet nga terreni dhe ofertat që klientët i "
                       "pranojnë online."),
        QStringLiteral("No notifications yet. Site measurements and quotes accepted online show up here."),
        QStringLiteral("Još nema obaveštenja."));
}

QString now(const l10n::S &s)
{
    return s.t(QStringLiteral("tani"), QStringLiteral("now"), QStringLiteral("sada"));
}

// The leading space is part of the unit: put straight after the number 3 it gives "3 orë" or "3
// h". Without it the two would run together.
QString hours(const l10n::S &s)
{
    return s.t(QStringLiteral(" orë"), QStringLiteral(" h"), QStringLiteral(" h"));
}

QString suspendedTitle(const l10n::S &s)
{
    return s.t(QStringLiteral("Llogaria e kompanisë është pezulluar"),
               QStringLiteral("The company account is suspended"),
               QStringLiteral("Nalog firme je suspendovan"));
}

// The address stands mid-sentence, so each language brings its own words before and after it, with
// the spaces that set it apart. All three sentences are joined before s.t() is called. An empty
// address is not caught and leaves a gap in the sentence.
QString suspendedBody(const l10n::S &s, const QString &address)
{
    return s.t(QStringLiteral("Na shkruani në ") + address + QStringLiteral(" për ta aktivizuar."),
               QStringLiteral("Write to ") + address + QStringLiteral(" to reactivate it."),
               QStringLiteral("Pišite na ") + address + QStringLiteral(" za aktivaciju."));
}

QString moduleLater(const l10n::S &s)
{
    return s.t(QStringLiteral("Ky modul vjen së shpejti."), QStringLiteral("This module comes later."),
               QStringLiteral("Ovaj modul stiže uskoro."));
}

QString openAction(const l10n::S &s)
{
    return s.t(QStringLiteral("Hape"), QStringLiteral("Open"), QStringLiteral("Otvori"));
}

QString nothingFound(const l10n::S &s)
{
    return s.t(QStringLiteral("Nuk u gjet asgjë"), QStringLiteral("Nothing found"),
               QStringLiteral("Ništa nije pronađeno"));
}

} // namespace mirovel::features::shell::texts
