/*
 * Turns a formula text into a tree of nodes and works out its number against named variables.
 * Parsing decodes the text to code points, descends through one method per level of operator
 * precedence, and builds nodes that own their operands and copies of the names they use. The
 * constructor then gathers the variable names from the finished tree; evaluation walks the same
 * tree and leaves it unchanged. The process-wide cache hands out references to these finished
 * formulas. Failures at either stage are thrown as one exception type, which validation turns into
 * a plain message.
 */
#include "engine/formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace mirovel::engine {

namespace {

// Builds the text that what() returns, for example: FormulaError: Missing ) in "(1". An empty
// formula leaves out the quoted part, as for evaluation errors raised inside the tree, where the
// source text is not at hand.
std::string describe(const std::string &message, const std::string &formula)
{
    std::string text = "FormulaError: " + message;
    if (!formula.empty())
        text += " in \"" + formula + "\"";
    return text;
}

// Formulas are stored texts of any origin; positions in messages count characters, not bytes,
// so the parser works on code points. Malformed UTF-8 becomes U+FFFD and never stops a parse.
std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    // The byte count is an upper bound on the code points, since each pass of the loop takes at
    // least one byte and adds exactly one code point.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte's high bits tell how many continuation bytes follow, and its low bits
        // start the code point. For the bytes C3 AB, C3 gives extra = 1 and cp = 3; AB adds its
        // low six bits, 2B, so cp = (3 << 6) | 2B = EB, and i moves on by two.
        if (byte < 0x80) {
            cp = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            extra = 1;
            cp = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2;
            cp = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3;
            cp = byte & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        // A broken sequence costs just its first byte, so the bytes after it are looked at afresh:
        // C3 28 gives U+FFFD and then "(", rather than swallowing the parenthesis.
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The reverse of decodeUtf8 for one code point, needed to quote an offending character in a
// message. Each branch puts the top bits into the lead byte and six bits into each continuation
// byte: EB becomes C0 | 3 = C3 and 80 | 2B = AB.
std::string encodeUtf8(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Whitespace is what trimming a text removes: ASCII blanks and the Unicode space characters.
bool isSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}
bool isLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool isNameChar(char32_t c)
{
    return isLetter(c) || isDigit(c) || c == U'_';
}

// Decides the condition of "if" and both sides of "||". The "&&" and "!" operators compare with
// 0.0 directly, which treats NaN the same way: it is not zero, so !NaN is 0.
bool truthy(double v)
{
    return v != 0.0;
} // NaN != 0, so NaN counts as true

// More levels than this are refused rather than risking the stack while parsing or evaluating;
// real quantity formulas are a few levels deep. A level is a parenthesised group, a call, a sign
// or an exponent while parsing, and one operator or call over another in the finished tree.
constexpr int kMaxDepth = 500;
const char *const kTooDeep = "Formula is nested too deeply";

enum class Op { Or, And, Lt, Le, Gt, Ge, Eq, Ne, Add, Sub, Mul, Div, Pow, Neg, Not };

} // namespace

// Base of the tree's nodes. They are owned and deleted through pointers to this type, so the
// destructor must stay virtual. The depth is fixed at construction, 0 for a leaf, so the parser
// can check a new parent's depth without walking the tree below it.
class Formula::Node
{
public:
    explicit Node(int depth) : m_depth(depth) {}
    virtual ~Node() = default;
    virtual double eval(const FormulaVariables &vars) const = 0;
    // Appends the names read below this node, skipping those already in the list. Children are
    // visited left to right, which gives the order of first appearance in the text.
    virtual void collect(std::vector<std::string> &names) const = 0;
    int depth() const { return m_depth; }

private:
    int m_depth;
};

namespace {

using Node = Formula::Node;
using NodePtr = std::unique_ptr<const Node>;

class Num final : public Node
{
public:
    explicit Num(double value) : Node(0), m_value(value) {}
    double eval(const FormulaVariables &) const override { return m_value; }
    void collect(std::vector<std::string> &) const override {}

private:
    double m_value;
};

class Var final : public Node
{
public:
    explicit Var(std::string name) : Node(0), m_name(std::move(name)) {}
    double eval(const FormulaVariables &vars) const override
    {
        // A name is resolved at each evaluation, so one cached tree serves different sets of
        // variables. A missing name is an error, never a silent zero.
        if (const double *value = vars.find(m_name))
            return *value;
        throw FormulaError("Unknown variable " + m_name);
    }
    void collect(std::vector<std::string> &names) const override
    {
        if (std::find(names.begin(), names.end(), m_name) == names.end())
            names.push_back(m_name);
    }

private:
    std::string m_name;
};

class Unary final : public Node
{
public:
    // The base class is initialised before the members, so operand->depth() is read while the
    // pointer still holds its node; the move into m_operand comes after. Bin relies on the same
    // order.
    Unary(Op op, NodePtr operand) : Node(operand->depth() + 1), m_op(op), m_operand(std::move(operand)) {}
    double eval(const FormulaVariables &vars) const override
    {
        const double x = m_operand->eval(vars);
        if (m_op == Op::Neg)
            return -x;
        return x == 0.0 ? 1.0 : 0.0;
    }
    void collect(std::vector<std::string> &names) const override { m_operand->collect(names); }

private:
    Op m_op;
    NodePtr m_operand;
};

class Bin final : public Node
{
public:
    Bin(Op op, NodePtr left, NodePtr right)
        : Node(std::max(left->depth(), right->depth()) + 1), m_op(op), m_left(std::move(left)),
          m_right(std::move(right))
    {}

