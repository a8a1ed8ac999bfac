#include "backend/quote_mail.h"

#include "backend/api_error.h"
#include "backend/base64.h"
#include "backend/email_address.h"
#include "backend/json_text.h"
#include "backend/procedures.h"
#include "backend/rate_limit.h"
#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "engine/document_names.h"
#include "engine/quote_status.h"
#include "l10n/service_texts.h"

#include <QLoggingCategory>
#include <QStringList>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcQuoteMail, "mirovel.backend.quote_mail")

namespace {

QString withoutLineBreaks(QString text)
{
    text.replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QString());
    return text;
}

constexpr qsizetype kMaxMessage = 5000;
constexpr qsizetype kMaxPdf = 10 * 1024 * 1024;

/** A refusal that names the parameter and never repeats what was sent in it. */
ApiError badQuoteMailParam(const char *param, const char *rule)
{
    return ApiError::validationFailed(QStringLiteral("%1 %2").arg(QLatin1String(param), QLatin1String(rule)));
}

/** The recipient: one address, trimmed. */
QString quoteMailRecipient(const Json &value)
{
    if (!value.is_string())
        throw badQuoteMailParam("p_to", "must be one e-mail address");
    const QString raw = textOf(value);
    // Letters beyond ASCII would reach the mail as other characters, to somebody else.
    if (!isAscii(raw))
        throw ApiError::emailAddressBad();
    // One address only: a comma or a line break would add recipients or headers of the sender's own.
    if (raw.contains(QLatin1Char(',')) || raw.contains(QLatin1Char('\r')) ||
        raw.contains(QLatin1Char('\n')) || !normalizedEmail(raw))
        throw badQuoteMailParam("p_to", "must be one e-mail address");
    return raw.trimmed();
}

std::optional<QString> quoteMailMessage(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string() || textOf(value).size() > kMaxMessage)
        throw badQuoteMailParam("p_message", "must be null or text of at most 5000 characters");
    return textOf(value);
}

QByteArray quoteMailPdf(const Json &value)
{
    const auto refuse = [] {
        return badQuoteMailParam("p_pdf", "must be a PDF of at most 10 MiB in base64");
    };
    if (!value.is_string())
        throw refuse();
    const std::string &text = value.get_ref<const std::string &>();
    // Refused before decoding when the text alone is too long for 10 MiB.
    if (qsizetype(text.size()) > (kMaxPdf + 2) / 3 * 4)
        throw refuse();
    const std::optional<QByteArray> decoded =
        decodeBase64(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!decoded || decoded->size() > kMaxPdf || !decoded->startsWith("%PDF-"))
        throw refuse();
    return *decoded;
}

/** The company's address for answers, when it holds one. */
QString replyAddress(const Json &company)
{
    const auto address = normalizedEmail(textOf(company, "email"));
    return address ? *address : QString();
}

} // namespace

QString quoteMailLanguage(const QString &code)
{
    return l10n::readerLang(code).code();
}

MailMessage quoteMail(const QuoteMailContent &content)
{
    const l10n::Lang lang = l10n::readerLang(content.language);
    const QString company = withoutLineBreaks(content.company).trimmed();
    MailMessage mail;
    mail.subject = l10n::quoteMailSubject(lang, withoutLineBreaks(content.number), company);
    mail.fromName = company;

    QStringList text{mail.subject};
    QString html = QStringLiteral("<!DOCTYPE html><html><body><p>") + mail.subject.toHtmlEscaped() +
                   QStringLiteral("</p>");
    if (content.message) {
        text << *content.message;
        QString escaped = content.message->toHtmlEscaped();
        escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += QStringLiteral("<p>") + escaped + QStringLiteral("</p>");
    }
    if (!content.portalLink.isEmpty()) {
        const QString line = l10n::quotePortalLine(lang);
        text << line + QLatin1Char('\n') + content.portalLink;
        const QString link = content.portalLink.toHtmlEscaped();
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("<br><a href=\"") + link +
                QStringLiteral("\">") + link + QStringLiteral("</a></p>");
    }
    mail.text = text.join(QStringLiteral("\n\n"));
    mail.html = html + QStringLiteral("</body></html>");
    mail.attachments.append(
        {QString::fromStdString(engine::documentFileName("oferta-", content.number.toStdString())),
         "application/pdf", content.pdf});
    return mail;
}

