/*
 * Picks one of the texts passed in by the table's language: Albanian, English and Serbian come
 * back as given, while German, Italian and French can end in the English one.
 */
#include "l10n/strings.h"

#include "l10n/translations.h"

namespace mirovel::l10n {

QString S::t(const QString &sq, const QString &en, const QString &sr, const std::optional<QString> &de,
             const std::optional<QString> &it, const std::optional<QString> &fr) const
{
    switch (m_lang) {
    case Lang::sq:
        return sq;
    case Lang::en:
        return en;
    case Lang::sr:
        return sr;
    case Lang::de:
        return de.value_or(en);
    case Lang::it:
        if (it)
            return *it;
        // The German wording is the lookup key, so rewording it at a call changes what is found
        // here.
        if (de) {
            if (auto italian = italianByGerman(*de))
                return *italian;
        }
        return en;
    case Lang::fr:
        if (fr)
            return *fr;
        if (de) {
            if (auto french = frenchByGerman(*de))
                return *french;
        }
        return en;
    }
    // Reached only by a language value outside the six cases.
    return en;
}

} // namespace mirovel::l10n
