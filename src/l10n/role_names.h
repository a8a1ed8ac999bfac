#pragma once

#include <QString>
#include <QStringList>

namespace mirovel::l10n {

class S;

/** The company roles in the order of the role lists: owner, admin, sales, production, field,
 *  accountant, partner. */
const QStringList &roleKeys();

/** A role's label in the language of `s` ("Pronar", "Owner", "Vlasnik"); empty for a text that is no
 *  role. The one table of role words: the team page and the back office read it. */
QString roleLabel(const S &s, const QString &role);

} // namespace mirovel::l10n
