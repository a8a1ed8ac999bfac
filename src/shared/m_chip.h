#pragma once

#include "theme/colors.h"

#include <QWidget>
#include <variant>

namespace mirovel::shared {

/** A small status chip: a square mark and a text in one colour on a ground. */
class MChip : public QWidget
{
    Q_OBJECT
public:
    /** A colour of the theme (re-coloured on a switch) or a fixed one. */
    using Color = std::variant<theme::ColorRole, QColor>;

    MChip(const QString &text, Color color, Color background, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColors(Color color, Color background);
    QColor color() const;
    QColor background() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Color m_color;
    Color m_background;
};

} // namespace mirovel::shared
