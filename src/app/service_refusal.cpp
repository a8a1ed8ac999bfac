/*
 * Recognises a refusal by the exception's dynamic type and copies its status, code and message
 * out, so the result does not depend on the exception's lifetime.
 */
#include "app/service_refusal.h"

#include "client/errors.h"

namespace mirovel::app {

std::optional<ServiceRefusal> serviceRefusal(const std::exception &failure)
{
    const auto *error = dynamic_cast<const client::BackendError *>(&failure);
    if (!error)
        return std::nullopt;
    return ServiceRefusal{error->status(), error->code(), error->message()};
}

} // namespace mirovel::app
