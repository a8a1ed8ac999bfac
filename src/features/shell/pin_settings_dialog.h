#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace mirovel::app {
class PinLock;
}

namespace mirovel::features::shell {

/** What the PIN dialog was closed with: a new PIN to store, or the removal of the stored one. */
struct PinChoice
{
    enum class Kind { set, remove };
    Kind kind = Kind::set;
    QString pin; // 4 digits for set, empty for remove
};

/** Lets the user set a new 4-digit PIN for this device or remove the stored one, then carries the
 *  choice out on `lock` and says so in a toast (only while `context` is still there).
 *
 *  Object names inside the dialog: pinNewInput, pinRepeatInput, pinRemoveButton, pinSaveButton. */
QCoro::Task<> showPinSettings(QWidget *context, app::PinLock &lock, QString userId);

} // namespace mirovel::features::shell
