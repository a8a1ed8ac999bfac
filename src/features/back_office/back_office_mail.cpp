/*
 * Collects an operator's mail in a form, sends it in batches and reports how far the sending got.
 * runMail starts a page action, which awaits sendInBatches; that makes one call per batch,
 * strictly one after another, and adds up the numbers the service reports. A failure after
 * something was accepted travels as PartlySent, carrying the count so far, and becomes a toast in
 * runMail. Other failures leave the sending as they were thrown. askMail stands apart: it returns
 * the filled-in mail and sends nothing.
 */
#include "features/back_office/back_office_mail.h"

#include "data/operator_calls.h"
#include "engine/text_rules.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_values.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/form.h"
#include "shared/run_action.h"
#include "shared/toast.h"

#include <memory>

namespace mirovel::features::back_office {

namespace {

Json textOrNull(const QString &text)
{
    // A default-built Json is null, which differs from the empty string the call would otherwise
    // receive.
    return text.isEmpty() ? Json() : Json(text.toStdString());
}

// std::nullopt means the value passes; a returned text is the problem to show.
std::optional<QString> mailLinkProblem(const QVariant &value)
{
    if (engine::isWebLink(value.toString().toStdString()))
        return std::nullopt;
    return QStringLiteral("Lidhja duhet të jetë adresë interneti me http:// ose https://.");
}

} // namespace

Json OperatorMail::params(const QStringList &batch) const
{
    Json emails = Json::array();
    for (const QString &address : batch)
        emails.push_back(address.toStdString());
    return Json{{"p_emails", std::move(emails)}, {"p_subject", subject.toStdString()},
                {"p_body", body.toStdString()},  {"p_button", textOrNull(button)},
                {"p_link", textOrNull(link)},    {"p_audience", audience.toStdString()}};
}

QCoro::Task<std::optional<OperatorMail>> askMail(QWidget *context, qsizetype recipients, QString bodyLabel,
                                                 QString body, MailTexts texts, QString linkHint)
{
    shared::FormOptions options;
    options.initial = {{QStringLiteral("subject"), texts.subject},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("button"), texts.button},
                       {QStringLiteral("link"), texts.link}};
    options.saveLabel = QStringLiteral("Dërgo");
    // The service's own bounds and link rule: what it would refuse is marked here, before anything
    // is sent, and the texts stay in the form.
    const QList<shared::F> fields{
        shared::F{.key = QStringLiteral("subject"),
                  .label = QStringLiteral("Tema"),
                  .required = true,
                  .maxLength = engine::textBounds::heading},
        shared::F{.key = QStringLiteral("body"),
                  .label = bodyLabel,
                  .kind = shared::FKind::multiline,
                  .required = true},
        shared::F{.key = QStringLiteral("button"),
                  .label = QStringLiteral("Butoni (opsional)"),
                  .half = true,
                  .maxLength = engine::textBounds::heading},
        shared::F{.key = QStringLiteral("link"),
                  .label = QStringLiteral("Lidhja e butonit"),
                  .hint = linkHint,
                  .half = true,
                  .maxLength = engine::textBounds::link,
                  .check = mailLinkProblem},
    };
    const QString title = QStringLiteral("E-mail · %1 marrës").arg(recipients);
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(context, fields, title, options);
    if (!values)
        co_return std::nullopt;
    OperatorMail mail;
    mail.subject = values->value(QStringLiteral("subject")).toString();
    mail.body = values->value(QStringLiteral("body")).toString();
    mail.button = values->value(QStringLiteral("button")).toString();
    mail.link = values->value(QStringLiteral("link")).toString();
    co_return mail;
}

QString adminFailure(const std::exception &error)
{
    return shared::errorText(l10n::currentS(), error);
}

// Walks the list in steps of kMailBatch: 1200 recipients make calls with 500, 500 and 200
// addresses, since mid() stops at the end of the list. An empty list makes no call and gives 0.
// Recipients and mail are taken by value, so the coroutine's frame keeps them across each
// suspension.
QCoro::Task<qint64> sendInBatches(shared::ActionScope &scope, MailCall send, QStringList recipients,
                                  OperatorMail mail, BatchAccepted accepted)
{
    qint64 queued = 0;
    for (qsizetype from = 0; from < recipients.size(); from += kMailBatch) {
        const QStringList batch = recipients.mid(from, kMailBatch);
        // Tells a refused call from a failure that came after the service had taken the batch.
        bool sent = false;
        QString failure;
        QString error;
        try {
            const Json reply = co_await scope.wait(send(mail.params(batch)));
            sent = true;
            // Counted before `accepted` runs, so that if it fails, PartlySent already includes
            // this batch.
            queued += adminInt(adminField(reply, "queued"));
            if (accepted)
                co_await scope.wait(accepted(batch));
        } catch (const shared::PageGone &) {
            // Passed on untouched ahead of the general handler, so it is never reported as a
            // partial sending.
            throw;
        } catch (const std::exception &caught) {
            // Nothing went out yet: the failure is the whole sending's.
            if (from == 0 && !sent)
                throw;
            // Reached when an earlier batch went out or this one did: a failed second call after
            // 500 queued throws PartlySent with 500.
            failure = adminFailure(caught);
            error = failure;
        }
        if (!failure.isEmpty())
            throw PartlySent(queued, failure, error);
    }
    co_return queued;
}

QCoro::Task<qint64> sendInBatches(shared::ActionScope &scope, data::OperatorCalls &calls,
                                  QStringList recipients, OperatorMail mail)
{
    // The lambda keeps a pointer, so `calls` must outlive the whole sending.
    data::OperatorCalls *procedures = &calls;
    const MailCall send = [procedures](Json params) {
        return procedures->call(QStringLiteral("admin_send_email"), std::move(params));
    };
    co_return co_await sendInBatches(scope, send, std::move(recipients), std::move(mail));
}

QString partlySentText(const PartlySent &sent)
{
    return sent.failure + QStringLiteral(" Më parë u dërgua te %1 marrës.").arg(sent.queued);
}

void runMail(AdminPage &page, QStringList recipients, OperatorMail mail,
             std::function<QString(qint64)> doneText)
{
    // Shared between the action, which writes the number, and `done`, which reads it; both can run
    // after runMail has returned.
    auto queued = std::make_shared<qint64>(0);
    AdminPage *target = &page;
    shared::ActionOptions options;
    options.failureText = adminFailure;
    options.done = [target, queued, doneText] {
        target->reload();
        shared::showMToast(target, doneText(*queued));
    };
    // The lambda below is a coroutine that reads its captures after suspending, so the closure
    // must stay alive until it ends.
    shared::runAction(
        &page,
        [target, recipients, mail, queued](shared::ActionScope &scope) -> QCoro::Task<> {
            try {
                *queued = co_await sendInBatches(scope, target->calls(), recipients, mail);
            } catch (const PartlySent &sent) {
                // What went out is in the log now: the page shows it, and the toast says how far it got.
                target->reload();
                shared::showMToast(target, partlySentText(sent), true);
                shared::ActionScope::stop();
            }
        },
        options);
}

} // namespace mirovel::features::back_office
