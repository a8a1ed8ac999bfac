#pragma once

#include "core/colors.h"

#include <QAbstractButton>

namespace mirovel::shared {

/** The on/off switch: a checkable pill whose knob sits right when on, the track in the "on"
 *  colour role (primary unless set otherwise). */
class MSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MSwitch(QWidget *parent = nullptr);

    void setOnRole(core::ColorRole track, core::ColorRole knob);
    QSize sizeHint() const override { return QSize(40, 22); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    core::ColorRole m_track = core::ColorRole::primary;
    core::ColorRole m_knob = core::ColorRole::onPrimary;
};

} // namespace mirovel::shared
