#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace mirovel::updates {

/** The published newest build as the download site announces it: its id and the SHA-256 digest of
 *  its installer, accepted only with a valid signature of the release key. */
struct UpdateManifest
{
    QString build;  // 8 to 20 ASCII digits
    QString sha256; // 64 lower-case hexadecimal digits
};

/** Length in bytes of the release key's public half and of a signature (Ed25519). */
inline constexpr int updatePublicKeyBytes = 32;
inline constexpr int updateSignatureBytes = 64;
/** Length in bytes of the seed the release key is made from, as the release maker keeps it. */
inline constexpr int updateSeedBytes = 32;

bool isUpdateBuildId(const QString &text);
bool isUpdateDigest(const QString &text);

/** The bytes the release key signs for a manifest: a fixed prefix, the build id and the digest, so a
 *  signature of another document or of another build never fits. */
QByteArray updateManifestMessage(const QString &build, const QString &sha256);

/** The manifest in `body` when it is a JSON object whose "build" and lower-cased "sha256" (strings or
 *  numbers, in their text form) match their patterns and whose "signature" (base64) is a valid
 *  signature of them by `publicKey`; nothing otherwise, whatever the body holds. */
std::optional<UpdateManifest> readUpdateManifest(const QByteArray &body, const QByteArray &publicKey);

/** The public key written as 64 hexadecimal digits (as the build setting carries it); empty when the
 *  text is not one. */
QByteArray updatePublicKeyFromHex(const QString &hex);

/** The release key made from its seed: the public half in `publicKey`, the secret in `secretKey`. */
void updateKeyPair(const QByteArray &seed, QByteArray &publicKey, QByteArray &secretKey);

/** `body` (a manifest with "build" and "sha256") with its "signature" set by the secret key made
 *  from `seed`. Throws std::invalid_argument when the body is no manifest or the seed is not
 *  updateSeedBytes long. */
QByteArray signUpdateManifest(const QByteArray &body, const QByteArray &seed);

/** Whether a published build id is newer than this build's: compared code unit by code unit, a
 *  longer id with an equal start being newer (equal lengths compare as numbers). */
bool isNewerBuild(const QString &published, const QString &own);

} // namespace mirovel::updates
