#include "features/shell/shell_shots.h"

#include "app/pin_lock.h"
#include "app/session.h"
#include "domain_widgets/offline_banner.h"
#include "domain_widgets/refused_changes.h"
#include "features/shell/frame_screens.h"
#include "features/shell/pin_screen.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "shared/page_background.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace mirovel::features::shell {

namespace {

/** Changes made offline that the service refused, as the offline store lists them: a quote's
 *  discount changed after it went to production from another device, a position of a draft
 *  deleted elsewhere meanwhile, and the transport added to that draft. */
domain_widgets::OfflineSource refusedChanges()
{
    const std::string at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    auto entries = std::make_shared<std::vector<Json>>(std::vector<Json>{
        Json{{"operation", {{"op", "update_quote"}, {"quote", "shot-q1"}, {"values", {{"discount_pct", 5}}}}},
             {"code", "quote_converted"},
             {"status", 409},
             {"failed_at", at}},
        Json{{"operation",
              {{"op", "delete_item"},
               {"quote", "shot-q2"},
               {"item", "shot-i1"},
               {"was", {{"position", "P3"}, {"kind", "door"}, {"name", "Dera e ballkonit me roletë"}}}}},
             {"code", "not_found"},
             {"status", 404},
             {"failed_at", at}},
        Json{{"operation",
              {{"op", "update_quote"},
               {"quote", "shot-q2"},
               {"values",
                {{"services",
                  Json::array(
                      {Json{{"kind", "transport"}, {"name", "Transporti"}, {"qty", 1}, {"price", 40}}})}}},
               {"was", {{"services", Json::array()}}}}},
             {"code", "not_found"},
             {"status", 404},
             {"failed_at", at}},
    });
    return {
        [] { return true; },
        [] { return 0; },
        [] {},
        [](QObject *, std::function<void()>) { return QMetaObject::Connection(); },
        [entries] { return *entries; },
        [](int) {},
        [](const QString &key) -> std::optional<Json> {
            if (key == QLatin1String("quote.shot-q1"))
                return Json{{"number", "2026-0012"}, {"title", "Dritaret e kuzhinës dhe dera e ballkonit"}};
            if (key == QLatin1String("quote.shot-q2"))
                return Json{{"number", "OFFLINE"}, {"title", "Vila Berisha, kati i dytë"}};
            return std::nullopt;
        },
    };
}

/** The screens the demonstration user does not meet on the way: the PIN lock (with a PIN set for
 *  the user) and the notice of a suspended company, each shown alone, and the list of changes
 *  made offline that the service refused. */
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
    QWidget *window = tour.window();
    const std::function<QCoro::Task<>()> openRefused = [window]() -> QCoro::Task<> {
        shot_steps::closeDialogs();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        domain_widgets::showRefusedChanges(window, refusedChanges());
    };
    co_await tour.everyLook(QStringLiteral("refused-changes"), openRefused);
    // The list once every change in it was dismissed: a store that lists none.
    const std::function<QCoro::Task<>()> openEmptied = [window]() -> QCoro::Task<> {
        shot_steps::closeDialogs();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        domain_widgets::showRefusedChanges(window, domain_widgets::OfflineSource{});
    };
    co_await tour.everyLook(QStringLiteral("refused-changes-emptied"), openEmptied);
    shot_steps::closeDialogs();
    // The strip over a page that says how many changes the service refused, with the way to them.
    const std::function<QWidget *()> strip = [] {
        auto *banner = new domain_widgets::OfflineBanner(refusedChanges(), new QWidget);
        shared::usePageBackground(banner);
        return banner;
    };
    co_await tour.alone(QStringLiteral("offline-strip-refused"), strip);
}

} // namespace

void registerShots(ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("shell"), .visit = visitFrameScreens});
}

} // namespace mirovel::features::shell
