#pragma once

#include <QDateTime>

namespace mirovel::backend {

class Store;

/** The social publisher's and the market leads' part of the back office's sample data set, written
 *  straight into the store around `now`: the Meta account as last checked, a post in every state
 *  (without pictures from the web), and leads from the registry, one of them already a company
 *  ("Xham Plus", whose business number it takes), one written to and one without an address. */
void seedBackOfficeMarketSample(Store &store, const QDateTime &now);

} // namespace mirovel::backend
