#include "features/quotes/quote_answers.h"

#include "features/quotes/quotes_texts.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

namespace mirovel::features::quotes {

namespace {

/** A question with its text, "Cancel" and the answer that goes on; true for that answer. */
QCoro::Task<bool> ask(QWidget *context, QString title, QString text, QString yes, QString name)
{
    auto *body = new shared::MLabel(text, theme::MText::body(), theme::ColorRole::ink2);
    body->setObjectName(name + QStringLiteral("Text"));
    body->setWordWrap(true);
    // Named first: GCC 12 miscompiles a braced list inside a co_await expression.
    const QList<QWidget *> answers{
        shared::answerButton(l10n::currentS().cancel(), shared::MButtonKind::secondary,
                             name + QStringLiteral("No"), false),
        shared::answerButton(yes, shared::MButtonKind::accent, name + QStringLiteral("Yes"), true)};
    const std::optional<bool> answer = co_await shared::showMDialog<bool>(context, body, title, answers);
    co_return answer.value_or(false);
}

/** The question of askTakeBack(): who accepted the quote online, when and at what total. */
QString takeBackText(const l10n::S &s, const data::QuoteRow &quote)
{
    const QString date = quote.acceptedAt ? l10n::localDateText(*quote.acceptedAt, s.lang()) : QString();
    const QString total = shared::euro(quote.acceptedTotal.value_or(quote.total));
    return texts::takeBackBody(s, quote.acceptedName.value_or(QString()), date, total);
}

} // namespace

QCoro::Task<bool> askTakeBack(QWidget *context, data::QuoteRow quote)
{
    const l10n::S &s = l10n::currentS();
    // Named first: GCC 12 destroys a temporary of a co_await expression twice when it suspends.
    const QString title = texts::takeBackTitle(s);
    const QString text = takeBackText(s, quote);
    const QString yes = texts::takeBackConfirm(s);
    const QString name = QStringLiteral("takeBack");
    const bool agreed = co_await ask(context, title, text, yes, name);
    co_return agreed;
}

QCoro::Task<bool> askCustomerChange(QWidget *context, data::QuoteRow quote)
{
    const l10n::S &s = l10n::currentS();
    const bool accepted = quote.acceptedOnline();
    // Named first: GCC 12 destroys a temporary of a co_await expression twice when it suspends.
    const QString title = accepted ? texts::takeBackTitle(s) : texts::customerChangeTitle(s);
    QString text = accepted ? takeBackText(s, quote) + QStringLiteral("\n\n") + texts::customerLinkRetired(s)
                            : texts::customerLinkRetired(s);
    // The service opens a declined quote again for the new customer; the decline is not theirs.
    if (quote.status == u"rejected")
        text += QStringLiteral("\n\n") + texts::customerDeclineStays(s);
    const QString yes = accepted ? texts::takeBackConfirm(s) : texts::customerChangeConfirm(s);
    const QString name = accepted ? QStringLiteral("takeBack") : QStringLiteral("customerChange");
    const bool agreed = co_await ask(context, title, text, yes, name);
    co_return agreed;
}

QCoro::Task<bool> askProductionAnyway(QWidget *context, data::QuoteRow quote)
{
    const l10n::S &s = l10n::currentS();
    QString title;
    QString text;
    const bool waiting = quote.status == u"sent" || quote.status == u"viewed";
    const bool pastValidity = quote.validUntil && *quote.validUntil < QDate::currentDate();
    if (quote.status == u"rejected") {
        const QString date = quote.rejectedAt ? l10n::localDateText(*quote.rejectedAt, s.lang()) : QString();
        title = texts::declinedToProductionTitle(s);
        text = texts::declinedToProductionBody(s, date, quote.rejectedReason.value_or(QString()).trimmed());
    } else if (quote.status == u"expired" || (waiting && pastValidity)) {
        // Past its validity by the date, whether or not the hourly sweep has marked it yet.
        title = texts::expiredToProductionTitle(s);
        text = texts::expiredToProductionBody(
            s, quote.validUntil ? l10n::dateText(*quote.validUntil, s.lang()) : QString());
    } else if (waiting) {
        title = texts::unansweredToProductionTitle(s);
        text = texts::unansweredToProductionBody(s);
    } else {
        // An acceptance stands: the customer's own, or the one the shop recorded.
        co_return true;
    }
    const QString yes = s.toProduction();
    const QString name = QStringLiteral("production");
    const bool agreed = co_await ask(context, title, text, yes, name);
    co_return agreed;
}

} // namespace mirovel::features::quotes
