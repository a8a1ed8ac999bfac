#include "shared/m_label.h"

#include "theme/theme.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace mirovel::shared {

namespace {

/** The letters an elided label keeps room for however narrow its place: enough to tell it is cut. */
constexpr int kElidedLetters = 4;

} // namespace

MLabel::MLabel(const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent)
    : MLabel(QString(), style, role, parent)
{}

MLabel::MLabel(const QString &text, const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent)
    : QLabel(text, parent), m_style(style), m_role(role)
{
    setTextFormat(Qt::PlainText);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, &MLabel::restyle);
    restyle();
}

void MLabel::setTextStyle(const theme::MTextStyle &style)
{
    m_style = style;
    restyle();
}

void MLabel::setRole(theme::ColorRole role)
{
    m_role = role;
    restyle();
}

void MLabel::setElided(bool elided)
{
    if (m_elided == elided)
        return;
    m_elided = elided;
    updateGeometry();
    update();
}

bool MLabel::elides() const
{
    return m_elided && !wordWrap();
}

QString MLabel::shownText() const
{
    if (!elides())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool MLabel::isCut() const
{
    return elides() && shownText() != text();
}

QSize MLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    if (!elides())
        return whole;
    const QMargins m = contentsMargins();
    const int few = fontMetrics().averageCharWidth() * kElidedLetters + m.left() + m.right() + 2 * margin();
    return {std::min(whole.width(), few), whole.height()};
}

bool MLabel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContentsRectChange:
        // Margins around the text add to the height one line needs.
        applyMinimumHeight();
        break;
    case QEvent::ToolTip:
        // A cut text shows whole under the pointer unless the label has a tooltip of its own.
        if (toolTip().isEmpty() && isCut()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), plainToolTip(text()), this);
            return true;
        }
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

void MLabel::paintEvent(QPaintEvent *event)
{
    if (!elides()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

void MLabel::restyle()
{
    setFont(m_style.font());
    QPalette p = palette();
    const QColor color = theme::Theme::colors().role(m_role);
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
    applyMinimumHeight();
}

void MLabel::applyMinimumHeight()
{
    // The style's line height, not the face's own, sets the height of one line.
    const QMargins m = contentsMargins();
    setMinimumHeight(qCeil(m_style.lineHeight()) + m.top() + m.bottom());
}

QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace mirovel::shared
