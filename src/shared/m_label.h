#pragma once

#include "shared/elided_text.h"
#include "theme/colors.h"
#include "theme/text_styles.h"

#include <QLabel>

namespace mirovel::shared {

/** A text in one of the theme's styles and colour roles; it re-colours itself
 *  when the theme changes, so pages never pick a colour of their own. The text is shown as written
 *  (Qt::PlainText): most of what labels show was typed by someone else (a customer, another member,
 *  an import, the model), and markup in it is text. A label that lays out markup of its own says so
 *  with setTextFormat(Qt::RichText) and escapes what it inserts.
 *
 *  A label that shows a text someone typed (a company, customer or article name, a title, a note)
 *  on one line is elided (setElided): it asks its layout for no more than a few letters, cuts the
 *  text with an ellipsis at the width it gets and shows the whole text as its tooltip, so no typed
 *  text ever widens a page, a dialog or the window; one shown on a few lines is held to them
 *  (setMaxLines) the same way. text() stays the whole text. A word-wrapped label of plain text
 *  breaks a word longer than its line (an e-mail address, a code typed without spaces) inside,
 *  rather than asking for the word's width. */
class MLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MLabel(const theme::MTextStyle &style, theme::ColorRole role = theme::ColorRole::ink,
                    QWidget *parent = nullptr);
    MLabel(const QString &text, const theme::MTextStyle &style, theme::ColorRole role = theme::ColorRole::ink,
           QWidget *parent = nullptr);

    const theme::MTextStyle &textStyle() const { return m_style; }
    void setTextStyle(const theme::MTextStyle &style);
    theme::ColorRole role() const { return m_role; }
    void setRole(theme::ColorRole role);

    /** One line cut with an ellipsis at the label's width; see the class comment. Word-wrapped
     *  labels wrap instead. */
    void setElided(bool elided);
    bool isElided() const { return m_elided; }
    /** Wraps the text at the label's width into at most `lines` lines (0: as many as it takes), the
     *  last one cut with an ellipsis when the text goes on, and shows the whole text as its tooltip:
     *  a typed text of a few lines (a position's details, a note) that never grows past them. */
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    /** The text as it is painted at the current width (lines joined by line breaks). */
    QString shownText() const;
    /** Whether the painted text is cut (an elided label narrower than its text, a label of a few
     *  lines whose text goes on). */
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    void applyMinimumHeight();
    void paintLines();
    bool elides() const;
    bool limitsLines() const;
    /** Word-wrapped plain text with no bound on its lines: a word wider than a line breaks inside. */
    bool breaksWords() const;
    /** Whether a word of the text is wider than a line of `contentsWidth`, so the label lays its
     *  lines out itself. */
    bool wordOverflows(int contentsWidth) const;
    /** The text wrapped at a width of the contents as the label shows it. */
    WrappedText wrapped(int contentsWidth) const;

    theme::MTextStyle m_style;
    theme::ColorRole m_role;
    bool m_elided = false;
    int m_maxLines = 0;
    /** The widest word of m_measuredText in m_measuredFont; below 0 until measured. */
    mutable qreal m_widestWord = -1;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
};

/** A tooltip that shows `text` as written. Qt lays a tooltip out as rich text whenever it looks like
 *  markup, so such a text is handed over as the rich text of its plain form. */
QString plainToolTip(const QString &text);

} // namespace mirovel::shared
