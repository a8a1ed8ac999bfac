/*
 * Checks the crypto functions by what they return: most tests make a value, look at its written
 * form, then hand it back with the right secret and with a wrong one. Random values are drawn many
 * times and gathered in sets, where a repeat shows as a smaller size. The password hash cost is
 * set apart from the calls that use it, so the test that changes it puts the earlier cost back at
 * its end.
 */
#include "backend/crypto.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace mirovel::backend;

TEST(Crypto, PasswordHashVerifiesOnlyTheSamePassword)
{
    const QString hash = crypto::hashPassword(QStringLiteral("correct horse ë"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(hash.contains(QLatin1String("correct")));
    EXPECT_TRUE(crypto::verifyPassword(hash, QStringLiteral("correct horse ë")));
    // Differs from the right password only in the accent, so a hash that folded "ë" to "e" would
    // be caught.
    EXPECT_FALSE(crypto::verifyPassword(hash, QStringLiteral("correct horse e")));
    // An empty or malformed stored hash is answered with false, like a wrong password.
    EXPECT_FALSE(crypto::verifyPassword(QString(), QStringLiteral("x")));
    EXPECT_FALSE(crypto::verifyPassword(QStringLiteral("not a hash"), QStringLiteral("x")));
    // Salted: the same password never hashes alike.
    EXPECT_NE(hash, crypto::hashPassword(QStringLiteral("correct horse ë")));
}

TEST(Crypto, AHashNamesItsCostAndVerifiesAtEither)
{
    // Test programs hash at the lightest cost; a stored hash made at the interactive cost (the
    // service's, and every real account's) must still verify there, and the other way round.
    const crypto::PasswordHashCost before = crypto::passwordHashCost();
    const QString password = QStringLiteral("pa55 word");
    crypto::setPasswordHashCost(crypto::PasswordHashCost::interactive());
    const QString real = crypto::hashPassword(password);
    crypto::setPasswordHashCost(crypto::PasswordHashCost::lightest());
    const QString light = crypto::hashPassword(password);
    const QString sealed = crypto::sealForPassword(password, "kept");

    // The argon2 text carries its own parameters, m in KiB and t in passes: 65536 KiB is 64 MiB.
    // That is why verifying need not know the cost now set.
    EXPECT_TRUE(real.contains(QLatin1String("$m=65536,t=2,")));
    EXPECT_TRUE(light.contains(QLatin1String("$m=8,t=1,")));
    EXPECT_TRUE(crypto::verifyPassword(real, password));
    EXPECT_FALSE(crypto::verifyPassword(real, QStringLiteral("pa55 w0rd")));
    crypto::setPasswordHashCost(crypto::PasswordHashCost::interactive());
    EXPECT_TRUE(crypto::verifyPassword(light, password));
    EXPECT_FALSE(crypto::verifyPassword(light, QStringLiteral("pa55 w0rd")));
    // The sealed text was made at the lightest cost, so that cost is set again before opening it.
    crypto::setPasswordHashCost(crypto::PasswordHashCost::lightest());
    EXPECT_EQ(crypto::openForPassword(password, sealed), std::optional<QByteArray>("kept"));
    crypto::setPasswordHashCost(before);
}

TEST(Crypto, PasswordHashesOfABurstRunAFewAtATime)
{
    // Eight sign-ins at once, as eight service threads would run them: each still gets its
    // answer, but no more than the gate's number of 64 MiB hashes run together.
    const QString hash = crypto::hashPassword(QStringLiteral("burst password"));
    std::vector<std::thread> threads;
    // Atomic because the eight threads may add to it at the same moment.
    std::atomic<int> verified = 0;
    // The index is copied into each thread, since the loop goes on changing it; the rest is taken
    // by reference and outlives the threads, which are joined below.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // The bound on running hashes is what is tried here, not the wait for a slot.
            const crypto::HashWaitLimit patient(std::chrono::steady_clock::now() + std::chrono::minutes(10));
            // A thread counts only if the right password is accepted and its own wrong one
            // refused, so 8 means that all sixteen answers were correct.
            if (crypto::verifyPassword(hash, QStringLiteral("burst password")) &&
                !crypto::verifyPassword(hash, QStringLiteral("wrong %1").arg(i)))
                ++verified;
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(verified.load(), 8);
    EXPECT_GE(crypto::passwordHashesPeak(), 1);
    EXPECT_LE(crypto::passwordHashesPeak(), crypto::kPasswordHashesAtOnce);
}

TEST(Crypto, TokensAreUrlSafe256BitValues)
{
    // 256 bits at 6 bits a character need 43 characters (42 would hold only 252), with no padding.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = crypto::randomToken();
        EXPECT_TRUE(shape.match(token).hasMatch()) << token.toStdString();
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(Crypto, CodesAreSixDigitsWithLeadingZerosKept)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{6}$"));
    QSet<QChar> firstDigits;
    // With evenly drawn digits, 500 codes would all miss a leading zero with a chance of 0.9^500,
    // about 1 in 10^22 or less.
    for (int i = 0; i < 500; ++i) {
        const QString code = crypto::sixDigitCode();
        // Ends the test on a bad shape, so the first character is read only from a code of six
        // digits.
        ASSERT_TRUE(shape.match(code).hasMatch()) << code.toStdString();
        firstDigits.insert(code.at(0));
    }
    EXPECT_TRUE(firstDigits.contains(QLatin1Char('0')));
}

TEST(Crypto, CodeHashIsSaltedAndChecksTheCode)
{
    const QString stored = crypto::hashCode(QStringLiteral("012345"));
    EXPECT_FALSE(stored.contains(QLatin1String("012345")));
    EXPECT_NE(stored, crypto::hashCode(QStringLiteral("012345")));
    EXPECT_TRUE(crypto::verifyCode(stored, QStringLiteral("012345")));
    EXPECT_FALSE(crypto::verifyCode(stored, QStringLiteral("012346")));
    // A missing code and a stored text of the wrong form are both refused with false.
    EXPECT_FALSE(crypto::verifyCode(stored, QString()));
    EXPECT_FALSE(crypto::verifyCode(QStringLiteral("garbage"), QStringLiteral("012345")));
}

TEST(Crypto, Sha256MatchesTheKnownDigest)
{
    EXPECT_EQ(crypto::sha256Hex("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Crypto, UuidV4HasVersionAndVariant)
{
    // The third group must open with 4, the version, and the fourth with 8, 9, a or b, whose top
    // two bits are 10, the variant.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int i = 0; i < 100; ++i) {
        const QString id = crypto::uuidV4();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        EXPECT_TRUE(crypto::isUuid(id));
    }
    // Capitals are accepted, though new ids are written in small letters. The next two ids are one
    // digit short and one quote mark too long, so the whole text has to match.
    EXPECT_TRUE(crypto::isUuid(QStringLiteral("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11")));
    EXPECT_FALSE(crypto::isUuid(QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1")));
    EXPECT_FALSE(crypto::isUuid(QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'")));
}

TEST(Crypto, UuidsStayDistinctAcrossThreadsAndDrawsOfTheSource)
{
    // Thousands of ids, past several draws of random bytes, on two threads at once.
    QSet<QString> seen;
    // Filled by the second thread alone and read only after its join, so neither container needs a
    // lock.
    QStringList other;
    std::thread second([&other] {
        for (int i = 0; i < 1000; ++i)
            other << crypto::uuidV4();
    });
    for (int i = 0; i < 1000; ++i)
        seen.insert(crypto::uuidV4());
    second.join();
    for (const QString &id : std::as_const(other))
        seen.insert(id);
    // A repeat within one thread or between the two would leave fewer than 2000.
    EXPECT_EQ(seen.size(), 2000);
}

TEST(Crypto, ConstantTimeEquals)
{
    EXPECT_TRUE(crypto::constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(crypto::constantTimeEquals("", ""));
    EXPECT_FALSE(crypto::constantTimeEquals("abc", "abd"));
    // One text is the start of the other: a comparison that stopped at the shorter length would
    // call them equal.
    EXPECT_FALSE(crypto::constantTimeEquals("abc", "abcd"));
}

TEST(Crypto, SealOpensOnlyWithTheSameToken)
{
    const QString token = crypto::randomToken();
    const QString sealed = crypto::sealForToken(token, "access.refresh");
    EXPECT_FALSE(sealed.contains(QLatin1String("access")));
    // An empty optional never equals a value, so this also fails if nothing could be opened.
    EXPECT_EQ(crypto::openForToken(token, sealed), QByteArray("access.refresh"));
    // Another token yields no value at all, not altered bytes, and so does a text that was never
    // sealed.
    EXPECT_FALSE(crypto::openForToken(crypto::randomToken(), sealed).has_value());
    EXPECT_FALSE(crypto::openForToken(token, QStringLiteral("AAAA")).has_value());
}
