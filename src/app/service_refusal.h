#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace mirovel::app {

/** What the service answered when it refused a request, for screens that word a refusal by its
 *  code (a wrong password, an address already taken). A network failure is no refusal. */
struct ServiceRefusal
{
    /** The HTTP-like status (400, 401, 429, …). */
    int status = 0;
    /** The service's own code, such as "invalid_credentials"; may be empty. */
    QString code;
    /** The service's message, for matching only: it never reaches the user. */
    QString message;
};

/** The refusal that `failure` carries; nothing for any other failure. */
std::optional<ServiceRefusal> serviceRefusal(const std::exception &failure);

} // namespace mirovel::app
