#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace mirovel::backend::crypto {

// Secrets of the service: passwords, e-mailed codes and tokens. Every random
// value comes from the operating system's source through libsodium; nothing
// here logs what it handles.

/** Argon2id takes 64 MiB for every hash while it runs, so a burst of sign-ins on every service
 *  thread at once would take that many times over: at most this many password hashes
 *  (hashPassword, verifyPassword, the password seals) run at once in the process, and the others
 *  wait their turn, each for a bounded time. */
inline constexpr int kPasswordHashesAtOnce = 2;

/** How long a request waits for a hashing slot, counted from when it arrived. A flood of sign-ins
 *  then gets quick refusals instead of a queue that grows without end. */
inline constexpr std::chrono::seconds kHashSlotWait{2};

/** No hashing slot came free before this thread's wait ran out; the request answers 503 with
 *  Retry-After. */
class HashingBusy : public std::runtime_error
{
public:
    HashingBusy() : std::runtime_error("every password hashing slot is busy") {}
};

/** Until the scope ends, a password hash on this thread waits for a slot until `until` at most
 *  (nested scopes restore the outer one): a server counts the wait from a request's arrival.
 *  Without a scope a hash waits kHashSlotWait from its own start. */
class HashWaitLimit
{
public:
    explicit HashWaitLimit(std::chrono::steady_clock::time_point until);
    ~HashWaitLimit();
    HashWaitLimit(const HashWaitLimit &) = delete;
    HashWaitLimit &operator=(const HashWaitLimit &) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> m_outer;
};

/** Holds one of the process's hashing slots while it lives; every password hash takes one. Waits
 *  as HashWaitLimit allows and throws HashingBusy past it. Tests hold slots to stand in for hashes
 *  under way. */
class PasswordHashSlot
{
public:
    PasswordHashSlot();
    ~PasswordHashSlot();
    PasswordHashSlot(const PasswordHashSlot &) = delete;
    PasswordHashSlot &operator=(const PasswordHashSlot &) = delete;
};

/** The most password hashes that have run at once in this process. */
int passwordHashesPeak();

/** What one password hash costs: Argon2id's passes over its memory, and that memory. */
struct PasswordHashCost
{
    unsigned long long passes = 0;
    size_t memoryBytes = 0;

    /** libsodium's interactive limits: what the service and the app always use. */
    static PasswordHashCost interactive();
    /** Argon2id's least. Test programs make hundreds of accounts, and at the interactive cost the
     *  hashing took most of their time; a hash names its own cost, so it verifies at either. */
    static PasswordHashCost lightest();
};

/** The cost of the hashes and password keys this process makes (interactive unless set). */
PasswordHashCost passwordHashCost();
void setPasswordHashCost(PasswordHashCost cost);

/** Argon2id hash in the self-describing text form, at passwordHashCost(). */
QString hashPassword(const QString &password);

/** True when `password` matches a hash made by hashPassword; false for a
 *  malformed hash. */
bool verifyPassword(const QString &hash, const QString &password);

/** `count` bytes from the OS random source. */
QByteArray randomBytes(int count);

/** 32 random bytes, base64url without padding (43 characters): access,
 *  refresh and portal tokens. */
QString randomToken();

/** Six decimal digits, uniformly drawn, leading zeros kept. */
QString sixDigitCode();

/** A code stored as "<salt hex>$<SHA-256 hex of salt and code>"; the code
 *  itself is never kept. */
QString hashCode(const QString &code);

/** Checks a code against hashCode's form in constant time. */
bool verifyCode(const QString &stored, const QString &code);

/** Lower-case hex SHA-256: the stored form of a token, looked up by equality. */
QString sha256Hex(const QByteArray &data);

/** A random (version 4) UUID in the usual lower-case text form. */
QString uuidV4();

/** True when `text` is a UUID in text form (any version, either case). */
bool isUuid(const QString &text);

/** Encrypts `plain` under a key derived from `token`, so that only someone
 *  presenting that token again can read it back; the stored token hash does not
 *  open it. Base64 text. */
QString sealForToken(const QString &token, const QByteArray &plain);

/** Reverses sealForToken; nothing when the token is not the one sealed with. */
std::optional<QByteArray> openForToken(const QString &token, const QString &sealed);

/** Encrypts `plain` under a key derived from `password` with Argon2id (passwordHashCost(), a salt of
 *  its own), so that only someone who knows the password reads it back: as slow to guess from the
 *  stored text as from a password hash. Base64 text. */
QString sealForPassword(const QString &password, const QByteArray &plain);

/** Reverses sealForPassword; nothing when the password is not the one sealed with (or the text is
 *  malformed), so a successful opening also proves the password. */
std::optional<QByteArray> openForPassword(const QString &password, const QString &sealed);

/** Equal length and bytes, without leaking where they differ through timing. */
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace mirovel::backend::crypto
