/*
 * Edits input down to its allowed characters instead of rejecting it.
 */
#include "shared/char_filter.h"

namespace mirovel::shared {

CharFilter::CharFilter(QString allowed, QObject *parent) : QValidator(parent), m_allowed(std::move(allowed))
{}

QValidator::State CharFilter::validate(QString &input, int &position) const
{
    QString kept;
    kept.reserve(input.size());
    // Counts only drops before the cursor: with digits allowed, "1a2" at 2 becomes "12" at 1.
    int cursor = position;
    for (int i = 0; i < input.size(); ++i) {
        if (m_allowed.contains(input[i]))
            kept.append(input[i]);
        else if (i < position)
            --cursor;
    }
    input = kept;
    position = cursor;
    return Acceptable;
}

} // namespace mirovel::shared
