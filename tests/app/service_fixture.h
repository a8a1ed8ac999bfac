#pragma once

// The real in-process service on an in-memory database, reached through a TestTransport
// that can take the network away, with the app's key-value store and offline store in a
// temporary folder: what the session and notification suites run against.

#include "../backend/mail_folder.h"
#include "../support/wait_for.h"
#include "app/auth_storage.h"
#include "app/push.h"
#include "backend/settings.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::app::test {

inline backend::Settings serviceSettings(const QString &mailDir, bool autoconfirm,
                                         const QString &operators = {})
{
    backend::Settings settings = backend::Settings::forTests();
    settings.autoconfirm = autoconfirm;
    settings.mailDropDir = mailDir;
    settings.operators = operators;
    return settings;
}

class ServiceFixture : public ::testing::Test
{
protected:
    static constexpr const char *kPassword = "correct horse 1";

    /** Accounts confirm with the mailed code, as in real use, unless `autoconfirm`: then no
     *  code mail is sent, which leaves the address's mail allowance to the test. `operators`:
     *  the addresses of the platform's operators. */
    /** `adjust` changes the service's settings before it starts (an outside service on loopback). */
    explicit ServiceFixture(bool autoconfirm = false, const QString &operators = {},
                            const std::function<void(backend::Settings &)> &adjust = {})
        : m_transport(adjusted(
              serviceSettings(m_dir.filePath(QStringLiteral("mail")), autoconfirm, operators), adjust)),
          m_net(m_transport),
          m_store(data::KeyValueStore::open(m_dir.filePath(QStringLiteral("store.sqlite")))),
          m_authStorage(*m_store), m_client(std::make_unique<client::Client>(m_net, &m_authStorage)),
          m_offline(*m_store), m_push(m_client.get())
    {}

    QString mailDir() const { return m_dir.filePath(QStringLiteral("mail")); }

    static backend::Settings adjusted(backend::Settings settings,
                                      const std::function<void(backend::Settings &)> &adjust)
    {
        if (adjust)
            adjust(settings);
        return settings;
    }

    /** The code of the one mail that waits for `address`. */
    QString takeCode(const QString &address) { return backend::test::takeCode(mailDir(), address); }

    /** A confirmed account, signed in on m_client. */
    QString createAccount(const QString &email)
    {
        const client::SignUpResult result = mirovel::test::waitFor(m_client->signUp(
            email, QString::fromLatin1(kPassword), Json{{"full_name", "Test"}, {"locale", "en"}}));
        if (result.session)
            return result.session->userId();
        const QString code = takeCode(email);
        EXPECT_FALSE(code.isEmpty());
        return mirovel::test::waitFor(m_client->verifyOtp(client::OtpType::Signup, email, code)).userId();
    }

    /** The bodies of the calls of a procedure sent so far, in order. */
    QList<Json> calls(const QString &procedure) const
    {
        QList<Json> bodies;
        for (const backend::Request &request : m_net.requests())
            if (request.path.endsWith(QStringLiteral("/rpc/") + procedure))
                bodies << Json::parse(request.body.toStdString());
        return bodies;
    }

    static bool waitUntil(const std::function<bool()> &condition, int ms = 5000)
    {
        return QTest::qWaitFor(condition, ms);
    }

    QTemporaryDir m_dir;
    client::InProcessTransport m_transport;
    client::TestTransport m_net;
    std::unique_ptr<data::KeyValueStore> m_store;
    KeyValueAuthStorage m_authStorage;
    std::unique_ptr<client::Client> m_client;
    data::Offline m_offline;
    Push m_push;
};

} // namespace mirovel::app::test
