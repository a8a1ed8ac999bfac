#pragma once

#include <QString>
#include <exception>

namespace mirovel::data {

/** The code of the service's refusal carried by `error` ("23505", "not_found", …); empty for a failure
 *  that is no refusal of the service (a network failure, a local error). For pages that tell one
 *  refusal from the others without knowing the client's error types. */
QString refusalCode(const std::exception &error);

} // namespace mirovel::data
