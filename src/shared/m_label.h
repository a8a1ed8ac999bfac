#pragma once

#include "theme/colors.h"
#include "theme/text_styles.h"

#include <QLabel>

namespace mirovel::shared {

/** A text in one of the theme's styles and colour roles; it re-colours itself
 *  when the theme changes, so pages never pick a colour of their own. The text is shown as written
 *  (Qt::PlainText): most of what labels show was typed by someone else (a customer, another member,
 *  an import, the model), and markup in it is text. A label that lays out markup of its own says so
 *  with setTextFormat(Qt::RichText) and escapes what it inserts. */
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

private:
    void restyle();

    theme::MTextStyle m_style;
    theme::ColorRole m_role;
};

/** A tooltip that shows `text` as written. Qt lays a tooltip out as rich text whenever it looks like
 *  markup, so such a text is handed over as the rich text of its plain form. */
QString plainToolTip(const QString &text);

} // namespace mirovel::shared
