#pragma once

#include "theme/colors.h"

#include <QWidget>

class QVariantAnimation;

namespace mirovel::shared {

/** A turning circular spinner for pending work; it turns only while shown. */
class Spinner : public QWidget
{
    Q_OBJECT
public:
    Spinner(int size, qreal stroke, theme::ColorRole role, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_stroke;
    theme::ColorRole m_role;
    qreal m_angle = 0;
    QVariantAnimation *m_animation;
};

} // namespace mirovel::shared
