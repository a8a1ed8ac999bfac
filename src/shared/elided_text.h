#pragma once

#include <QObject>
#include <QStringList>

class QFont;
class QWidget;

namespace mirovel::shared {

/** A text wrapped into lines of a width, at most a number of them. */
struct WrappedText
{
    QStringList lines;
    /** The text goes on past the last line, which then ends with an ellipsis. */
    bool cut = false;
};

/** `text` wrapped at `width` in `font` (at its spaces, and at each line break it holds) into at most
 *  `maxLines` lines; the last one is cut with an ellipsis when the text goes on. */
WrappedText wrapText(const QString &text, const QFont &font, qreal width, int maxLines);

/** The typed texts a painted widget (a row, a card, a box) cut with an ellipsis when it last painted
 *  them, shown whole under the pointer: such a widget cuts them through elide() or wrap(), so no
 *  text someone typed is ever out of reach. A tooltip of the widget's own is shown above them.
 *  Made as a child of the widget it serves; it lives as long as the widget. */
class ElidedTexts : public QObject
{
    Q_OBJECT
public:
    explicit ElidedTexts(QWidget *owner);

    /** `text` on one line of `width` in `font`, cut with an ellipsis when it is wider. */
    QString elide(const QString &text, const QFont &font, qreal width);
    /** `text` in at most `maxLines` lines of `width` in `font` (see wrapText). */
    QStringList wrap(const QString &text, const QFont &font, qreal width, int maxLines);

    /** The whole texts cut at the last paint (or since, at the widget's present width). */
    QStringList cut() const { return m_cut; }
    /** What the widget shows under the pointer: its own tooltip, then the whole cut texts; empty when
     *  it has neither. */
    QString toolTip() const;

    /** The cut texts of `widget`; null when it paints none through this. */
    static const ElidedTexts *of(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remember(const QString &whole);

    QWidget *m_owner;
    QStringList m_cut;
};

} // namespace mirovel::shared
