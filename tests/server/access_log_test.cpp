/*
 * Checks the access log through a callback that collects the written bytes: an entry must give one
 * line of JSON, with query values left out and the length bounded however odd the path is.
 */
#include "engine/json.h"
#include "server/access_log.h"

#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::server;

TEST(AccessLogTest, OneJsonLineWithoutQueryValues)
{
    QByteArray written;
    const AccessLog log([&](const QByteArray &line) { written += line; });
    log.write({QDateTime::fromString(QStringLiteral("2026-03-07T09:05:00.123Z"), Qt::ISODateWithMs), "GET",
               "/auth/v1/verify?token=123456&type=signup&email=a%40b.c", 200, 3.14159,
               QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(written.endsWith('\n'));
    EXPECT_EQ(written.count('\n'), 1);
    EXPECT_FALSE(written.contains("123456"));
    EXPECT_FALSE(written.contains("a%40b.c"));
    const Json line = Json::parse(written.constData());
    EXPECT_EQ(line["time"], "2026-03-07T09:05:00.123Z");
    EXPECT_EQ(line["method"], "GET");
    EXPECT_EQ(line["path"], "/auth/v1/verify?token&type&email");
    EXPECT_EQ(line["status"], 200);
    // The duration is rounded to two decimals, so 3.14159 is logged as 3.14.
    EXPECT_DOUBLE_EQ(line["duration_ms"].get<double>(), 3.14);
    EXPECT_EQ(line["peer"], "127.0.0.1");
}

TEST(AccessLogTest, HostilePathsStayOneBoundedLine)
{
    QByteArray written;
    const AccessLog log([&](const QByteArray &line) { written += line; });
    log.write(
        {QDateTime::currentDateTimeUtc(), "GET", "/a\nb\xff" + QByteArray(1000, 'x'), 404, 0, QString()});
    EXPECT_EQ(written.count('\n'), 1);
    // The path alone is over 1000 bytes, so a line this short shows that it was cut.
    EXPECT_LT(written.size(), 600);
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception.
    EXPECT_FALSE(Json::parse(written.constData(), nullptr, false).is_discarded());
}
