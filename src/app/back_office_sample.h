#pragma once

#include <QDateTime>
#include <qcoro/qcorotask.h>

namespace mirovel::app {

class AppBackend;

/** Writes the back office's sample data set into the embedded service's store (for the pictures
 *  of the shots run); false when the backend is not the embedded service or the write failed. */
QCoro::Task<bool> seedBackOfficeSample(AppBackend &backend, QDateTime now);

} // namespace mirovel::app
