#include "shared/m_label.h"

#include "theme/theme.h"

#include <QTextDocument>

namespace mirovel::shared {

MLabel::MLabel(const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent)
    : MLabel(QString(), style, role, parent)
{}

MLabel::MLabel(const QString &text, const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent)
    : QLabel(text, parent), m_style(style), m_role(role)
{
    setTextFormat(Qt::PlainText);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, &MLabel::restyle);
    restyle();
}

void MLabel::setTextStyle(const theme::MTextStyle &style)
{
    m_style = style;
    restyle();
}

void MLabel::setRole(theme::ColorRole role)
{
    m_role = role;
    restyle();
}

void MLabel::restyle()
{
    setFont(m_style.font());
    QPalette p = palette();
    const QColor color = theme::Theme::colors().role(m_role);
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
    // The style's line height, not the face's own, sets the height of one line.
    setMinimumHeight(qCeil(m_style.lineHeight()));
}

QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace mirovel::shared
