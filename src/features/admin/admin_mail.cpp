/*
 * Sends an operator mail to a list of recipients and reports the outcome on the page. runMail
 * starts the page action, sendInBatches makes one service call after another, and a failure after
 * the first batch travels back as PartlySent, so the count already queued is not lost.
 */
#include "features/admin/admin_mail.h"

#include "data/operator_calls.h"
#include "features/admin/admin_page.h"
#include "features/admin/admin_values.h"
#include "l10n/strings_scope.h"
#include "shared/run_action.h"
#include "shared/toast.h"

#include <memory>

namespace mirovel::features::admin {

namespace {

Json textOrNull(const QString &text)
{
    return text.isEmpty() ? Json() : Json(text.toStdString());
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

QString adminFailure(const std::exception &error)
{
    return l10n::currentS().somethingWrong() + QStringLiteral(" (") + QString::fromUtf8(error.what()) +
           QLatin1Char(')');
}

QCoro::Task<qint64> sendInBatches(shared::ActionScope &scope, data::OperatorCalls &calls,
                                  QStringList recipients, OperatorMail mail)
{
    qint64 queued = 0;
    // 1,200 recipients make calls of 500, 500 and 200, as mid() clips at the end. An empty list
    // makes no call and returns 0.
    for (qsizetype from = 0; from < recipients.size(); from += kMailBatch) {
        const Json params = mail.params(recipients.mid(from, kMailBatch));
        Json reply;
        QString failure;
        try {
            reply = co_await scope.wait(calls.call(QStringLiteral("admin_send_email"), params));
        } catch (const shared::PageGone &) {
            // Has its own handler so that a page that is gone is passed on unchanged and never
            // turned into a PartlySent.
            throw;
        } catch (const std::exception &error) {
            if (from == 0)
                throw;
            failure = adminFailure(error);
        }
        // adminFailure's text contains at least its parentheses, so an empty failure means that
        // the call went through.
        if (!failure.isEmpty())
            throw PartlySent(queued, failure);
        // Adds the number the service reports, which need not be the size of the batch.
        queued += adminInt(adminField(reply, "queued"));
    }
    co_return queued;
}

QString partlySentText(const PartlySent &sent)
{
    return sent.failure + QStringLiteral(" Më parë u dërgua te %1 marrës.").arg(sent.queued);
}

void runMail(AdminPage &page, QStringList recipients, OperatorMail mail,
             std::function<QString(qint64)> doneText)
{
    // Shared by the action, which writes the count, and the done handler, which reads it; it must
    // not live in runMail's own frame, because both lambdas are handed on to runAction.
    auto queued = std::make_shared<qint64>(0);
    AdminPage *target = &page;
    shared::ActionOptions options;
    options.failureText = adminFailure;
    options.done = [target, queued, doneText] {
        target->reload();
        shared::showMToast(target, doneText(*queued));
    };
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

} // namespace mirovel::features::admin
