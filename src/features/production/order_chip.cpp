/*
 * Makes the chip for a stored status: the text goes through orderChipColors for its two colour
 * roles and, unchanged, to the current strings for its label.
 */
#include "features/production/order_chip.h"

#include "engine/order_status.h"
#include "l10n/strings_scope.h"
#include "shared/m_chip.h"

namespace mirovel::features::production {

domain_widgets::ChipColors orderChipColors(const QString &status)
{
    using engine::OrderStage;
    using theme::ColorRole;
    const auto stage = engine::orderStageFromName(status.toStdString());
    // A text that names no stage gets the same accent pair as the default case below, so an
    // unknown status still yields a chip.
    if (!stage)
        return {ColorRole::accentInk, ColorRole::accentSoft};
    switch (*stage) {
    case OrderStage::newOrder:
    case OrderStage::materials:
        return {ColorRole::ink2, ColorRole::sunken};
    case OrderStage::ready:
        return {ColorRole::warn, ColorRole::warnSoft};
    case OrderStage::installing:
        return {ColorRole::info, ColorRole::infoSoft};
    case OrderStage::done:
        return {ColorRole::success, ColorRole::successSoft};
    case OrderStage::cancelled:
        return {ColorRole::danger, ColorRole::dangerSoft};
    // Takes the stages not named above; one added to the enum lands here until it gets a case.
    default:
        return {ColorRole::accentInk, ColorRole::accentSoft};
    }
}

shared::MChip *orderChip(const QString &status, QWidget *parent)
{
    const domain_widgets::ChipColors colors = orderChipColors(status);
    return new shared::MChip(l10n::currentS().orderStatus(status), colors.color, colors.background, parent);
}

} // namespace mirovel::features::production
