#pragma once

#include <QWidget>

namespace mirovel::shared {

/** Tick marks along an edge of the drawing canvas, every 8 screen pixels with
 *  a long mark every 80; they count pixels, not millimetres. */
class Ruler : public QWidget
{
    Q_OBJECT
public:
    explicit Ruler(bool vertical, QWidget *parent = nullptr);

    bool isVertical() const { return m_vertical; }

    /** Positions of the marks along a ruler of `length`, with their lengths. */
    static QList<QPair<int, int>> marks(int length);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_vertical;
};

} // namespace mirovel::shared
