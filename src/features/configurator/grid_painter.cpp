/*
 * Steps through the area row by row from the origin, so a width of 50 px gets dots at x = 0, 24
 * and 48.
 */
#include "features/configurator/grid_painter.h"

#include <QPainter>

namespace mirovel::features::configurator {

void paintGrid(QPainter &painter, const QSize &size, const theme::MColors &colors)
{
    const QColor dot = theme::withOpacity(colors.line, colors.dark ? 0.35 : 0.5);
    for (int y = 0; y < size.height(); y += 24) {
        for (int x = 0; x < size.width(); x += 24)
            painter.fillRect(QRect(x, y, 1, 1), dot);
    }
}

} // namespace mirovel::features::configurator
