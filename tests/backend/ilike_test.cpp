#include "backend/api_error.h"
#include "backend/ilike.h"
#include "backend/request_deadline.h"
#include "backend/store.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace mirovel::backend;

namespace {

/** The textbook dynamic-programming matcher over single-byte texts: slow, but plainly right. */
bool reference(const std::string &text, const std::string &pattern)
{
    std::vector<std::vector<bool>> can(pattern.size() + 1, std::vector<bool>(text.size() + 1, false));
    can[pattern.size()][text.size()] = true;
    for (size_t p = pattern.size(); p-- > 0;) {
        for (size_t t = text.size() + 1; t-- > 0;) {
            const char c = pattern[p];
            if (c == '%')
                can[p][t] = can[p + 1][t] || (t < text.size() && can[p][t + 1]);
            else
                can[p][t] = t < text.size() && (c == '_' || c == text[t]) && can[p + 1][t + 1];
        }
    }
    return can[0][0];
}

} // namespace

TEST(IlikeTest, AgreesWithTheReferenceMatcher)
{
    // Small alphabets make near misses common; lengths past 64 put segments across bit-vector words.
    std::mt19937 random(20261214);
    const std::string textLetters = "ab";
    const std::string patternLetters = "ab%__";
    for (int round = 0; round < 4000; ++round) {
        std::string text(random() % 150, 'a');
        for (char &c : text)
            c = textLetters[random() % textLetters.size()];
        std::string pattern(random() % 90, 'a');
        for (char &c : pattern)
            c = patternLetters[random() % patternLetters.size()];
        // Half the rounds take the pattern from the text itself, so long matches happen too.
        if (round % 2 == 1 && !text.empty()) {
            const size_t start = random() % text.size();
            pattern = "%" + text.substr(start, random() % 100) + "%";
            if (pattern.size() > 3)
                pattern[pattern.size() / 2] = '_';
        }
        SCOPED_TRACE(text + " ~ " + pattern);
        ASSERT_EQ(ilikeMatches(QString::fromStdString(text), QString::fromStdString(pattern)),
                  reference(text, pattern));
    }
}

TEST(IlikeTest, CountsCharactersNotCodeUnits)
{
    EXPECT_TRUE(ilikeMatches(QStringLiteral("a😀b"), QStringLiteral("a_b")));
    EXPECT_TRUE(ilikeMatches(QStringLiteral("Ω😀"), QStringLiteral("ω%")));
    // Hostile shapes stay linear: a 20,000-character text against a pattern of many near misses.
    const QString text = QString(19999, QLatin1Char('a')) + QLatin1Char('b');
    const QString pattern = QStringLiteral("%") + QString(60, QLatin1Char('a')) + QStringLiteral("%") +
                            QString(130, QLatin1Char('a')) + QStringLiteral("c%");
    EXPECT_FALSE(ilikeMatches(text, pattern));
    EXPECT_TRUE(ilikeMatches(text, pattern.chopped(2) + QStringLiteral("b")));
}

TEST(IlikeTest, FoldsPlainAndUnicodeTextsAsUnicodeLowerCasing)
{
    // Plain ASCII is folded without Qt's copies; everything else goes through Unicode lower-casing,
    // which may change the length (U+0130 becomes i and a combining dot).
    for (const QString &text :
         {QString(), QStringLiteral("@AZ[`az{09"), QStringLiteral("Klient 4321"), QStringLiteral("PRISHTINË"),
          QStringLiteral("İstanbul"), QStringLiteral("ΩMEGA😀"), QStringLiteral("ĐORĐE ŠĆ")}) {
        const QList<uint> expected = text.toLower().toUcs4();
        EXPECT_EQ(foldForIlike(text), std::u32string(expected.begin(), expected.end())) << text.toStdString();
    }
    EXPECT_TRUE(ilikeMatches(QStringLiteral("İZMIR"), QStringLiteral("i_zmir")));
}

TEST(IlikeTest, SqliteStatementsMatchAsTheServiceDoes)
{
    // Searches on SQLite are conditions of the statement, through the store's own function; each
    // answer is the service's matcher's, and a null text matches nothing.
    auto store = Store::open(QStringLiteral("sqlite::memory:"));
    const std::vector<std::pair<QVariant, QString>> cases{
        {QStringLiteral("Ana Berisha"), QStringLiteral("%berisha")},
        {QStringLiteral("ŠKODËR"), QStringLiteral("škod_r")},
        {QStringLiteral("İZMIR"), QStringLiteral("i_zmir")},
        {QStringLiteral("50%_off"), QStringLiteral("%50\\%\\_off")},
        {QStringLiteral("50x off"), QStringLiteral("%50\\%\\_off")},
        {QStringLiteral("a😀b"), QStringLiteral("a_b")},
        {QVariant(QMetaType(QMetaType::QString)), QStringLiteral("%")}};
    for (const auto &[text, pattern] : cases) {
        SCOPED_TRACE(text.toString().toStdString() + " ~ " + pattern.toStdString());
        StoreQuery query = store->exec(QStringLiteral("SELECT mirovel_ilike(?, ?)"), {text, pattern});
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt() == 1, !text.isNull() && ilikeMatches(text.toString(), pattern));
    }
}

TEST(IlikeTest, ASqliteSearchPastTheRequestsTimeAnswersUnavailable)
{
    // A search the deadline stops half-way must not end as a short, successful answer.
    auto store = Store::open(QStringLiteral("sqlite::memory:"));
    const RequestDeadline deadline(std::chrono::milliseconds(50));
    try {
        StoreQuery query = store->exec(
            // The text differs on every row, so SQLite calls the function for each (a call on constant
            // values would be made once for the whole statement).
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 5000000) "
                           "SELECT COUNT(*) FROM n WHERE mirovel_ilike(? || i, ?) = 1"),
            {QStringLiteral("abc"), QStringLiteral("%b%")});
        FAIL() << "the search ran to its end";
    } catch (const ApiError &error) {
        EXPECT_EQ(error.status(), 503);
    }
}
