#include "backend/ilike.h"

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
