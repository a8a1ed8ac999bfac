/*
 * Gives back office dialogs their card width and asks yes-or-no questions, suspending the caller
 * until the dialog has been answered or closed.
 */
#include "features/back_office/back_office_dialog.h"

#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

namespace mirovel::features::back_office {

void AdminDialogBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The enclosing dialog is looked up on showing, once the body sits inside it; without one the
    // width is not applied.
    if (shared::MDialog *dialog = shared::MDialog::of(this))
        dialog->setCardWidth(m_cardWidth);
}

QCoro::Task<bool> adminConfirm(QWidget *context, QString title, QString body, QString action)
{
    auto *text = new shared::MLabel(body, theme::MText::body(), theme::ColorRole::ink2);
    text->setWordWrap(true);
    const QList<QWidget *> actions{
        shared::answerButton(QStringLiteral("Anulo"), shared::MButtonKind::secondary,
                             QStringLiteral("adminConfirmNo"), false),
        shared::answerButton(action, shared::MButtonKind::accent, QStringLiteral("adminConfirmYes"), true)};
    const std::optional<bool> yes = co_await shared::showMDialog<bool>(context, text, title, actions);
    // A dialog closed without an answer gives an empty optional, which counts as no.
    co_return yes &&*yes;
}

} // namespace mirovel::features::back_office
