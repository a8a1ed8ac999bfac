#pragma once

#include "client/session.h"

namespace mirovel::data {
class KeyValueStore;
}

namespace mirovel::app {

/** Keeps the client's auth session in the app's key-value store under "auth.session", so a
 *  restart takes it up without a new sign-in. Store failures are logged and swallowed: the
 *  session then lasts for this run only. */
class KeyValueAuthStorage : public client::AuthStorage
{
public:
    static inline const QString kKey = QStringLiteral("auth.session");

    /** `store` is not owned and must outlive this object. */
    explicit KeyValueAuthStorage(data::KeyValueStore &store);

    std::optional<QString> load() override;
    void save(const QString &value) override;
    void clear() override;

private:
    data::KeyValueStore &m_store;
};

} // namespace mirovel::app
