/*
 * Checks how a key and its text become one field of Settings. The tables pair keys with pointers
 * to the members they should set, grouped by type, and the first test compares them with the list
 * the backend itself gives, so a key missing on either side fails. The other tests cover ranges
 * and spellings, refusals that must not repeat the value, the secret keys, the names of
 * environment variables and the warning about readable files. A new setting needs a row in the
 * table of its type, or an entry in checkedKeys and tests of its own.
 */
#include "backend/settings.h"
#include "backend/settings_keys.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::backend;

namespace {

struct TextKey
{
    const char *key;
    // A pointer to the member, not to a value, so that one loop can read a different field of any
    // Settings object for each row.
    QString Settings::*field;
};

struct NumberKey
{
    const char *key;
    int Settings::*field;
    // The smallest value accepted: this number itself must pass and one less must be refused.
    int minimum;
};

struct RealKey
{
    const char *key;
    double Settings::*field;
};

struct FlagKey
{
    const char *key;
    bool Settings::*field;
};

// The first test gives each of these keys "some text", even the addresses and directories, and
// expects it stored unchanged. A key that gains a check on its value no longer fits here.
const std::vector<TextKey> textKeys{
    {"db_password", &Settings::dbPassword},
    {"data_dir", &Settings::dataDir},
    {"listen", &Settings::listen},
    {"tls_cert", &Settings::tlsCert},
    {"tls_key", &Settings::tlsKey},
    {"publishable_key", &Settings::publishableKey},
    {"web_app_url", &Settings::webAppUrl},
    {"operators", &Settings::operators},
    {"time_zone", &Settings::timeZone},
    {"mail_drop_dir", &Settings::mailDropDir},
    {"smtp_host", &Settings::smtpHost},
    {"smtp_tls", &Settings::smtpTls},
    {"smtp_user", &Settings::smtpUser},
    {"smtp_password", &Settings::smtpPassword},
    {"mail_from", &Settings::mailFrom},
    {"model_url", &Settings::modelUrl},
    {"model_name", &Settings::modelName},
    {"model_key", &Settings::modelKey},
    {"social_graph_url", &Settings::socialGraphUrl},
    {"social_page_id", &Settings::socialPageId},
    {"social_ig_user_id", &Settings::socialIgUserId},
    {"social_page_token", &Settings::socialPageToken},
    {"push_url", &Settings::pushUrl},
    {"push_key", &Settings::pushKey},
};

// The first test writes 4321 to each of these keys, so it must lie within every range: it is above
// all the minimums here and below the 60001 that social_time_limit_ms refuses.
const std::vector<NumberKey> numberKeys{
    {"refresh_reuse_seconds", &Settings::refreshReuseSeconds, 0},
    {"smtp_port", &Settings::smtpPort, 1},
    {"quote_emails_per_day", &Settings::quoteEmailsPerDay, 0},
    {"model_timeout_s", &Settings::modelTimeoutS, 1},
    {"model_max_concurrent", &Settings::modelMaxConcurrent, 1},
    {"max_body_mb", &Settings::maxBodyMb, 1},
    {"max_rows", &Settings::maxRows, 0},
    {"read_time_limit_ms", &Settings::readTimeLimitMs, 1},
    {"social_time_limit_ms", &Settings::socialTimeLimitMs, 1},
};

const std::vector<RealKey> realKeys{
    {"model_price_in_per_mtok", &Settings::modelPriceInPerMtok},
    {"model_price_out_per_mtok", &Settings::modelPriceOutPerMtok},
};

const std::vector<FlagKey> flagKeys{
    {"allow_plain_http", &Settings::allowPlainHttp},
    {"trust_proxy", &Settings::trustProxy},
    {"autoconfirm", &Settings::autoconfirm},
};

/** The keys whose values are checked beyond their type. */
const QStringList checkedKeys{QStringLiteral("db"), QStringLiteral("mail_transport")};

/** The message of the settingError that `apply` throws, or empty when it throws none. */
template <typename Apply> std::string refusal(Apply apply)
{
    // Only std::runtime_error is turned into text; an exception of another type leaves this helper
    // and fails the test that called it.
    try {
        apply();
    } catch (const std::runtime_error &error) {
        return error.what();
    }
    return {};
}

/** Applies `text` to each key of `keys` on fresh settings: its own field holds `expected` after. */
template <typename Key, typename Value>
void expectEachApplied(const std::vector<Key> &keys, const QString &text, const Value &expected,
                       QSet<QString> &covered)
{
    for (const Key &k : keys) {
        SCOPED_TRACE(k.key);
        // Fresh settings for each key, so that a value left by an earlier key cannot satisfy the
        // check. A key that wrote to the wrong member would leave its own field at the default.
        Settings settings;
        applySetting(settings, QString::fromLatin1(k.key), text);
        EXPECT_EQ(settings.*k.field, expected);
        covered.insert(QString::fromLatin1(k.key));
    }
}

} // namespace

