#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace mirovel::app {

class AppBackend;

/** Gives the units of the embedded service's orders `orderIds` codes in a fixed sequence, from
 *  "U-0000000001" on: the orders in the order given, each order's positions in their order and each
 *  position's units by serial. The service draws a unit's code at random, so the shots run would
 *  picture other codes every run. False when the backend is not the embedded service or the write
 *  failed. */
QCoro::Task<bool> codeSampleUnits(AppBackend &backend, QStringList orderIds);

} // namespace mirovel::app
