/*
 * Paints the initials of a text on a rounded square tinted in a colour derived from the same text.
 * Letters and colour are worked out once in the constructor, while the theme is asked at each
 * paint, so a repaint after a theme change uses the matching tint.
 */
#include "features/admin/admin_avatar.h"

#include "core/text_styles.h"
#include "core/theme.h"
#include "shared/initials.h"

#include <QPainter>
#include <array>

namespace mirovel::features::admin {

AdminAvatar::AdminAvatar(const QString &text, int size, QWidget *parent)
    : QWidget(parent), m_letters(lettersOf(text)), m_color(colorOf(text))
{
    setFixedSize(size, size);
}

QString AdminAvatar::lettersOf(const QString &text)
{
    const QString letters = shared::initials(text.trimmed(), shared::InitialsSplit::blanksAndMarks);
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

QColor AdminAvatar::colorOf(const QString &text)
{
    static const std::array<QColor, 7> colors{QColor(0x5B7CFA), QColor(0x16A34A), QColor(0xEA580C),
                                              QColor(0x9333EA), QColor(0x0891B2), QColor(0xDB2777),
                                              QColor(0xCA8A04)};
    // FNV-1a over the UTF-16 units: the same text gets the same colour in every run.
    quint32 hash = 2166136261u;
    // Trimmed as in lettersOf, so blanks around the text change neither letters nor colour.
    for (const QChar c : text.trimmed()) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return colors[hash % colors.size()];
}

void AdminAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = m_color;
    ground.setAlphaF(core::Theme::instance().isDark() ? 0.28 : 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(rect()), 0.3 * width(), 0.3 * width());
    QFont font = core::MText::body().font();
    // Sizes follow the width: at 40 pixels the corner radius is 12 and the font 14, cut down from
    // 14.4. The lower limit is 8 pixels.
    font.setPixelSize(qMax(8, int(0.36 * width())));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_letters);
}

} // namespace mirovel::features::admin
