/*
 * Turns the text of a settings file or environment variable into typed fields of Settings. One
 * table, built on first use, pairs each key with a function that checks the text and stores it
 * through a pointer to the member. Listing the keys, telling the secrets apart and applying a
 * value all look in that table, so they cannot disagree. A refused value ends in an exception from
 * settingError, thrown before the field is assigned.
 */
#include "backend/settings_keys.h"

#include "backend/settings.h"

#include <QFileInfo>
#include <QMap>
#include <functional>

namespace mirovel::backend {

namespace {

double toDouble(const QString &key, const QString &value)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || number < 0)
        throw settingError(key, QStringLiteral("a number of at least 0 expected"));
    return number;
}

// Case and surrounding spaces do not matter, so " Yes " is true. An empty text is neither true nor
// false and is refused, so an empty flag does not fall back to its default.
bool toBool(const QString &key, const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes") ||
        v == QLatin1String("on"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no") ||
        v == QLatin1String("off"))
        return false;
    throw settingError(key, QStringLiteral("true or false expected"));
}

using Apply = std::function<void(Settings &, const QString &key, const QString &value)>;

// How one key is applied. The function gets the key's name too, for use in error messages.
struct Key
{
    Apply apply;
    bool secret = false;
};

// Stores the text exactly as given, untrimmed, and an empty text replaces the default. The lambda
// holds a pointer to the member, not to an object, so one table entry serves whichever Settings is
// passed in.
Key text(QString Settings::*field)
{
    return {[field](Settings &s, const QString &, const QString &value) { s.*field = value; }};
}

// Applied just like text(); the mark changes only what isSecretSetting() answers.
Key secret(QString Settings::*field)
{
    Key key = text(field);
    key.secret = true;
    return key;
}

// Both bounds are inclusive. Leaving out the maximum also selects the shorter "at least" message
// in wholeNumberSetting().
Key integer(int Settings::*field, int minimum, int maximum = std::numeric_limits<int>::max())
{
    return {[field, minimum, maximum](Settings &s, const QString &key, const QString &value) {
        s.*field = wholeNumberSetting(key, value, minimum, maximum);
    }};
}

Key real(double Settings::*field)
{
    return {
        [field](Settings &s, const QString &key, const QString &value) { s.*field = toDouble(key, value); }};
}

Key flag(bool Settings::*field)
{
    return {
        [field](Settings &s, const QString &key, const QString &value) { s.*field = toBool(key, value); }};
}

/** The store's address; checked here so that a misspelt one is named at start, not at the first request. */
Key storeAddress(QString Settings::*field)
{
    // Only the prefix is compared, with case and without trimming: " sqlite:x" and "SQLite:x" are
    // refused, while "sqlite::memory:" passes as it starts with "sqlite:".
    return {[field](Settings &s, const QString &key, const QString &value) {
        if (!value.isEmpty() && !value.startsWith(QLatin1String("sqlite:")) &&
            !value.startsWith(QLatin1String("postgresql://")) &&
            !value.startsWith(QLatin1String("postgres://")))
            throw settingError(key,
                               QStringLiteral("sqlite:<path> or postgresql://user@host:port/db expected"));
        s.*field = value;
    }};
}

Key mailTransport(QString Settings::*field)
{
    // The match is exact, so "SMTP" is refused.
    return {[field](Settings &s, const QString &key, const QString &value) {
        if (!value.isEmpty() && value != QLatin1String("drop") && value != QLatin1String("smtp"))
            throw settingError(key, QStringLiteral("\"smtp\" or \"drop\" expected"));
        s.*field = value;
    }};
}