    double eval(const FormulaVariables &vars) const override
    {
        // The logical operators short-circuit: the right side is not evaluated (and cannot fail)
        // when the left side decides.
        if (m_op == Op::And) {
            // The result is normalised to 0 or 1 rather than being the deciding operand: 5 && 3
            // gives 1, not 3.
            if (m_left->eval(vars) == 0.0)
                return 0.0;
            return m_right->eval(vars) == 0.0 ? 0.0 : 1.0;
        }
        if (m_op == Op::Or) {
            if (truthy(m_left->eval(vars)))
                return 1.0;
            return truthy(m_right->eval(vars)) ? 1.0 : 0.0;
        }
        const double a = m_left->eval(vars);
        const double b = m_right->eval(vars);
        switch (m_op) {
        case Op::Add:
            return a + b;
        case Op::Sub:
            return a - b;
        case Op::Mul:
            return a * b;
        case Op::Div:
            // Caught before dividing, because IEEE division would give an infinity or NaN that a
            // later comparison could hide. Negative zero equals 0.0 and is refused too.
            if (b == 0.0)
                throw FormulaError("Division by zero");
            return a / b;
        case Op::Pow:
            return std::pow(a, b);
        // Comparisons with NaN are false in IEEE arithmetic, which gives 0 as required.
        case Op::Lt:
            return a < b ? 1.0 : 0.0;
        case Op::Le:
            return a <= b ? 1.0 : 0.0;
        case Op::Gt:
            return a > b ? 1.0 : 0.0;
        case Op::Ge:
            return a >= b ? 1.0 : 0.0;
        // Equality tolerates binary rounding, so 0.1+0.2==0.3 holds; a NaN difference is neither.
        case Op::Eq:
            // The tolerance is absolute, not relative to the size of the operands. For
            // 0.1+0.2==0.3 the difference is about 5.6e-17, well under 1e-9, so the result is 1.
            // Two equal infinities differ by NaN, so both == and != give 0 for them.
            return std::abs(a - b) < 1e-9 ? 1.0 : 0.0;
        case Op::Ne:
            return std::abs(a - b) >= 1e-9 ? 1.0 : 0.0;
        default:
            return 0.0;
        }
    }

