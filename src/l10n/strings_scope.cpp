/*
 * Holds the app's one language table and signals a change only when the language differs.
 */
#include "l10n/strings_scope.h"

namespace mirovel::l10n {

StringsScope &StringsScope::instance()
{
    static StringsScope scope;
    return scope;
}

void StringsScope::setS(const S &s)
{
    if (s.lang() == m_s.lang())
        return;
    m_s = s;
    emit changed();
}

} // namespace mirovel::l10n
