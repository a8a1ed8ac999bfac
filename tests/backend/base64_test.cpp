/*
 * Feeds one table of Base64 texts, short ones written by hand and long ones encoded from a
 * generated byte pattern, to decodeBase64 and to Qt's decoder, and compares the two answers.
 */
#include "backend/base64.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <vector>

using mirovel::backend::decodeBase64;

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    // Multiplying by 7, an odd number, makes each round run through all 256 values in a scattered
    // order, and adding the round shifts it: 40 rounds give 10240 bytes.
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char((b * 7 + round) & 0xff));
    return bytes;
}

// The decoder must answer exactly as Qt's strict decoding does, on good text and bad.
TEST(DecodeBase64Test, AnswersAsQtDoes)
{
    const QByteArray binary = allBytes();
    const std::vector<QByteArray> texts{
        "",
        "QQ==",
        "QUI=",
        "QUJD",
        "QQ",
        "QUI",
        "QUJDR",
        binary.toBase64(),
        binary.left(1000).toBase64(),
        binary.left(1001).toBase64(),
        binary.left(1001).toBase64(QByteArray::OmitTrailingEquals),
        binary.left(1002).toBase64(QByteArray::OmitTrailingEquals),
        "=",
        "==",
        "====",
        "QQ===",
        "QQ=A",
        "Q===",
        "QQ=",
        "QU I=",
        "QUI=\n",
        "QUJD\r\nQUJD",
        "QUJ-",
        "QUJ_",
        "QUJ\xff",
        "QU=D",
        QByteArray("QU\0D", 4),
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const auto expected = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        const std::optional<QByteArray> actual = decodeBase64(text);
        // Stops here when the verdicts differ, so the bytes are compared only if both decoders
        // accepted the text.
        ASSERT_EQ(actual.has_value(), bool(expected));
        if (actual) {
            EXPECT_EQ(*actual, expected.decoded);
        }
    }
}

} // namespace