    void collect(std::vector<std::string> &names) const override
    {
        m_left->collect(names);
        m_right->collect(names);
    }

private:
    Op m_op;
    NodePtr m_left;
    NodePtr m_right;
};

enum class Fn { If, Ceil, Floor, Round, Abs, Sqrt, Min, Max, Unknown };

// Matches exactly against lower-case names, so the parser lowers a call's name before it gets
// here. A name outside the table becomes Unknown rather than an error, which leaves the report to
// evaluation.
Fn functionOf(const std::string &name)
{
    static const std::pair<const char *, Fn> table[] = {
        {"if", Fn::If},   {"ceil", Fn::Ceil}, {"floor", Fn::Floor}, {"round", Fn::Round},
        {"abs", Fn::Abs}, {"sqrt", Fn::Sqrt}, {"min", Fn::Min},     {"max", Fn::Max},
    };
    for (const auto &[n, fn] : table)
        if (name == n)
            return fn;
    return Fn::Unknown;
}

FormulaError needs(const std::string &name, int count)
{
    return FormulaError(name + " needs " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
}

// A function call with its arguments. The function is looked up once, at construction, but an
// unknown name or a wrong argument count is thrown by eval, so such a formula still parses.
class Call final : public Node
{
public:
    // m_fn is computed from the member m_name, since the parameter has already been moved from.
    // This needs m_name to stay declared before m_fn, because members are initialised in
    // declaration order.
    Call(std::string name, std::vector<NodePtr> args, int depth)
        : Node(depth), m_name(std::move(name)), m_fn(functionOf(m_name)), m_args(std::move(args))
    {}

    double eval(const FormulaVariables &vars) const override
    {
        if (m_fn == Fn::If) {
            if (m_args.size() != 3)
                throw needs(m_name, 3);
            // Just the chosen branch is evaluated, so if(n == 0, 0, a / n) does not divide by zero
            // when n is 0. The names in both branches are still collected, so variables() may list
            // one that a given evaluation does not read.
            return truthy(m_args[0]->eval(vars)) ? m_args[1]->eval(vars) : m_args[2]->eval(vars);
        }
        // Every other function sees its arguments evaluated first, left to right, so an error
        // inside an argument is reported before an unknown name or a wrong count.
        double small[4];
        // Up to four arguments stay in the array on the stack; from the fifth on, the vector
        // provides the room. Either way the code below reads them through the one pointer.
        std::vector<double> large;
        double *values = small;
        if (m_args.size() > std::size(small)) {
            large.resize(m_args.size());
            values = large.data();
        }
        for (std::size_t i = 0; i < m_args.size(); ++i)
            values[i] = m_args[i]->eval(vars);
        const std::size_t n = m_args.size();

        switch (m_fn) {
        case Fn::Ceil:
            return one(n, values, [](double x) { return std::ceil(x); });
        case Fn::Floor:
            return one(n, values, [](double x) { return std::floor(x); });
        case Fn::Abs:
            return one(n, values, [](double x) { return std::abs(x); });
        case Fn::Sqrt:
            return one(n, values, [](double x) { return std::sqrt(x); });
        case Fn::Round:
            // std::round takes halves away from zero, as all rounding of the system does.
            if (n == 1)
                return std::round(values[0]);
            if (n == 2) {
                // The second argument counts decimal places: round(2.25, 1) scales by 10 to 22.5,
                // rounds to 23 and gives 2.3. A negative count rounds to tens, hundreds and so on.
                const double scale = std::pow(10.0, values[1]);
                return std::round(values[0] * scale) / scale;
            }
            throw needs(m_name, 1);
        case Fn::Min:
        case Fn::Max: {
            if (n == 0)
                throw FormulaError(m_name + " needs arguments");
            // Once best is NaN it stays NaN, since each later pass tests it first. A bare
            // comparison would be false for NaN and make the result depend on the order of the
            // arguments.
            double best = values[0];
            for (std::size_t i = 1; i < n; ++i) {
                // A NaN argument makes the result NaN, so it surfaces as "Result is not a number".
                if (std::isnan(best) || std::isnan(values[i]))
                    best = std::numeric_limits<double>::quiet_NaN();
                else if (m_fn == Fn::Min ? values[i] < best : values[i] > best)
                    best = values[i];
            }
            return best;
        }
        default:
            throw FormulaError("Unknown function " + m_name);
        }
    }

    void collect(std::vector<std::string> &names) const override
    {
        for (const auto &arg : m_args)
            arg->collect(names);
    }

private:
    // Shared by the functions of exactly one argument. The count is checked before values[0] is
    // read, since a call without arguments leaves the array unset.
    template <typename F> double one(std::size_t n, const double *values, F f) const
    {
        if (n != 1)
            throw needs(m_name, 1);
        return f(values[0]);
    }

    std::string m_name;
    Fn m_fn;
    std::vector<NodePtr> m_args;
};

/** Recursive-descent parser over the code points of one formula text. */
class Parser
{
public:
    Parser(const std::string &text) : m_text(text), m_src(decodeUtf8(text)) {}

    // The grammar stops at the first thing that cannot continue an expression, so whatever remains
    // after the root is an error: "2 3" gives Unexpected "3" at 3. Without this check the rest of
    // the text would be dropped silently.
    NodePtr parse()
    {
        skipWs();
        if (m_pos == m_src.size())
            throw FormulaError("Empty formula", m_text);
        NodePtr root = orExpr();
        skipWs();
        if (m_pos < m_src.size())
            throw unexpected();
        return root;
    }

private:
    // The loosest level. Each level asks the next tighter one for its operands, so a || b && c
    // reads as a || (b && c).
    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (eat(U"||"))
            left = bin(Op::Or, std::move(left), andExpr());
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = comparison();
        while (eat(U"&&"))
            left = bin(Op::And, std::move(left), comparison());
        return left;
    }

    // Takes at most one comparison, so they do not chain: in "1<2<3" the second "<" is left over
    // and parse() reports it at position 4. Parentheses allow it, as in (1<2)<3.
    NodePtr comparison()
    {
        NodePtr left = sum();
        // Two-character operators first, so "<=" is never read as "<".
        static const std::pair<std::u32string_view, Op> ops[] = {
            {U"<=", Op::Le}, {U">=", Op::Ge}, {U"==", Op::Eq},
            {U"!=", Op::Ne}, {U"<", Op::Lt},  {U">", Op::Gt},
        };
        for (const auto &[token, op] : ops)
            if (eat(token))
                return bin(op, std::move(left), sum());
        return left;
    }

    // The loop folds each new operand onto the tree built so far, which makes the operators
    // left-associative: 10-4-3 is (10-4)-3 = 3. product() does the same, so 12/2*3 is 18.
    NodePtr sum()
    {
        NodePtr left = product();
        for (;;) {
            if (eat(U"+"))
                left = bin(Op::Add, std::move(left), product());
            else if (eat(U"-"))
                left = bin(Op::Sub, std::move(left), product());
            else
                return left;
        }
    }

    NodePtr product()
    {
        NodePtr left = unary();
        for (;;) {
            if (eat(U"*"))
                left = bin(Op::Mul, std::move(left), unary());
            else if (eat(U"/"))
                left = bin(Op::Div, std::move(left), unary());
            else
                return left;
        }
    }

    NodePtr unary()
    {
        if (eat(U"-")) {
            const DepthGuard guard(*this);
            return makeUnary(Op::Neg, unary());
        }
        if (eat(U"!")) {
            const DepthGuard guard(*this);
            return makeUnary(Op::Not, unary());
        }
        // A plus sign adds no node, but it still recurses, so the guard must count it: a long run
        // of "+" would otherwise use up the stack without ever deepening the tree.
        if (eat(U"+")) {
            const DepthGuard guard(*this);
            return unary();
        }
        return power();
    }

    // The exponent is a unary, so 2^3^2 is 2^(3^2), 2^-1 is allowed, and -2^2 is -(2^2).
    NodePtr power()
    {
        NodePtr base = atom();
        if (eat(U"^")) {
            const DepthGuard guard(*this);
            return bin(Op::Pow, std::move(base), unary());
        }
        return base;
    }

    // Reads the smallest unit: a group, a number, a variable or a call. The checks for the end
    // come first because unexpected() reads the character at m_pos.
    NodePtr atom()
    {
        skipWs();
        if (m_pos == m_src.size())
            throw FormulaError("Unexpected end", m_text);
        const char32_t c = m_src[m_pos];
        if (c == U'(') {
            ++m_pos;
            const DepthGuard guard(*this);
            NodePtr inner = orExpr();
            if (!eat(U")"))
                throw FormulaError("Missing )", m_text);
            return inner;
        }
        if (isDigit(c) || c == U'.')
            return number();
        if (isLetter(c) || c == U'_')
            return nameOrCall();
        throw unexpected();
    }

    // Takes the whole run of digits and points before judging it, so "1.2.3" is reported as one
    // bad number. ".5" and "5." are accepted. There is no exponent form: "1e3" stops after the 1
    // and fails at the "e".
    NodePtr number()
    {
        int points = 0;
        int digits = 0;
        std::string run;
        while (m_pos < m_src.size() && (isDigit(m_src[m_pos]) || m_src[m_pos] == U'.')) {
            (m_src[m_pos] == U'.' ? points : digits)++;
            run += static_cast<char>(m_src[m_pos]);
            ++m_pos;
        }
        if (points > 1 || digits == 0)
            throw FormulaError("Bad number \"" + run + "\"", m_text);
        double value = 0.0;
        // from_chars, unlike strtod, ignores the process locale (a decimal comma in some locales).
        const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
        // from_chars leaves value untouched when out of range, so it is set here. A whole part of
        // 400 nines becomes infinity, which Formula::eval refuses if it reaches the result; a
        // point followed by 400 zeros and a 1 becomes 0.
        if (ec == std::errc::result_out_of_range) {
            // Still a number, only beyond a double: a whole part other than zeros overflows,
            // anything else is too small to tell from 0.
            const std::string whole = run.substr(0, run.find('.'));
            const bool large = whole.find_first_not_of('0') != std::string::npos;
            value = large ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (ec != std::errc() || end != run.data() + run.size()) {
            throw FormulaError("Bad number \"" + run + "\"", m_text);
        }
        return std::make_unique<Num>(value);
    }

    NodePtr nameOrCall()
    {
        std::string name;
        while (m_pos < m_src.size() && isNameChar(m_src[m_pos]))
            name += static_cast<char>(m_src[m_pos++]);
        // The parenthesis alone tells a call from a variable, so "max" without one is a variable
        // of that name. Blanks may stand between the name and the parenthesis, because eat() skips
        // them.
        if (!eat(U"("))
            return std::make_unique<Var>(std::move(name));

        const DepthGuard guard(*this);
        std::vector<NodePtr> args;
        if (!eat(U")")) {
            do
                args.push_back(orExpr());
            while (eat(U","));
            if (!eat(U")"))
                throw FormulaError("Missing ) after " + name + "(", m_text);
        }
        // One level above the deepest argument, and 1 for a call without arguments: in f(a+b, c)
        // the sum has depth 1, so the call has depth 2.
        int depth = 1;
        for (const auto &arg : args)
            depth = std::max(depth, arg->depth() + 1);
        checkDepth(depth);
        // Function names ignore case, so IF and if are the same, and messages show the lower-case
        // form. The variable branch above has already returned with its name as written, since
        // variables are case-sensitive.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) {
            return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        });
        return std::make_unique<Call>(std::move(lower), std::move(args), depth);
    }

