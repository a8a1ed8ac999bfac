/*
 * Shows a caption in upper case, keeping the given text apart so that text() returns it unchanged,
 * beside an optional trailing control.
 */
#include "shared/overline.h"

#include "shared/m_label.h"

#include <QHBoxLayout>

namespace mirovel::shared {

Overline::Overline(const QString &text, QWidget *parent)
    : QWidget(parent), m_label(new MLabel(theme::MText::overline(), theme::ColorRole::ink3, this)),
      m_layout(new QHBoxLayout(this))
{
    m_label->setObjectName(QStringLiteral("overlineText"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(m_label, 1);
    setText(text);
}

void Overline::setText(const QString &text)
{
    m_text = text;
    m_label->setText(text.toUpper());
}

void Overline::setTrailing(QWidget *trailing)
{
    // Without this check, passing the current control again would delete it and then place the
    // dead pointer.
    if (m_trailing == trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        m_layout->addWidget(trailing, 0, Qt::AlignVCenter);
}

} // namespace mirovel::shared
