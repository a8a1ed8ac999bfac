#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
struct ActionOptions;
}

namespace mirovel::features::catalog {

/** A panel of the company's stored images by key (the brand images, the system photos): what was
 *  last loaded or stored, and the one key being written, whose tile shows it. Every write runs as
 *  an action with that busy mark and the generic failure text. */
class StoredImages : public QWidget
{
    Q_OBJECT
public:
    /** The first load has ended. */
    bool isLoaded() const { return m_loaded; }
    /** The images as last loaded or stored, by key. */
    const QMap<QString, QByteArray> &images() const { return m_images; }
    const std::optional<QString> &busyKey() const { return m_busy; }

    /** Removes the key's image at once. */
    QCoro::Task<> remove(QString key);

protected:
    /** An image as it is stored. */
    struct Prepared
    {
        QByteArray bytes;
        QString mime;
    };
    /** Runs off the UI thread on the picked bytes: the image to store, or nothing for bytes that
     *  hold no readable picture. */
    using Prepare = std::function<std::optional<Prepared>(const QByteArray &bytes)>;
    /** The text a prepared image is refused with (always for nothing); empty accepts it. */
    using Refusal = std::function<QString(const std::optional<Prepared> &image)>;

    /** `loadedWhenFailed`: a failed first read still ends the first load (the empty marks show);
     *  otherwise the panel waits for a read that succeeds. The subclass loads at the end of its
     *  constructor. */
    StoredImages(data::Repo &repo, bool canManage, bool loadedWhenFailed, QWidget *parent);

    /** Prepares `bytes` off the UI thread and stores the image under `key`, then reads the images
     *  again; the stored image shows whatever that read brings. */
    QCoro::Task<> storeImage(QString key, QByteArray bytes, Prepare prepare, Refusal refusal);
    /** Reads the images. A failed read keeps what is shown, since it says nothing about what is
     *  stored. */
    QCoro::Task<> load();
    /** Shows the images, the busy mark and the rights anew. */
    virtual void rebuild() = 0;

    data::Repo *m_repo;
    bool m_canManage;

private:
    /** The busy mark on the key being written, the generic failure text, and `success`. */
    shared::ActionOptions writeOptions(const QString &key, const QString &success);
    void setBusy(std::optional<QString> key);

    bool m_loadedWhenFailed;
    bool m_loaded = false;
    QMap<QString, QByteArray> m_images;
    std::optional<QString> m_busy;
};

} // namespace mirovel::features::catalog
