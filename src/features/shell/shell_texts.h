#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the app's frame (PIN lock, shell, palette, bell, notices) that no other screen uses. */
namespace mirovel::features::shell::texts {

QString pinTitle(const l10n::S &s);
QString pinExplanation(const l10n::S &s);
QString pinNewCode(const l10n::S &s);
QString pinRepeat(const l10n::S &s);
QString pinRemove(const l10n::S &s);
QString pinSaved(const l10n::S &s);
QString pinRemoved(const l10n::S &s);
QString pinHeading(const l10n::S &s);
QString pinWrong(const l10n::S &s);
QString pinForgot(const l10n::S &s);
QString pinTooManyTries(const l10n::S &s);

QString more(const l10n::S &s);
QString profile(const l10n::S &s);
QString pinEntry(const l10n::S &s);
QString deleteAccount(const l10n::S &s);
QString notifications(const l10n::S &s);
QString markAllRead(const l10n::S &s);
QString noNotifications(const l10n::S &s);
QString now(const l10n::S &s);
QString hours(const l10n::S &s);
QString suspendedTitle(const l10n::S &s);
/** "Write to <address> to reactivate it." */
QString suspendedBody(const l10n::S &s, const QString &address);
QString moduleLater(const l10n::S &s);
QString openAction(const l10n::S &s);
/** The palette's line when a search finds nothing. */
QString nothingFound(const l10n::S &s);

} // namespace mirovel::features::shell::texts
