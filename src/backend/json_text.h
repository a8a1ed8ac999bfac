#pragma once

#include "engine/json.h"

#include <QByteArray>

namespace mirovel::backend {

/** The compact JSON text of a value, as Json::dump() writes it but several times faster, because
 *  every table read of the app ends here (1,000 rows are about a megabyte). Texts pass through as
 *  UTF-8; numbers keep their kind (a whole real is written "12.0"); non-finite reals become null. */
QByteArray jsonText(const Json &value);

} // namespace mirovel::backend
