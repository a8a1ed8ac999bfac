/*
 * Returns the web address compiled in by the build, and shortens an address to its host, adding
 * the port only when QUrl reports one (not -1).
 */
#include "features/shell/web_app.h"

#include <QUrl>

namespace mirovel::features::shell {

QString webAppUrl()
{
    return QStringLiteral(MIROVEL_WEB_APP_URL).trimmed();
}

QString webAppHost(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QString();
    const int port = parsed.port();
    return port < 0 ? parsed.host() : parsed.host() + QLatin1Char(':') + QString::number(port);
}

} // namespace mirovel::features::shell
