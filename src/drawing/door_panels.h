#pragma once

#include "drawing/door_panel_models.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

namespace mirovel::drawing {

/** Counts the door-panel pictures decoded so far; drawings repaint on `changed`. */
class DoorPanelVersion : public QObject
{
    Q_OBJECT
public:
    int value() const { return m_value; }

signals:
    void changed(int value);

private:
    friend class DoorPanels;
    void bump();

    int m_value = 0;
};

/** The pictures of the door-panel models: their asset paths, the decoded pictures the drawings show
 *  (each loaded once, on first demand, on the UI thread's event loop) and the encoded bytes documents
 *  embed. Static members only; the pictures stay in memory for the whole run. */
class DoorPanels
{
public:
    DoorPanels() = delete;

    /** "assets/door_panels/<model>.jpg" for a known model; empty for any other text, so a code read from
     *  a stored design never becomes part of a file path. */
    static QString asset(const QString &model);

    /** The decoded picture, or a null image while it is not loaded. The first call for a known model
     *  starts its load; an unknown code starts nothing. Cheap enough for every paint. */
    static QImage image(const QString &model);

    /** The JPEG bytes as stored, read afresh on every call; none for an unknown code or an unreadable
     *  asset. Reads a file only, so it may run off the UI thread. */
    static std::optional<QByteArray> bytes(const QString &model);

    /** Rises by one each time a picture has been decoded and stored. */
    static DoorPanelVersion &version();

    /** The folder asset paths are read under: ":/" (the app's resources) unless a test points it at a
     *  folder of its own. */
    static void setAssetRoot(const QString &root);

private:
    static void load(const QString &model);
};

} // namespace mirovel::drawing
