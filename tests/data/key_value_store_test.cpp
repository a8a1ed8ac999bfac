/*
 * Checks the persistent key-value store through its public calls: single values, listing by
 * prefix, batches, file permissions, two stores on one file and an open that fails. The fixture
 * gives each case a fresh temporary folder but no open store. The cases open the file themselves,
 * so they can reopen it or hold it twice at once.
 */
#include "data/key_value_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mirovel::data {
namespace {

class KeyValueStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Nothing here creates the "sub" folder, so open() has to make the missing parent itself.
    QString path() const { return m_dir.filePath(QStringLiteral("sub/store.sqlite")); }
};

TEST_F(KeyValueStoreTest, SetReadAndRemoveValues)
{
    auto store = KeyValueStore::open(path());
    EXPECT_EQ(store->value(QStringLiteral("a")), std::nullopt);
    store->setValue(QStringLiteral("a"), QStringLiteral("1"));
    store->setValue(QStringLiteral("a"), QStringLiteral("ünïcode ✓"));
    EXPECT_EQ(store->value(QStringLiteral("a")), QStringLiteral("ünïcode ✓"));
    store->setValue(QStringLiteral("empty"), QString());
    // A value stored from a null string is present and equals QString(), where a missing key gives
    // nullopt.
    EXPECT_EQ(store->value(QStringLiteral("empty")), QString());
    store->remove(QStringLiteral("a"));
    EXPECT_EQ(store->value(QStringLiteral("a")), std::nullopt);
    store->remove(QStringLiteral("never there"));
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopening)
{
    // The temporary store is destroyed at the end of this statement, so the next line reads what
    // reached the file.
    KeyValueStore::open(path())->setValue(QStringLiteral("mv.c.x"), QStringLiteral("[1,2]"));
    EXPECT_EQ(KeyValueStore::open(path())->value(QStringLiteral("mv.c.x")), QStringLiteral("[1,2]"));
}

TEST_F(KeyValueStoreTest, EntriesByPrefixInKeyOrderWithoutWildcards)
{
    auto store = KeyValueStore::open(path());
    for (const char *key : {"mv.outbox.000000000010", "mv.outbox.000000000002", "mv.outboxx", "mv.c.a",
                            "mv%outbox.1", "mv_outbox.1"})
        store->setValue(QString::fromLatin1(key), QString::fromLatin1(key).toUpper());
    // The dots count as themselves: "mv.outboxx", "mv%outbox.1" and "mv_outbox.1" stay out. Padded
    // numbers sort as text in counting order, so 2 comes before 10 though written later.
    const auto entries = store->entries(QStringLiteral("mv.outbox."));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, QStringLiteral("mv.outbox.000000000002"));
    EXPECT_EQ(entries[1].first, QStringLiteral("mv.outbox.000000000010"));
    EXPECT_EQ(entries[1].second, QStringLiteral("MV.OUTBOX.000000000010"));
    EXPECT_EQ(store->entries(QStringLiteral("mv.")).size(), 4u);
    EXPECT_TRUE(store->entries(QStringLiteral("zz")).empty());
}

TEST_F(KeyValueStoreTest, BatchWritesAllChanges)
{
    auto store = KeyValueStore::open(path());
    store->setValue(QStringLiteral("old"), QStringLiteral("x"));
    // In a batch nullopt removes the key and a string sets it.
    store->write({{QStringLiteral("old"), std::nullopt}, {QStringLiteral("new"), QStringLiteral("y")}});
    EXPECT_EQ(store->value(QStringLiteral("old")), std::nullopt);
    EXPECT_EQ(store->value(QStringLiteral("new")), QStringLiteral("y"));
}

TEST_F(KeyValueStoreTest, FileIsReadableByItsOwnerOnly)
{
    auto store = KeyValueStore::open(path());
    store->setValue(QStringLiteral("session"), QStringLiteral("secret"));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // SQLite's write-ahead log holds fresh writes before the main file does, so its permissions
    // matter as much. The value set above makes the log exist.
    for (const QString &file : {path(), path() + QStringLiteral("-wal")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFile::exists(file));
        const auto permissions = QFile::permissions(file);
        EXPECT_EQ(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther | QFileDevice::ExeOwner),
                  QFileDevice::Permissions());
        EXPECT_EQ(permissions & owner, owner);
    }
}

TEST_F(KeyValueStoreTest, TwoStoresOnOneFileSeeEachOthersWrites)
{
    auto first = KeyValueStore::open(path());
    auto second = KeyValueStore::open(path());
    first->setValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(second->value(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(KeyValueStoreTest, UnopenablePathFails)
{
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the parent folder would have to be.
    EXPECT_THROW(KeyValueStore::open(m_dir.filePath(QStringLiteral("file/store.sqlite"))),
                 KeyValueStoreError);
}

} // namespace
} // namespace mirovel::data
