#pragma once

#include "backend/mail.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>

namespace mirovel::backend {

class Store;

/** The operators' mail queue: mails are queued inside the procedure's transaction and delivered
 *  later by a sender that every service instance runs, outside any transaction. Rows are claimed
 *  in one atomic update, so two senders on one database never take the same mail; a claim left
 *  by a stopped sender is released after ten minutes. A mail that fails is tried again after 1,
 *  5 and 30 minutes and marked failed after its fourth attempt. Addresses in mail_suppressions
 *  are never mailed: they are checked when queueing and again before each delivery. */
class MailQueue
{
public:
    /** Pauses after the first, second and third failed attempt. */
    static constexpr int kRetryMinutes[] = {1, 5, 30};
    static constexpr int kAttempts = 4;
    static constexpr int kStaleClaimMinutes = 10;
    static constexpr int kKeepSentDays = 30;

    /** True when the address (already normalised) is on the suppression list. */
    static bool isSuppressed(Store &store, const QString &email);

    /** Queues the mails as pending, due at once, many to a statement; inside the caller's
     *  transaction. Attachments are not queued. */
    static void enqueue(Store &store, const QList<MailMessage> &messages);

    /** What one sender's round did. */
    struct Round
    {
        int sent = 0;
        int retried = 0;
        int failed = 0;
        int suppressed = 0;
        int claimed() const { return sent + retried + failed + suppressed; }
    };

    /** Claims up to `batch` due mails at a time and delivers them through `transport`, one claim
     *  after another, until none is due or `budget` has passed (then the rest waits for the next
     *  round). Never throws for a mail that fails: its row records the outcome. */
    static Round deliverDue(Store &store, MailTransport &transport, int batch = 50,
                            std::chrono::milliseconds budget = std::chrono::seconds(2));

private:
    struct Claimed
    {
        QString id;
        MailMessage message;
        int attempts = 0;
    };
    /** Releases stale claims, then claims due rows in one update; the claimed rows. */
    static QList<Claimed> claim(Store &store, int batch);
    /** Records the outcome of one delivery: sent, due again later, or failed for good. */
    static void settle(Store &store, const Claimed &mail, const QString &error, const QDateTime &now,
                       Round &round);
};

} // namespace mirovel::backend
