/*
 * Wraps the sample seeding in a work function for onEmbeddedService, whose answer becomes the
 * result.
 */
#include "app/back_office_sample.h"

#include "app/embedded_service.h"
#include "backend/back_office_sample.h"
#include "backend/service.h"

namespace mirovel::app {

QCoro::Task<bool> seedBackOfficeSample(AppBackend &backend, QDateTime now)
{
    // `now` is captured by value, so the work keeps its own copy.
    std::function<Json(backend::Service &)> work = [now](backend::Service &service) {
        backend::seedBackOfficeSample(service.store(), now.toUTC());
        return Json(true);
    };
    co_return co_await onEmbeddedService(backend, std::move(work));
}

} // namespace mirovel::app
