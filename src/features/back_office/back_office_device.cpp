/*
 * Describes the device behind an app opening from two inputs, the reported platform and the user
 * agent. The text and the kind are worked out separately, each by ordered tests in which the first
 * match wins, so the order of the tests is part of the result. The kind then selects one of three
 * line drawings for the icon.
 */
#include "features/back_office/back_office_device.h"

#include "features/shell/shell_icons.h"
#include "shared/kit_icons.h"

#include <QPainter>
#include <QStringList>
#include <utility>

namespace mirovel::features::back_office {

namespace {

/** The first label whose mark the text contains; empty when none does. */
QString firstOf(const QString &text, std::initializer_list<std::pair<const char *, const char *>> marks)
{
    // The order of the marks decides, not their position in the text. The comparison is
    // case-sensitive and the marks are lower case, so callers must pass lower-case text.
    for (const auto &[mark, label] : marks)
        if (text.contains(QLatin1String(mark)))
            return QString::fromUtf8(label);
    return QString();
}

} // namespace

QString adminDevice(const QString &platform, const QString &userAgent)
{
    const QString ua = userAgent.toLower();
    QString kind;
    // The platform is compared exactly: "iOS" is recognised, "ios" is not and leaves the kind
    // empty.
    if (platform == QLatin1String("web"))
        kind = QStringLiteral("Web");
    else if (platform == QLatin1String("iOS"))
        kind = QStringLiteral("App iOS");
    else if (platform == QLatin1String("android"))
        kind = QStringLiteral("App Android");
    else if (platform == QLatin1String("windows"))
        kind = QStringLiteral("App Windows");
    else if (platform == QLatin1String("macOS"))
        kind = QStringLiteral("App Mac");
    else if (platform == QLatin1String("linux"))
        kind = QStringLiteral("App Linux");
    // Specific marks come before general ones, because Android agents also contain "linux" and
    // iPhone agents contain "like mac os x". With "linux" first, an Android phone would be
    // reported as Linux.
    const QString system = firstOf(ua, {{"iphone", "iPhone"},
                                        {"ipad", "iPad"},
                                        {"android", "Android"},
                                        {"windows", "Windows"},
                                        {"mac os", "Mac"},
                                        {"linux", "Linux"}});
    // The app's own client names itself "Mirovel" in its user agent.
    const QString browser = firstOf(ua, {{"edg/", "Edge"},
                                         {"chrome/", "Chrome"},
                                         {"firefox/", "Firefox"},
                                         {"safari/", "Safari"},
                                         {"mirovel", "App"}});
    // The browser marks follow the same rule: Edge also names Chrome and Safari, and Chrome also
    // names Safari. Platform "web" with an Edge agent on Windows gives "Web · Windows · Edge".
    QStringList parts;
    // Only whole parts are compared, so "App Windows" and "Windows" both stay.
    for (const QString &part : {kind, system, browser})
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    return parts.isEmpty() ? QStringLiteral("–") : parts.join(QStringLiteral(" · "));
}

DeviceKind adminDeviceKind(const QString &platform, const QString &userAgent)
{
    const QString ua = userAgent.toLower();
    // The agent counts as much as the platform here, so a web opening in an iPhone's browser gets
    // the phone kind. An iPad shares it.
    if (platform == QLatin1String("iOS") || ua.contains(QLatin1String("iphone")) ||
        ua.contains(QLatin1String("ipad")))
        return DeviceKind::iphone;
    if (platform == QLatin1String("android") || ua.contains(QLatin1String("android")))
        return DeviceKind::android;
    // Desktop is decided by the platform alone: "web" with a Windows agent falls through to web,
    // as does an unknown platform.
    if (platform == QLatin1String("windows") || platform == QLatin1String("macOS") ||
        platform == QLatin1String("linux"))
        return DeviceKind::desktop;
    return DeviceKind::web;
}

QIcon adminDeviceIcon(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::iphone:
    case DeviceKind::android:
        return shared::strokeIcon([kind](QPainter &p) {
            p.drawRoundedRect(QRectF(7, 3, 10, 18), 2.5, 2.5);
            // This short line near the top edge is the one difference between the two phone
            // drawings.
            if (kind == DeviceKind::android)
                p.drawLine(QPointF(10, 6), QPointF(14, 6));
            p.drawPoint(QPointF(12, 18));
        });
    case DeviceKind::desktop:
        return shared::strokeIcon([](QPainter &p) {
            p.drawRoundedRect(QRectF(3, 4, 18, 12), 2, 2);
            p.drawLine(QPointF(9, 20), QPointF(15, 20));
            p.drawLine(QPointF(12, 16), QPointF(12, 20));
        });
    case DeviceKind::web:
        // Leaving the switch leads to the globe below, which also serves as the result for a value
        // outside the enum.
        break;
    }
    return shared::strokeIcon([](QPainter &p) {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
    });
}

} // namespace mirovel::features::back_office
