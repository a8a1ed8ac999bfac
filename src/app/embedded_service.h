#pragma once

#include "engine/json.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace mirovel::backend {
class Service;
}

namespace mirovel::app {

class AppBackend;

/** Runs work with the embedded service on its thread, for sample data written where the service keeps
 *  it (the pictures of the shots run); false when the backend is not the embedded service or the work
 *  failed. */
QCoro::Task<bool> onEmbeddedService(AppBackend &backend, std::function<Json(backend::Service &)> work);

} // namespace mirovel::app
