#pragma once

#include "engine/json.h"
#include "raw_http_client.h"
#include "server/server.h"
#include "test_certificate.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::test {

using server::AccessLog;
using server::Server;
using server::ServerSettings;

/** The server in this process on a free loopback port, one service thread, a private in-memory store,
 *  accounts confirmed at sign-up; plain unless useTls() was called before start(). */
class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override { start({}); }

    /** Serves TLS from the next start() on, with a test certificate that this process trusts. */
    void useTls()
    {
        m_certificate = std::make_unique<TestCertificate>();
        ASSERT_TRUE(m_certificate->made());
        m_certificate->trust();
    }

    Security security() const { return m_certificate ? Security::Tls : Security::Plain; }

    void start(const std::function<void(ServerSettings &)> &adjust)
    {
        m_server.reset();
        ServerSettings settings;
        settings.service = backend::Settings::forTests();
        settings.service.autoconfirm = true;
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        if (m_certificate)
            settings.tls = m_certificate->serverSide();
        if (adjust)
            adjust(settings);
        m_server = std::make_unique<Server>(settings, m_log);
        ASSERT_TRUE(m_server->listen()) << m_server->errorString().toStdString();
    }

    quint16 port() const { return m_server->port(); }

    static void expectErrorShape(const RawResponse &response, int status, const char *code)
    {
        EXPECT_EQ(response.status, status);
        const Json body = bodyOf(response);
        ASSERT_TRUE(body.is_object()) << response.body.toStdString();
        EXPECT_EQ(body["code"], code) << response.body.toStdString();
        EXPECT_TRUE(body["message"].is_string());
        EXPECT_TRUE(body.contains("details") && body.contains("hint"));
    }

    void expectStillServing()
    {
        RawHttpClient client(port(), security());
        EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200);
    }

    std::unique_ptr<TestCertificate> m_certificate;
    QByteArrayList m_lines;
    AccessLog m_log{[this](const QByteArray &line) { m_lines.append(line); }};
    QTemporaryDir m_dir; // for a store in a file (Settings::forTests); outlives the server
    std::unique_ptr<Server> m_server;
};

/** The fixture once over plain HTTP and once over TLS: the same tests hold for both. */
class ServerFixtureBySecurity : public ServerFixture, public ::testing::WithParamInterface<Security>
{
public:
    static std::string nameOf(const ::testing::TestParamInfo<Security> &info)
    {
        return info.param == Security::Tls ? "Tls" : "Plain";
    }

protected:
    void SetUp() override
    {
        if (GetParam() == Security::Tls)
            useTls();
        ServerFixture::SetUp();
    }
};

/** The version of the offer a customer page shows (`page` its HTML), which the page's script sends back
 *  with a decision; empty when the page shows none. */
inline std::string shownOfferVersion(const QByteArray &page)
{
    static const QRegularExpression version(QStringLiteral("data-version=\"([0-9a-f]+)\""));
    return version.match(QString::fromUtf8(page)).captured(1).toStdString();
}

} // namespace mirovel::test
