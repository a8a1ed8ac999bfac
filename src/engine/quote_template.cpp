/*
 * Maps a quote's print design to its stored name and back, both ways through one table.
 */
#include "engine/quote_template.h"

namespace mirovel::engine {

namespace {

// Indexed by the enumerator's value, so the order must match Value: katalog is 4.
constexpr std::array<std::string_view, 6> kNames = {"plan",    "klasik",  "modern",
                                                    "minimal", "katalog", "kompakt"};

} // namespace

std::string_view QuoteTemplate::name() const
{
    return kNames.at(std::size_t(m_value));
}

QuoteTemplate QuoteTemplate::of(std::optional<std::string_view> stored)
{
    if (stored) {
        for (QuoteTemplate design : all()) {
            if (design.name() == *stored)
                return design;
        }
    }
    return plan;
}

} // namespace mirovel::engine
