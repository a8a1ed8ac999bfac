/*
 * Keeps outgoing mails as rows of mail_queue and moves them through their states. enqueue writes
 * them as pending, claim marks a batch as sending, and deliverDue hands each one to the transport
 * and lets settle record the outcome: sent, failed, or pending again with a later due time.
 * Claiming and settling are separate transactions with the sending between them, so a slow mail
 * server does not hold the store's write turn. The status and claimed_at columns are what keep
 * several senders apart and let an abandoned claim be found again.
 */
#include "backend/mail_queue.h"

#include "backend/rows.h"
#include "backend/store.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcMailQueue, "mirovel.backend.mailqueue")

namespace {

std::string queueText(const QString &value)
{
    return value.toStdString();
}

} // namespace

bool MailQueue::isSuppressed(Store &store, const QString &email)
{
    StoreQuery found = store.exec(QStringLiteral("SELECT 1 FROM mail_suppressions WHERE email = ?"), {email});
    return found.next();
}

void MailQueue::enqueue(Store &store, const QList<MailMessage> &messages)
{
    // One due time serves the whole list and equals the present, so the mails can be claimed at
    // once; claim breaks the tie by id.
    const std::string due = queueText(Store::timestampText(store.now()));
    QList<Json> rows;
    rows.reserve(messages.size());
    for (const MailMessage &message : messages)
        rows.append(Json{{"to_address", queueText(message.to)},
                         {"reply_to", message.replyTo.isEmpty() ? Json() : Json(queueText(message.replyTo))},
                         {"subject", queueText(message.subject)},
                         {"body_text", queueText(message.text)},
                         {"body_html", message.html.isEmpty() ? Json() : Json(queueText(message.html))},
                         {"status", "pending"},
                         {"attempts", 0},
                         {"next_attempt_at", due}});
    insertRows(store, QStringLiteral("mail_queue"), rows);
}

QList<MailQueue::Claimed> MailQueue::claim(Store &store, int batch)
{
    // One reading of the clock serves every step below. A stale row taken back by the first update
    // kept its old next_attempt_at, which has already passed, so the same call can claim it again.
    // Its attempts count stays raised: an interrupted try counts as a try.
    const QDateTime now = store.now();
    return store.transaction([&] {
        // A claim whose sender stopped before it settled the row goes back to the queue.
        store.exec(QStringLiteral("UPDATE mail_queue SET status = 'pending', claimed_at = NULL "
                                  "WHERE status = 'sending' AND claimed_at <= ?"),
                   {Store::timestampText(now.addSecs(-60 * kStaleClaimMinutes))});
        store.exec(QStringLiteral("DELETE FROM mail_queue WHERE status = 'sent' AND sent_at <= ?"),
                   {Store::timestampText(now.addDays(-kKeepSentDays))});
        // One statement takes the rows: on PostgreSQL rows another sender holds are skipped, and
        // the outer condition is checked again on the row as that sender left it; SQLite has one
        // writer at a time.
        const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
        // The placeholders are claimed_at, the due limit and the batch size, in that order.
        // Counting the attempt here, before sending, means a sender that dies midway has still
        // used one up. ORDER BY decides which rows are taken, not the order in which RETURNING
        // lists them.
        StoreQuery taken = store.exec(
            QStringLiteral(
                "UPDATE mail_queue SET status = 'sending', claimed_at = ?, attempts = attempts + 1 "
                "WHERE status = 'pending' AND id IN (SELECT id FROM mail_queue "
                "WHERE status = 'pending' AND next_attempt_at <= ? "
                "ORDER BY next_attempt_at, id LIMIT ?%1) "
                "RETURNING id, to_address, reply_to, subject, body_text, body_html, attempts")
                .arg(postgres ? QStringLiteral(" FOR UPDATE SKIP LOCKED") : QString()),
            {Store::timestampText(now), Store::timestampText(now), batch});
        QList<Claimed> claimed;
        while (taken.next()) {
            Claimed mail;
            mail.id = taken.value(0).toString();
            mail.message.to = taken.value(1).toString();
            mail.message.replyTo = taken.value(2).toString();
            mail.message.subject = taken.value(3).toString();
            mail.message.text = taken.value(4).toString();
            mail.message.html = taken.value(5).toString();
            mail.attempts = taken.value(6).toInt();
            claimed.append(std::move(mail));
        }
        return claimed;
    });
}

