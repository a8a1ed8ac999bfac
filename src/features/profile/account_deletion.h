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

/** Deletes the signed-in user's account once they typed the confirmation word: asks in a dialog,
 *  deletes through the service, then signs out. A refusal is told (the only-owner message for
 *  "transfer_ownership_first", else the general failure). Once the service deleted the account
 *  the user is told so even when the sign-out after it fails: the client ends its session locally
 *  whatever the service answers, and the account is gone either way. Nothing is shown when
 *  `context` is gone meanwhile. Object names in the dialog: deleteWordInput, deleteCancel,
 *  deleteConfirm. */
QCoro::Task<> deleteAccount(QWidget *context, data::Repo &repo, app::AppSession &session);

} // namespace mirovel::features::profile
