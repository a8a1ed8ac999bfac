#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirovel::engine {

/** The one failure of the quantity-formula language: a parse or an evaluation problem. */
class FormulaError : public std::runtime_error
{
public:
    /** `formula` is the source text for parse errors and for "Result is not a number",
     *  empty for every other evaluation error. */
    explicit FormulaError(std::string message, std::string formula = {});

    const std::string &message() const noexcept { return m_message; }
    const std::string &formula() const noexcept { return m_formula; }

    /** "FormulaError: <message>", followed by ` in "<formula>"` when the formula is not empty;
     *  what() gives the same text. */
    std::string text() const { return what(); }

private:
    std::string m_message;
    std::string m_formula;
};

/** The named numbers a formula is evaluated against, kept in the order they were first set. */
class FormulaVariables
{
public:
    using Entry = std::pair<std::string, double>;

    FormulaVariables() = default;
    FormulaVariables(std::initializer_list<Entry> entries);

    /** Replaces the value of a name already present, else appends the name at the end. */
    void set(std::string_view name, double value);

    /** The value of a name, or nullptr when the map does not hold it. Names are case-sensitive. */
    const double *find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    friend bool operator==(const FormulaVariables &, const FormulaVariables &) = default;

private:
    // A handful of entries: a linear scan beats hashing and keeps the order.
    std::vector<Entry> m_entries;
};

/** A parsed quantity or condition formula of a norm rule, e.g. "FL + ML + 2*SL".
 *  Immutable; obtained through the process-wide cache of parse(), so each distinct text is
 *  parsed once per run however often it is priced. */
class Formula
{
public:
    class Node;

    /** The cached formula for exactly this text, parsed on first use. A text that fails to
     *  parse is not cached and throws FormulaError on every attempt. The reference stays valid
     *  for the whole run (the cache is never emptied). Safe to call from several threads. */
    static const Formula &parse(std::string_view text);

    /** True when the text is empty after trimming whitespace: parse() would give "Empty formula". */
    static bool isBlank(std::string_view text);

    /** nullopt when the text parses and uses only allowed names; "Unknown: " with the unknown
     *  names joined by ", " in order of first appearance; otherwise the parse error's message. */
    static std::optional<std::string> validate(std::string_view text,
                                               const std::set<std::string, std::less<>> &allowed);

    /** The value against the given variables. Throws FormulaError for unknown variables and
     *  functions, wrong argument counts, division by zero, and "Result is not a number" when the
     *  value is NaN or infinite. */
    double eval(const FormulaVariables &variables) const;

    const std::string &text() const { return m_text; }

    /** Variable names the formula reads, each once, in order of first appearance. */
    const std::vector<std::string> &variables() const { return m_variables; }

private:
    explicit Formula(std::string text);

    std::string m_text;
    std::shared_ptr<const Node> m_root;
    std::vector<std::string> m_variables;
};

} // namespace mirovel::engine
