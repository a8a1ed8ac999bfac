/*
 * Cuts text to a width with an ellipsis, on one line or over several, and lets a widget show the
 * cut texts whole in its tooltip. Painting code calls elide or wrap, which draw nothing and return
 * what to draw; a text that was cut goes into m_cut with the rectangle given for it. An event
 * filter on the owner drops outdated records just before a paint and reads the rest on a tooltip
 * event, so the cutting belongs inside the owner's own painting. Item delegates come in through
 * the InView methods, which keep the records on the view's viewport.
 */
#include "shared/elided_text.h"

#include "shared/m_label.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QStyleOptionViewItem>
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
    // QTextLayout starts a new line at a line separator but not at a plain newline character.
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
        // The last allowed line takes all the text still left, not just what the layout put on it,
        // so the ellipsis marks everything dropped. With maxLines 3 this happens once two lines
        // are stored.
        if (wrapped.lines.size() == maxLines - 1) {
            QString rest = laid.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            rest = rest.trimmed();
            const QString shown = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            // Joining lines is no cut: "a" and "b" on separate lines with maxLines 1 become "a b",
            // and count as cut only if that is too wide.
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
    // A null rectangle stands for the whole widget: toolTipAt offers the text at any point.
    return cutTo(text, font, width, QRectF());
}

QString ElidedTexts::elide(const QString &text, const QFont &font, const QRectF &where)
{
    return cutTo(text, font, where.width(), where);
}

QString ElidedTexts::cutTo(const QString &text, const QFont &font, qreal width, const QRectF &where)
{
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    if (shown != text)
        remember(text, where);
    return shown;
}

QStringList ElidedTexts::wrap(const QString &text, const QFont &font, qreal width, int maxLines,
                              const QRectF &where)
{
    WrappedText wrapped = wrapText(text, font, width, maxLines);
    if (wrapped.cut)
        remember(text, where);
    return wrapped.lines;
}

// A record without a rectangle outlives partial repaints, so the same text can arrive again and
// must not pile up.
void ElidedTexts::remember(const QString &whole, const QRectF &where)
{
    for (const Cut &cut : std::as_const(m_cut))
        if (cut.text == whole && cut.where == where)
            return;
    m_cut.append({whole, where});
}

QString ElidedTexts::toolTipAt(const QPointF &at) const
{
    QStringList shown;
    if (!m_owner->toolTip().isEmpty())
        shown << m_owner->toolTip();
    for (const Cut &cut : m_cut)
        if ((cut.where.isNull() || cut.where.contains(at)) && !shown.contains(cut.text))
            shown << cut.text;
    return shown.join(QLatin1Char('\n'));
}

const ElidedTexts *ElidedTexts::of(const QWidget *widget)
{
    return widget ? widget->findChild<ElidedTexts *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The widget must not be null and owns the new object as its parent. When first called during a
// paint, the filter misses that paint's event, but there are no older records to drop yet.
ElidedTexts *ElidedTexts::on(QWidget *widget)
{
    if (auto *texts = widget->findChild<ElidedTexts *>(QString(), Qt::FindDirectChildrenOnly))
        return texts;
    return new ElidedTexts(widget);
}

QString ElidedTexts::elideInView(const QStyleOptionViewItem &option, const QString &text, const QFont &font,
                                 const QRectF &where)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return on(view->viewport())->elide(text, font, where);
    // A row painted elsewhere (into a picture) has no pointer over it.
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, where.width());
}

QStringList ElidedTexts::wrapInView(const QStyleOptionViewItem &option, const QString &text,
                                    const QFont &font, qreal width, int maxLines)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return on(view->viewport())->wrap(text, font, width, maxLines, QRectF(option.rect));
    return wrapText(text, font, width, maxLines).lines;
}

bool ElidedTexts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner)
        return false;
    if (event->type() == QEvent::Paint) {
        // What the paint that follows cuts is what is cut now, where it paints: a list painting the
        // rows that scrolled into view keeps what its other rows cut.
        const QRect painted = static_cast<QPaintEvent *>(event)->rect();
        const bool whole = painted.contains(m_owner->rect());
        // With rows at heights 0 to 20 and 20 to 40, repainting the second drops only its records,
        // as touching edges do not intersect.
        m_cut.removeIf([&](const Cut &cut) {
            return cut.where.isNull() ? whole : cut.where.intersects(QRectF(painted));
        });
    } else if (event->type() == QEvent::ToolTip && !m_cut.isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip == m_owner->toolTip())
            return false; // nothing cut here: the widget shows what it shows
        QToolTip::showText(help->globalPos(), plainToolTip(tip), m_owner);
        return true;
    }
    return false;
}

} // namespace mirovel::shared
