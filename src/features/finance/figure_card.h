#pragma once

#include "shared/m_card.h"
#include "theme/colors.h"

#include <QString>

namespace mirovel::theme {
struct MTextStyle;
}

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::finance {

/** One money figure of the finance tabs: its label in capitals, the value in numerals in a colour
 *  of its own, and an optional line under it. A fixed width, so a row of them wraps evenly.
 *  Object names, from the card's own: <name>Value and <name>Foot. */
class FigureCard : public shared::MCard
{
    Q_OBJECT
public:
    FigureCard(const QString &name, int width, const theme::MTextStyle &valueStyle,
               QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value, theme::ColorRole color = theme::ColorRole::ink);
    /** Empty hides the line. */
    void setFoot(const QString &foot);

    QString value() const;
    theme::ColorRole valueColor() const;
    QString foot() const;

private:
    shared::MLabel *m_label;
    shared::MLabel *m_value;
    shared::MLabel *m_foot;
};

} // namespace mirovel::features::finance
