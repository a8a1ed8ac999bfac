#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mirovel::data {

/** Thrown when the key-value store cannot be opened, read or written. */
class KeyValueStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The app's persistent key-value store of strings: the cache, the outbox, the PIN
 *  records and the stored auth session, in one small SQLite file.
 *
 *  Every write is its own durable commit (WAL, synchronous=FULL), so a change that
 *  returned survives a crash or power loss. Only the keys written are touched, so
 *  adding one outbox entry costs one row, not a rewrite of the store. The file is
 *  created readable and writable by its owner only (0600), because it holds the
 *  session and PIN records. One instance belongs to one thread. */
class KeyValueStore
{
public:
    /** One change of a batch: a value to set, or nullopt to remove the key. */
    using Change = std::pair<QString, std::optional<QString>>;

    /** Opens (creating when needed) the store at `path`; the folder is created too. */
    static std::unique_ptr<KeyValueStore> open(const QString &path);

    /** "<application data folder>/store.sqlite". */
    static QString defaultPath();

    /** The store of the running app at defaultPath(), opened on first use and kept for
     *  the run. Throws KeyValueStoreError when it cannot be opened. */
    static KeyValueStore &appStore();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    const QString &path() const { return m_path; }

    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    /** Every entry whose key starts with `prefix`, in byte order of the keys. */
    std::vector<std::pair<QString, QString>> entries(const QString &prefix) const;

    /** Applies all changes in one commit: either all of them are stored or none. */
    void write(const std::vector<Change> &changes);

    /** Test seam: called in every write after its rows and just before its commit;
     *  throwing there stands for a crash before the commit, so nothing is stored. */
    void setCommitHook(std::function<void()> hook) { m_commitHook = std::move(hook); }

private:
    KeyValueStore(QString path, QString connectionName);

    QString m_path;
    QString m_connectionName;
    std::function<void()> m_commitHook;
};

} // namespace mirovel::data
