/*
 * Turns passwords, tokens and short codes into forms that can be stored, and seals bytes under a
 * key derived from a password or a token, using libsodium. Hashing, checking and deriving a key
 * from a password each hold a PasswordHashSlot, which a process-wide gate hands out to limit how
 * many memory-heavy computations run at once. The cost of new hashes is process-wide too, while
 * the deadline for a slot belongs to the thread. Both ways of sealing share seal and open and
 * differ only in how the key is made. Input that cannot be verified gives false or nullopt;
 * exceptions mean no slot, no memory or no libsodium.
 */
#include "backend/crypto.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sodium.h>
#include <stdexcept>

namespace mirovel::backend::crypto {
namespace {

// The outcome is kept for the life of the process, so after a failed start every later call throws
// as well.
void ensureInitialised()
{
    // sodium_init is thread-safe and idempotent; a failure means no secure
    // random source, and the service must not hand out guessable secrets.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// The digits are lower case. verifyCode compares such text byte for byte, so a change of case
// would make stored codes fail.
QString hex(const unsigned char *data, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toHex());
}

// A keyed BLAKE2b hash with the context as its key. It uses no salt, so the same token gives the
// same key again when opening. Changing the context would leave everything already sealed
// impossible to open. The hash is fast and takes no slot, which suits long random tokens but not
// passwords.
QByteArray tokenKey(const QString &token)
{
    // A key of its own for sealing, unrelated to the SHA-256 under which the token is stored.
    static const QByteArray context = "mirovel.token-seal";
    const QByteArray input = token.toUtf8();
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()),
                       reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()),
                       reinterpret_cast<const unsigned char *>(context.constData()), size_t(context.size()));
    return key;
}

// The deadline set by HashWaitLimit for this thread. When empty, PasswordHashSlot falls back to
// kHashSlotWait from now.
thread_local std::optional<std::chrono::steady_clock::time_point> t_hashWaitUntil;

/** Lets kPasswordHashesAtOnce holders in at a time; the others wait in turn until their time runs out. */
class HashGate
{
public:
    /** False when no place came free before `until`. */
    bool enter(std::chrono::steady_clock::time_point until)
    {
        // The condition is tested before the deadline matters, so a free place is granted even if
        // `until` has already passed. The count is raised under the same lock, so two threads
        // cannot take the last place.
        std::unique_lock lock(m_mutex);
        if (!m_free.wait_until(lock, until, [this] { return m_running < kPasswordHashesAtOnce; }))
            return false;
        ++m_running;
        m_peak = std::max(m_peak, m_running);
        return true;
    }
    // Must be paired with an enter that returned true; PasswordHashSlot keeps that pairing.
    void leave()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        // One place came free, so one waiter is enough. The lock is released first so that the
        // woken thread does not block on it at once.
        m_free.notify_one();
    }
    int peak()
    {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_running = 0;
    int m_peak = 0;
};

HashGate &hashGate()
{
    static HashGate gate;
    return gate;
}

