#pragma once

#include "shared/hover_button.h"
#include "theme/colors.h"
#include "theme/text_styles.h"

namespace mirovel::shared {

/** A text that acts as a button ("Forgot your password?", "Send the code again"): the text in one
 *  style and colour role, underlined under the pointer, with an optional icon before it. It takes
 *  the pointing cursor and fades when disabled. */
class MLink : public HoverButton
{
    Q_OBJECT
public:
    MLink(const QString &text, const theme::MTextStyle &style, theme::ColorRole role,
          QWidget *parent = nullptr);

    theme::ColorRole role() const { return m_role; }
    void setRole(theme::ColorRole role);
    void setTextStyle(const theme::MTextStyle &style);
    /** Where the text stands when the link is wider than its text. */
    void setAlignment(Qt::Alignment alignment);
    void setIconSize(int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    theme::MTextStyle m_style;
    theme::ColorRole m_role;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_iconSize = 16;
};

} // namespace mirovel::shared
