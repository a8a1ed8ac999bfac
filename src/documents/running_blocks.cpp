/*
 * Builds the small texts that repeat from page to page as named blocks for the page layout. The
 * footer with a page and a count only composes its right-hand text and hands over to the footer
 * that takes three texts, so both share one look.
 */
#include "documents/running_blocks.h"

#include "l10n/strings.h"

namespace mirovel::documents {

QString pageOfText(const l10n::S &s, int page, int count)
{
    return s.pageOf() + QLatin1Char(' ') + QString::number(page) + QLatin1Char('/') + QString::number(count);
}

BlockPtr runningHeader(const QString &left, const QString &right)
{
    TextStyle sans{Face::sans, 8, inkColor(Ink::secondary)};
    sans.maxLines = 1;
    TextStyle mono{Face::mono, 8, inkColor(Ink::secondary)};
    mono.align = Qt::AlignRight;
    // QMarginsF takes left, top, right, bottom: only the bottom is padded here, while the footer's
    // rule is a border on the top edge alone.
    BoxStyle below;
    below.padding = QMarginsF(0, 0, 0, 12);
    return named(
        QStringLiteral("header"),
        box(row({flexibleCell(text(left, sans)), naturalCell(text(right, mono), Qt::AlignRight)}), below));
}

BlockPtr pageFooter(const QString &left, const QString &middle, int page, int count, const l10n::S &s)
{
    return pageFooter(left, middle, pageOfText(s, page, count));
}

BlockPtr pageFooter(const QString &left, const QString &middle, const QString &right)
{
    TextStyle style{Face::mono, 7, inkColor(Ink::muted)};
    // Copied before any alignment is set, so that the left text keeps the default one.
    TextStyle centred = style;
    centred.align = Qt::AlignHCenter;
    TextStyle atRight = style;
    atRight.align = Qt::AlignRight;
    BoxStyle rule;
    rule.border = QMarginsF(0, 0.5, 0, 0);
    rule.padding = QMarginsF(0, 8, 0, 0);
    return named(QStringLiteral("footer"),
                 box(row({flexibleCell(text(left, style)), naturalCell(text(middle, centred)),
                          flexibleCell(text(right, atRight))}),
                     rule));
}

} // namespace mirovel::documents
