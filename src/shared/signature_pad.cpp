/*
 * Keeps a signature as strokes of points in canvas units and draws them on the pad or into PNG
 * pictures. A left press on the pad begins a stroke and the moves after it lengthen it; each
 * position first goes through toCanvas, so the record does not depend on the widget's size. Every
 * change of the record emits changed(), which makes the pad repaint. The pad and both pictures
 * draw through paintStrokes, so they share the same curves and ink. The pad holds a plain pointer
 * to its controller and reads it at each paint, so the controller must outlive the pad's use.
 */
#include "shared/signature_pad.h"

#include "theme/theme.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace mirovel::shared {

namespace {

// The pad's colours are fixed: a signature is ink on paper whatever the theme.
constexpr QRgb inkColor = 0xFF17181A;
constexpr QRgb baseLineColor = 0xFFE0DCD3;
constexpr QRgb hintColor = 0xFFB5B0A4;
constexpr double penWidth = 2.4;
constexpr double dotRadius = 1.2;
constexpr double pngMargin = 8;
constexpr double pngScale = 2;
constexpr int pngMinSide = 2;
constexpr int pngMaxSide = 2000;

/** Paints the strokes in canvas units: inner points are the control points of quadratic curves
 *  that end halfway to the next point, which smooths the pointer's polyline. */
void paintStrokes(QPainter &painter, const QList<SignatureController::Stroke> &strokes)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(inkColor), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const auto &stroke : strokes) {
        // A press without a move leaves one point, and a path of one point has nothing to stroke.
        // A filled dot stands in, its radius of 1.2 being half the pen's width, so it is as thick
        // as a line.
        if (stroke.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(inkColor));
            painter.drawEllipse(stroke.front(), dotRadius, dotRadius);
            continue;
        }
        QPainterPath path(stroke.front());
        // Points A, B, C, D give a curve from A to the middle of B and C bent by B, one on to the
        // middle of C and D bent by C, then a straight line to D. With two points the loop does
        // not run and only the line is drawn.
        for (qsizetype j = 1; j + 1 < stroke.size(); ++j)
            path.quadTo(stroke[j], (stroke[j] + stroke[j + 1]) / 2);
        path.lineTo(stroke.back());
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

// The pixels for a length in canvas units: a lone dot's box of 16 units gives 32, and 5000 units
// would give 10000 but stop at 2000.
int pngSide(double units)
{
    return std::clamp(static_cast<int>(std::round(pngScale * units)), pngMinSide, pngMaxSide);
}

} // namespace

SignatureController::SignatureController(QObject *parent) : QObject(parent) {}

void SignatureController::start(QPointF point)
{
    // The stroke is born with its first point, so no stroke is ever empty; toPng and paintStrokes
    // call front() on strokes without checking.
    m_strokes.append(Stroke{point});
    emit changed();
}

void SignatureController::extend(QPointF point)
{
    // back() needs a stroke to exist, so a point that comes without one, as after clear() in the
    // middle of a drag, opens a new stroke.
    if (m_strokes.isEmpty())
        m_strokes.append(Stroke{});
    m_strokes.back().append(point);
    emit changed();
}

void SignatureController::clear()
{
    m_strokes.clear();
    emit changed();
}

std::optional<QByteArray> SignatureController::toPng() const
{
    if (m_strokes.isEmpty())
        return std::nullopt;

    // The bounds grow from a real point; starting from zero would pull the canvas corner into
    // every crop.
    const QPointF first = m_strokes.front().front();
    double left = first.x(), right = first.x(), top = first.y(), bottom = first.y();
    for (const auto &stroke : m_strokes) {
        for (const QPointF &p : stroke) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    // Points spanning (100, 50) to (200, 90) give a box from (92, 42), 116 by 56 units, and so an
    // image of 232 by 112 pixels.
    const QRectF box = QRectF(QPointF(left, top), QPointF(right, bottom))
                           .adjusted(-pngMargin, -pngMargin, pngMargin, pngMargin);

    QImage image(pngSide(box.width()), pngSide(box.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.scale(pngScale, pngScale);
        // Translating after scaling counts in canvas units: with the box at (92, 42), the point
        // (100, 50) lands on pixel (16, 16).
        painter.translate(-box.topLeft());
        paintStrokes(painter, m_strokes);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray SignatureController::toCanvasPng() const
{
    QImage image(int(std::round(pngScale * SignaturePad::canvasWidth)),
                 int(std::round(pngScale * SignaturePad::canvasHeight)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground must be filled even when there are no
    // strokes; the result is then a blank picture, not an empty array.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(pngScale, pngScale);
        paintStrokes(painter, m_strokes);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

SignaturePad::SignaturePad(SignatureController *controller, QString hint, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_hint(std::move(hint))
{
    setObjectName(QStringLiteral("signaturePad"));
    setMinimumSize(minimumSizeHint());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_controller, &SignatureController::changed, this, qOverload<>(&QWidget::update));
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SignaturePad::setHint(const QString &hint)
{
    m_hint = hint;
    update();
}

QSize SignaturePad::sizeHint() const
{
    return QSize(int(canvasWidth), int(canvasHeight));
}

QSize SignaturePad::minimumSizeHint() const
{
    return QSize(int(canvasWidth / 4), int(canvasHeight / 4));
}

int SignaturePad::heightForWidth(int width) const
{
    return int(std::round(width * canvasHeight / canvasWidth));
}

SignaturePad::Fit SignaturePad::fit() const
{
    // The smaller ratio lets the whole canvas fit, and the spare room is halved on both sides. A
    // widget of 600 by 200 gives scale 1 and origin (60, 0).
    const double scale = std::min(width() / canvasWidth, height() / canvasHeight);
    const QPointF origin((width() - canvasWidth * scale) / 2, (height() - canvasHeight * scale) / 2);
    return {scale, origin};
}

QPointF SignaturePad::toCanvas(QPointF widgetPoint) const
{
    const Fit f = fit();
    // A widget without width or height has scale 0, which cannot be divided by; its positions all
    // become (0, 0).
    if (f.scale <= 0)
        return {};
    return (widgetPoint - f.origin) / f.scale;
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Fit f = fit();
    // The origin is in widget pixels, so it is applied before the scale; this is the exact inverse
    // of toCanvas.
    painter.translate(f.origin);
    painter.scale(f.scale, f.scale);

    const QRectF canvas(0, 0, canvasWidth, canvasHeight);
    painter.setPen(QPen(theme::Theme::colors().lineStrong, 1));
    painter.setBrush(Qt::white);
    // The half-unit inset keeps the one-unit border wholly inside the canvas.
    painter.drawRoundedRect(canvas.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    painter.fillRect(QRectF(24, canvasHeight - 48, canvasWidth - 48, 1), QColor::fromRgba(baseLineColor));

    if (m_controller->isEmpty() && !m_hint.isEmpty()) {
        painter.setPen(QColor::fromRgba(hintColor));
        painter.setFont(theme::MText::body().font());
        painter.drawText(canvas, Qt::AlignCenter | Qt::TextWordWrap, m_hint);
    }

    // Set before the strokes because the record may hold points outside the canvas, which would
    // otherwise paint over the margins around it.
    painter.setClipRect(canvas);
    paintStrokes(painter, m_controller->strokes());
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Ties later moves to a press this pad took, so a drag begun elsewhere adds nothing to the
    // last stroke.
    m_dragging = true;
    m_controller->start(toCanvas(event->position()));
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    // Positions outside the box still extend the stroke; the picture is clipped, the record is not.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    m_controller->extend(toCanvas(event->position()));
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace mirovel::shared