MailQueue::Round MailQueue::deliverDue(Store &store, MailTransport &transport, int batch,
                                       std::chrono::milliseconds budget)
{
    // The check below counts 'sending' rows too: a claim left by a stopped sender must still lead
    // to claim, which is what takes it back.
    Round round;
    // Most rounds find nothing: a read answers that without taking the write turn.
    if (!store.exec(QStringLiteral("SELECT 1 FROM mail_queue WHERE status IN ('pending', 'sending') LIMIT 1"))
             .next())
        return round;
    QElapsedTimer clock;
    clock.start();
    // The budget is looked at between batches, so a claimed batch is worked through even when time
    // runs out, and a budget of zero claims nothing.
    while (clock.elapsed() < budget.count()) {
        const QList<Claimed> claimed = claim(store, batch);
        if (claimed.isEmpty())
            break;
        for (const Claimed &mail : claimed) {
            // Listed after it was queued: dropped without a try.
            if (isSuppressed(store, mail.message.to)) {
                store.transaction(
                    [&] { store.exec(QStringLiteral("DELETE FROM mail_queue WHERE id = ?"), {mail.id}); });
                ++round.suppressed;
                continue;
            }
            QString error;
            // A failure becomes text instead of leaving the loop, so one refused mail does not
            // hold up the rest of the batch. settle reads an empty text as success.
            try {
                transport.send(mail.message);
            } catch (const MailError &failure) {
                error = QString::fromUtf8(failure.what());
            } catch (const std::exception &failure) {
                error = QString::fromUtf8(failure.what());
            }
            // Read again after the send, which may have taken seconds, so that sent_at and the
            // retry pause count from the end of the try.
            const QDateTime now = store.now();
            // Each outcome is written in a transaction of its own, through the store's write turn.
            store.transaction([&] { settle(store, mail, error, now, round); });
        }
    }
    return round;
}

void MailQueue::settle(Store &store, const Claimed &mail, const QString &error, const QDateTime &now,
                       Round &round)
{
    if (error.isEmpty()) {
        store.exec(QStringLiteral("UPDATE mail_queue SET status = 'sent', sent_at = ?, claimed_at = NULL, "
                                  "last_error = NULL WHERE id = ?"),
                   {Store::timestampText(now), mail.id});
        ++round.sent;
    } else if (mail.attempts >= kAttempts) {
        // A failed row stays in the table with its reason: claim neither picks it up nor deletes
        // it, unlike old sent rows.
        store.exec(QStringLiteral("UPDATE mail_queue SET status = 'failed', claimed_at = NULL, "
                                  "last_error = ? WHERE id = ?"),
                   {error.left(500), mail.id});
        // The transport's text names no address and no content.
        qCWarning(lcMailQueue).noquote()
            << "operator mail failed after" << mail.attempts << "attempts:" << error;
        ++round.failed;
    } else {
        // attempts already includes the try that just failed, so the first failure has 1 and reads
        // entry 0, the second reads entry 1. This branch runs only below kAttempts, so the highest
        // entry read is kAttempts - 2.
        const int pause = kRetryMinutes[std::min(mail.attempts, kAttempts - 1) - 1];
        store.exec(QStringLiteral("UPDATE mail_queue SET status = 'pending', claimed_at = NULL, "
                                  "next_attempt_at = ?, last_error = ? WHERE id = ?"),
                   {Store::timestampText(now.addSecs(60 * pause)), error.left(500), mail.id});
        ++round.retried;
    }
}

} // namespace mirovel::backend
