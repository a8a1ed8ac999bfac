#pragma once

#include <QString>

namespace mirovel::features::shell {

/** The web app's address as the build sets it (where people sign up and customers open offers);
 *  empty when the build names none. */
QString webAppUrl();

/** The part of a web address a person types to reach it: host, and port when one is given, without
 *  scheme, path or query ("https://team.firma.test:8443/app" → "team.firma.test:8443"); empty for
 *  an empty or unreadable address. */
QString webAppHost(const QString &url);

} // namespace mirovel::features::shell