    NodePtr bin(Op op, NodePtr left, NodePtr right)
    {
        checkDepth(std::max(left->depth(), right->depth()) + 1);
        return std::make_unique<Bin>(op, std::move(left), std::move(right));
    }

    NodePtr makeUnary(Op op, NodePtr operand)
    {
        checkDepth(operand->depth() + 1);
        return std::make_unique<Unary>(op, std::move(operand));
    }

    // Limits the tree's height, which DepthGuard does not see: 1+1+1… is parsed by a loop without
    // nesting, yet each "+" puts a node on top of the last. With 500 of them the depth is 500 and
    // passes; one more is refused. Evaluation, collection and destruction recurse over this
    // height.
    void checkDepth(int depth) const
    {
        if (depth > kMaxDepth)
            throw FormulaError(kTooDeep, m_text);
    }

    // Needs m_pos to be before the end of the text. The position shown counts code points from 1.
    FormulaError unexpected() const
    {
        return FormulaError("Unexpected \"" + encodeUtf8(m_src[m_pos]) + "\" at " + std::to_string(m_pos + 1),
                            m_text);
    }

    // Skips blanks even when the token does not match, so a failed try may move m_pos, though
    // never past anything but whitespace. Blanks inside a token are not skipped: "< =" is not
    // "<=".
    bool eat(std::u32string_view token)
    {
        skipWs();
        if (std::u32string_view(m_src).substr(m_pos, token.size()) != token)
            return false;
        m_pos += token.size();
        return true;
    }

