/*
 * Exercises PinLock on a real SQLite-backed store in a temporary folder. Each test gets its locks
 * from restart(), so two locks in one test share the store and nothing else the test gives them:
 * what the second one knows must have been stored, while the unlocked state ends with the run.
 * Several tests also read or overwrite the raw record under "pin." plus the user id, which fixes
 * its stored format as well as the behaviour. Results of set() and check() are awaited with
 * waitFor, through which their exceptions reach the test.
 */
#include "../support/wait_for.h"
#include "app/pin_lock.h"
#include "data/key_value_store.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::app {
namespace {

const QString kUser = QStringLiteral("0d6f6f7e-2f1a-4c2b-9c55-1f1b8a1f0a01");

class PinLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = data::KeyValueStore::open(m_dir.filePath(QStringLiteral("store.sqlite")));
    }

    /** A new lock on the same store, as after closing and reopening the app. */
    std::unique_ptr<PinLock> restart(QString suffix = PinLock::kDefaultSuffix)
    {
        return std::make_unique<PinLock>(*m_store, std::move(suffix));
    }

    // Declared before the store, so it is destroyed after it: the folder goes only once the store
    // inside it is closed.
    QTemporaryDir m_dir;
    std::unique_ptr<data::KeyValueStore> m_store;
};

TEST_F(PinLockTest, RecordKeepsItsShapeAndNeverTheDigits)
{
    auto lock = restart();
    test::waitFor(lock->set(kUser, QStringLiteral("4711")));
    const auto record = m_store->value(QStringLiteral("pin.") + kUser);
    ASSERT_TRUE(record);
    const QStringList parts = record->split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 2);
    // Twelve salt bytes make 12 / 3 * 4 = 16 Base64 characters with nothing left over, which is
    // why no '=' padding may appear.
    EXPECT_EQ(parts[0].size(), 16);
    EXPECT_FALSE(parts[0].contains(QLatin1Char('=')));
    EXPECT_EQ(QByteArray::fromBase64(parts[0].toLatin1(), QByteArray::Base64UrlEncoding).size(), 12);
    // 64 lowercase hex digits are 32 bytes, the size of a SHA-256 digest.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(parts[1]).hasMatch());
    // The digits are in no field, and the digest is not the PIN's bare, unsalted hash. (A look for
    // "4711" inside the random salt and digest failed now and then by chance.)
    EXPECT_FALSE(parts.contains(QStringLiteral("4711")));
    // toHex() writes lowercase too, so a bare hash would match exactly and not slip through on
    // letter case.
    EXPECT_NE(parts[1].toLatin1(), QCryptographicHash::hash("4711", QCryptographicHash::Sha256).toHex());
}

TEST_F(PinLockTest, SamePinTwiceGivesDifferentRecords)
{
    auto lock = restart();
    test::waitFor(lock->set(kUser, QStringLiteral("1234")));
    const auto first = m_store->value(QStringLiteral("pin.") + kUser);
    test::waitFor(lock->set(kUser, QStringLiteral("1234")));
    const auto second = m_store->value(QStringLiteral("pin.") + kUser);
    ASSERT_TRUE(first && second);
    // User, PIN and suffix are the same both times, so the digests can differ only because each
    // set() draws a new salt and mixes it in.
    EXPECT_NE(first->section(QLatin1Char('|'), 0, 0), second->section(QLatin1Char('|'), 0, 0));
    EXPECT_NE(first->section(QLatin1Char('|'), 1, 1), second->section(QLatin1Char('|'), 1, 1));
}

TEST_F(PinLockTest, SettingUnlocksThisRunAndTheNextRunAsks)
{
    auto lock = restart();
    EXPECT_FALSE(lock->has(kUser));
    EXPECT_FALSE(lock->needsUnlock(kUser));
    QSignalSpy changed(lock.get(), &PinLock::changed);
    test::waitFor(lock->set(kUser, QStringLiteral("1234")));
    // One signal covers both effects of set(): the new record and the unlocking.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(lock->unlocked());
    EXPECT_TRUE(lock->has(kUser));
    EXPECT_FALSE(lock->needsUnlock(kUser));

    auto next = restart();
    EXPECT_FALSE(next->unlocked());
    EXPECT_TRUE(next->needsUnlock(kUser));
}

