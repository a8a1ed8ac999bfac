/*
 * Makes the badge that stands for a person or company: letters and a background colour, both
 * worked out from the same text. AdminAvatar paints it as a widget, while adminWho() puts it into
 * a table cell through the same two static functions, so one text looks alike in both. Surrounding
 * blanks are trimmed for letters and colour.
 */
#include "features/back_office/back_office_avatar.h"

#include "shared/initials.h"
#include "shared/kit_paint.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QPainter>
#include <array>

namespace mirovel::features::back_office {

AdminAvatar::AdminAvatar(const QString &text, int size, QWidget *parent)
    : QWidget(parent), m_letters(lettersOf(text)), m_color(colorOf(text))
{
    setFixedSize(size, size);
}

AdminAvatar::AdminAvatar(QString letters, QColor color, int size, QWidget *parent)
    : QWidget(parent), m_letters(std::move(letters)), m_color(color)
{
    setFixedSize(size, size);
}

QString AdminAvatar::lettersOf(const QString &text)
{
    const QString letters = shared::initials(text.trimmed(), shared::InitialsSplit::blanksAndMarks);
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

// Blank text skips the loop: 2166136261 % 7 is 2, the third colour, shown with "?". Adding or
// reordering colours gives existing names other ones.
QColor AdminAvatar::colorOf(const QString &text)
{
    static const std::array<QColor, 7> colors{QColor(0x5B7CFA), QColor(0x16A34A), QColor(0xEA580C),
                                              QColor(0x9333EA), QColor(0x0891B2), QColor(0xDB2777),
                                              QColor(0xCA8A04)};
    // FNV-1a over the UTF-16 units: the same text gets the same colour in every run.
    quint32 hash = 2166136261u;
    for (const QChar c : text.trimmed()) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return colors[hash % colors.size()];
}

void AdminAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    shared::paintAvatar(painter, QRectF(rect()), m_letters, m_color, theme::Theme::instance().isDark());
}

shared::MCell adminWho(const QString &name, const QString &email, bool confirmed)
{
    const bool named = !name.trimmed().isEmpty();
    const QString shown = named ? name.trimmed() : email;
    shared::MCell cell = shared::MCell::plain(shown);
    cell.stacked = true;
    cell.badge = AdminAvatar::lettersOf(shown);
    cell.badgeColor = AdminAvatar::colorOf(shown);
    // With a name the e-mail moves to the second line; without one it is already the first, so
    // only the unconfirmed mark may follow.
    if (named)
        cell.detail = confirmed ? email : email + QStringLiteral(" · pa konfirmuar");
    else if (!confirmed)
        cell.detail = QStringLiteral("pa konfirmuar");
    cell.detailColor = confirmed ? theme::ColorRole::ink3 : theme::ColorRole::danger;
    return cell;
}

} // namespace mirovel::features::back_office
