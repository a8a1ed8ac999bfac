// The quantity-formula language on any text: parsing, validating and evaluating never fail but
// with FormulaError, and a formula that evaluates gives a finite number.

#include "engine/formula.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

using namespace mirovel::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // The names a norm rule may read, with the values of a typical window.
    static const FormulaVariables variables = {
        {"W", 1230}, {"H", 1480}, {"P", 5.42}, {"A", 1.8204}, {"S", 2},      {"F", 1},
        {"M", 2},    {"HN", 2},   {"G", 1.31}, {"PA", 0},     {"FL", 5.544}, {"SL", 7.2},
        {"ML", 2.7}, {"BL", 8.1}, {"AD", 0},   {"AL", 0},     {"RL", 18.3},  {"TH", 0},
        {"RB", 0},   {"RA", 0},   {"Q", 3},    {"N", 0}};
    static const std::set<std::string, std::less<>> allowed = {"W",  "H",  "P",  "A",  "S",  "F",  "M",
                                                               "HN", "G",  "PA", "FL", "SL", "ML", "BL",
                                                               "AD", "AL", "RL", "TH", "RB", "RA", "Q"};
    Formula::isBlank(text);
    Formula::validate(text, allowed);
    try {
        const Formula &formula = Formula::parse(text);
        const double value = formula.eval(variables);
        if (!std::isfinite(value))
            std::abort(); // eval promises a finite number or FormulaError
    } catch (const FormulaError &) {
    }
    return 0;
}
