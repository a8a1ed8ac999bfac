#pragma once

#include "engine/json.h"

#include <QString>
#include <QVariant>

namespace mirovel::backend {

class Store;

// Values of the service's own statements (joins and sums that no declared table describes) in their
// wire form.

/** A stored time as the wire writes it (UTC with milliseconds and "Z"); null when there is none. */
Json storedTime(const Store &store, const QVariant &value);

/** A time expression of a statement's select list, read in its wire text on every store: large
 *  replies then hand no time over to be converted. */
QString wireTimeSql(const Store &store, const QString &expression);

/** A text, or null. */
Json storedText(const QVariant &value);

} // namespace mirovel::backend
