#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace mirovel::app {
class AppSession;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::profile {

/** Deletes the signed-in user's account once they typed the confirmation word: asks in a dialog
 *  that names every company the service deletes with the account (those without another member),
 *  deletes through the service, then signs out. Another word keeps the dialog open and says which
 *  one deletes. When the service cannot say what goes with the account, nothing is asked: the
 *  general failure is told. A refusal is told (the only-owner message for
 *  "transfer_ownership_first", else the general failure). Once the service deleted the account
 *  the user is told so even when the sign-out after it fails: the client ends its session locally
 *  whatever the service answers, and the account is gone either way. Nothing is shown when
 *  `context` is gone meanwhile. Object names in the dialog: deleteText, deleteCompanies with
 *  deleteCompaniesText and a deletedCompany per company inside, deleteWordInput, deleteWordWrong,
 *  deleteCancel, deleteConfirm. */
QCoro::Task<> deleteAccount(QWidget *context, data::Repo &repo, app::AppSession &session);

} // namespace mirovel::features::profile
