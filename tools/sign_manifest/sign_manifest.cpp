// Signs the update manifest of a release with the release key, and makes that key.
//
// Usage:
//   sign_manifest --new-key SECRET_FILE
//       makes a release key: its secret (64 hex digits) goes into SECRET_FILE, which must not exist
//       and is made readable by its owner only; the public half is printed, for the build setting
//       MIROVEL_UPDATE_PUBLIC_KEY.
//   sign_manifest [--key-file SECRET_FILE] MANIFEST
//       prints MANIFEST (a JSON object with "build" and "sha256") with its "signature". The secret
//       comes from SECRET_FILE, else from the environment variable MIROVEL_RELEASE_KEY.
//
// The secret is never taken from the command line: arguments show in process lists and shell
// histories.

#include "updates/update_manifest.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sodium.h>

using namespace mirovel::updates;

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "sign_manifest: %s\n", qPrintable(text));
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: sign_manifest --new-key SECRET_FILE\n"
                         "       sign_manifest [--key-file SECRET_FILE] MANIFEST\n"
                         "(without --key-file the secret comes from MIROVEL_RELEASE_KEY)\n");
    return 2;
}

/** The seed written as 64 hex digits (surrounding white space allowed); empty when it is not one. */
QByteArray seedFromText(QByteArray text)
{
    text = text.trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!pattern.match(QString::fromLatin1(text)).hasMatch())
        return {};
    return QByteArray::fromHex(text);
}

int newKey(const QString &path)
{
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium cannot start"));
    QByteArray seed(updateSeedBytes, '\0');
    randombytes_buf(seed.data(), size_t(seed.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return fail(path + QStringLiteral(": ") + file.errorString());
    const QByteArray text = seed.toHex() + '\n';
    if (file.write(text) != text.size() || !file.flush())
        return fail(path + QStringLiteral(": ") + file.errorString());
    QByteArray publicKey, secretKey;
    updateKeyPair(seed, publicKey, secretKey);
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    sodium_memzero(seed.data(), size_t(seed.size()));
    std::printf("%s\n", publicKey.toHex().constData());
    return 0;
}

int sign(const QString &keyFile, const QString &manifestPath)
{
    QByteArray secretText;
    if (!keyFile.isEmpty()) {
        QFile file(keyFile);
        if (!file.open(QIODevice::ReadOnly))
            return fail(keyFile + QStringLiteral(": ") + file.errorString());
        secretText = file.readAll();
    } else {
        secretText = qgetenv("MIROVEL_RELEASE_KEY");
        if (secretText.isEmpty())
            return fail(QStringLiteral("no release key: give --key-file or set MIROVEL_RELEASE_KEY"));
    }
    const QByteArray seed = seedFromText(secretText);
    if (seed.isEmpty())
        return fail(QStringLiteral("the release key is not 64 hexadecimal digits"));
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        return fail(manifestPath + QStringLiteral(": ") + manifest.errorString());
    const QByteArray signedManifest = signUpdateManifest(manifest.readAll(), seed);
    std::fwrite(signedManifest.constData(), 1, size_t(signedManifest.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const QStringList arguments = [&] {
            QStringList list;
            for (int i = 1; i < argc; ++i)
                list << QString::fromLocal8Bit(argv[i]);
            return list;
        }();
        if (arguments.size() == 2 && arguments[0] == u"--new-key")
            return newKey(arguments[1]);
        if (arguments.size() == 1 && !arguments[0].startsWith(u'-'))
            return sign(QString(), arguments[0]);
        if (arguments.size() == 3 && arguments[0] == u"--key-file")
            return sign(arguments[1], arguments[2]);
        return usage();
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}
