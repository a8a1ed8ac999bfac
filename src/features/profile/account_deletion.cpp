/*
 * Runs the deletion of an account as one coroutine: ask the service which companies go with it,
 * show a confirmation dialog, then delete and sign out. A failed company query or a dialog closed
 * without consent ends it before anything is deleted, and a failed deletion ends it before the
 * sign-out. The calling widget can vanish while the coroutine waits, hence the QPointer guard;
 * `repo` and `session` are held by plain reference and must outlive the whole run.
 */
#include "features/profile/account_deletion.h"

#include "app/session.h"
#include "data/repo.h"
#include "data/row_reading.h"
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
#include <optional>

namespace mirovel::features::profile {

namespace {

/** The names of the companies that the service deletes with the account; none when it cannot tell. */
QCoro::Task<std::optional<QStringList>> companiesDeletedWithAccount(data::Repo &repo)
{
    QStringList names;
    try {
        const Json answer = co_await repo.rpc(QStringLiteral("account_deletion_companies"), Json::object());
        // An empty array is a valid answer, no company goes, and still leads to the dialog.
        // nullopt means the answer is unknown and stops the deletion.
        if (!answer.is_array())
            co_return std::nullopt;
        // Each entry adds one string, so names.size() is the number of companies and picks the
        // wording of the lead text.
        for (const Json &company : answer)
            names << data::textOrEmpty(company, "name");
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    co_return names;
}

/** What goes with the account: each company by name, or that none does. */
QWidget *deletedCompanies(const l10n::S &s, const QStringList &names, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("deleteCompanies"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *lead = new shared::MLabel(texts::deletedCompanies(s, int(names.size())), theme::MText::body(),
                                    theme::ColorRole::ink2, box);
    lead->setObjectName(QStringLiteral("deleteCompaniesText"));
    lead->setWordWrap(true);
    column->addWidget(lead);
    for (const QString &name : names) {
        auto *line = new shared::MLabel(QStringLiteral("• ") + name, theme::MText::label(),
                                        theme::ColorRole::ink, box);
        line->setObjectName(QStringLiteral("deletedCompany"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return box;
}

} // namespace

QCoro::Task<> deleteAccount(QWidget *context, data::Repo &repo, app::AppSession &session)
{
    const QPointer<QWidget> guard(context);
    const std::optional<QStringList> companies = co_await companiesDeletedWithAccount(repo);
    if (!guard)
        co_return;
    const l10n::S &s = l10n::currentS();
    if (!companies) {
        // Nothing is asked without saying what would go.
        shared::showMToast(guard, s.somethingWrong(), true);
        co_return;
    }
    // Taken once, so the prompt, the error line and the check on the button agree on the word even
    // if the language changes while the dialog is open.
    const QString word = texts::deleteWord(s);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *text = new shared::MLabel(texts::deleteText(s), theme::MText::body(), theme::ColorRole::ink2, body);
    text->setObjectName(QStringLiteral("deleteText"));
    text->setWordWrap(true);
    auto *label = new shared::MLabel(texts::deleteConfirm(s, word), theme::MText::label(),
                                     theme::ColorRole::ink2, body);
    auto *input = new QLineEdit(body);
    input->setObjectName(QStringLiteral("deleteWordInput"));
    auto *wrong = new shared::MLabel(texts::deleteWordWrong(s, word), theme::MText::bodyS(),
                                     theme::ColorRole::danger, body);
    wrong->setObjectName(QStringLiteral("deleteWordWrong"));
    wrong->setWordWrap(true);
    wrong->hide();
    column->addWidget(text);
    column->addWidget(deletedCompanies(s, *companies, body));
    column->addWidget(label);
    column->addWidget(input);
    column->addWidget(wrong);
    auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary);
    cancel->setObjectName(QStringLiteral("deleteCancel"));
    auto *confirm = new shared::MButton(texts::deleteButton(s), shared::MButtonKind::primary);
    confirm->setObjectName(QStringLiteral("deleteConfirm"));
    // The buttons are made before the dialog exists, so each handler looks it up from its own
    // button at the click.
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] {
        if (auto *dialog = shared::MDialog::of(cancel))
            dialog->closeWith(false);
    });
    // The typed text is trimmed and upper-cased before the comparison, so " delete " matches
    // DELETE while "delet" does not; the word itself has to be upper case.
    QObject::connect(confirm, &QAbstractButton::clicked, confirm, [confirm, input, wrong, word] {
        // Another word keeps the dialog open and says which one deletes.
        if (input->text().trimmed().toUpper() != word) {
            wrong->show();
            input->setFocus();
            input->selectAll();
            return;
        }
        if (auto *dialog = shared::MDialog::of(confirm))
            dialog->closeWith(true);
    });
    QList<QWidget *> actions;
    actions << cancel << confirm;
    const QString title = shell::texts::deleteAccount(s);
    // Only a true from the confirm button goes on. Cancel gives false, and an empty optional,
    // which carries no answer, is treated the same.
    const std::optional<bool> yes = co_await shared::showMDialog<bool>(guard, body, title, actions);
    if (!yes || !*yes)
        co_return;

    const shared::ActionWork removal = [&repo, &session](shared::ActionScope &scope) -> QCoro::Task<> {
        // Not through the scope: once the account is gone the sign-out follows, page or no page.
        co_await repo.deleteMyAccount();
        // The account is gone: whatever the sign-out answers, that is what the user is told.
        const QPointer<QWidget> window = scope.page() ? scope.page()->window() : nullptr;
        // The window was looked up before this wait because the page may be closed by the time it
        // ends. The outcome of the sign-out is dropped, so that its failure is not reported as a
        // failed deletion.
        co_await shared::succeeded(session.signOut());
        if (window)
            shared::showMToast(window, texts::accountDeleted(l10n::currentS()));
    };
    shared::ActionOptions options{.failureText = [](const std::exception &error) {
        const l10n::S &now = l10n::currentS();
        // The marker is searched inside the message, so it is found with other text around it as
        // well.
        const bool owner =
            QString::fromUtf8(error.what()).contains(QStringLiteral("transfer_ownership_first"));
        return owner ? texts::onlyOwner(now) : now.somethingWrong();
    }};
    co_await shared::runAction(guard, removal, std::move(options));
}

} // namespace mirovel::features::profile
