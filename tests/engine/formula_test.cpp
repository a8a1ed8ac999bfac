/*
 * Checks the formula language from the outside: values, exact error wording, variable lists,
 * caching, validation, nesting limits and blank texts. A text goes through Formula::parse, which
 * returns a reference to a cached formula, and then through eval with a FormulaVariables. errorOf
 * turns a throw from either step into a returned FormulaError, so one table can mix parse and
 * evaluation errors. FormulaVariables is also tested alone, for its order and its lookup.
 */
#include "engine/formula.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using mirovel::engine::Formula;
using mirovel::engine::FormulaError;
using mirovel::engine::FormulaVariables;

namespace {

struct ValueCase
{
    std::string text;
    FormulaVariables vars;
    double expected;
};

struct ErrorCase
{
    std::string text;
    FormulaVariables vars;
    std::string message;
    bool carriesFormula; // parse errors and "Result is not a number" name the formula
};

// Makes W*H/1000000 come to 1.2 and W + H to 2200. There is no lower-case w, so a formula using w
// must fail on the name.
const FormulaVariables kSize{{"W", 1000}, {"H", 1200}};

// Evaluates through the cache as every caller does; parse and evaluation errors alike.
FormulaError errorOf(const std::string &text, const FormulaVariables &vars)
{
    try {
        Formula::parse(text).eval(vars);
    } catch (const FormulaError &error) {
        return error;
    }
    // ADD_FAILURE records the failure without leaving the function, so a value is still returned.
    // The empty error lets the caller's loop go on to its next case.
    ADD_FAILURE() << "no FormulaError for " << text;
    return FormulaError("");
}

} // namespace

