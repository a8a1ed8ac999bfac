/*
 * Loads, saves and removes one text under kKey, turning a KeyValueStoreError into a logged
 * warning. The caller is not told of the failure: load answers as if no session were stored, and
 * save and clear return normally. Exceptions of other types pass through.
 */
#include "app/auth_storage.h"

#include "data/key_value_store.h"

#include <QDebug>

namespace mirovel::app {

KeyValueAuthStorage::KeyValueAuthStorage(data::KeyValueStore &store) : m_store(store) {}

std::optional<QString> KeyValueAuthStorage::load()
{
    try {
        return m_store.value(kKey);
    } catch (const data::KeyValueStoreError &error) {
        qWarning() << "The stored sign-in cannot be read:" << error.what();
        return std::nullopt;
    }
}

void KeyValueAuthStorage::save(const QString &value)
{
    try {
        m_store.setValue(kKey, value);
    } catch (const data::KeyValueStoreError &error) {
        qWarning() << "The sign-in cannot be stored:" << error.what();
    }
}

void KeyValueAuthStorage::clear()
{
    try {
        m_store.remove(kKey);
    } catch (const data::KeyValueStoreError &error) {
        qWarning() << "The stored sign-in cannot be removed:" << error.what();
    }
}

} // namespace mirovel::app
