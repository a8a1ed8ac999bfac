/*
 * Turns a configured item into repo input through the quotes module's positionInput, on behalf of
 * Tour::position.
 */
#include "tour/stored_position.h"

#include "features/quotes/positions.h"

#include <optional>

namespace mirovel {

data::Repo::ItemInput storedPosition(const catalog::ConfiguredItem &item, const QString &quoteId)
{
    return features::quotes::positionInput(item, quoteId, std::nullopt, true);
}

} // namespace mirovel
