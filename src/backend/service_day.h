#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace mirovel::backend {

/** The day of `moment` in the time zone named `timeZone` (the settings' `time_zone`, an IANA name), so
 *  "today" is the operator's today wherever the store runs; in UTC when the name is no known zone. */
QDate dayIn(const QDateTime &moment, const QString &timeZone);

} // namespace mirovel::backend
