#pragma once

#include <QString>
#include <array>

namespace mirovel::l10n {

/** One of the six languages of screens, documents and the customer portal.
 *  The order of the values is fixed: text choosing branches on it. */
class Lang
{
public:
    enum Value : int { sq, en, sr, de, it, fr };

    constexpr Lang(Value value = sq) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    /** Position in the fixed order, 0 (sq) to 5 (fr). */
    constexpr int index() const { return m_value; }

    /** Two-letter code of the page address and of stored quotes ("sq", "en", …). */
    QString code() const;
    /** The language's name in its own language, for language menus. */
    QString label() const;

    /** The language whose code equals `code` exactly (no case folding, no trimming);
     *  Albanian for any other text, including an empty or null one. */
    static Lang fromCode(const QString &code);

    /** All six, in their fixed order. */
    static constexpr std::array<Lang, 6> all() { return {sq, en, sr, de, it, fr}; }

private:
    Value m_value;
};

} // namespace mirovel::l10n
