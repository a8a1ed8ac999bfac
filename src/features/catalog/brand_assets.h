#pragma once

#include "features/catalog/stored_images.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class FlowLayout;
}

namespace mirovel::features::catalog {

/** What an uploaded or drawn brand image becomes before it is stored. */
struct BrandImage
{
    QByteArray bytes;
    QString mime; // "image/png" or "image/jpeg", after what the bytes held
};

/** A brand image file checked and re-encoded: read with the kit's bounds as PNG or JPEG (by its
 *  content, never its name), turned upright, and encoded again in the same format, so only pixels
 *  reach the documents. Nothing when the bytes hold no readable PNG or JPEG. Heavy for a large
 *  picture: run it off the UI thread. */
std::optional<BrandImage> reencodeBrandImage(const QByteArray &bytes);

/** The company's logo, signature and stamp: three cards that show the stored images and, for those
 *  who may manage them, upload, draw (the signature) and delete them. An image is stored when it has
 *  at most 512,000 bytes, before and after re-encoding.
 *
 *  Object names: brandCard_<kind>, brandPreview_<kind>, brandUpload_<kind>, brandDraw,
 *  brandDelete_<kind> (kinds logo, signature, stamp). */
class BrandAssets : public StoredImages
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxImageBytes = 512000;

    BrandAssets(data::Repo &repo, bool canManage, QWidget *parent = nullptr);

    /** Asks for a PNG or JPEG file and stores it as the kind's image. */
    QCoro::Task<> upload(QString kind);
    /** Checks, re-encodes and stores image bytes as the kind's image. */
    QCoro::Task<> store(QString kind, QByteArray bytes);
    /** Asks for a drawn signature and stores it. */
    QCoro::Task<> draw();

private:
    void rebuild() override;
    QWidget *card(const QString &kind);

    QHash<QString, std::pair<QByteArray, QImage>> m_previews;
    shared::FlowLayout *m_flow;
    QList<QPointer<QWidget>> m_cards;
};

} // namespace mirovel::features::catalog
