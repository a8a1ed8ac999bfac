#pragma once

#include <QDateTime>

namespace mirovel::backend {

class Store;

/** A small service-wide data set for the back office's pictures and tests, written straight into the
 *  store with times before `now`: four companies (one suspended) with owners, members and quotes,
 *  three sign-ups that stopped (two never confirmed, one without a company), openings of the app and
 *  sketch readings of the owners, two website contacts and two sent messages. */
void seedBackOfficeSample(Store &store, const QDateTime &now);

} // namespace mirovel::backend
