#include "shared/elided_text.h"

#include "shared/m_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>
#include <QWidget>

namespace mirovel::shared {

WrappedText wrapText(const QString &text, const QFont &font, qreal width, int maxLines)
{
    WrappedText wrapped;
    if (text.isEmpty() || maxLines <= 0)
        return wrapped;
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    // A word longer than the line (an article code, an address without spaces) breaks inside.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (wrapped.lines.size() == maxLines - 1) {
            QString rest = laid.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            rest = rest.trimmed();
            const QString shown = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            wrapped.cut = shown != rest;
            wrapped.lines << shown;
            break;
        }
        wrapped.lines << laid.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return wrapped;
}

ElidedTexts::ElidedTexts(QWidget *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("elidedTexts"));
    owner->installEventFilter(this);
}

QString ElidedTexts::elide(const QString &text, const QFont &font, qreal width)
{
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    if (shown != text)
        remember(text);
    return shown;
}

QStringList ElidedTexts::wrap(const QString &text, const QFont &font, qreal width, int maxLines)
{
    WrappedText wrapped = wrapText(text, font, width, maxLines);
    if (wrapped.cut)
        remember(text);
    return wrapped.lines;
}

void ElidedTexts::remember(const QString &whole)
{
    if (!m_cut.contains(whole))
        m_cut << whole;
}

QString ElidedTexts::toolTip() const
{
    QStringList shown;
    if (!m_owner->toolTip().isEmpty())
        shown << m_owner->toolTip();
    shown << m_cut;
    return shown.join(QLatin1Char('\n'));
}

const ElidedTexts *ElidedTexts::of(const QWidget *widget)
{
    return widget ? widget->findChild<ElidedTexts *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ElidedTexts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner)
        return false;
    if (event->type() == QEvent::Paint) {
        // What the paint that follows cuts is what is cut now.
        m_cut.clear();
    } else if (event->type() == QEvent::ToolTip && !m_cut.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), plainToolTip(toolTip()), m_owner);
        return true;
    }
    return false;
}

} // namespace mirovel::shared
