#include "backend/api_error.h"
#include "backend/bound_lists.h"
#include "backend/email_address.h"
#include "backend/json_text.h"
#include "backend/mail_queue.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/rate_limit.h"
#include "backend/rows.h"
#include "backend/store.h"
#include "engine/text_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace mirovel::backend {

namespace {

constexpr int kAddressesPerCall = 500;
constexpr int kRecipientsPerDay = 5000;
constexpr auto kShortText = qsizetype(engine::textBounds::heading);

/** The text of one recipient's mail: "{name}" becomes the name; with no name known it goes with the
 *  one blank before it, so "Përshëndetje {name}," reads "Përshëndetje,". */
QString withRecipientName(const QString &body, const QString &name)
{
    static const QRegularExpression placeholder(QStringLiteral(" ?\\{name\\}"));
    if (name.isEmpty())
        return QString(body).remove(placeholder);
    return QString(body).replace(QStringLiteral("{name}"), name);
}

/** The HTML part: every line of the text escaped in its own paragraph, then the button, a link
 *  labelled with the button's text, only when both are given; a link alone is a plain last line. */
QString operatorMailHtml(const QString &text, const QString &button, const QString &link)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><body>");
    for (const QString &line : text.split(QLatin1Char('\n')))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    if (!link.isEmpty() && !button.isEmpty())
        html += QStringLiteral(
                    "<p><a href=\"%1\" style=\"display:inline-block;padding:10px 18px;"
                    "background:#2563EB;color:#ffffff;border-radius:8px;text-decoration:none\">%2</a></p>")
                    .arg(link.toHtmlEscaped(), button.toHtmlEscaped());
    else if (!link.isEmpty())
        html += QStringLiteral("<p>") + link.toHtmlEscaped() + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

QString operatorMailText(const QString &text, const QString &button, const QString &link)
{
    if (link.isEmpty())
        return text;
    return text + QStringLiteral("\n\n") + (button.isEmpty() ? link : button + QStringLiteral(": ") + link);
}

} // namespace

Json Procedures::adminSendEmail(Context &context)
{
    requireOperator(context);
    const Json &list = context.params["p_emails"];
    if (!list.is_array())
        throw wrongKind("p_emails", "list");
    if (list.size() > kAddressesPerCall)
        throw ApiError::validationFailed(QStringLiteral("At most 500 addresses a call"));
    // Subjects go into a mail header: line breaks become blanks.
    QString subject = textParam(context.params, "p_subject").trimmed();
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\t]+"));
    subject.replace(lineBreaks, QStringLiteral(" "));
    const QString body = textParam(context.params, "p_body");
    const QString button = textParam(context.params, "p_button").trimmed();
    const QString link = textParam(context.params, "p_link").trimmed();
    const QString audience = textParam(context.params, "p_audience").trimmed();
    if (subject.isEmpty() || characterCount(subject) > kShortText)
        throw ApiError::validationFailed(QStringLiteral("The subject must hold 1 to 200 characters"));
    if (characterCount(body) > bounds::freeText)
        throw ApiError::validationFailed(QStringLiteral("The text holds at most 20000 characters"));
    if (characterCount(button) > kShortText || characterCount(audience) > kShortText)
        throw ApiError::validationFailed(
            QStringLiteral("The button and the audience hold at most 200 characters"));
    if (!link.isEmpty() && (characterCount(link) > qsizetype(engine::textBounds::link) ||
                            !engine::isWebLink(link.toStdString())))
        throw ApiError::validationFailed(QStringLiteral("The link must be an http or https address"));

    // Addresses that are no addresses, repeats (addresses are compared lower-cased) and suppressed
    // ones are dropped; none of them counts against the day's limit.
    QStringList emails;
    QSet<QString> seen;
    for (const Json &entry : list) {
        if (!entry.is_string())
            continue;
        const auto email = normalizedEmail(textOf(entry));
        if (!email || seen.contains(*email))
            continue;
        seen.insert(*email);
        emails << *email;
    }
    QSet<QString> suppressed;
    forEachChunk(m_store, QStringLiteral("SELECT email FROM mail_suppressions WHERE email IN (%1)"), emails,
                 {}, [&](StoreQuery &row) { suppressed.insert(row.value(0).toString()); });
    emails.removeIf([&](const QString &email) { return suppressed.contains(email); });

    // The day's count across all operators, taken before anything is queued; a call that would pass
    // it is refused whole. The key's lock holds concurrent calls back until this one commits.
    const QString dayKey = QStringLiteral("operator-mail:") + today().toString(Qt::ISODate);
    if (const QString lock = m_store.dialect().keyLock(); !lock.isEmpty())
        m_store.exec(lock, {dayKey});
    if (RateLimit::count(m_store, dayKey, 2 * 86400) + emails.size() > kRecipientsPerDay)
        throw ApiError::rateLimit();
    if (!emails.isEmpty())
        RateLimit::record(m_store, dayKey, 2 * 86400, int(emails.size()));

    // A recipient's name: the account's, else a market lead's, else a website contact's.
    QHash<QString, QString> names;
    auto nameFrom = [&](const QString &sql) {
        forEachChunk(m_store, sql, emails, {}, [&](StoreQuery &row) {
            const QString email = row.value(0).toString().trimmed().toLower();
            const QString name = row.value(1).toString().trimmed();
            if (!name.isEmpty() && !names.contains(email))
                names.insert(email, name);
        });
    };
    nameFrom(QStringLiteral("SELECT email, full_name FROM profiles WHERE email IN (%1)"));
    nameFrom(QStringLiteral("SELECT lower(email), name FROM leads WHERE lower(email) IN (%1)"));
    nameFrom(QStringLiteral("SELECT lower(email), name FROM site_contacts WHERE lower(email) IN (%1)"));

    QList<MailMessage> mails;
    mails.reserve(emails.size());
    for (const QString &email : emails) {
        MailMessage mail;
        mail.to = email;
        const QString name = names.value(email);
        // A name holds no line break that could reach the header; the transport also refuses one.
        mail.subject = withRecipientName(subject, QString(name).replace(lineBreaks, QStringLiteral(" ")));
        const QString text = withRecipientName(body, name);
        mail.text = operatorMailText(text, button, link);
        mail.html = operatorMailHtml(text, button, link);
        mails.append(std::move(mail));
    }
    MailQueue::enqueue(m_store, mails);

    const QString now = Store::timestampText(m_store.now());
    forEachChunk(
        m_store,
        QStringLiteral("UPDATE profiles SET emails = emails + 1, emailed_at = ? WHERE email IN (%1)"), emails,
        {now});
    logSentMessage(context, "email", subject, audience, emails.size());
    return Json{{"queued", emails.size()}};
}

} // namespace mirovel::backend
