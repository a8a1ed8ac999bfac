#include "app/back_office_sample.h"

#include "app/app_backend.h"
#include "backend/back_office_sample.h"
#include "backend/service.h"
#include "client/in_process_transport.h"

namespace mirovel::app {

QCoro::Task<bool> seedBackOfficeSample(AppBackend &backend, QDateTime now)
{
    auto *embedded = dynamic_cast<client::InProcessTransport *>(&backend.transport());
    if (!embedded)
        co_return false;
    std::function<Json(backend::Service &)> work = [now](backend::Service &service) {
        backend::seedBackOfficeSample(service.store(), now.toUTC());
        return Json(true);
    };
    try {
        co_await embedded->onServiceThread(std::move(work));
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

} // namespace mirovel::app
