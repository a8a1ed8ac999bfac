#pragma once

#include "l10n/lang.h"

#include <QString>
#include <QStringList>

namespace mirovel::l10n {

class S;

/** The company roles in the order of the role lists: owner, admin, sales, production, field,
 *  accountant, partner. */
const QStringList &roleKeys();

/** A role's label in `lang` ("Pronar", "Owner", "Vlasnik", "Inhaber", …); empty for a text that is
 *  no role. The one table of role words: the team page, the back office and the service's
 *  notifications read it. */
QString roleLabel(Lang lang, const QString &role);
/** The same in the language of `s`. */
QString roleLabel(const S &s, const QString &role);

} // namespace mirovel::l10n
