#pragma once

#include "client/errors.h"

#include <array>
#include <exception>
#include <string_view>

namespace mirovel::client {

/** Whether a failure means the service could not be reached, so the app works offline:
 *  a NetworkError (time-outs included), or any failure whose text carries one of the
 *  markers that transports and the auth layer put into connection failures.
 *  Both the offline store and the failure texts of screens decide with this one test. */
inline bool isNetworkError(const std::exception &error)
{
    if (dynamic_cast<const NetworkError *>(&error))
        return true;
    static constexpr std::array<std::string_view, 9> kMarkers = {
        "SocketException",    "ClientException",   "Failed host lookup",
        "XMLHttpRequest",     "Failed to fetch",   "Network is unreachable",
        "Connection refused", "Connection closed", "AuthRetryableFetchException",
    };
    const std::string_view text = error.what();
    for (std::string_view marker : kMarkers) {
        if (text.find(marker) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace mirovel::client
