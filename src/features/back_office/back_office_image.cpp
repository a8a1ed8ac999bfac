/*
 * Fetches pictures from the web and paints them in rounded boxes. A request passes an address
 * check and the cache, then a download with a size cap, and only the decode is handed to another
 * thread. A picture box starts its load from the constructor, paints a placeholder meanwhile and
 * repaints once the image is in. The cache and the network manager are shared by all boxes.
 */
#include "features/back_office/back_office_image.h"

#include "data/run_off_thread.h"
#include "drawing/image_bytes.h"
#include "features/back_office/back_office_links.h"
#include "theme/theme.h"

#include <QCache>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace mirovel::features::back_office {

namespace {

/** Decoded pictures by address and size; about 64 MB of pixels at most. */
QCache<QString, QImage> &cache()
{
    // The limit is in KiB, matching the cost given at insert: 64 * 1024 KiB is 64 MiB.
    static QCache<QString, QImage> pictures(64 * 1024);
    return pictures;
}

QNetworkAccessManager &network()
{
    // Never deleted, so it is not torn down among the statics after the application object has
    // gone.
    static auto *manager = new QNetworkAccessManager;
    return *manager;
}

} // namespace

QCoro::Task<std::optional<QImage>> loadWebImage(QString address, int longSide)
{
    const QUrl url = adminWebAddress(address);
    if (url.isEmpty())
        co_return std::nullopt;
    const QString key = url.toString() + QLatin1Char('#') + QString::number(longSide);
    if (const QImage *kept = cache().object(key))
        co_return *kept;
    QNetworkRequest request(url);
    request.setTransferTimeout(20000);
    // A redirect never leads from https to http, nor anywhere but http(s).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = network().get(request);
    // Stops a transfer as soon as the announced or the received size passes the limit. An unknown
    // total is reported as -1, so the received count has to be checked too.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kWebImageBytes || total > kWebImageBytes)
            reply->abort();
    });
    co_await reply.data();
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    // Asking for one byte over the limit tells an answer of exactly 8 MiB, which is kept, from a
    // larger one.
    const QByteArray bytes = reply->read(kWebImageBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kWebImageBytes)
        co_return std::nullopt;
    auto decode = [bytes, longSide] {
        drawing::ImageBounds bounds;
        bounds.fitLongSide = longSide;
        std::optional<drawing::DecodedImage> decoded = drawing::decodeImage(bytes, bounds);
        return decoded ? std::optional<QImage>(decoded->image) : std::nullopt;
    };
    std::optional<QImage> image = co_await data::runOffThread(std::move(decode));
    // The cache owns the copy, which shares its pixels with the returned image. The added 1 keeps
    // small pictures from costing nothing: 480000 bytes cost 468 + 1 = 469.
    if (image)
        cache().insert(key, new QImage(*image), int(image->sizeInBytes() / 1024) + 1);
    co_return image;
}

AdminPicture::AdminPicture(const QString &address, QSize size, bool crop, const QIcon &icon, QWidget *parent)
    : QWidget(parent), m_crop(crop), m_icon(icon)
{
    setFixedSize(size);
    // Set before the load starts, because a cached picture can turn it true within that call.
    setProperty("loaded", false);
    if (!adminWebAddress(address).isEmpty())
        load(address);
}

AdminPicture *AdminPicture::fitting(const QString &address, int height, QWidget *parent)
{
    auto *picture = new AdminPicture(address, QSize(135, height), false, {}, parent);
    picture->m_fitWidth = true;
    return picture;
}

QCoro::Task<> AdminPicture::load(QString address)
{
    QPointer<AdminPicture> self(this);
    // Twice the box for sharp pictures on dense screens; strip pictures are as wide as they come.
    const int longSide = m_fitWidth ? 1200 : std::max(width(), height()) * 2;
    const std::optional<QImage> image = co_await loadWebImage(address, longSide);
    // The box may have been destroyed during the wait, so self is tested before any member is
    // touched.
    if (!self || !image || image->isNull())
        co_return;
    m_image = *image;
    if (m_fitWidth && m_image.height() > 0)
        setFixedWidth(std::clamp(int(qint64(m_image.width()) * height() / m_image.height()), 40, 900));
    setProperty("loaded", true);
    update();
}

void AdminPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    const theme::MColors &colors = theme::Theme::colors();
    if (m_image.isNull()) {
        painter.fillRect(rect(), colors.sunken);
        if (!m_icon.isNull()) {
            const int side = std::min(20, std::min(width(), height()) - 8);
            QPixmap glyph = m_icon.pixmap(side, side);
            QPainter tint(&glyph);
            // SourceIn keeps the glyph's transparency and replaces its colour, so the icon takes
            // the theme's ink.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glyph.rect(), colors.ink3);
            tint.end();
            painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), glyph);
        }
        return;
    }
    // A 400 x 200 picture in a 100 x 100 box becomes 200 x 100 when cropped, starting at x = -50
    // with the overhang clipped; fitted it becomes 100 x 50 at y = 25, with bands above and below.
    const QSize scaled =
        m_image.size().scaled(size(), m_crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                       scaled.height());
    if (!m_crop)
        painter.fillRect(rect(), colors.sunken);
    painter.drawImage(target, m_image);
}

} // namespace mirovel::features::back_office
