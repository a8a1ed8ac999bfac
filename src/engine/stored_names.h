#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mirovel::engine {

/** The stored names of an enumeration whose enumerators count 0, 1, 2, … in the order of `names`:
 *  the one table a status word is spelled in, read both ways. */
template <typename Enum, std::size_t N> struct StoredNames
{
    std::array<std::string_view, N> names;

    constexpr std::string_view of(Enum value) const { return names.at(std::size_t(value)); }
    /** The value of a stored name; nullopt for any other text (case and blanks count). */
    constexpr std::optional<Enum> find(std::string_view name) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name)
                return Enum(i);
        }
        return std::nullopt;
    }
};

} // namespace mirovel::engine
