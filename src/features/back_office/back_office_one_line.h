#pragma once

#include "shared/m_label.h"

namespace mirovel::features::back_office {

/** A text on one line, cut with an ellipsis at the width it gets (the kit's elided label); the whole
 *  text is its tooltip. */
class AdminOneLine : public shared::MLabel
{
public:
    AdminOneLine(const QString &text, const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent);
};

} // namespace mirovel::features::back_office
