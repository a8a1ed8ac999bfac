#pragma once

#include <QIcon>
#include <QString>

namespace mirovel::features::back_office {

/** A short text for the device of an app opening: the kind by the platform ("Web", "App Windows", …),
 *  the system and the browser read from the user agent ("App" for the app's own client), joined
 *  with " · " without empty parts or repeats; "–" when nothing is known. */
QString adminDevice(const QString &platform, const QString &userAgent);

/** The kind of device an opening came from, for its icon. */
enum class DeviceKind { iphone, android, desktop, web };
DeviceKind adminDeviceKind(const QString &platform, const QString &userAgent);
QIcon adminDeviceIcon(DeviceKind kind);

} // namespace mirovel::features::back_office
