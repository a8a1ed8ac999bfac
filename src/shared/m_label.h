#pragma once

#include "core/colors.h"
#include "core/text_styles.h"

#include <QLabel>

namespace mirovel::shared {

/** A text in one of the theme's styles and colour roles; it re-colours itself
 *  when the theme changes, so pages never pick a colour of their own. */
class MLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MLabel(const core::MTextStyle &style, core::ColorRole role = core::ColorRole::ink,
                    QWidget *parent = nullptr);
    MLabel(const QString &text, const core::MTextStyle &style, core::ColorRole role = core::ColorRole::ink,
           QWidget *parent = nullptr);

    const core::MTextStyle &textStyle() const { return m_style; }
    void setTextStyle(const core::MTextStyle &style);
    core::ColorRole role() const { return m_role; }
    void setRole(core::ColorRole role);

private:
    void restyle();

    core::MTextStyle m_style;
    core::ColorRole m_role;
};

} // namespace mirovel::shared
