/*
 * Shows a modal form for the PIN and carries out what the user picked. The widgets only build a
 * PinChoice and close the dialog with it; the coroutine waits for that value and then calls the
 * lock, so nothing is stored or cleared while the dialog is open. A dialog closed without a value
 * leaves the lock untouched. The toast comes after the lock's work and only if the calling widget
 * still exists.
 */
#include "features/shell/pin_settings_dialog.h"

#include "app/pin_lock.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

namespace {

// The length limit, the input hints and the validator overlap: the hints only advise an on-screen
// keyboard, while the validator also turns away letters from a hardware keyboard or a paste.
QLineEdit *pinInput(const QString &objectName, QWidget *parent)
{
    auto *input = new QLineEdit(parent);
    input->setObjectName(objectName);
    input->setMaxLength(4);
    input->setEchoMode(QLineEdit::Password);
    input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText);
    // Zero to four digits are accepted so that the field can be empty or half filled while typing;
    // the full length is required by the save button's rule. The input owns the validator.
    input->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), input));
    return input;
}

} // namespace

QCoro::Task<> showPinSettings(QWidget *context, app::PinLock &lock, QString userId)
{
    const l10n::S s = l10n::currentS();
    // The caller may be destroyed while the coroutine is suspended, so it is watched through a
    // QPointer, which turns null then.
    const QPointer<QWidget> caller(context);
    const bool hasPin = lock.has(userId);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *explanation = new shared::MLabel(texts::pinExplanation(s), MText::bodyS(), ColorRole::ink2, body);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    QLineEdit *first = pinInput(QStringLiteral("pinNewInput"), body);
    QLineEdit *second = pinInput(QStringLiteral("pinRepeatInput"), body);
    for (const auto &[input, label] :
         {std::pair{first, texts::pinNewCode(s)}, std::pair{second, texts::pinRepeat(s)}}) {
        layout->addWidget(new shared::MLabel(label, MText::label(), ColorRole::ink2, body));
        layout->addWidget(input);
    }
    auto *row = new QWidget(body);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 8, 0, 0);
    if (hasPin) {
        auto *remove = new shared::MLink(texts::pinRemove(s), MText::bodyS(), ColorRole::ink2, row);
        remove->setObjectName(QStringLiteral("pinRemoveButton"));
        // The dialog is looked up at the click because the body is built before any dialog holds
        // it.
        QObject::connect(remove, &QAbstractButton::clicked, remove, [remove] {
            if (shared::MDialog *dialog = shared::MDialog::of(remove))
                dialog->closeWith(PinChoice{PinChoice::Kind::remove, QString()});
        });
        rowLayout->addWidget(remove);
    }
    rowLayout->addStretch(1);
    auto *save = new shared::MButton(s.save(), shared::MButtonKind::accent, row);
    save->setObjectName(QStringLiteral("pinSaveButton"));
    save->setEnabled(false);
    rowLayout->addWidget(save);
    layout->addWidget(row);

    // Save needs four digits typed twice alike: "1234" with "123" keeps it disabled, "1234" with
    // "1234" enables it. Both fields are connected, as an edit in either can break the match.
    const auto update = [first, second, save] {
        save->setEnabled(first->text().size() == 4 && second->text() == first->text());
    };
    QObject::connect(first, &QLineEdit::textChanged, save, update);
    QObject::connect(second, &QLineEdit::textChanged, save, update);
    QObject::connect(save, &QAbstractButton::clicked, save, [save, first] {
        if (shared::MDialog *dialog = shared::MDialog::of(save))
            dialog->closeWith(PinChoice{PinChoice::Kind::set, first->text()});
    });

    const std::optional<PinChoice> choice =
        co_await shared::showMDialog<PinChoice>(context, body, texts::pinTitle(s));
    // Dismissed without a choice.
    if (!choice)
        co_return;
    if (choice->kind == PinChoice::Kind::set) {
        co_await lock.set(userId, choice->pin);
        // Checked again after the second wait, since the caller can also vanish while the PIN is
        // being stored.
        if (caller)
            shared::showMToast(caller, texts::pinSaved(s));
    } else {
        lock.clear(userId);
        if (caller)
            shared::showMToast(caller, texts::pinRemoved(s));
    }
}

} // namespace mirovel::features::shell
