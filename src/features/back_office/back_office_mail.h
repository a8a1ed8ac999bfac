#pragma once

#include "engine/json.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace mirovel::data {
class OperatorCalls;
}

namespace mirovel::shared {
class ActionScope;
}

namespace mirovel::features::back_office {

class AdminPage;

/** Texts a mail form opens with. */
struct MailTexts
{
    QString subject = {};
    QString button = {};
    QString link = {};
};

/** One operator mail as admin_send_email takes it; empty button and link go as null. */
struct OperatorMail
{
    QString subject;
    QString body;
    QString button;
    QString link;
    QString audience;

    /** The parameters of one call for a batch of addresses. */
    Json params(const QStringList &batch) const;
};

/** The addresses a call of admin_send_email takes at most. */
inline constexpr int kMailBatch = 500;

/** Asks for a mail to `recipients` people in the form "E-mail · <n> marrës": subject and body
 *  (labelled `bodyLabel`) required, button and link optional, the link hinted with `linkHint`,
 *  starting from `body` and `texts`. Nothing when cancelled; the audience is left to the caller. */
QCoro::Task<std::optional<OperatorMail>> askMail(QWidget *context, qsizetype recipients, QString bodyLabel,
                                                 QString body, MailTexts texts, QString linkHint);

/** The back office's failure text: the shared one in the operator's language, then the error's own
 *  text in parentheses. */
QString adminFailure(const std::exception &error);

/** A sending that failed after earlier batches went out: how many recipients the service queued
 *  before, the failure's text for the page's toast and the error's own text. */
struct PartlySent : std::exception
{
    PartlySent(qint64 queued, QString failure, QString error)
        : queued(queued), failure(std::move(failure)), error(std::move(error))
    {}
    const char *what() const noexcept override { return "partly sent"; }
    qint64 queued;
    QString failure;
    QString error;
};

/** One call of admin_send_email with a batch's parameters; the service's reply. */
using MailCall = std::function<QCoro::Task<Json>(Json params)>;
/** What follows a batch the service accepted, before the next batch goes (its addresses). */
using BatchAccepted = std::function<QCoro::Task<>(QStringList batch)>;

/** Sends the mail to the recipients in batches of 500, one call after the other; the number the
 *  service queued. After each accepted batch `accepted` (when given) runs with its addresses. A
 *  failure of the first call is thrown as it is; a later call's, or a failure of `accepted` (its
 *  batch went out), as PartlySent. */
QCoro::Task<qint64> sendInBatches(shared::ActionScope &scope, MailCall send, QStringList recipients,
                                  OperatorMail mail, BatchAccepted accepted = {});
/** The same through the operator's procedures. */
QCoro::Task<qint64> sendInBatches(shared::ActionScope &scope, data::OperatorCalls &calls,
                                  QStringList recipients, OperatorMail mail);

/** The toast of a sending cut short: the failure and how many the earlier batches reached. */
QString partlySentText(const PartlySent &sent);

/** Runs a mail to the recipients as the page's action: on success the page reloads and toasts
 *  `doneText` of the number queued; a sending cut short reloads too and says how many it reached. */
void runMail(AdminPage &page, QStringList recipients, OperatorMail mail,
             std::function<QString(qint64)> doneText);

} // namespace mirovel::features::back_office
