#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

class QByteArray;

namespace mirovel::shared {

/** The strokes of one signature, in canvas units of the 480 × 200 pad; owned by the dialog that asks for it.
 */
class SignatureController : public QObject
{
    Q_OBJECT

public:
    using Stroke = QList<QPointF>;

    explicit SignatureController(QObject *parent = nullptr);

    /** Strokes in drawing order; each holds at least one point. */
    const QList<Stroke> &strokes() const { return m_strokes; }
    /** A single dot counts as a stroke. */
    bool isEmpty() const { return m_strokes.isEmpty(); }
    void clear();

    /** The strokes alone on a transparent ground, at twice the canvas scale, cropped to their bounds
     *  grown by 8 units; nothing when there is no stroke. Each side is clamped to 2…2000 pixels, so a
     *  drawing dragged far outside the pad is cut off rather than made huge. */
    std::optional<QByteArray> toPng() const;
    /** The whole 480 × 200 canvas at twice its scale, 960 × 400 pixels: the strokes on a transparent
     *  ground where they were drawn (no base line, no hint), so a signature keeps its place on the
     *  pad. Empty when the encoding fails. */
    QByteArray toCanvasPng() const;

signals:
    void changed();

private:
    friend class SignaturePad;
    void start(QPointF point);
    void extend(QPointF point);

    QList<Stroke> m_strokes;
};

/** The surface a customer signs on: a fixed 480 × 200 canvas scaled to fit, white in both themes. */
class SignaturePad : public QWidget
{
    Q_OBJECT

public:
    static constexpr double canvasWidth = 480;
    static constexpr double canvasHeight = 200;

    SignaturePad(SignatureController *controller, QString hint, QWidget *parent = nullptr);

    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    /** Widget position → canvas units, through the same fit the painting uses. */
    QPointF toCanvas(QPointF widgetPoint) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Fit
    {
        double scale;
        QPointF origin;
    };
    Fit fit() const;

    SignatureController *m_controller;
    QString m_hint;
    bool m_dragging = false;
};

} // namespace mirovel::shared
