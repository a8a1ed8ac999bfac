/*
 * Turns a company event into one `notifications` row per recipient, in that recipient's language,
 * and holds the rows back until they may be sent. memberJoined() and quoteDecided() select the
 * recipients with their locales and call insert() for each, which stores the row and queues it in
 * m_pending. publish() empties that queue into Realtime, so it belongs after the commit, once for
 * everything inserted since the last call.
 */
#include "backend/notifier.h"

#include "backend/realtime.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/store.h"
#include "l10n/role_names.h"
#include "l10n/service_texts.h"

#include <QSqlQuery>

namespace mirovel::backend {
namespace {

/** The (user id, language) pairs a recipients' query of user ids and stored locales found, read out
 *  before anything is inserted. */
QList<std::pair<QString, l10n::Lang>> readRecipients(StoreQuery &recipients)
{
    QList<std::pair<QString, l10n::Lang>> targets;
    while (recipients.next())
        targets.append({recipients.value(0).toString(), l10n::readerLang(recipients.value(1).toString())});
    return targets;
}

} // namespace

Json notificationRow(const QString &userId, const QString &companyId, engine::NotificationKind kind,
                     const QString &title, const QString &body, const Json &data)
{
    const QString table = QStringLiteral("notifications");
    // An empty company id becomes a JSON null, not an empty string, so the row names no company at
    // all.
    return Json{{"user_id", userId.toStdString()},
                {"company_id", companyId.isEmpty() ? Json() : Json(companyId.toStdString())},
                {"kind", engine::name(kind)},
                {"title", fittedTo(table, QStringLiteral("title"), title).toStdString()},
                {"body", fittedTo(table, QStringLiteral("body"), body).toStdString()},
                {"data", data}};
}

Notifier::Notifier(Store &store, Realtime *realtime) : m_store(store), m_realtime(realtime) {}

Json Notifier::insert(const QString &userId, const QString &companyId, engine::NotificationKind kind,
                      const QString &title, const QString &body, const Json &data)
{
    Json row = insertRow(m_store, QStringLiteral("notifications"),
                         notificationRow(userId, companyId, kind, title, body, data));
    // Queued only once insertRow() has returned, so an insert that throws leaves nothing to
    // publish. What is queued is the returned row, not the one built above.
    m_pending.append(row);
    return row;
}

void Notifier::memberJoined(const QString &companyId, const QString &newUserId, const QString &role)
{
    QString name;
    StoreQuery member =
        m_store.exec(QStringLiteral("SELECT full_name, email FROM profiles WHERE id = ?"), {newUserId});
    // A full name of blanks trims to nothing and gives way to the email. With no profile row the
    // name stays empty and the notifications are still written.
    if (member.next()) {
        name = member.value(0).toString().trimmed();
        if (name.isEmpty())
            name = member.value(1).toString();
    }
    StoreQuery recipients = m_store.exec(
        QStringLiteral(
            "SELECT m.user_id, p.locale FROM memberships m JOIN profiles p ON p.id = m.user_id "
            "WHERE m.company_id = ? AND m.is_active = ? AND m.role IN ('owner', 'admin') AND m.user_id <> ? "
            "ORDER BY m.user_id"),
        {companyId, sqlBool(m_store, true), newUserId});
    for (const auto &[userId, lang] : readRecipients(recipients)) {
        const QString label = l10n::roleLabel(lang, role);
        insert(userId, companyId, engine::NotificationKind::memberJoined, l10n::memberJoinedTitle(lang),
               name + QStringLiteral(" · ") + (label.isEmpty() ? role : label),
               Json{{"user_id", newUserId.toStdString()}});
    }
}

void Notifier::quoteDecided(const QString &companyId, const QString &quoteId, const QString &author,
                            bool accepted, const QString &number,
                            const std::function<QString(l10n::Lang)> &body)
{
    // The parentheses around the OR hold the author, too, to this company and to an active
    // membership. A membership row that matches both by role and as the author is still listed
    // once.
    StoreQuery recipients = m_store.exec(
        QStringLiteral(
            "SELECT m.user_id, p.locale FROM memberships m JOIN profiles p ON p.id = m.user_id "
            "WHERE m.company_id = ? AND m.is_active = ? AND (m.role IN ('owner', 'admin', 'sales') "
            "OR m.user_id = ?) ORDER BY m.user_id"),
        {companyId, sqlBool(m_store, true), author});
    const engine::NotificationKind kind =
        accepted ? engine::NotificationKind::quoteAccepted : engine::NotificationKind::quoteDeclined;
    for (const auto &[userId, lang] : readRecipients(recipients))
        insert(userId, companyId, kind, l10n::quoteDecidedTitle(lang, accepted, number), body(lang),
               Json{{"quote_id", quoteId.toStdString()}});
}

void Notifier::publish()
{
    // The queue is emptied before the realtime check, so without a Realtime the rows are dropped
    // instead of piling up, and a second publish() does not send them again.
    const QList<Json> rows = std::exchange(m_pending, {});
    if (!m_realtime)
        return;
    m_realtime->notifyCommitted(rows);
}

} // namespace mirovel::backend
