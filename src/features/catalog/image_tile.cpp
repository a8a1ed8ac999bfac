/*
 * Paints the tile for a stored image and decodes the bytes for it. The setters keep their value
 * and ask for a repaint; paintEvent then picks the content from that state, with the image before
 * the text and the text before the symbol. The busy state has no field of its own: it is the
 * spinner's hidden flag.
 */
#include "features/catalog/image_tile.h"

#include "drawing/image_bytes.h"
#include "shared/spinner.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace mirovel::features::catalog {

namespace {

/** The grey of an empty tile's symbol, the same in both themes. */
constexpr QRgb kSymbolColor = 0xFFC9C4B8;
constexpr int kSymbolSize = 28;
constexpr qreal kRadius = 6;

} // namespace

ImageTile::ImageTile(bool paper, int spinnerSize, QWidget *parent)
    : QAbstractButton(parent), m_paper(paper),
      m_spinner(new shared::Spinner(spinnerSize, 1.5, theme::ColorRole::ink3, this))
{
    // Qt shows a child with its parent unless it was hidden explicitly, and isBusy would then be
    // true from the start.
    m_spinner->hide();
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ImageTile::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ImageTile::setEmptySymbol(const QIcon &symbol)
{
    m_symbol = symbol;
    update();
}

void ImageTile::setEmptyText(const QString &text)
{
    m_emptyText = text;
    update();
}

void ImageTile::setBusy(bool busy)
{
    m_spinner->setVisible(busy);
    update();
}

bool ImageTile::isBusy() const
{
    // Not isVisible, which is also false while the tile itself is not on screen.
    return !m_spinner->isHidden();
}

void ImageTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ImageTile::paintEvent(QPaintEvent *)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the 1 px border whole and sharp: at a width of 60 it runs from
    // 0.5 to 59.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, m_paper ? QColor(Qt::white) : colors.bg);
    if (!isBusy()) {
        p.save();
        p.setClipPath(shape);
        if (!m_image.isNull()) {
            const QRectF room = QRectF(rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
            // A 400×200 image in a room of 84×84 becomes 84×42; smaller images are enlarged.
            QSizeF size = m_image.size().scaled(room.size().toSize(), Qt::KeepAspectRatio);
            const QRectF target(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
            p.drawImage(target, m_image);
        } else if (!m_emptyText.isEmpty()) {
            p.setFont(theme::MText::bodyS().font());
            p.setPen(colors.ink3);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
        } else if (!m_symbol.isNull()) {
            const QRect symbolRect((width() - kSymbolSize) / 2, (height() - kSymbolSize) / 2, kSymbolSize,
                                   kSymbolSize);
            // Sized in device pixels: at a ratio of 2 the 28 px symbol gets 56×56.
            QImage tinted(symbolRect.size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
            tinted.setDevicePixelRatio(devicePixelRatioF());
            tinted.fill(Qt::transparent);
            QPainter icon(&tinted);
            m_symbol.paint(&icon, QRect(QPoint(0, 0), symbolRect.size()));
            // SourceIn keeps the icon's alpha and replaces its colour, which needs a separate
            // transparent image.
            icon.setCompositionMode(QPainter::CompositionMode_SourceIn);
            icon.fillRect(QRect(QPoint(0, 0), symbolRect.size()), QColor::fromRgba(kSymbolColor));
            icon.end();
            p.drawImage(symbolRect.topLeft(), tinted);
        }
        // Lifts the clip, which would cut the outer half of the border.
        p.restore();
    }
    p.setPen(QPen(colors.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QImage previewImage(const QByteArray &bytes, int longSide)
{
    drawing::ImageBounds bounds;
    bounds.fitLongSide = longSide;
    const std::optional<drawing::DecodedImage> decoded = drawing::decodeImage(bytes, bounds);
    return decoded ? decoded->image : QImage();
}

} // namespace mirovel::features::catalog
