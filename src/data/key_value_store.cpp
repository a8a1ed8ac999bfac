#include "data/key_value_store.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace mirovel::data {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Looks the connection up by name without opening it. Callers fetch a handle when they need one
// and let it go, because Qt wants no handle in use when the connection is removed.
QSqlDatabase connection(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw KeyValueStoreError((what + QStringLiteral(": ") + error.text()).toStdString());
}

// Binds the values by position to the "?" marks and throws when preparing or executing fails. The
// returned query stands before its first row, so a reader must call next() first.
QSqlQuery run(const QString &connectionName, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query(connection(connectionName));
    if (!query.prepare(sql))
        fail(QStringLiteral("key-value store"), query.lastError());
    for (const QVariant &bind : binds)
        query.addBindValue(bind);
    if (!query.exec())
        fail(QStringLiteral("key-value store"), query.lastError());
    return query;
}

// The file must exist with owner-only rights before SQLite opens it: SQLite gives its
// WAL and shared-memory files the rights of the database file.
void createPrivateFile(const QString &path)
{
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw KeyValueStoreError(("cannot create folder " + info.absolutePath()).toStdString());
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw KeyValueStoreError(("cannot create " + path + ": " + file.errorString()).toStdString());
        file.close();
    }
    // Runs for a file that already existed as well, so its rights are narrowed on every open.
    QFile::setPermissions(path, kOwnerOnly);
}

} // namespace

KeyValueStore::KeyValueStore(QString path, QString connectionName)
    : m_path(std::move(path)), m_connectionName(std::move(connectionName))
{}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const QString &path)
{
    // Each store needs its own connection name, since addDatabase() with a name in use replaces
    // the earlier connection. The counter is atomic because stores may be opened from different
    // threads.
    static QAtomicInteger<quint64> counter;
    createPrivateFile(path);
    const QString name = QStringLiteral("mirovel-kv-%1").arg(counter.fetchAndAddRelaxed(1));
    // Created before the connection so that, if a later step throws, the destructor closes and
    // removes it.
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(path, name));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            // The error is copied first because the handle is cleared next, and the handle must be
            // gone before removeDatabase().
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            fail(QStringLiteral("cannot open ") + path, error);
        }
    }
    run(name, QStringLiteral("PRAGMA journal_mode=WAL"));
    run(name, QStringLiteral("PRAGMA synchronous=FULL"));
    run(name, QStringLiteral("PRAGMA busy_timeout=5000"));
    run(name,
        QStringLiteral("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"));
    // Side files that already exist don't follow the new rights of the database file, so they are
    // set here too.
    for (const char *suffix : {"-wal", "-shm"}) {
        if (QFile::exists(path + QLatin1String(suffix)))
            QFile::setPermissions(path + QLatin1String(suffix), kOwnerOnly);
    }
    return store;
}

QString KeyValueStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/store.sqlite");
}

KeyValueStore &KeyValueStore::appStore()
{
    // If open() throws, the static stays uninitialised and the next call tries again.
    static std::unique_ptr<KeyValueStore> store = open(defaultPath());
    return *store;
}

KeyValueStore::~KeyValueStore()
{
    {
        QSqlDatabase db = connection(m_connectionName);
        // Not valid when open() failed and has already removed the connection. The inner block
        // ends the handle's life before removeDatabase() below.
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::optional<QString> KeyValueStore::value(const QString &key) const
{
    QSqlQuery query = run(m_connectionName, QStringLiteral("SELECT value FROM kv WHERE key = ?"), {key});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

void KeyValueStore::setValue(const QString &key, const QString &value)
{
    write({{key, value}});
}

void KeyValueStore::remove(const QString &key)
{
    write({{key, std::nullopt}});
}

std::vector<std::pair<QString, QString>> KeyValueStore::entries(const QString &prefix) const
{
    // A range on the primary key rather than LIKE, so no character of the prefix acts
    // as a wildcard and the index is used. U+10FFFF sorts after every valid key byte.
    QSqlQuery query = run(m_connectionName,
                          QStringLiteral("SELECT key, value FROM kv WHERE key >= ? AND key < ? ORDER BY key"),
                          {prefix, prefix + QString::fromUcs4(U"\U0010FFFF", 1)});
    std::vector<std::pair<QString, QString>> result;
    while (query.next())
        result.emplace_back(query.value(0).toString(), query.value(1).toString());
    return result;
}

void KeyValueStore::write(const std::vector<Change> &changes)
{
    // An empty batch opens no transaction and doesn't call the commit hook.
    if (changes.empty())
        return;
    QSqlDatabase db = connection(m_connectionName);
    if (!db.transaction())
        fail(QStringLiteral("key-value store"), db.lastError());
    // A failing row or a throwing hook undoes the rows before it, and the caller sees the first
    // exception.
    try {
        for (const auto &[key, value] : changes) {
            // A null QString is bound as SQL NULL, which the NOT NULL column would reject;
            // COALESCE replaces it.
            if (value)
                run(m_connectionName,
                    QStringLiteral("INSERT INTO kv (key, value) VALUES (?, COALESCE(?, '')) "
                                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                    {key, *value});
            else
                run(m_connectionName, QStringLiteral("DELETE FROM kv WHERE key = ?"), {key});
        }
        if (m_commitHook)
            m_commitHook();
    } catch (...) {
        db.rollback();
        throw;
    }
    // A failed commit can leave the transaction open, which would block the next write() from
    // starting its own. The error is saved before the rollback can overwrite it.
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(QStringLiteral("key-value store"), error);
    }
}

} // namespace mirovel::data
