#pragma once

#include "theme/colors.h"

#include <QWidget>

namespace mirovel::shared {

/** A bordered card: a rounded box (radius 12) with a 1-px border on a ground of the theme, the
 *  block that tiles, sections and list cards are made of. Children are laid out by the owner's
 *  layout on the card; it re-paints itself when the theme changes. */
class MCard : public QWidget
{
    Q_OBJECT
public:
    explicit MCard(QWidget *parent = nullptr);

    theme::ColorRole background() const { return m_background; }
    void setBackground(theme::ColorRole background);
    theme::ColorRole border() const { return m_border; }
    void setBorder(theme::ColorRole border, qreal width = 1);
    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    theme::ColorRole m_background = theme::ColorRole::surface;
    theme::ColorRole m_border = theme::ColorRole::line;
    qreal m_borderWidth = 1;
    qreal m_radius = 12;
};

} // namespace mirovel::shared
