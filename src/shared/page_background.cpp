#include "shared/page_background.h"

#include "core/theme.h"

#include <QPalette>
#include <QWidget>

namespace mirovel::shared {

void usePageBackground(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    const auto paint = [widget] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, core::Theme::colors().bg);
        widget->setPalette(p);
    };
    QObject::connect(&core::Theme::instance(), &core::Theme::changed, widget, paint);
    paint();
}

} // namespace mirovel::shared
