#pragma once

#include "engine/roles.h"

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the profile page and of the deletion of one's own account. */
namespace mirovel::features::profile::texts {

QString account(const l10n::S &s);
QString security(const l10n::S &s);
QString pinOn(const l10n::S &s);
QString pinOff(const l10n::S &s);
QString pinChange(const l10n::S &s);
QString pinSet(const l10n::S &s);
QString appearance(const l10n::S &s);
QString darkTheme(const l10n::S &s);
/** The role as the profile names it; empty for a set that is not one of the seven roles. */
QString role(const l10n::S &s, engine::RoleSet role);

QString deleteText(const l10n::S &s);
/** What the deletion of the account takes with it: the `count` companies named under it, or none. */
QString deletedCompanies(const l10n::S &s, int count);
/** The word typed to confirm the deletion. */
QString deleteWord(const l10n::S &s);
QString deleteConfirm(const l10n::S &s, const QString &word);
/** Told in the dialog when another word than `word` was typed. */
QString deleteWordWrong(const l10n::S &s, const QString &word);
QString deleteButton(const l10n::S &s);
QString onlyOwner(const l10n::S &s);
QString accountDeleted(const l10n::S &s);

} // namespace mirovel::features::profile::texts
