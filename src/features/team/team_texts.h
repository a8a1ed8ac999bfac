#pragma once

#include <QString>
#include <QStringList>

namespace mirovel::l10n {
class S;
}

/** Words of the team page: the roles' hints (their labels are l10n::roleLabel), the rights matrix and the
 * page's texts. */
namespace mirovel::features::team::texts {

/** The role's hint; the partner's for a text that is no role. */
QString roleHint(const l10n::S &s, const QString &role);

/** The areas of the rights matrix in order, and which roles have each. */
struct Area
{
    QString key;
    QStringList roles;
};
const QList<Area> &areas();
QString areaText(const l10n::S &s, const QString &key);

QString title(const l10n::S &s);
QString subtitle(const l10n::S &s);
QString addMember(const l10n::S &s);
QString members(const l10n::S &s);
QString pendingInvitations(const l10n::S &s);
QString waitingLine(const l10n::S &s);
QString sendAgain(const l10n::S &s);
QString cancelInvite(const l10n::S &s);
QString matrixCaption(const l10n::S &s);
QString matrixNote(const l10n::S &s);
QString you(const l10n::S &s);
QString hasAccess(const l10n::S &s);
QString noAccess(const l10n::S &s);
QString removeHint(const l10n::S &s);
QString removeTitle(const l10n::S &s);
QString removeText(const l10n::S &s, const QString &name);
QString remove(const l10n::S &s);
QString removed(const l10n::S &s);
QString sentAgain(const l10n::S &s);
/** "Send again" within the minute of the last mail, or past the company's mails of the day. */
QString resentMailWaits(const l10n::S &s);
QString inviteTitle(const l10n::S &s);
QString invite(const l10n::S &s);
QString joined(const l10n::S &s);
QString emailed(const l10n::S &s, const QString &email);
QString notEmailed(const l10n::S &s);
/** An invitation stored (or changed) whose mail the limits of mails held back: it goes with "Send again". */
QString mailWaits(const l10n::S &s, const QString &email, const QString &roleLabel);
/** Where an invited person signs up: at `webHost` (the web app's host) or, with none, in the app. */
QString inviteHelp(const l10n::S &s, const QString &webHost);

} // namespace mirovel::features::team::texts