/** Every key the service reads, by its name in the file. */
const QMap<QString, Key> &serviceKeys()
{
    // A new setting needs an entry here to be accepted, and must use secret() to be reported as
    // one. QMap keeps its keys sorted, which gives settingKeys() its order.
    static const QMap<QString, Key> keys{
        {QStringLiteral("db"), storeAddress(&Settings::db)},
        {QStringLiteral("db_password"), secret(&Settings::dbPassword)},
        {QStringLiteral("data_dir"), text(&Settings::dataDir)},
        {QStringLiteral("listen"), text(&Settings::listen)},
        {QStringLiteral("tls_cert"), text(&Settings::tlsCert)},
        {QStringLiteral("tls_key"), text(&Settings::tlsKey)},
        {QStringLiteral("allow_plain_http"), flag(&Settings::allowPlainHttp)},
        {QStringLiteral("trust_proxy"), flag(&Settings::trustProxy)},
        {QStringLiteral("publishable_key"), text(&Settings::publishableKey)},
        {QStringLiteral("web_app_url"), text(&Settings::webAppUrl)},
        {QStringLiteral("operators"), text(&Settings::operators)},
        {QStringLiteral("time_zone"), text(&Settings::timeZone)},
        {QStringLiteral("autoconfirm"), flag(&Settings::autoconfirm)},
        {QStringLiteral("refresh_reuse_seconds"), integer(&Settings::refreshReuseSeconds, 0)},
        {QStringLiteral("mail_transport"), mailTransport(&Settings::mailTransport)},
        {QStringLiteral("mail_drop_dir"), text(&Settings::mailDropDir)},
        {QStringLiteral("smtp_host"), text(&Settings::smtpHost)},
        {QStringLiteral("smtp_port"), integer(&Settings::smtpPort, 1)},
        {QStringLiteral("smtp_tls"), text(&Settings::smtpTls)},
        {QStringLiteral("smtp_user"), text(&Settings::smtpUser)},
        {QStringLiteral("smtp_password"), secret(&Settings::smtpPassword)},
        {QStringLiteral("mail_from"), text(&Settings::mailFrom)},
        {QStringLiteral("quote_emails_per_day"), integer(&Settings::quoteEmailsPerDay, 0)},
        {QStringLiteral("model_url"), text(&Settings::modelUrl)},
        {QStringLiteral("model_name"), text(&Settings::modelName)},
        {QStringLiteral("model_key"), secret(&Settings::modelKey)},
        {QStringLiteral("model_timeout_s"), integer(&Settings::modelTimeoutS, 1)},
        {QStringLiteral("model_max_concurrent"), integer(&Settings::modelMaxConcurrent, 1)},
        {QStringLiteral("model_price_in_per_mtok"), real(&Settings::modelPriceInPerMtok)},
        {QStringLiteral("model_price_out_per_mtok"), real(&Settings::modelPriceOutPerMtok)},
        {QStringLiteral("social_graph_url"), text(&Settings::socialGraphUrl)},
        {QStringLiteral("social_page_id"), text(&Settings::socialPageId)},
        {QStringLiteral("social_ig_user_id"), text(&Settings::socialIgUserId)},
        {QStringLiteral("social_page_token"), secret(&Settings::socialPageToken)},
        {QStringLiteral("social_time_limit_ms"),
         integer(&Settings::socialTimeLimitMs, 1, Settings::kMaxSocialTimeLimitMs)},
        {QStringLiteral("push_url"), text(&Settings::pushUrl)},
        {QStringLiteral("push_key"), secret(&Settings::pushKey)},
        {QStringLiteral("max_body_mb"), integer(&Settings::maxBodyMb, 1)},
        {QStringLiteral("max_rows"), integer(&Settings::maxRows, 0)},
        {QStringLiteral("read_time_limit_ms"), integer(&Settings::readTimeLimitMs, 1)},
    };
    return keys;
}

} // namespace

// Returns the exception rather than throwing it, so callers write `throw settingError(...)`. The
// two-argument arg() fills both places in one pass, so a "%1" inside the key is not replaced by
// the reason.
std::runtime_error settingError(const QString &key, const QString &why)
{
    return std::runtime_error(QStringLiteral("setting %1: %2").arg(key, why).toStdString());
}

QStringList settingKeys()
{
    return serviceKeys().keys();
}

// For example "smtp_port" gives "MIROVEL_SMTP_PORT". The key is not looked up, so an unknown one
// gets a name as well.
QString settingVariable(const QString &key)
{
    return QStringLiteral("MIROVEL_") + key.toUpper();
}

// An unknown key answers false rather than throwing, unlike applySetting().
bool isSecretSetting(const QString &key)
{
    const auto it = serviceKeys().find(key);
    return it != serviceKeys().end() && it->secret;
}

// When this throws, the settings are as they were before the call, since each entry checks its
// value before assigning it.
void applySetting(Settings &settings, const QString &key, const QString &value)
{
    const auto it = serviceKeys().find(key);
    if (it == serviceKeys().end())
        throw settingError(key, QStringLiteral("unknown key"));
    it->apply(settings, key, value);
}

int wholeNumberSetting(const QString &key, const QString &value, int minimum, int maximum)
{
    bool ok = false;
    // toInt reads base 10 and fails on "12.5", "1e3" or a number too large for an int, so these
    // get the same message as one out of range. With a minimum of 1, "0" gives "setting
    // model_timeout_s: a whole number of at least 1 expected".
    const int number = value.trimmed().toInt(&ok);
    if (ok && number >= minimum && number <= maximum)
        return number;
    throw settingError(
        key, maximum == std::numeric_limits<int>::max()
                 ? QStringLiteral("a whole number of at least %1 expected").arg(minimum)
                 : QStringLiteral("a whole number from %1 to %2 expected").arg(minimum).arg(maximum));
}

void warnWhenOthersCanRead(const QString &path, const QString &what, QStringList &warnings)
{
    const QFileInfo info(path);
    const auto others = QFileDevice::ReadOther | QFileDevice::ReadGroup;
    // Either bit is enough: mode 0640 warns and 0600 does not. A missing file adds nothing, and
    // the caller goes on in every case.
    if (info.exists() && (info.permissions() & others))
        warnings.append(QStringLiteral("%1 %2 can be read by other users; it may hold secrets (chmod 600 it)")
                            .arg(what, path));
}

} // namespace mirovel::backend