TEST(SettingsKeysTest, EveryKeyIsListedAndReachesItsOwnField)
{
    // These two keys would not take the sample text, so they count as covered from the start and
    // have their own cases further down.
    QSet<QString> covered(checkedKeys.begin(), checkedKeys.end());
    expectEachApplied(textKeys, QStringLiteral("some text"), QStringLiteral("some text"), covered);
    // Blanks around a number are dropped: " 4321 " must arrive as 4321.
    expectEachApplied(numberKeys, QStringLiteral(" 4321 "), 4321, covered);
    expectEachApplied(realKeys, QStringLiteral("2.5"), 2.5, covered);
    expectEachApplied(flagKeys, QStringLiteral("true"), true, covered);
    const QStringList listed = settingKeys();
    // Compared as sets, so order does not matter but both directions do: a key the backend lists
    // without a row here fails, and so does a row whose key it does not list.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), covered);
}

TEST(SettingsKeysTest, NumbersAndFlagsAreReadAsWritten)
{
    for (const NumberKey &k : numberKeys) {
        SCOPED_TRACE(k.key);
        Settings settings;
        applySetting(settings, QString::fromLatin1(k.key), QString::number(k.minimum));
        EXPECT_EQ(settings.*k.field, k.minimum);
        // For smtp_port, with a minimum of 1, the first bad text is "0"; for max_rows, with 0, it
        // is "-1". The last is empty: a number key without text is refused and does not fall back
        // to its default.
        for (const QString &bad :
             {QString::number(k.minimum - 1), QStringLiteral("12abc"), QStringLiteral("1.5"), QString()}) {
            SCOPED_TRACE(bad.toStdString());
            // With position 0, rfind looks only at the start, so 0 means that the message begins
            // with, for example, "setting smtp_port: a whole number". When nothing is thrown the
            // message is empty and the result is npos, which fails.
            EXPECT_EQ(refusal([&] {
                          applySetting(settings, QString::fromLatin1(k.key), bad);
                      }).rfind(std::string("setting ") + k.key + ": a whole number", 0),
                      0u);
        }
    }
    // A price may be a fraction but not negative. Only the refusal is checked, not its wording.
    for (const char *bad : {"-0.5", "cheap"}) {
        SCOPED_TRACE(bad);
        Settings settings;
        EXPECT_FALSE(refusal([&] {
                         applySetting(settings, QStringLiteral("model_price_in_per_mtok"),
                                      QString::fromLatin1(bad));
                     }).empty());
    }
    struct Flag
    {
        const char *text;
        bool value;
    };
    // Four spellings for each value; capitals and a blank in front make no difference.
    for (const Flag &f : std::vector<Flag>{{"true", true},
                                           {" Yes", true},
                                           {"on", true},
                                           {"1", true},
                                           {"false", false},
                                           {"NO", false},
                                           {"off", false},
                                           {"0", false}}) {
        SCOPED_TRACE(f.text);
        Settings settings;
        // Starts from the opposite value, so that a text accepted but never applied cannot pass.
        settings.autoconfirm = !f.value;
        applySetting(settings, QStringLiteral("autoconfirm"), QString::fromLatin1(f.text));
        EXPECT_EQ(settings.autoconfirm, f.value);
    }
}

