#pragma once

#include "catalog/catalog.h"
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
#include <vector>

class QVBoxLayout;

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::catalog {

class ImageTile;

/** The photos a quote shows of the offered systems and shutters: two per profile system (outside
 *  and inside view, keys "sys:<id>:1" and ":2") and one per shutter article ("art:<id>:1"), each
 *  shrunk off the UI thread to at most 1600 px and stored as JPEG among the company's images.
 *  Those who may not manage see the photos and "—" for a missing one.
 *
 *  Object names: photoCard_<system id>, shutterPhotos, and per key photoTile_<key>,
 *  photoCaption_<key>, photoRemove_<key>. */
class SystemPhotos : public StoredImages
{
    Q_OBJECT
public:
    /** The largest photo file read; a phone's photo is well below it. */
    static constexpr qint64 kMaxPhotoBytes = 40LL * 1024 * 1024;

    SystemPhotos(data::Repo &repo, std::vector<mirovel::catalog::CatalogSystem> systems,
                 std::vector<mirovel::catalog::CatalogArticle> shutters, bool canManage,
                 QWidget *parent = nullptr);

    static QString outsideKey(const QString &systemId);
    static QString insideKey(const QString &systemId);
    static QString shutterKey(const QString &articleId);

    /** Asks for a photo file and stores it under the key. */
    QCoro::Task<> upload(QString key);
    /** Shrinks and stores a photo under the key; a file that holds no readable picture is refused. */
    QCoro::Task<> store(QString key, QByteArray bytes);

private:
    void rebuild() override;
    QWidget *slot(const QString &key, const QString &caption);
    void setTexts();

    std::vector<mirovel::catalog::CatalogSystem> m_systems;
    std::vector<mirovel::catalog::CatalogArticle> m_shutters;
    /** Decoded previews with the bytes they were decoded from. */
    QHash<QString, std::pair<QByteArray, QImage>> m_previews;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
};

} // namespace mirovel::features::catalog
