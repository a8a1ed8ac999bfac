#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace mirovel::backend {

/** Decodes standard base64 as `QByteArray::fromBase64Encoding(text, AbortOnBase64DecodingErrors)`
 *  does (nullopt where it reports an error), in one table-driven pass for the usual text, the
 *  alphabet alone or padded with one or two '=' to a multiple of four; any other text is Qt's to
 *  judge. For attachments of megabytes, which Qt decodes a byte at a time. */
std::optional<QByteArray> decodeBase64(QByteArrayView text);

} // namespace mirovel::backend
