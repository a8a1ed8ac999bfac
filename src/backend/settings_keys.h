#pragma once

#include <QString>
#include <QStringList>
#include <limits>
#include <stdexcept>

namespace mirovel::backend {

struct Settings;

// The service's setting keys as written in a settings file ("key = value") or in the environment
// (MIROVEL_<KEY>): one table for mirovel-server and for the app's embedded service.

/** "setting <key>: <why>". The value itself is never quoted, as it may be a secret. */
std::runtime_error settingError(const QString &key, const QString &why);

/** Every key the service reads, in name order. */
QStringList settingKeys();

/** The environment variable that overrides a key: MIROVEL_<KEY>. */
QString settingVariable(const QString &key);

/** True for the keys whose values are secrets (passwords, keys, tokens). */
bool isSecretSetting(const QString &key);

/** Applies one key's text value. Throws settingError for an unknown key or a value that cannot be
 *  used. An empty db or mail_transport is left empty: the caller fills in its own default. */
void applySetting(Settings &settings, const QString &key, const QString &value);

/** A whole number of at least `minimum` (and at most `maximum`), else settingError. */
int wholeNumberSetting(const QString &key, const QString &value, int minimum,
                       int maximum = std::numeric_limits<int>::max());

/** Adds a warning when users other than the owner can read the file at `path`, which may hold
 *  secrets; `what` names the file in the warning ("the settings file"). */
void warnWhenOthersCanRead(const QString &path, const QString &what, QStringList &warnings);

} // namespace mirovel::backend
