/*
 * Reaches the in-process transport by a dynamic_cast and awaits the work on its service thread.
 * The work's Json result is dropped; a std::exception from it becomes false.
 */
#include "app/embedded_service.h"

#include "app/app_backend.h"
#include "client/in_process_transport.h"

namespace mirovel::app {

QCoro::Task<bool> onEmbeddedService(AppBackend &backend, std::function<Json(backend::Service &)> work)
{
    auto *embedded = dynamic_cast<client::InProcessTransport *>(&backend.transport());
    if (!embedded)
        co_return false;
    try {
        co_await embedded->onServiceThread(std::move(work));
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

} // namespace mirovel::app