TEST(SettingsKeysTest, RefusesValuesItCannotUseWithoutQuotingThem)
{
    struct Case
    {
        const char *name;
        const char *key;
        const char *value;
    };
    const std::vector<Case> cases{
        {"misspelt key", "lisen", "127.0.0.1:1"},
        {"database of another kind", "db", "mysql://secret-host/db"},
        {"database path without its scheme", "db", "/var/lib/mirovel.db"},
        {"unknown mail transport", "mail_transport", "pigeon-post"},
        {"flag that is neither", "trust_proxy", "perhaps-so"},
        {"port in words", "smtp_port", "submission-port"},
        {"graph time past what the app waits for", "social_time_limit_ms", "60001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        const std::string message = refusal(
            [&] { applySetting(settings, QString::fromLatin1(c.key), QString::fromLatin1(c.value)); });
        // The message must name the key even when the key itself is unknown, as with "lisen", so
        // that the line can be found in the settings.
        EXPECT_EQ(message.rfind(std::string("setting ") + c.key + ": ", 0), 0u) << message;
        // A value may hold a password, as a database address can, so no part of the message may
        // repeat it whole.
        EXPECT_EQ(message.find(c.value), std::string::npos) << message;
    }
}

TEST(SettingsKeysTest, StoreAddressesAndMailTransportsItKnows)
{
    // A file, a database in memory, both spellings of the PostgreSQL scheme and no address at all:
    // each is stored exactly as given.
    for (const char *db : {"sqlite:/var/lib/mirovel/mirovel.db", "sqlite::memory:",
                           "postgresql://mirovel@127.0.0.1:5432/mirovel", "postgres://m@db/mirovel", ""}) {
        SCOPED_TRACE(db);
        Settings settings;
        applySetting(settings, QStringLiteral("db"), QString::fromLatin1(db));
        EXPECT_EQ(settings.db, QString::fromLatin1(db))
            << "an empty address leaves the default to the caller";
    }
    for (const char *transport : {"drop", "smtp", ""}) {
        SCOPED_TRACE(transport);
        Settings settings;
        applySetting(settings, QStringLiteral("mail_transport"), QString::fromLatin1(transport));
        EXPECT_EQ(settings.mailTransport, QString::fromLatin1(transport));
    }
}

TEST(SettingsKeysTest, SecretsAreThePasswordsKeysAndTokens)
{
    const QStringList secrets{QStringLiteral("db_password"), QStringLiteral("smtp_password"),
                              QStringLiteral("model_key"), QStringLiteral("social_page_token"),
                              QStringLiteral("push_key")};
    // Goes through the backend's own list, so a key newly treated as secret fails here until it is
    // added to `secrets`. The others, publishable_key, smtp_user and tls_key among them, must come
    // out as not secret.
    for (const QString &key : settingKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(isSecretSetting(key), secrets.contains(key));
    }
    // An unknown key gives false and no exception.
    EXPECT_FALSE(isSecretSetting(QStringLiteral("no_such_key")));
}

TEST(SettingsKeysTest, EnvironmentVariableOfAKey)
{
    // The variable is the key in capitals with MIROVEL_ in front.
    EXPECT_EQ(settingVariable(QStringLiteral("smtp_host")), "MIROVEL_SMTP_HOST");
    EXPECT_EQ(settingVariable(QStringLiteral("db")), "MIROVEL_DB");
}

TEST(SettingsKeysTest, WarnsOnlyAboutFilesOthersCanRead)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QFileDevice::Permissions permissions;
        bool warned;
    };
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const std::vector<Case> cases{
        {"owner only", ownerOnly, false},
        {"group can read", ownerOnly | QFileDevice::ReadGroup, true},
        {"anyone can read", ownerOnly | QFileDevice::ReadOther, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("smtp_password = hunter2-xyz\n");
        file.close();
        // Set explicitly once the file exists, so that the umask of the test run does not decide
        // the outcome.
        file.setPermissions(c.permissions);
        QStringList warnings;
        warnWhenOthersCanRead(path, QStringLiteral("the settings file"), warnings);
        // One read bit for the group or for others is enough for one warning. This is an ASSERT
        // because first() below needs an entry.
        ASSERT_EQ(warnings.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("the settings file ") + path));
            EXPECT_FALSE(warnings.first().contains(QStringLiteral("hunter2")));
        }
    }
    // A file that does not exist is passed over without a warning.
    QStringList warnings;
    warnWhenOthersCanRead(dir.filePath(QStringLiteral("missing")), QStringLiteral("the settings file"),
                          warnings);
    EXPECT_TRUE(warnings.isEmpty());
}
