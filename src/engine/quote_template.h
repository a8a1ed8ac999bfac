#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace mirovel::engine {

/** The design a quote prints in, stored in the quote's `template` column under its name. */
class QuoteTemplate
{
public:
    /** The order is the one the quote editor offers them in. */
    enum Value : int { plan, klasik, modern, minimal, katalog, kompakt };

    constexpr QuoteTemplate(Value value = plan) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    /** The stored name: "plan", "klasik", "modern", "minimal", "katalog" or "kompakt". */
    std::string_view name() const;

    /** The design whose stored name equals `stored` exactly (case and blanks count); plan for an
     *  absent, empty or unknown name, so every stored quote prints in some design. */
    static QuoteTemplate of(std::optional<std::string_view> stored);

    /** All six, in their fixed order. */
    static constexpr std::array<QuoteTemplate, 6> all()
    {
        return {plan, klasik, modern, minimal, katalog, kompakt};
    }

private:
    Value m_value;
};

} // namespace mirovel::engine
