#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace mirovel::data {
class KeyValueStore;
}

namespace mirovel::app {

/** A PIN record that is not "<salt>|<digest>": the check cannot be made. */
class PinRecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The device's PIN lock: per-user PIN records in the key-value store, the check of an
 *  entered PIN, the count of wrong tries and whether this run has been unlocked.
 *
 *  Record under "pin.<user id>": 16 characters of salt (12 random bytes, URL-safe base64
 *  without padding), "|", and 64 lower-case hex digits of the Argon2id digest (32 bytes)
 *  of "<salt>:<PIN><suffix>" with the salt's 16 characters as the Argon2 salt. Argon2id
 *  makes trying all 10,000 PINs against a copied store slow; the suffix is a setting so a
 *  deployment can keep its own, and every build that reads stored records must share it.
 *
 *  Wrong tries are counted in the store under "pinfail.<user id>", so closing and
 *  reopening the app does not grant new tries; after kMaxFailures the PIN is not checked
 *  any more until reset() (the sign-out that the lock screen forces).
 *
 *  Digests are computed off the UI thread (each takes about a tenth of a second and
 *  64 MiB). Emits changed() when unlocked or the record changes. */
class PinLock : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxFailures = 5;
    /** The suffix of records made before the suffix became a setting. */
    static inline const QString kDefaultSuffix = QStringLiteral(":mirovel");

    /** `store` is not owned and must outlive the lock. */
    explicit PinLock(data::KeyValueStore &store, QString suffix = kDefaultSuffix, QObject *parent = nullptr);

    /** The app's one lock, on the app's key-value store, created on first use. Its suffix
     *  is the setting MIROVEL_PIN_SUFFIX from the environment, else kDefaultSuffix. */
    static PinLock &instance();

    bool unlocked() const { return m_unlocked; }
    /** Wrong PINs entered for the user since the last correct one or the last reset. */
    int failures(const QString &userId) const;

    bool has(const QString &userId) const;
    /** False once this run is unlocked; otherwise whether the user has a PIN. */
    bool needsUnlock(const QString &userId) const;

    /** Stores a new record for `pin` (exactly 4 decimal digits, else std::invalid_argument)
     *  with a fresh salt, unlocks the run and clears the user's wrong tries. */
    QCoro::Task<void> set(QString userId, QString pin);
    /** Removes the user's record and wrong tries; the run stays as locked or unlocked as it was. */
    void clear(const QString &userId);

    /** True when the user has no record or `pin` matches it (the run is then unlocked and the
     *  wrong tries cleared). False for a wrong PIN, which is counted, and without any check
     *  once kMaxFailures wrong tries are stored. Throws PinRecordError for a damaged record
     *  (nothing is counted) and the store's error when it cannot be read or written. */
    QCoro::Task<bool> check(QString userId, QString pin);

    /** Locks the run again and forgets every stored count of wrong tries (sign-out). */
    void reset();

signals:
    void changed();

private:
    static QString recordKey(const QString &userId);
    static QString failuresKey(const QString &userId);

    data::KeyValueStore &m_store;
    QString m_suffix;
    bool m_unlocked = false;
};

} // namespace mirovel::app
