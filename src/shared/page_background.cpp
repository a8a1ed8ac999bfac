/*
 * Swaps only the window colour in the widget's own palette, once at the call and again at each
 * theme change; as the connection's context, the widget ends the repainting when it is deleted.
 */
#include "shared/page_background.h"

#include "theme/theme.h"

#include <QPalette>
#include <QWidget>

namespace mirovel::shared {

void usePageBackground(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    const auto paint = [widget] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, theme::Theme::colors().bg);
        widget->setPalette(p);
    };
    QObject::connect(&theme::Theme::instance(), &theme::Theme::changed, widget, paint);
    paint();
}

} // namespace mirovel::shared
