#include "features/profile/account_deletion.h"

#include "app/session.h"
#include "data/repo.h"
#include "features/profile/profile_texts.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/run_action.h"
#include "shared/toast.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::profile {

QCoro::Task<> deleteAccount(QWidget *context, data::Repo &repo, app::AppSession &session)
{
    const QPointer<QWidget> guard(context);
    const l10n::S &s = l10n::currentS();
    const QString word = texts::deleteWord(s);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *text = new shared::MLabel(texts::deleteText(s), theme::MText::body(), theme::ColorRole::ink2, body);
    text->setWordWrap(true);
    auto *label = new shared::MLabel(texts::deleteConfirm(s, word), theme::MText::label(),
                                     theme::ColorRole::ink2, body);
    auto *input = new QLineEdit(body);
    input->setObjectName(QStringLiteral("deleteWordInput"));
    column->addWidget(text);
    column->addWidget(label);
    column->addWidget(input);
    auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary);
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    auto *confirm = new shared::MButton(texts::deleteButton(s), shared::MButtonKind::primary);
    confirm->setObjectName(QStringLiteral("deleteConfirm"));
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] {
        if (auto *dialog = shared::MDialog::of(cancel))
            dialog->closeWith(false);
    });
    QObject::connect(confirm, &QAbstractButton::clicked, confirm, [confirm, input, word] {
        // A wrong word closes the dialog as a no, without a message.
        if (auto *dialog = shared::MDialog::of(confirm))
            dialog->closeWith(input->text().trimmed().toUpper() == word);
    });
    QList<QWidget *> actions;
    actions << cancel << confirm;
    const QString title = shell::texts::deleteAccount(s);
    const std::optional<bool> yes = co_await shared::showMDialog<bool>(context, body, title, actions);
    if (!yes || !*yes)
        co_return;

    const shared::ActionWork removal = [&repo, &session](shared::ActionScope &scope) -> QCoro::Task<> {
        // Not through the scope: once the account is gone the sign-out follows, page or no page.
        co_await repo.deleteMyAccount();
        // The account is gone: whatever the sign-out answers, that is what the user is told.
        const QPointer<QWidget> window = scope.page() ? scope.page()->window() : nullptr;
        co_await shared::succeeded(session.signOut());
        if (window)
            shared::showMToast(window, texts::accountDeleted(l10n::currentS()));
    };
    shared::ActionOptions options{.failureText = [](const std::exception &error) {
        const l10n::S &now = l10n::currentS();
        const bool owner =
            QString::fromUtf8(error.what()).contains(QStringLiteral("transfer_ownership_first"));
        return owner ? texts::onlyOwner(now) : now.somethingWrong();
    }};
    co_await shared::runAction(guard, removal, std::move(options));
}

} // namespace mirovel::features::profile
