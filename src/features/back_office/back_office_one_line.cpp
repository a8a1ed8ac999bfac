#include "features/back_office/back_office_one_line.h"

#include <QFontMetrics>

namespace mirovel::features::back_office {

AdminOneLine::AdminOneLine(const QString &text, const theme::MTextStyle &style, theme::ColorRole role,
                           QWidget *parent)
    : shared::MLabel(text, style, role, parent), m_full(text)
{
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(shared::plainToolTip(text));
}

void AdminOneLine::resizeEvent(QResizeEvent *event)
{
    shared::MLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
}

} // namespace mirovel::features::back_office
