#pragma once

#include "theme/colors.h"

#include <QAbstractButton>

namespace mirovel::shared {

/** The on/off switch: a checkable pill whose knob sits right when on, the track in the "on"
 *  colour role (primary unless set otherwise). */
class MSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MSwitch(QWidget *parent = nullptr);

    void setOnRole(theme::ColorRole track, theme::ColorRole knob);
    QSize sizeHint() const override { return QSize(40, 22); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    theme::ColorRole m_track = theme::ColorRole::primary;
    theme::ColorRole m_knob = theme::ColorRole::onPrimary;
};

} // namespace mirovel::shared
