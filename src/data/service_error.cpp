/*
 * Finds a refusal's code by casting the caught exception; other exceptions give an empty text.
 */
#include "data/service_error.h"

#include "client/errors.h"

namespace mirovel::data {

QString refusalCode(const std::exception &error)
{
    const auto *refusal = dynamic_cast<const client::BackendError *>(&error);
    return refusal ? refusal->code() : QString();
}

} // namespace mirovel::data
