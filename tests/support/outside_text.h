#pragma once

// Texts typed outside the screen that shows them (by a customer, another member, an import, the
// model) with markup in them, and what a label or a tooltip shows of such a text.

#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

namespace mirovel::test {

/** A text that Qt would take for rich text if it were let to guess. */
inline QString markup(const QString &word = QStringLiteral("Ana"))
{
    return QStringLiteral("<img src=x onerror=alert(1)><b>") + word + QStringLiteral("</b> & <i>co</i>");
}

/** Whether a label shows its text as written: plain text, holding `text` whole. */
inline ::testing::AssertionResult showsAsWritten(const QLabel *label, const QString &text)
{
    if (!label)
        return ::testing::AssertionFailure() << "no such label";
    if (label->textFormat() != Qt::PlainText)
        return ::testing::AssertionFailure()
               << "the label lays its text out as format " << int(label->textFormat()) << ": "
               << label->text().toStdString();
    if (!label->text().contains(text))
        return ::testing::AssertionFailure() << "the label shows " << label->text().toStdString();
    return ::testing::AssertionSuccess();
}

/** The text a tooltip shows, laid out as Qt lays tooltips out (as rich text when it looks like it). */
inline QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

/** The text `widget` shows under the pointer at `at` (its own coordinates); empty when it shows
 *  none. A tooltip still fading out from before does not count: a placeholder stands in its place
 *  until the widget shows its own. */
inline QString toolTipAt(QWidget *widget, const QPoint &at)
{
    const QString none = QStringLiteral("\u2400");
    QToolTip::showText(widget->mapToGlobal(at), none);
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &help);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown == none ? QString() : shown;
}

} // namespace mirovel::test
