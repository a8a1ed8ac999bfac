/*
 * Reads, checks and signs the small JSON manifest that announces a build, using Ed25519 signatures
 * from libsodium. Signer and reader both reduce the JSON to a build id and a digest, test them
 * against the same patterns and build the same message from them, so the two sides must change
 * together. The reading side answers bad input with nothing, while the signing side throws and
 * names the problem.
 */
#include "updates/update_manifest.h"

#include "engine/json.h"

#include <QRegularExpression>
#include <sodium.h>
#include <stdexcept>

namespace mirovel::updates {

namespace {

/** The value written as text: a string's own characters, anything else as JSON writes it (a whole
 *  number as its digits, a missing key as "null"), so the patterns decide what passes. */
QString textForm(const Json &object, const char *key)
{
    // A build written as 20240131 or as "20240131" gives the same text, and so the same signed
    // message. A missing key gives "null", which neither pattern accepts.
    const auto it = object.find(key);
    if (it == object.end())
        return QStringLiteral("null");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

void initSodium()
{
    // sodium_init returns 1 when the library is already running, so calling this before each use
    // is fine; only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

} // namespace

bool isUpdateBuildId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{8,20}$"));
    return pattern.match(text).hasMatch();
}

// Capital letters do not match, so callers lower the text first.
bool isUpdateDigest(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

// These exact bytes are what gets signed: changing a character here invalidates every signature
// made before. The JSON's spacing and key order are not part of them, so a manifest can be
// reformatted without signing it again.
QByteArray updateManifestMessage(const QString &build, const QString &sha256)
{
    return QByteArrayLiteral("mirovel-update-manifest\nbuild=") + build.toLatin1() +
           QByteArrayLiteral("\nsha256=") + sha256.toLatin1() + '\n';
}

// Gives nothing for a malformed or wrongly signed manifest, but throws if libsodium cannot start.
std::optional<UpdateManifest> readUpdateManifest(const QByteArray &body, const QByteArray &publicKey)
{
    if (publicKey.size() != updatePublicKeyBytes)
        return std::nullopt;
    // With exceptions turned off, broken JSON yields a discarded value, which the object test then
    // rejects.
    const Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    // The digest is kept in lower case because the updater compares it with the lower-case output
    // of toHex.
    UpdateManifest manifest{textForm(json, "build"), textForm(json, "sha256").toLower()};
    if (!isUpdateBuildId(manifest.build) || !isUpdateDigest(manifest.sha256))
        return std::nullopt;
    const auto signatureIt = json.find("signature");
    if (signatureIt == json.end() || !signatureIt->is_string())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(signatureIt->get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
    // The verify call takes bare pointers and reads fixed lengths, so the sizes of signature and
    // key must be settled before it.
    if (!decoded || decoded.decoded.size() != updateSignatureBytes)
        return std::nullopt;
    initSodium();
    const QByteArray message = updateManifestMessage(manifest.build, manifest.sha256);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                    reinterpret_cast<const unsigned char *>(message.constData()),
                                    quint64(message.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        return std::nullopt;
    return manifest;
}

// Text that misses the pattern gives an empty key, which readUpdateManifest turns down by its
// size.
QByteArray updatePublicKeyFromHex(const QString &hex)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!pattern.match(hex).hasMatch())
        return {};
    return QByteArray::fromHex(hex.toLatin1());
}

// The same seed gives the same pair each time, so the seed alone is enough to sign again. The
// caller owns `secretKey` and has to wipe it.
void updateKeyPair(const QByteArray &seed, QByteArray &publicKey, QByteArray &secretKey)
{
    if (seed.size() != updateSeedBytes)
        throw std::invalid_argument("the release key's seed must be 32 bytes");
    initSodium();
    // libsodium writes straight into these buffers, so they need their full size first.
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                             reinterpret_cast<unsigned char *>(secretKey.data()),
                             reinterpret_cast<const unsigned char *>(seed.constData()));
}

QByteArray signUpdateManifest(const QByteArray &body, const QByteArray &seed)
{
    Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!json.is_object())
        throw std::invalid_argument("the manifest is not a JSON object");
    const QString build = textForm(json, "build");
    const QString sha256 = textForm(json, "sha256").toLower();
    if (!isUpdateBuildId(build))
        throw std::invalid_argument("the manifest's \"build\" is not 8 to 20 digits");
    if (!isUpdateDigest(sha256))
        throw std::invalid_argument("the manifest's \"sha256\" is not 64 hexadecimal digits");
    QByteArray publicKey, secretKey;
    updateKeyPair(seed, publicKey, secretKey);
    const QByteArray message = updateManifestMessage(build, sha256);
    QByteArray signature(updateSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    // Unlike a plain memset, this wipe is not optimised away. The seed stays with the caller.
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    // Replaces a signature already in the manifest; other keys are kept.
    json["signature"] = signature.toBase64().toStdString();
    return QByteArray::fromStdString(json.dump(2)) + '\n';
}

// Compares character by character, which matches numeric order for ids of equal length: "20240201"
// beats "20240131" at the sixth digit. Equal ids give false, so a build is not offered to itself.
bool isNewerBuild(const QString &published, const QString &own)
{
    return QString::compare(published, own, Qt::CaseSensitive) > 0;
}

} // namespace mirovel::updates
