#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::features::back_office {

/** The most bytes read of one picture from the web: a larger answer is dropped unread. */
inline constexpr qint64 kWebImageBytes = 8 * 1024 * 1024;

/** A picture from the web, for the social posts' thumbnails and media: only http(s) addresses
 *  are fetched, at most 8 MiB, decoded with bounds and shrunk to at most `longSide` pixels on its
 *  longer side off the UI thread. Pictures are kept for the run by address and size; a failure is
 *  nothing, and is tried again next time. */
QCoro::Task<std::optional<QImage>> loadWebImage(QString address, int longSide);

/** A picture box: the web picture at an address, cropped to fill or fitted whole, with rounded
 *  corners; while loading, when it fails or without an address a block of the sunken colour, with
 *  the icon when one is given. Object property "loaded" is true once the picture shows. */
class AdminPicture : public QWidget
{
public:
    AdminPicture(const QString &address, QSize size, bool crop, const QIcon &icon = {},
                 QWidget *parent = nullptr);
    /** A picture box as wide as its picture at `height` (135 wide until it loads). */
    static AdminPicture *fitting(const QString &address, int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(QString address);

    bool m_crop;
    bool m_fitWidth = false;
    QIcon m_icon;
    QImage m_image;
};

} // namespace mirovel::features::back_office
