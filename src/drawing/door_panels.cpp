#include "drawing/door_panels.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimer>

// Q_INIT_RESOURCE must be used outside any namespace; the pictures live in a static library.
static void initDoorPanelResources()
{
    Q_INIT_RESOURCE(door_panels);
}

namespace mirovel::drawing {

namespace {

struct PanelStore
{
    QHash<QString, QImage> images;
    QSet<QString> loading;
    QString root = QStringLiteral(":/");
};

PanelStore &store()
{
    static PanelStore instance = [] {
        initDoorPanelResources();
        return PanelStore{};
    }();
    return instance;
}

std::optional<QByteArray> readAsset(const QString &model)
{
    const QString path = DoorPanels::asset(model);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(store().root + path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

} // namespace

void DoorPanelVersion::bump()
{
    ++m_value;
    emit changed(m_value);
}

QString DoorPanels::asset(const QString &model)
{
    if (!isDoorPanelModel(model))
        return {};
    return QStringLiteral("assets/door_panels/") + model + QStringLiteral(".jpg");
}

QImage DoorPanels::image(const QString &model)
{
    PanelStore &panels = store();
    if (const auto found = panels.images.constFind(model); found != panels.images.cend())
        return *found;
    if (panels.loading.contains(model) || !isDoorPanelModel(model))
        return {};
    panels.loading.insert(model);
    // The load runs later on the event loop, so a paint never waits for a decode.
    QTimer::singleShot(0, &version(), [model] { load(model); });
    return {};
}

void DoorPanels::load(const QString &model)
{
    PanelStore &panels = store();
    if (const auto data = readAsset(model)) {
        QImage picture = QImage::fromData(*data, "JPG");
        if (!picture.isNull()) {
            panels.images.insert(model, picture.convertToFormat(QImage::Format_RGB32));
            panels.loading.remove(model);
            version().bump();
            return;
        }
    }
    // A missing or broken asset is left unstored, so a later call tries again.
    panels.loading.remove(model);
}

std::optional<QByteArray> DoorPanels::bytes(const QString &model)
{
    return readAsset(model);
}

DoorPanelVersion &DoorPanels::version()
{
    static DoorPanelVersion instance;
    return instance;
}

void DoorPanels::setAssetRoot(const QString &root)
{
    store().root = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

} // namespace mirovel::drawing
