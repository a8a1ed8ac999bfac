#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QStringList>

class QFont;
class QStyleOptionViewItem;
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

/** The typed texts a painted widget (a row, a card, a box, a list of rows) cut with an ellipsis when
 *  it last painted them, shown whole under the pointer: such a widget cuts them through elide() or
 *  wrap(), so no text someone typed is ever out of reach. A text cut where the widget says shows
 *  only under the pointer there (one row of a list); a tooltip of the widget's own is shown above
 *  them. Made as a child of the widget it serves; it lives as long as the widget. */
class ElidedTexts : public QObject
{
    Q_OBJECT
public:
    explicit ElidedTexts(QWidget *owner);

    /** `text` on one line of `width` in `font`, cut with an ellipsis when it is wider. */
    QString elide(const QString &text, const QFont &font, qreal width);
    /** The same for a text that stands at `where` in the widget, and shows whole only there. */
    QString elide(const QString &text, const QFont &font, const QRectF &where);
    /** `text` in at most `maxLines` lines of `width` in `font` (see wrapText); when cut, it shows
     *  whole only at `where` (null: anywhere in the widget). */
    QStringList wrap(const QString &text, const QFont &font, qreal width, int maxLines,
                     const QRectF &where = {});

    /** A text cut at the last paint: whole, and where it stands (null: anywhere in the widget). */
    struct Cut
    {
        QString text;
        QRectF where;
    };
    /** The texts cut at the last paint (or since, at the widget's present width). */
    QList<Cut> cuts() const { return m_cut; }
    /** What the widget shows under the pointer at `at`: its own tooltip, then the whole texts cut
     *  there; empty when it has neither. */
    QString toolTipAt(const QPointF &at) const;

    /** The cut texts of `widget`; null when it paints none through this. */
    static const ElidedTexts *of(const QWidget *widget);
    /** The cut texts of `widget`, made for it at the first call. */
    static ElidedTexts *on(QWidget *widget);
    /** `text` cut to `where` by the delegate of an item view that paints with `option`: kept by the
     *  view's viewport, where the delegate paints, so it shows whole over its row. */
    static QString elideInView(const QStyleOptionViewItem &option, const QString &text, const QFont &font,
                               const QRectF &where);
    /** `text` wrapped into at most `maxLines` lines of `width` by the delegate of an item view that
     *  paints with `option`: when cut, it shows whole over the item (a row of an open list). */
    static QStringList wrapInView(const QStyleOptionViewItem &option, const QString &text, const QFont &font,
                                  qreal width, int maxLines);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** `text` cut to `width`, remembered as standing at `where` (null: anywhere) when cut. */
    QString cutTo(const QString &text, const QFont &font, qreal width, const QRectF &where);
    void remember(const QString &whole, const QRectF &where = {});

    QWidget *m_owner;
    QList<Cut> m_cut;
};

} // namespace mirovel::shared
