/*
 * Sets one flag in a copy of the widget's size policy and hands the copy back, since sizePolicy()
 * returns by value.
 */
#include "shared/keep_place.h"

#include <QSizePolicy>
#include <QWidget>

namespace mirovel::shared {

void keepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace mirovel::shared
