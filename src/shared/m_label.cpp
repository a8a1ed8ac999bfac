#include "shared/m_label.h"

#include "theme/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QtMath>
#include <limits>

namespace mirovel::shared {

namespace {

/** The letters an elided label keeps room for however narrow its place: enough to tell it is cut. */
constexpr int kElidedLetters = 4;
/** The letters a word-wrapped label keeps room for on a line, however long one of its words: a
 *  longer word (an e-mail address, a code typed without spaces) breaks inside instead. */
constexpr int kWordLetters = 20;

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

void MLabel::setMaxLines(int lines)
{
    if (m_maxLines == lines)
        return;
    m_maxLines = lines;
    if (lines > 0)
        setWordWrap(true);
    updateGeometry();
    update();
}

bool MLabel::elides() const
{
    return m_elided && !wordWrap();
}

bool MLabel::limitsLines() const
{
    return m_maxLines > 0 && wordWrap();
}

bool MLabel::breaksWords() const
{
    return wordWrap() && m_maxLines <= 0 && textFormat() == Qt::PlainText;
}

bool MLabel::wordOverflows(int contentsWidth) const
{
    if (!breaksWords())
        return false;
    // Layouts ask for heights many times over: the widest word is measured once per text and font.
    if (m_widestWord < 0 || m_measuredText != text() || m_measuredFont != font()) {
        const QFontMetricsF metrics(font());
        m_widestWord = 0;
        for (const QString &word : text().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            m_widestWord = std::max(m_widestWord, metrics.horizontalAdvance(word));
        m_measuredText = text();
        m_measuredFont = font();
    }
    return m_widestWord > contentsWidth - 2 * margin() + 0.5;
}

WrappedText MLabel::wrapped(int contentsWidth) const
{
    return wrapText(text(), font(), std::max(1, contentsWidth - 2 * margin()),
                    m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max());
}

QString MLabel::shownText() const
{
    if (limitsLines() || wordOverflows(contentsRect().width()))
        return wrapped(contentsRect().width()).lines.join(QLatin1Char('\n'));
    if (!elides())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool MLabel::isCut() const
{
    if (limitsLines())
        return wrapped(contentsRect().width()).cut;
    return elides() && shownText() != text();
}

int MLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    if (!limitsLines() && !wordOverflows(width - m.left() - m.right()))
        return QLabel::heightForWidth(width);
    const auto lines = std::max<qsizetype>(1, wrapped(width - m.left() - m.right()).lines.size());
    return qCeil(m_style.lineHeight() * qreal(lines)) + m.top() + m.bottom() + 2 * margin();
}

QSize MLabel::sizeHint() const
{
    if (!limitsLines())
        return QLabel::sizeHint();
    // As wide as the text on one line (each of its own lines); the layout may give it less.
    const QMargins m = contentsMargins();
    qreal widest = 0;
    for (const QString &line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetricsF(font()).horizontalAdvance(line));
    const int width = qCeil(widest) + 1 + m.left() + m.right() + 2 * margin();
    return {width, heightForWidth(width)};
}

QSize MLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    if (breaksWords()) {
        // The longest word asks for its width up to a point; past it the word breaks.
        const QSize whole = QLabel::minimumSizeHint();
        const int most =
            fontMetrics().averageCharWidth() * kWordLetters + m.left() + m.right() + 2 * margin();
        return {std::min(whole.width(), most), whole.height()};
    }
    if (!limitsLines() && !elides())
        return QLabel::minimumSizeHint();
    const int few = fontMetrics().averageCharWidth() * kElidedLetters + m.left() + m.right() + 2 * margin();
    if (limitsLines()) {
        const int width = std::min(few, sizeHint().width());
        return {width, heightForWidth(width)};
    }
    const QSize whole = QLabel::minimumSizeHint();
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
    if (limitsLines() || wordOverflows(contentsRect().width())) {
        paintLines();
        return;
    }
    if (!elides()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

void MLabel::paintLines()
{
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QStringList lines = wrapped(contentsRect().width()).lines;
    const qreal lineHeight = m_style.lineHeight();
    const qreal height = lineHeight * qreal(lines.size());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal y = box.top();
    if (align & Qt::AlignBottom)
        y = box.bottom() + 1 - height;
    else if (align & Qt::AlignVCenter)
        y = box.top() + (box.height() - height) / 2;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight),
                         int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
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
