/*
 * Sets up a label that takes whatever width its layout gives, eliding the rest.
 */
#include "features/back_office/back_office_one_line.h"

namespace mirovel::features::back_office {

AdminOneLine::AdminOneLine(const QString &text, const theme::MTextStyle &style, theme::ColorRole role,
                           QWidget *parent)
    : shared::MLabel(text, style, role, parent)
{
    setElided(true);
    setMinimumWidth(0);
    // Ignored disregards the size hint's width, so a long text cannot widen the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(shared::plainToolTip(text));
}

} // namespace mirovel::features::back_office
