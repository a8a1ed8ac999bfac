#pragma once

#include "engine/json.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

namespace mirovel::data {
class OperatorCalls;
}

namespace mirovel::shared {
class ActionScope;
}

namespace mirovel::features::admin {

class AdminPage;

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

/** The back office's failure text: the shared one in the operator's language, then the error's own
 *  text in parentheses. */
QString adminFailure(const std::exception &error);

/** A sending that failed after earlier batches went out: how many recipients the service queued
 *  before, and the failure's text. */
struct PartlySent : std::exception
{
    PartlySent(qint64 queued, QString failure) : queued(queued), failure(std::move(failure)) {}
    const char *what() const noexcept override { return "partly sent"; }
    qint64 queued;
    QString failure;
};

/** Sends the mail to the recipients in batches of 500, one call after the other; the number the
 *  service queued. A failure of the first call is thrown as it is, a later one as PartlySent. */
QCoro::Task<qint64> sendInBatches(shared::ActionScope &scope, data::OperatorCalls &calls,
                                  QStringList recipients, OperatorMail mail);

/** The toast of a sending cut short: the failure and how many the earlier batches reached. */
QString partlySentText(const PartlySent &sent);

/** Runs a mail to the recipients as the page's action: on success the page reloads and toasts
 *  `doneText` of the number queued; a sending cut short reloads too and says how many it reached. */
void runMail(AdminPage &page, QStringList recipients, OperatorMail mail,
             std::function<QString(qint64)> doneText);

} // namespace mirovel::features::admin
