#include "features/shell/shell_shots.h"

#include "app/pin_lock.h"
#include "app/session.h"
#include "features/shell/frame_screens.h"
#include "features/shell/pin_screen.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"

#include <QString>
#include <functional>

namespace mirovel::features::shell {

namespace {

/** The screens the demonstration user does not meet on the way: the PIN lock (with a PIN set for
 *  the user) and the notice of a suspended company, each shown alone. */
QCoro::Task<> visitFrameScreens(ShotTour &tour)
{
    app::AppSession &session = tour.run().session;
    const QString userId = session.userId();
    const QString email = session.email();
    co_await tour.pinLock().set(userId, QStringLiteral("1234"));
    app::PinLock *pinLock = &tour.pinLock();
    const std::function<QWidget *()> pinScreen = [pinLock, userId, email] {
        return new PinScreen(*pinLock, userId, email);
    };
    co_await tour.alone(QStringLiteral("pin-screen"), pinScreen);
    const std::function<QWidget *()> suspended = [] {
        return new SuspendedNotice(QStringLiteral("support@mirovel.app"));
    };
    co_await tour.alone(QStringLiteral("suspended"), suspended);
}

} // namespace

void registerShots(ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("shell"), .visit = visitFrameScreens});
}

} // namespace mirovel::features::shell