TEST_F(PinLockTest, RightPinUnlocksAndWrongPinCountsWithoutNotifying)
{
    {
        // The inner scope ends the lock that set() left unlocked. The next one starts locked and
        // has just the stored record to go by.
        auto lock = restart();
        test::waitFor(lock->set(kUser, QStringLiteral("2580")));
    }
    auto lock = restart();
    QSignalSpy changed(lock.get(), &PinLock::changed);
    EXPECT_FALSE(test::waitFor(lock->check(kUser, QStringLiteral("0852"))));
    EXPECT_EQ(lock->failures(kUser), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(lock->unlocked());

    EXPECT_TRUE(test::waitFor(lock->check(kUser, QStringLiteral("2580"))));
    EXPECT_EQ(lock->failures(kUser), 0) << "a right PIN clears the wrong tries";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(lock->unlocked());
}

TEST_F(PinLockTest, WithoutARecordAnyPinPasses)
{
    auto lock = restart();
    EXPECT_TRUE(test::waitFor(lock->check(kUser, QStringLiteral("0000"))));
    EXPECT_EQ(lock->failures(kUser), 0);
}

TEST_F(PinLockTest, FiveWrongTriesAcrossARestartStillCountAsFive)
{
    {
        auto lock = restart();
        test::waitFor(lock->set(kUser, QStringLiteral("1357")));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(test::waitFor(lock->check(kUser, QStringLiteral("0000"))));
        EXPECT_EQ(lock->failures(kUser), 3);
    }
    auto lock = restart();
    EXPECT_EQ(lock->failures(kUser), 3) << "closing the app grants no new tries";
    // The 3 stored tries and these 2 make 5, which is exactly kMaxFailures.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(test::waitFor(lock->check(kUser, QStringLiteral("9999"))));
    EXPECT_EQ(lock->failures(kUser), PinLock::kMaxFailures);

    // Spent: even the right PIN no longer opens the lock, in this run or the next.
    EXPECT_FALSE(test::waitFor(lock->check(kUser, QStringLiteral("1357"))));
    // The temporary lock lives to the end of the full expression, so it outlasts the wait for its
    // own coroutine.
    EXPECT_FALSE(test::waitFor(restart()->check(kUser, QStringLiteral("1357"))));
    EXPECT_FALSE(lock->unlocked());

    // The forced e-mail sign-in resets the lock; the PIN works again afterwards.
    lock->reset();
    EXPECT_EQ(lock->failures(kUser), 0);
    EXPECT_TRUE(test::waitFor(lock->check(kUser, QStringLiteral("1357"))));
}

TEST_F(PinLockTest, ResetLocksWithoutNotifying)
{
    auto lock = restart();
    test::waitFor(lock->set(kUser, QStringLiteral("1234")));
    QSignalSpy changed(lock.get(), &PinLock::changed);
    lock->reset();
    EXPECT_FALSE(lock->unlocked());
    // reset() leaves the record in place; a record together with a locked run is what makes
    // needsUnlock() true.
    EXPECT_TRUE(lock->needsUnlock(kUser));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PinLockTest, ClearRemovesTheRecordButKeepsTheRunUnlocked)
{
    auto lock = restart();
    test::waitFor(lock->set(kUser, QStringLiteral("1234")));
    QSignalSpy changed(lock.get(), &PinLock::changed);
    lock->clear(kUser);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(lock->has(kUser));
    EXPECT_TRUE(lock->unlocked());
    // A new run is locked as well, but without a record there is nothing to ask for.
    EXPECT_FALSE(restart()->needsUnlock(kUser));
}

TEST_F(PinLockTest, RecordsBelongToTheirUser)
{
    auto lock = restart();
    test::waitFor(lock->set(kUser, QStringLiteral("1234")));
    const QString other = QStringLiteral("other-user");
    EXPECT_FALSE(lock->has(other));
    EXPECT_TRUE(test::waitFor(lock->check(other, QStringLiteral("9999"))));
}

TEST_F(PinLockTest, SuffixIsPartOfTheDigest)
{
    test::waitFor(restart(QStringLiteral(":abcdefg"))->set(kUser, QStringLiteral("1234")));
    // A digest made with another suffix looks like a wrong PIN, not like a damaged record: check()
    // gives false and does not throw.
    EXPECT_FALSE(test::waitFor(restart()->check(kUser, QStringLiteral("1234"))))
        << "a build with another suffix cannot read the record";
    EXPECT_TRUE(test::waitFor(restart(QStringLiteral(":abcdefg"))->check(kUser, QStringLiteral("1234"))));
}

TEST_F(PinLockTest, DamagedRecordFailsTheCheckAndCountsNothing)
{
    // Each record breaks one rule: a single part, three parts, a digest of 63 digits where 64 are
    // due, a salt of 5 characters where 16 are due. In the last two the other part is well formed,
    // so only the broken one can cause the refusal.
    const std::vector<QString> damaged = {
        QStringLiteral("no-separator"),
        QStringLiteral("a|b|c"),
        QStringLiteral("AAAAAAAAAAAAAAAA|") + QString(63, QLatin1Char('0')),
        QStringLiteral("short|") + QString(64, QLatin1Char('0')),
    };
    auto lock = restart();
    for (const QString &record : damaged) {
        SCOPED_TRACE(record.toStdString());
        m_store->setValue(QStringLiteral("pin.") + kUser, record);
        EXPECT_THROW(test::waitFor(lock->check(kUser, QStringLiteral("1234"))), PinRecordError);
        // Damage is told apart from a wrong try, so it cannot use up the user's five.
        EXPECT_EQ(lock->failures(kUser), 0);
    }
}

TEST_F(PinLockTest, OnlyFourDigitsMakeAPin)
{
    auto lock = restart();
    // The last entry is four Arabic-Indic digits: the length is right and Unicode counts them as
    // digits, so only a test for ASCII 0 to 9 refuses it.
    for (const char *pin : {"123", "12345", "12a4", "", "١٢٣٤"}) {
        SCOPED_TRACE(pin);
        EXPECT_THROW(test::waitFor(lock->set(kUser, QString::fromUtf8(pin))), std::invalid_argument);
    }
    EXPECT_FALSE(lock->has(kUser));
    EXPECT_FALSE(lock->unlocked());
}

} // namespace
} // namespace mirovel::app
