#pragma once

#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"

#include <QStringList>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

namespace mirovel::backend::test {

/** Companies of these names written straight into the store; their ids in the same order. */
inline QStringList companiesNamed(Store &store, std::initializer_list<const char *> names)
{
    QStringList ids;
    for (const char *name : names)
        ids << QString::fromStdString(
            insertRow(store, QStringLiteral("companies"), Json{{"name", name}})["id"].get<std::string>());
    return ids;
}

/** A store brought up to date that several connections open at once, as the threads of a server do:
 *  a SQLite file in a folder of its own, or the test PostgreSQL server. */
class SharedStore
{
public:
    SharedStore() { m_store->migrate(migrations()); }

    Store &store() { return *m_store; }
    /** Another connection to the same database. */
    std::unique_ptr<Store> connect() const { return Store::open(m_db); }

private:
    QTemporaryDir m_dir;
    QString m_db = Settings::forTests(m_dir.path()).db;
    std::unique_ptr<Store> m_store = Store::open(m_db);
};

} // namespace mirovel::backend::test