    void skipWs()
    {
        while (m_pos < m_src.size() && isSpace(m_src[m_pos]))
            ++m_pos;
    }

    // Bounds the parser's own recursion: every way back into it passes a group, a call, a sign or
    // an exponent. The depth of the finished tree alone would not catch this before the stack is
    // spent, since parentheses add no node.
    struct DepthGuard
    {
        // The destructor undoes the count, so groups side by side do not add up: (1)+(1) never
        // goes above one level. If the constructor throws, no destructor runs and the count stays
        // raised, which does not matter because the exception ends the parse.
        explicit DepthGuard(Parser &p) : parser(p)
        {
            if (++parser.m_nesting > kMaxDepth)
                throw FormulaError(kTooDeep, parser.m_text);
        }
        ~DepthGuard() { --parser.m_nesting; }
        Parser &parser;
    };

    // A reference, not a copy: the text must outlive the parser. It serves the messages, while
    // parsing itself reads m_src.
    const std::string &m_text;
    std::u32string m_src;
    std::size_t m_pos = 0;
    int m_nesting = 0;
};

// Together with std::equal_to<>, is_transparent lets the cache be searched by a string_view, so a
// hit builds no std::string.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

// The base is initialised first, so describe() reads both strings before the members take them
// over by move.
FormulaError::FormulaError(std::string message, std::string formula)
    : std::runtime_error(describe(message, formula)), m_message(std::move(message)),
      m_formula(std::move(formula))
{}

FormulaVariables::FormulaVariables(std::initializer_list<Entry> entries)
{
    // Goes through set(), so a name given twice keeps its first place and takes its last value.
    for (const auto &[name, value] : entries)
        set(name, value);
}

void FormulaVariables::set(std::string_view name, double value)
{
    for (auto &entry : m_entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(std::string(name), value);
}

// The pointer goes into the vector, so a set() that appends a new name may invalidate it; it is
// meant to be read at once, as Var::eval does.
const double *FormulaVariables::find(std::string_view name) const
{
    for (const auto &entry : m_entries)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

Formula::Formula(std::string text) : m_text(std::move(text))
{
    // The parser borrows m_text and is gone after this statement; the tree keeps nothing that
    // points into the text. The names must be collected before root is moved away.
    NodePtr root = Parser(m_text).parse();
    root->collect(m_variables);
    m_root = std::move(root);
}

const Formula &Formula::parse(std::string_view text)
{
    // Process-wide and only growing; guarded because production work may price off the UI thread.
    static std::mutex mutex;
    static std::unordered_map<std::string, Formula, TextHash, std::equal_to<>> cache;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = cache.find(text); it != cache.end())
            return it->second;
    }
    // Parsed outside the lock, so a long text does not hold up other threads. Two threads may then
    // parse the same new text; try_emplace keeps the first entry, the second result is dropped,
    // and both callers get the same reference. The key is the exact text, so "a+b" and "a + b" are
    // separate entries.
    Formula parsed{std::string(text)}; // throws on a bad text, which is then not cached
    const std::lock_guard lock(mutex);
    // Map nodes never move, so the reference stays valid as the cache grows.
    return cache.try_emplace(std::string(text), std::move(parsed)).first->second;
}

bool Formula::isBlank(std::string_view text)
{
    // Pricing asks this of every condition on every edit: settle plain ASCII without decoding.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return isSpace(static_cast<unsigned char>(c)); });
    // Bytes from 0x80 up cannot be judged one at a time: a no-break space is stored as C2 A0, and
    // neither byte is a character by itself. Decoding first lets isSpace see U+00A0.
    const std::u32string points = decodeUtf8(text);
    return std::all_of(points.begin(), points.end(), isSpace);
}

std::optional<std::string> Formula::validate(std::string_view text,
                                             const std::set<std::string, std::less<>> &allowed)
{
    try {
        const Formula &formula = parse(text);
        std::string unknown;
        for (const auto &name : formula.variables()) {
            if (allowed.contains(name))
                continue;
            if (!unknown.empty())
                unknown += ", ";
            unknown += name;
        }
        if (unknown.empty())
            return std::nullopt;
        return "Unknown: " + unknown;
    } catch (const FormulaError &error) {
        // Returns the bare message, without the "FormulaError: " prefix and the quoted formula
        // that what() carries.
        return error.message();
    }
}

double Formula::eval(const FormulaVariables &variables) const
{
    const double value = m_root->eval(variables);
    // Checks the final value, not the steps on the way: sqrt(-1) throws here, while sqrt(-1) > 0
    // is a comparison with NaN and gives a valid 0.
    if (!std::isfinite(value))
        throw FormulaError("Result is not a number", m_text);
    return value;
}

} // namespace mirovel::engine