TEST(Formula, EvaluatesTheLanguage)
{
    // The power is taken before the sign, so -2^2 is -4, and powers group from the right, so 2^3^2
    // is 2^9 = 512. Comparisons tolerate rounding noise: 1 and 1.0000000001 count as equal, 1 and
    // 1.001 do not. round sends halves away from zero, and a negative second argument rounds left
    // of the point, 1234 to 1200.
    const std::vector<ValueCase> cases = {
        {"W*H/1000000", kSize, 1.2},
        {"FL + ML + 2*SL", {{"FL", 4.424}, {"ML", 1.0}, {"SL", 3.976}}, 4.424 + 1.0 + 2 * 3.976},
        {"1 + S*0.5 + M*0.3", {{"S", 2}, {"M", 1}}, 2.3},
        {"-2^2", {}, -4},
        {"2^3^2", {}, 512},
        {"2^-1", {}, 0.5},
        {"+3", {}, 3},
        {"--3", {}, 3},
        {"10 - 4 - 3", {}, 3}, // left-associative
        {"24 / 4 / 2", {}, 3}, // left-associative
        {"1 + 2 * 3", {}, 7},
        {"(1 + 2) * 3", {}, 9},
        {".5 + 1.", {}, 1.5},
        {"0.1+0.2==0.3", {}, 1},
        {"1 != 1.0000000001", {}, 0},
        {"1 != 1.001", {}, 1},
        {"2 <= 2", {}, 1},
        {"3 >= 4", {}, 0},
        {"1 < 2", {}, 1},
        {"2 > 1", {}, 1},
        {"!0", {}, 1},
        {"!5", {}, 0},
        {"1 && 0", {}, 0},
        {"2 && 3", {}, 1},
        {"0 || 0", {}, 0},
        {"0 || 7", {}, 1},
        {"0 && 1/0", {}, 0}, // short circuit: the right side is never evaluated
        {"1 || 1/0", {}, 1},
        {"1 || 0 && 0", {}, 1}, // && binds tighter than ||
        {"if(S, 2, 1/0)", {{"S", 1}}, 2},
        {"if(S, 1/0, 3)", {{"S", 0}}, 3},
        {"ceil(1.2)", {}, 2},
        {"floor(-1.2)", {}, -2},
        {"round(2.5)", {}, 3},
        {"round(-2.5)", {}, -3},
        {"round(1.2345, 2)", {}, 1.23},
        {"round(1234, -2)", {}, 1200},
        {"abs(-4)", {}, 4},
        {"sqrt(16)", {}, 4},
        {"min(3, 1, 2)", {}, 1},
        {"max(3)", {}, 3},
        {"MAX(1, S)", {{"S", 4}}, 4},
        {"Max + max(1)", {{"Max", 10}}, 11}, // a variable named Max is not the function
        {"  W\t+\nH  ", kSize, 2200},
        {"max (1, 2)", {}, 2}, // blanks before "(" still make a call
        {"2^0.5^2", {}, std::pow(2, 0.25)},
        {"0^0", {}, 1},
        {"HN", {{"HN", 2}}, 2},
        {"_x1 * 2", {{"_x1", 4}}, 8},
        // Digits beyond what a double holds are still a number: too small becomes 0, too large infinite.
        {"1 + 0." + std::string(400, '0') + "1", {}, 1},
        {"1 / 1" + std::string(400, '0'), {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(Formula::parse(c.text).eval(c.vars), c.expected, 1e-12);
    }
}

TEST(Formula, ReportsErrorsWithTheirExactTexts)
{
    // Positions start at 1: in "1 2" the 2 is character 3. Comparisons do not chain, so the second
    // < in 1 < 2 < 3 is refused. A missing ) quotes the function name as typed, while
    // argument-count and unknown-function errors use lower case, so MAX() reports max. The last
    // case requires min to pass on a NaN, which a plain less-than comparison could drop, returning
    // 1.
    const std::vector<ErrorCase> cases = {
        {"", {}, "Empty formula", false},
        {"   ", {}, "Empty formula", true},
        {"2 +", {}, "Unexpected end", true},
        {"(1 + 2", {}, "Missing )", true},
        {"max(1, 2", {}, "Missing ) after max(", true},
        {"MaX(1 2)", {}, "Missing ) after MaX(", true}, // the name as written
        {"1 2", {}, "Unexpected \"2\" at 3", true},
        {"1 < 2 < 3", {}, "Unexpected \"<\" at 7", true},
        {"1.2.3", {}, "Bad number \"1.2.3\"", true},
        {". + 1", {}, "Bad number \".\"", true},
        {"1e3", {}, "Unexpected \"e\" at 2", true},
        {"2 ** 3", {}, "Unexpected \"*\" at 4", true},
        {"a | b", {}, "Unexpected \"|\" at 3", true},
        {"€ + 1", {}, "Unexpected \"€\" at 1", true}, // positions count characters, not bytes
        {"1 + ë", {}, "Unexpected \"ë\" at 5", true},
        {"w*H/1000000", kSize, "Unknown variable w", false},
        {"1/0", {}, "Division by zero", false},
        {"1/(W-W)", kSize, "Division by zero", false},
        {"sqrt(0-1)", {}, "Result is not a number", true},
        {"10^400", {}, "Result is not a number", true},
        {"1" + std::string(400, '0'), {}, "Result is not a number", true},
        {"if(1, 2)", {}, "if needs 3 arguments", false},
        {"if(1, 2, 3, 4)", {}, "if needs 3 arguments", false},
        {"if(1/0, 2)", {}, "if needs 3 arguments", false}, // counted before anything is evaluated
        {"round()", {}, "round needs 1 argument", false},
        {"round(1, 2, 3)", {}, "round needs 1 argument", false},
        {"ceil(1, 2)", {}, "ceil needs 1 argument", false},
        {"floor()", {}, "floor needs 1 argument", false},
        {"abs(1, 2)", {}, "abs needs 1 argument", false},
        {"sqrt()", {}, "sqrt needs 1 argument", false},
        {"min()", {}, "min needs arguments", false},
        {"MAX()", {}, "max needs arguments", false},
        {"foo(1)", {}, "Unknown function foo", false},
        {"FOO(1)", {}, "Unknown function foo", false},
        {"foo(x)", {}, "Unknown variable x", false},     // arguments are evaluated first
        {"ceil(1/0, 2)", {}, "Division by zero", false}, // before the count is checked
        {"min(1, sqrt(0-1))", {}, "Result is not a number", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const FormulaError error = errorOf(c.text, c.vars);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.formula(), c.carriesFormula ? c.text : "");
    }
}

TEST(Formula, ErrorTextNamesTheFormula)
{
    const FormulaError parseError = errorOf("1 2", {});
    EXPECT_EQ(parseError.text(), "FormulaError: Unexpected \"2\" at 3 in \"1 2\"");
    EXPECT_STREQ(parseError.what(), "FormulaError: Unexpected \"2\" at 3 in \"1 2\"");
    EXPECT_EQ(errorOf("x", {}).text(), "FormulaError: Unknown variable x");
    EXPECT_EQ(errorOf("", {}).text(), "FormulaError: Empty formula");
}

TEST(Formula, ListsVariablesInOrderOfFirstAppearance)
{
    using Names = std::vector<std::string>;
    // X appears twice but is listed once, at its first place. Function names are left out, and
    // names inside arguments are collected even where eval might skip the branch.
    EXPECT_EQ(Formula::parse("FL + X + Y + X").variables(), (Names{"FL", "X", "Y"}));
    EXPECT_EQ(Formula::parse("if(S > 1, max(W, H), -N)").variables(), (Names{"S", "W", "H", "N"}));
    EXPECT_EQ(Formula::parse("2 * 3").variables(), Names{});
    EXPECT_EQ(Formula::parse("w + W").variables(), (Names{"w", "W"}));
}

TEST(Formula, CachesEachTextOnce)
{
    const Formula &first = Formula::parse("A * 2 + 0.25");
    const Formula &again = Formula::parse("A * 2 + 0.25");
    // Comparing addresses proves that the second call returned the stored object, since equal
    // values could also come from a second parse. The reference has to survive later insertions
    // too: first is used again after another text is parsed.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(first.text(), "A * 2 + 0.25");
    // The cache is keyed by the exact text: blanks make a different entry with the same value.
    const Formula &spaced = Formula::parse("A*2 + 0.25");
    EXPECT_NE(&first, &spaced);
    EXPECT_EQ(spaced.eval({{"A", 1}}), first.eval({{"A", 1}}));
    // A text that fails is not kept and fails again.
    EXPECT_THROW(Formula::parse("1 +"), FormulaError);
    EXPECT_THROW(Formula::parse("1 +"), FormulaError);
}

TEST(Formula, ValidatesAgainstAllowedNames)
{
    const std::set<std::string, std::less<>> allowed = {"W",  "H",  "P",  "A",  "S",  "F",  "M",  "HN",
                                                        "G",  "PA", "FL", "SL", "ML", "BL", "AD", "AL",
                                                        "RL", "TH", "RB", "RA", "Q",  "N"};
    struct Case
    {
        std::string text;
        std::optional<std::string> result;
    };
    // No value means the text is acceptable. Syntax errors give the bare message without the
    // "FormulaError: " prefix, and an unknown name is listed once however often it occurs. Names
    // are case-sensitive, so fl is unknown although FL is allowed.
    const std::vector<Case> cases = {
        {"FL + ML + 2*SL", std::nullopt},
        {"if(N > 0, HN, 0)", std::nullopt},
        {"FL + X + Y + X", "Unknown: X, Y"},
        {"fl", "Unknown: fl"},
        {"2 +", "Unexpected end"},
        {"", "Empty formula"},
        {"1/0", std::nullopt}, // evaluation problems are not the editor's check
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Formula::validate(c.text, allowed), c.result);
    }
}

TEST(Formula, RefusesNestingThatWouldExhaustTheStack)
{
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(errorOf(deep, {}).message(), "Formula is nested too deeply");
    EXPECT_EQ(errorOf(std::string(100000, '-') + "1", {}).message(), "Formula is nested too deeply");
    // A long sum nests without any parentheses: + groups from the left, so 1+1+1 is (1+1)+1 and
    // each further term adds a level. Recursion over such a tree would go as deep as the sum is
    // long.
    std::string longSum = "1";
    for (int i = 0; i < 100000; ++i)
        longSum += "+1";
    EXPECT_EQ(errorOf(longSum, {}).message(), "Formula is nested too deeply");
    // Ordinary nesting is untouched.
    EXPECT_EQ(Formula::parse(std::string(50, '(') + "2" + std::string(50, ')')).eval({}), 2);
}

TEST(Formula, AllowsFiveHundredLevelsOfNestingOfEveryKind)
{
    // A level is a parenthesised group, a call, a sign, an exponent or one operator over another.
    const auto repeat = [](const std::string &text, int times) {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    struct Case
    {
        std::string name;
        std::function<std::string(int)> formula;
        int levels; // per repetition
        double value;
    };
    // The signs and signed groups are repeated 500 and 250 times, both even, so the minuses cancel
    // and the value is 2, not -2.
    const std::vector<Case> cases = {
        {"parentheses", [&](int n) { return repeat("(", n) + "2" + repeat(")", n); }, 1, 2},
        {"calls", [&](int n) { return repeat("abs(", n) + "2" + repeat(")", n); }, 1, 2},
        {"signs", [&](int n) { return repeat("-", n) + "2"; }, 1, 2},
        {"exponents", [&](int n) { return "2" + repeat("^1", n); }, 1, 2},
        {"a chain of sums", [&](int n) { return "2" + repeat("+0", n); }, 1, 2},
        {"signed groups", [&](int n) { return repeat("-(", n) + "2" + repeat(")", n); }, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the limit into repetitions: "-(" costs a sign and a group, so 500 / 2 = 250 fit
        // and one more makes 502 levels. The other kinds reach 501.
        const int allowed = 500 / c.levels;
        // No case expects 0, so the comparison below cannot pass by accident when parse or eval
        // throws.
        double value = 0;
        EXPECT_NO_THROW(value = Formula::parse(c.formula(allowed)).eval({}));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(errorOf(c.formula(allowed + 1), {}).message(), "Formula is nested too deeply");
    }
}

TEST(Formula, BlankMeansWhatParseCallsEmpty)
{
    // The last text is a no-break space and an ideographic space, so blanks reach beyond ASCII.
    // isBlank and parse must agree, or a text could be called not blank and still be refused as
    // empty.
    for (const std::string text : {"", "   ", " \t\r\n", "\u00A0\u3000"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Formula::isBlank(text));
        EXPECT_EQ(errorOf(text, {}).message(), "Empty formula");
    }
    EXPECT_FALSE(Formula::isBlank(" 0 "));
    EXPECT_FALSE(Formula::isBlank("\u00A0x"));
}

TEST(FormulaVariables, KeepsOrderAndReplacesValues)
{
    FormulaVariables vars{{"W", 1}, {"H", 2}};
    vars.set("N", 3);
    // W exists already, so its value is replaced in place: the size stays 3 and W keeps its
    // position ahead of H.
    vars.set("W", 4);
    ASSERT_EQ(vars.size(), 3u);
    std::vector<std::string> names;
    for (const auto &[name, value] : vars)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"W", "H", "N"}));
    // ASSERT ends the test here on a null pointer, before the next line would dereference it.
    ASSERT_NE(vars.find("W"), nullptr);
    EXPECT_EQ(*vars.find("W"), 4);
    EXPECT_EQ(vars.find("w"), nullptr);
}
