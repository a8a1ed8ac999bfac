#pragma once

#include "backend/store.h"

#include <QLatin1String>
#include <QList>

namespace mirovel::backend::test {

/** Where the step whose description holds `described` stands among migrations(); their count when
 *  none does. A test migrates a store to the steps before it, fills it as an older release left it,
 *  then runs the step. */
inline qsizetype stepIndex(QLatin1String described)
{
    const QList<Migration> &all = migrations();
    qsizetype index = 0;
    while (index < all.size() && !all[index].description.contains(described))
        ++index;
    return index;
}

/** Runs the steps from the index-th on, again if they ran, as a store whose record of them was lost
 *  would: each must find what it makes already there. */
inline void runStepsFrom(Store &store, qsizetype index)
{
    const QList<Migration> &all = migrations();
    store.exec(QStringLiteral("DELETE FROM schema_version WHERE version >= ?"), {all[index].version});
    store.migrate(all);
}

} // namespace mirovel::backend::test
