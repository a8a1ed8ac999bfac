/*
 * Turns a moment into a calendar date by moving it into the named zone first.
 */
#include "backend/service_day.h"

#include <QTimeZone>

namespace mirovel::backend {

QDate dayIn(const QDateTime &moment, const QString &timeZone)
{
    const QTimeZone zone(timeZone.toUtf8());
    return (zone.isValid() ? moment.toTimeZone(zone) : moment.toUTC()).date();
}

} // namespace mirovel::backend
