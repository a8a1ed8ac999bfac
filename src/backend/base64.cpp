#include "backend/base64.h"

#include <array>

namespace mirovel::backend {
namespace {

/** Value of each byte in the standard alphabet; -1 outside it. */
constexpr std::array<signed char, 256> kBase64Values = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return values;
}();

std::optional<QByteArray> decodeBase64WithQt(QByteArrayView text)
{
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), text.size()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    qsizetype length = text.size();
    // Qt takes one or two '=' at the very end when they pad the text to a multiple of four.
    if (length > 0 && in[length - 1] == '=') {
        if (text.size() % 4 != 0)
            return decodeBase64WithQt(text);
        --length;
        if (length > 0 && in[length - 1] == '=')
            --length;
    }
    // Every other byte in the alphabet, checked in a pass of its own that has no early exit.
    int invalid = 0;
    for (qsizetype i = 0; i < length; ++i)
        invalid |= kBase64Values[in[i]];
    if (invalid < 0)
        return decodeBase64WithQt(text);

    // Each character gives six bits; every whole byte of them is kept, as Qt keeps them.
    QByteArray out(length * 6 / 8, Qt::Uninitialized);
    auto *to = reinterpret_cast<unsigned char *>(out.data());
    qsizetype i = 0;
    for (; i + 4 <= length; i += 4) {
        const quint32 group = quint32(kBase64Values[in[i]]) << 18 | quint32(kBase64Values[in[i + 1]]) << 12 |
                              quint32(kBase64Values[in[i + 2]]) << 6 | quint32(kBase64Values[in[i + 3]]);
        *to++ = static_cast<unsigned char>(group >> 16);
        *to++ = static_cast<unsigned char>(group >> 8);
        *to++ = static_cast<unsigned char>(group);
    }
    quint32 bits = 0;
    int count = 0;
    for (; i < length; ++i) {
        bits = bits << 6 | quint32(kBase64Values[in[i]]);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *to++ = static_cast<unsigned char>(bits >> count);
        }
    }
    Q_ASSERT(to == reinterpret_cast<unsigned char *>(out.data()) + out.size());
    return out;
}

} // namespace mirovel::backend
