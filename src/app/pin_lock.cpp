/*
 * Keeps a salted, slow digest of each user's PIN and decides whether this run is unlocked. set()
 * makes a salt, computes the digest off the thread and writes the record; check() parses that
 * record, repeats the digest with the stored salt and compares the two. The record and the count
 * of wrong tries live in the store and outlast a restart, while m_unlocked lives in memory, so a
 * new run starts locked. Both coroutines test after their wait whether the lock still exists
 * before touching its members.
 */
#include "app/pin_lock.h"

#include "backend/crypto.h"
#include "data/key_value_store.h"
#include "data/run_off_thread.h"

#include <QByteArray>
#include <QPointer>
#include <exception>
#include <memory>
#include <optional>
#include <sodium.h>

namespace mirovel::app {

namespace {

// Base64 turns 3 bytes into 4 characters, so 12 bytes give exactly 16 and no padding arises.
constexpr int kSaltBytes = 12;   // 16 characters of URL-safe base64
constexpr int kDigestBytes = 32; // 64 hex digits in the record
static_assert(crypto_pwhash_SALTBYTES == 16, "the salt's 16 characters are the Argon2 salt");

bool isPin(const QString &pin)
{
    if (pin.size() != 4)
        return false;
    // Compared with '0' and '9' directly because QChar::isDigit would also accept the decimal
    // digits of other scripts.
    for (QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString newSalt()
{
    return QString::fromLatin1(backend::crypto::randomBytes(kSaltBytes)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Argon2id with the interactive limits: about 0.1 s and 64 MiB per digest, which makes
// guessing through the 10,000 PINs of a copied record cost minutes instead of microseconds.
QString digest(const QString &salt, const QString &pin, const QString &suffix)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    // For PIN 1234 and the default suffix this is "<salt>:1234:mirovel"; a change to any part
    // makes the stored records fail to match.
    const QByteArray password = (salt + QLatin1Char(':') + pin + suffix).toUtf8();
    const QByteArray saltBytes = salt.toLatin1();
    unsigned char out[kDigestBytes];
    if (crypto_pwhash(out, sizeof out, password.constData(), quint64(password.size()),
                      reinterpret_cast<const unsigned char *>(saltBytes.constData()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("not enough memory for the PIN digest");
    const QString hex =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
    sodium_memzero(out, sizeof out);
    return hex;
}

struct PinRecord
{
    QString salt;
    QString digest;
};

PinRecord parseRecord(const QString &record)
{
    const QStringList parts = record.split(QLatin1Char('|'));
    // The salt length matters beyond the format: crypto_pwhash reads 16 bytes from the pointer
    // digest() gives it, whatever the string's real length. The split is unambiguous because
    // neither URL-safe base64 nor hex contains "|".
    if (parts.size() != 2 || parts[0].size() != 16 || parts[1].size() != 2 * kDigestBytes)
        throw PinRecordError("The stored PIN record is damaged");
    return {parts[0], parts[1]};
}

QString suffixSetting()
{
    const QString value = qEnvironmentVariable("MIROVEL_PIN_SUFFIX");
    // A variable that is set but empty counts as not set.
    return value.isEmpty() ? PinLock::kDefaultSuffix : value;
}

} // namespace

PinLock::PinLock(data::KeyValueStore &store, QString suffix, QObject *parent)
    : QObject(parent), m_store(store), m_suffix(std::move(suffix))
{}

PinLock &PinLock::instance()
{
    // The environment is read once, when the lock is first made; a later change of the variable
    // has no effect in this run.
    static PinLock lock(data::KeyValueStore::appStore(), suffixSetting());
    return lock;
}

QString PinLock::recordKey(const QString &userId)
{
    // The dot keeps the two kinds of key apart: "pinfail." does not begin with "pin.".
    return QStringLiteral("pin.") + userId;
}

QString PinLock::failuresKey(const QString &userId)
{
    return QStringLiteral("pinfail.") + userId;
}

int PinLock::failures(const QString &userId) const
{
    const auto stored = m_store.value(failuresKey(userId));
    bool ok = false;
    const int count = stored ? stored->toInt(&ok) : 0;
    // A count that is missing, not a number or negative is taken as 0.
    return ok && count > 0 ? count : 0;
}

bool PinLock::has(const QString &userId) const
{
    return m_store.value(recordKey(userId)).has_value();
}

bool PinLock::needsUnlock(const QString &userId) const
{
    return !m_unlocked && has(userId);
}

QCoro::Task<void> PinLock::set(QString userId, QString pin)
{
    if (!isPin(pin))
        throw std::invalid_argument("A PIN is exactly 4 digits");
    // The lock may be destroyed while the digest is computed, so the work captures copies and
    // members are used again only after the test of self.
    QPointer<PinLock> self(this);
    const QString salt = newSalt();
    // The work is named first: a lambda made inside the co_await expression would be a temporary
    // of that expression, which GCC 12 destroys too early in a coroutine.
    auto work = [salt, pin, suffix = m_suffix] { return digest(salt, pin, suffix); };
    const QString hash = co_await data::runOffThread(std::move(work));
    if (!self)
        co_return;
    m_store.write({{recordKey(userId), salt + QLatin1Char('|') + hash}, {failuresKey(userId), std::nullopt}});
    m_unlocked = true;
    emit changed();
}

void PinLock::clear(const QString &userId)
{
    m_store.write({{recordKey(userId), std::nullopt}, {failuresKey(userId), std::nullopt}});
    emit changed();
}

QCoro::Task<bool> PinLock::check(QString userId, QString pin)
{
    // Without a record the answer is true, but m_unlocked stays as it was and nothing is emitted.
    const auto stored = m_store.value(recordKey(userId));
    if (!stored)
        co_return true;
    // Parsed before the limit is looked at, so a damaged record throws even when no tries are
    // left.
    const PinRecord record = parseRecord(*stored);
    // Past the limit only the e-mail sign-in (and its reset) opens the lock again,
    // whatever is entered and however often the app was restarted.
    if (failures(userId) >= kMaxFailures)
        co_return false;

    QPointer<PinLock> self(this);
    auto work = [salt = record.salt, pin, suffix = m_suffix] { return digest(salt, pin, suffix); };
    const QString entered = co_await data::runOffThread(std::move(work));
    if (!self)
        co_return false;
    if (!backend::crypto::constantTimeEquals(entered.toLatin1(), record.digest.toLatin1())) {
        // The count is read again after the wait, so a try counted meanwhile is kept. With 4
        // stored this writes 5, and the next check returns false before any digest, even for the
        // right PIN.
        m_store.setValue(failuresKey(userId), QString::number(failures(userId) + 1));
        co_return false;
    }
    m_store.remove(failuresKey(userId));
    m_unlocked = true;
    emit changed();
    co_return true;
}

void PinLock::reset()
{
    m_unlocked = false;
    // The changes are gathered first and written together, so the store is not modified during the
    // loop over its entries.
    std::vector<data::KeyValueStore::Change> changes;
    for (const auto &[key, value] : m_store.entries(QStringLiteral("pinfail.")))
        changes.emplace_back(key, std::nullopt);
    if (!changes.empty())
        m_store.write(changes);
}

} // namespace mirovel::app
