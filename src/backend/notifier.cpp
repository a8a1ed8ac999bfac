#include "backend/notifier.h"

#include "backend/realtime.h"
#include "backend/rows.h"
#include "backend/store.h"

#include <QSqlQuery>

namespace mirovel::backend {
namespace {

QString inLocale(const QString &locale, const char *sq, const char *en, const char *sr)
{
    if (locale == QLatin1String("sq"))
        return QString::fromUtf8(sq);
    if (locale == QLatin1String("sr"))
        return QString::fromUtf8(sr);
    return QString::fromUtf8(en);
}

/** The (user id, locale) pairs a recipients' query found, read out before anything is inserted. */
QList<std::pair<QString, QString>> readRecipients(StoreQuery &recipients)
{
    QList<std::pair<QString, QString>> targets;
    while (recipients.next())
        targets.append({recipients.value(0).toString(), recipients.value(1).toString()});
    return targets;
}

} // namespace

QString roleLabel(const QString &role, const QString &locale)
{
    struct Label
    {
        const char *role, *sq, *en, *sr;
    };
    static const Label labels[] = {
        {"owner", "Pronar", "Owner", "Vlasnik"},
        {"admin", "Administrator", "Admin", "Administrator"},
        {"sales", "Shitje", "Sales", "Prodaja"},
        {"production", "Prodhim", "Production", "Proizvodnja"},
        {"field", "Terren", "Field", "Teren"},
        {"accountant", "Financa", "Accountant", "Finansije"},
        {"partner", "Partner (rishitës)", "Partner (reseller)", "Partner"},
    };
    for (const Label &label : labels)
        if (role == QLatin1String(label.role))
            return inLocale(locale, label.sq, label.en, label.sr);
    return role;
}

Notifier::Notifier(Store &store, Realtime *realtime) : m_store(store), m_realtime(realtime) {}

Json Notifier::insert(const QString &userId, const QString &companyId, const QString &kind,
                      const QString &title, const QString &body, const Json &data)
{
    Json row = insertRow(m_store, QStringLiteral("notifications"),
                         Json{{"user_id", userId.toStdString()},
                              {"company_id", companyId.isEmpty() ? Json() : Json(companyId.toStdString())},
                              {"kind", kind.toStdString()},
                              {"title", title.toStdString()},
                              {"body", body.toStdString()},
                              {"data", data}});
    m_pending.append(row);
    return row;
}

void Notifier::memberJoined(const QString &companyId, const QString &newUserId, const QString &role)
{
    QString name;
    StoreQuery member =
        m_store.exec(QStringLiteral("SELECT full_name, email FROM profiles WHERE id = ?"), {newUserId});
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
    for (const auto &[userId, locale] : readRecipients(recipients))
        insert(userId, companyId, QStringLiteral("member_joined"),
               inLocale(locale, "Anëtar i ri në ekip", "New team member", "Novi član tima"),
               name + QStringLiteral(" · ") + roleLabel(role, locale),
               Json{{"user_id", newUserId.toStdString()}});
}

void Notifier::quoteDecided(const QString &companyId, const QString &quoteId, const QString &author,
                            bool accepted, const QString &number, const QString &body)
{
    StoreQuery recipients = m_store.exec(
        QStringLiteral(
            "SELECT m.user_id, p.locale FROM memberships m JOIN profiles p ON p.id = m.user_id "
            "WHERE m.company_id = ? AND m.is_active = ? AND (m.role IN ('owner', 'admin', 'sales') "
            "OR m.user_id = ?) ORDER BY m.user_id"),
        {companyId, sqlBool(m_store, true), author});
    for (const auto &[userId, locale] : readRecipients(recipients)) {
        const QString title =
            accepted ? inLocale(locale, "Oferta %1 u pranua", "Quote %1 accepted", "Ponuda %1 je prihvaćena")
                     : inLocale(locale, "Oferta %1 u refuzua", "Quote %1 declined", "Ponuda %1 je odbijena");
        insert(userId, companyId,
               accepted ? QStringLiteral("quote_accepted") : QStringLiteral("quote_declined"),
               title.arg(number), body, Json{{"quote_id", quoteId.toStdString()}});
    }
}

void Notifier::publish()
{
    const QList<Json> rows = std::exchange(m_pending, {});
    if (!m_realtime)
        return;
    m_realtime->notifyCommitted(rows);
}

} // namespace mirovel::backend