QString Procedures::portalLinkBase() const
{
    QString base = m_settings.webAppUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

Json Procedures::portalBase(Context &)
{
    const QString base = portalLinkBase();
    if (base.isEmpty())
        return nullptr;
    return base.toStdString();
}

Json Procedures::sendQuoteEmail(Context &context)
{
    const Json quote = quoteOfSeller(context, QStringLiteral("send_quote_email"));
    const QString to = quoteMailRecipient(context.params["p_to"]);
    const std::optional<QString> message = quoteMailMessage(context.params["p_message"]);
    const QByteArray pdf = quoteMailPdf(context.params["p_pdf"]);
    const Json &lang = context.params["p_lang"];
    const QString language = quoteMailLanguage(lang.is_string() ? textOf(lang) : QString());

    const QString quoteId = textOf(quote["id"]);
    const QString companyId = textOf(quote["company_id"]);
    const Json company =
        selectRowBy(m_store, QStringLiteral("companies"), QStringLiteral("id"), companyId.toStdString());

    // The day's slot is taken before the send, under the key's lock, so that two calls at the last
    // slot send one mail; a send that fails gives it back.
    const QString counter = QStringLiteral("quote-mail:%1:%2").arg(companyId, today().toString(Qt::ISODate));
    step(QStringLiteral("send_quote_email:slot"));
    const auto slot = RateLimit::take(m_store, counter, {{2 * 86400, m_settings.quoteEmailsPerDay}});
    if (!slot)
        return Json{{"ok", false}, {"code", "limit"}};

    QuoteMailContent content;
    content.language = language;
    content.number = textOf(quote["number"]);
    content.company = textOf(company, "name");
    content.message = message;
    const QString base = portalLinkBase();
    const QString token = textOf(quote, "public_token");
    if (!base.isEmpty() && !token.isEmpty())
        content.portalLink = base + QStringLiteral("/?oferta=") + token;
    content.pdf = pdf;
    MailMessage mail = quoteMail(content);
    mail.to = to;
    mail.replyTo = replyAddress(company);

    // Sent once the slot is committed, outside any transaction: a slow mail server holds no lock.
    const Caller caller = context.caller;
    context.afterCommit.append([this, mail, counter, at = *slot, quoteId, companyId, caller](Json &reply) {
        try {
            m_mail.send(mail);
        } catch (const std::exception &error) {
            // Neither the address nor the mail reaches the log; the error texts of the transports
            // name the step that failed.
            qCWarning(lcQuoteMail) << "quote mail not sent:" << error.what();
            RateLimit::giveBack(m_store, counter, at);
            reply = Json{{"ok", false}, {"code", "send_failed"}};
            return;
        }
        m_store.transaction([&] {
            insertRow(m_store, QStringLiteral("quote_emails"),
                      Json{{"company_id", companyId.toStdString()},
                           {"quote_id", quoteId.toStdString()},
                           {"to_address", mail.to.toStdString()},
                           {"created_by", caller.userId.toStdString()}});
            // A draft that went out is sent, at the service's time; its customer link works from now.
            const std::string_view draft = engine::name(engine::QuoteStatus::draft);
            const int sent =
                updateRows(m_store, QStringLiteral("quotes"),
                           Json{{"status", engine::name(engine::QuoteStatus::sent)},
                                {"sent_at", Store::timestampText(m_store.now()).toStdString()}},
                           QStringLiteral("id = ? AND status = ?"),
                           {quoteId, QString::fromLatin1(draft.data(), qsizetype(draft.size()))});
            logActivity(caller, companyId, "quote", "sent", quoteId);
            if (sent > 0)
                logActivity(caller, companyId, "quote", "updated", quoteId);
        });
        reply = Json{{"ok", true}};
    });
    return Json{{"ok", true}};
}

} // namespace mirovel::backend
