/*
 * Draws a strip of tick marks along one axis. The constructor fixes the thickness and lets the
 * other side grow, and each paint asks marks() for the positions along the current length, so
 * resizing needs no stored state.
 */
#include "shared/ruler.h"

#include "theme/theme.h"

#include <QPainter>

namespace mirovel::shared {

namespace {

// Two pixels more than the longest mark, which is 8.
constexpr int kThickness = 10;

} // namespace

Ruler::Ruler(bool vertical, QWidget *parent) : QWidget(parent), m_vertical(vertical)
{
    if (vertical) {
        setFixedWidth(kThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(kThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Repainted only when the colour set changes.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

QList<QPair<int, int>> Ruler::marks(int length)
{
    QList<QPair<int, int>> result;
    // A length of 100 gives 13 marks, at 0, 8, up to 96, with the long ones at 0 and 80; a length
    // of 0 gives none.
    for (int at = 0; at < length; at += 8)
        result.append({at, at % 80 == 0 ? 8 : 4});
    return result;
}

QSize Ruler::sizeHint() const
{
    return m_vertical ? QSize(kThickness, 80) : QSize(80, kThickness);
}

void Ruler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor color = theme::Theme::colors().lineStrong;
    const int length = m_vertical ? height() : width();
    for (const auto &[at, size] : marks(length)) {
        if (m_vertical)
            p.fillRect(QRect(width() - size, at, size, 1), color); // in from the right edge
        else
            p.fillRect(QRect(at, height() - size, 1, size), color); // up from the bottom edge
    }
}

} // namespace mirovel::shared
