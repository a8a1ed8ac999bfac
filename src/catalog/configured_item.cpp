#include "catalog/configured_item.h"

#include "engine/design.h"
#include "l10n/printed_names.h"

namespace mirovel::catalog {

QString autoPositionName(const l10n::S &s, const QString &kind, const engine::Design &design)
{
    // Every kind, a roller shutter too, carries its count of fields.
    return l10n::withFields(l10n::itemKindWord(kind, s), int(design.leaves().size()), s);
}

} // namespace mirovel::catalog
