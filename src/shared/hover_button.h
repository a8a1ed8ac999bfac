#pragma once

#include <QAbstractButton>

namespace mirovel::shared {

/** A button that paints itself and shows when the pointer is over it: it repaints as the pointer
 *  enters and leaves, and its subclass's paintEvent reads isHovered() for the hover look. */
class HoverButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HoverButton(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

} // namespace mirovel::shared
