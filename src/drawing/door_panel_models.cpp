/*
 * Builds the fixed list of model codes once, on first use, and answers membership from a hash set
 * filled from that same list, so the two cannot disagree.
 */
#include "drawing/door_panel_models.h"

#include <QSet>

namespace mirovel::drawing {

namespace {

QStringList buildModels()
{
    QStringList codes;
    // 63 + 64 + 18 codes; change it along with the loops.
    codes.reserve(145);
    for (int n = 1; n <= 64; ++n) {
        if (n != 6) // never a model of the anthracite family
            codes.push_back(QStringLiteral("AN-%1").arg(n));
    }
    for (int n = 1; n <= 64; ++n)
        codes.push_back(QStringLiteral("BA-%1").arg(n, 2, 10, QLatin1Char('0')));
    for (int n = 1; n <= 18; ++n)
        codes.push_back(QStringLiteral("KL-%1").arg(n));
    return codes;
}

} // namespace

const QStringList &doorPanelModels()
{
    static const QStringList models = buildModels();
    return models;
}

bool isDoorPanelModel(const QString &code)
{
    static const QSet<QString> known(doorPanelModels().cbegin(), doorPanelModels().cend());
    return known.contains(code);
}

} // namespace mirovel::drawing
