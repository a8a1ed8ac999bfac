/*
 * Turns a language into its code or menu name and a code back into a language, through one table
 * whose rows must follow the enum's order.
 */
#include "l10n/lang.h"

namespace mirovel::l10n {

namespace {

struct LangNames
{
    const char *code;
    const char *label;
};

// Indexed by Lang::Value.
constexpr LangNames kNames[] = {
    {"sq", "Shqip"},   {"en", "English"},  {"sr", "Srpski"},
    {"de", "Deutsch"}, {"it", "Italiano"}, {"fr", "Français"},
};

} // namespace

QString Lang::code() const
{
    return QString::fromLatin1(kNames[m_value].code);
}

QString Lang::label() const
{
    // Decoded as UTF-8 because "Français" is not plain ASCII.
    return QString::fromUtf8(kNames[m_value].label);
}

Lang Lang::fromCode(const QString &code)
{
    for (Lang lang : all()) {
        if (code == QLatin1String(kNames[lang.index()].code))
            return lang;
    }
    return sq;
}

} // namespace mirovel::l10n
