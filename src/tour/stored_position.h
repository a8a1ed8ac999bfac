#pragma once

#include "catalog/configured_item.h"
#include "data/repo.h"

#include <QString>

namespace mirovel {

/** A configured position as the quote editor stores it on the quote `quoteId`, with its costs. Its
 *  own unit: the quotes module's header names the catalogue in a way the catalogue module's hides. */
data::Repo::ItemInput storedPosition(const catalog::ConfiguredItem &item, const QString &quoteId);

} // namespace mirovel