std::atomic<unsigned long long> s_hashPasses{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<size_t> s_hashMemory{crypto_pwhash_MEMLIMIT_INTERACTIVE};

// The key depends on the password, the salt and both cost numbers. The sealed text does not record
// the cost, so opening needs the same cost setting as sealing did.
QByteArray passwordKey(const QString &password, const QByteArray &salt)
{
    ensureInitialised();
    const PasswordHashCost cost = passwordHashCost();
    const PasswordHashSlot slot; // as much memory as a password hash
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()), utf8.constData(),
                      size_t(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      cost.passes, cost.memoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while deriving a key from a password");
    return key;
}

// A fresh nonce for every call makes equal contents seal to different texts. It is not secret and
// travels in front of the box: 10 bytes become 24 + 16 + 10 = 50 bytes, or 68 base64 characters.
QString seal(const QByteArray &key, const QByteArray &plain)
{
    const QByteArray nonce = randomBytes(crypto_secretbox_NONCEBYTES);
    QByteArray box(qsizetype(crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(box.data()),
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return QString::fromLatin1((nonce + box).toBase64());
}

std::optional<QByteArray> open(const QByteArray &key, const QByteArray &bytes)
{
    // Shorter input has no room for nonce and authentication tag and would make the size of
    // `plain` negative. Exactly 40 bytes is valid and opens to an empty array, which differs from
    // nullopt.
    if (bytes.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const QByteArray nonce = bytes.left(crypto_secretbox_NONCEBYTES);
    const QByteArray box = bytes.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(box.size() - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   reinterpret_cast<const unsigned char *>(box.constData()),
                                   static_cast<unsigned long long>(box.size()),
                                   reinterpret_cast<const unsigned char *>(nonce.constData()),
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return plain;
}

} // namespace

// The previous deadline is saved before it is replaced, so limits can be nested. An inner limit
// replaces the outer one even when it is later.
HashWaitLimit::HashWaitLimit(std::chrono::steady_clock::time_point until) : m_outer(t_hashWaitUntil)
{
    t_hashWaitUntil = until;
}

// Restores this thread's value, so the object has to end on the thread that created it.
HashWaitLimit::~HashWaitLimit()
{
    t_hashWaitUntil = m_outer;
}

// Waits for a place of its own, even if the thread already holds one. When it throws, the
// destructor does not run, so leave is never called for a place that was not taken.
PasswordHashSlot::PasswordHashSlot()
{
    const auto until = t_hashWaitUntil.value_or(std::chrono::steady_clock::now() + kHashSlotWait);
    if (!hashGate().enter(until))
        throw HashingBusy();
}

PasswordHashSlot::~PasswordHashSlot()
{
    hashGate().leave();
}

// The highest number of slots held at one moment since the process started; it never goes down.
int passwordHashesPeak()
{
    return hashGate().peak();
}

// Also the cost in force until setPasswordHashCost is called.
PasswordHashCost PasswordHashCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::lightest()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHashCost passwordHashCost()
{
    return {s_hashPasses.load(std::memory_order_relaxed), s_hashMemory.load(std::memory_order_relaxed)};
}

// Applies to hashes and keys begun afterwards; one already running keeps the copy it read.
void setPasswordHashCost(PasswordHashCost cost)
{
    s_hashPasses.store(cost.passes, std::memory_order_relaxed);
    s_hashMemory.store(cost.memoryBytes, std::memory_order_relaxed);
}

// The result carries its own salt and cost, so verifyPassword needs neither, and hashes made under
// an earlier cost still verify.
QString hashPassword(const QString &password)
{
    ensureInitialised();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const PasswordHashSlot slot;
    const PasswordHashCost cost = passwordHashCost();
    if (crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()), cost.passes, cost.memoryBytes) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    ensureInitialised();
    const QByteArray stored = hash.toLatin1();
    // A libsodium hash string fits in crypto_pwhash_STRBYTES including its terminating zero.
    // Anything empty or longer is turned down before it waits for a slot.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    const PasswordHashSlot slot;
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

// The count must not be negative, since it is converted to an unsigned size.
QByteArray randomBytes(int count)
{
    ensureInitialised();
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(count));
    return bytes;
}

// 32 bytes give 43 characters that can stand in a URL without escaping.
QString randomToken()
{
    return QString::fromLatin1(
        randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Every value from 0 to 999999 is equally likely, and leading zeros are kept: 42 becomes 000042.
QString sixDigitCode()
{
    ensureInitialised();
    return QStringLiteral("%1").arg(randombytes_uniform(1000000), 6, 10, QLatin1Char('0'));
}

// Stored as 32 hex digits of salt, a dollar sign and 64 hex digits of hash. verifyCode has to join
// salt and code in the same order.
QString hashCode(const QString &code)
{
    const QByteArray salt = randomBytes(16);
    return QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + sha256Hex(salt + code.toUtf8());
}

bool verifyCode(const QString &stored, const QString &code)
{
    const qsizetype split = stored.indexOf(QLatin1Char('$'));
    // Covers both a missing separator (-1) and an empty salt (0).
    if (split <= 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(split).toLatin1());
    const QString expected = stored.mid(split + 1);
    return constantTimeEquals(expected.toLatin1(), sha256Hex(salt + code.toUtf8()).toLatin1());
}

QString sha256Hex(const QByteArray &data)
{
    ensureInitialised();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
    return hex(digest, sizeof digest);
}

QString uuidV4()
{
    // The OS source is read 4 KiB at a time per thread: an import of 50,000 rows made as many system
    // calls for 16 bytes each, a fifth of its time. Ids are not secrets; the bytes are the same source's.
    constexpr int kPool = 4096;
    thread_local unsigned char pool[kPool];
    thread_local int used = kPool;
    // `used` starts at kPool, so a thread's first call fills the pool. Each fill then serves 4096
    // / 16 = 256 ids.
    if (used + 16 > kPool) {
        ensureInitialised();
        randombytes_buf(pool, sizeof pool);
        used = 0;
    }
    unsigned char b[16];
    std::memcpy(b, pool + used, sizeof b);
    // Bytes already handed out are wiped, so the pool keeps no copy of an issued id.
    sodium_memzero(pool + used, sizeof b);
    used += 16;
    // Only the upper four bits are replaced: 0xab becomes 0x4b. In the next line the upper two
    // bits are fixed, so 0xff becomes 0xbf.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    static const char digits[] = "0123456789abcdef";
    // 32 digits and 4 hyphens fill the uninitialised string completely. The hyphens fall before
    // bytes 4, 6, 8 and 10, which gives groups of 8-4-4-4-12.
    QString text(36, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = QLatin1Char('-');
        *out++ = QLatin1Char(digits[b[i] >> 4]);
        *out++ = QLatin1Char(digits[b[i] & 15]);
    }
    return text;
}

// Checks the shape only: version and variant bits are not looked at, and upper case is accepted
// although uuidV4 writes lower case.
bool isUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

QString sealForToken(const QString &token, const QByteArray &plain)
{
    return seal(tokenKey(token), plain);
}

// A wrong token yields a different key, so authentication fails and the result is nullopt.
std::optional<QByteArray> openForToken(const QString &token, const QString &sealed)
{
    return open(tokenKey(token), QByteArray::fromBase64(sealed.toLatin1()));
}

QString sealForPassword(const QString &password, const QByteArray &plain)
{
    // Stored as "<salt base64>$<sealed>".
    const QByteArray salt = randomBytes(crypto_pwhash_SALTBYTES);
    // The dollar sign is not a base64 character, so the first one marks the end of the salt. The
    // slot is already released when the contents are encrypted.
    return QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + seal(passwordKey(password, salt), plain);
}

std::optional<QByteArray> openForPassword(const QString &password, const QString &sealed)
{
    const qsizetype split = sealed.indexOf(QLatin1Char('$'));
    if (split <= 0)
        return std::nullopt;
    const QByteArray salt = QByteArray::fromBase64(sealed.left(split).toLatin1());
    // crypto_pwhash reads exactly this many bytes through a bare pointer, so a shorter salt must
    // not reach it. Checking here also spares malformed text the wait for a slot.
    if (salt.size() != qsizetype(crypto_pwhash_SALTBYTES))
        return std::nullopt;
    return open(passwordKey(password, salt), QByteArray::fromBase64(sealed.mid(split + 1).toLatin1()));
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    ensureInitialised();
    // The length of a hash or token is not secret; only the content is.
    if (a.size() != b.size())
        return false;
    return a.isEmpty() || sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace mirovel::backend::crypto
