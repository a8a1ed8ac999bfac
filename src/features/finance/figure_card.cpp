/*
 * Stacks a label, a value and a foot line in a card of fixed width. The constructor makes all
 * three labels, so the setters and getters work from then on; the card keeps no copy of the texts
 * and reads them back from the labels.
 */
#include "features/finance/figure_card.h"

#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QVBoxLayout>

namespace mirovel::features::finance {

FigureCard::FigureCard(const QString &name, int width, const theme::MTextStyle &valueStyle, QWidget *parent)
    : MCard(parent)
{
    setObjectName(name);
    setFixedWidth(width);
    setBackground(theme::ColorRole::panel);
    setRadius(10);
    m_label = new shared::MLabel(theme::MText::overline(), theme::ColorRole::ink3, this);
    m_label->setWordWrap(true);
    m_value = new shared::MLabel(valueStyle, theme::ColorRole::ink, this);
    m_value->setObjectName(name + QStringLiteral("Value"));
    m_foot = new shared::MLabel(theme::MText::numS(), theme::ColorRole::ink3, this);
    m_foot->setObjectName(name + QStringLiteral("Foot"));
    m_foot->setWordWrap(true);
    // Cards side by side keep one height whether or not they have a foot line.
    QSizePolicy keep = m_foot->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_foot->setSizePolicy(keep);
    // Hidden until setFoot gets a text, so a card that was never given one reports an empty
    // foot().
    m_foot->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addWidget(m_value);
    column->addWidget(m_foot);
    column->addStretch(1);
}

void FigureCard::setLabel(const QString &label)
{
    m_label->setText(label.toUpper());
}

// Text and colour change together: a call that leaves out the colour turns the value back to ink.
void FigureCard::setValue(const QString &value, theme::ColorRole color)
{
    m_value->setText(value);
    m_value->setRole(color);
}

void FigureCard::setFoot(const QString &foot)
{
    m_foot->setText(foot);
    m_foot->setVisible(!foot.isEmpty());
}

QString FigureCard::value() const
{
    return m_value->text();
}

theme::ColorRole FigureCard::valueColor() const
{
    return m_value->role();
}

QString FigureCard::foot() const
{
    // isHidden() asks whether the line itself was hidden, not whether it is on screen, so a foot
    // set before the card is shown is already returned.
    return m_foot->isHidden() ? QString() : m_foot->text();
}

} // namespace mirovel::features::finance
