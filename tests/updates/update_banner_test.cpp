/*
 * Follows an update from its published manifest to the started installer, and ends with the
 * command that signs manifests. The helper functions build manifests from fixed key seeds, so a
 * case can spoil one property and leave the others valid. The banner tests talk to a local
 * download site: its answers are set first, then making the banner sends the first request, and a
 * click on the button starts the download. Starting the installer and quitting are replaced by
 * functions that write to the fixture's starts and quits, which the tests then read.
 */
#include "../support/wait_for.h"
#include "l10n/strings_scope.h"
#include "update_site.h"
#include "updates/update_banner.h"
#include "updates/update_check.h"
#include "updates/update_manifest.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sodium.h>

namespace mirovel::updates {
namespace {

using test::UpdateSite;

// The banner tests pass this as the program's own build. It and the next one differ in their last
// digit alone, the smallest step that has to count as newer.
const QString ownBuild = QStringLiteral("20261207140040");
const QString nextBuild = QStringLiteral("20261207140041"); // one second newer
// publicKeyOf and signatureOf each derive the key pair anew, which works because one seed gives
// the same pair each time. The second seed makes signatures that are well formed but belong to
// another key.
const QByteArray releaseSeed(updateSeedBytes, '\x11');
const QByteArray otherSeed(updateSeedBytes, '\x22');

QByteArray publicKeyOf(const QByteArray &seed)
{
    QByteArray publicKey, secretKey;
    updateKeyPair(seed, publicKey, secretKey);
    return publicKey;
}

/** A signature of `build` and `sha256` as given, valid or not as manifests go, by the key of `seed`. */
QByteArray signatureOf(const QString &build, const QString &sha256, const QByteArray &seed)
{
    QByteArray publicKey, secretKey;
    updateKeyPair(seed, publicKey, secretKey);
    // The signature covers the text of the build and the digest, not the JSON around them, so one
    // signature fits a build written as a number or as a string.
    const QByteArray message = updateManifestMessage(build, sha256);
    // The buffer needs its full size beforehand: libsodium writes the signature straight into it.
    // The length output can be null because a detached signature has a fixed length.
    QByteArray signature(updateSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature.toBase64();
}

/** A manifest body: `buildJson` is written as it stands (a number or a quoted string). */
QByteArray manifestBody(const QByteArray &buildJson, const QString &sha256, const QByteArray &signature)
{
    QByteArray body = "{\"build\": " + buildJson + ", \"sha256\": \"" + sha256.toLatin1() + "\"";
    // Tests for null, not for empty: a default QByteArray() leaves the key out altogether, while
    // an empty but non-null one would be written as an empty string.
    if (!signature.isNull())
        body += ", \"signature\": \"" + signature + "\"";
    // The extra key goes into the manifests that must be accepted too, so a reader that refuses
    // unknown keys would fail those cases.
    return body + ", \"notes\": \"ignored\"}";
}

// A valid manifest for `installer`, signed by the release key. With asNumber the build is written
// without quotes; the signed text stays the same.
QByteArray signedManifest(const QString &build, const QByteArray &installer, bool asNumber = false)
{
    // toHex() writes lower-case digits, 64 of them for the 32 bytes of SHA-256.
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    return manifestBody(asNumber ? build.toLatin1() : '"' + build.toLatin1() + '"', sha,
                        signatureOf(build, sha, releaseSeed));
}

// 64 hex digits, the length of a SHA-256 digest, though not one computed from a file.
const QString digestA = QString(64, u'a');

TEST(UpdateManifestTest, AcceptsOnlyWellFormedManifestsSignedByTheReleaseKey)
{
    const QByteArray key = publicKeyOf(releaseSeed);
    const QString upper = QString(64, u'A');
    struct Case
    {
        const char *name;
        QByteArray body;
        // The build expected from the reader; empty means the manifest has to be refused.
        std::optional<QString> build;
    };
    // The malformed builds and digests are signed as they stand, such as 63 digits with a
    // signature over those 63 digits. The signature matches there, so the refusal has to come from
    // the format check. The cases with a foreign key, build or digest turn this around:
    // well-formed values with a signature that does not belong to them.
    const std::vector<Case> cases = {
        {"build as a string",
         manifestBody("\"20261207140041\"", digestA, signatureOf(nextBuild, digestA, releaseSeed)),
         nextBuild},
        {"build as a JSON number",
         manifestBody("20261207140041", digestA, signatureOf(nextBuild, digestA, releaseSeed)), nextBuild},
        {"digest in upper case is lower-cased",
         manifestBody("\"20261207140041\"", upper, signatureOf(nextBuild, digestA, releaseSeed)), nextBuild},
        {"63-digit digest",
         manifestBody("\"20261207140041\"", QString(63, u'a'),
                      signatureOf(nextBuild, QString(63, u'a'), releaseSeed)),
         std::nullopt},
        {"65-digit digest",
         manifestBody("\"20261207140041\"", QString(65, u'a'),
                      signatureOf(nextBuild, QString(65, u'a'), releaseSeed)),
         std::nullopt},
        {"build with a leading space",
         manifestBody("\" 20261207140041\"", digestA,
                      signatureOf(QStringLiteral(" 20261207140041"), digestA, releaseSeed)),
         std::nullopt},
        {"build with a sign",
         manifestBody("\"+20261207140041\"", digestA,
                      signatureOf(QStringLiteral("+20261207140041"), digestA, releaseSeed)),
         std::nullopt},
        {"build with a decimal point",
         manifestBody("20261207140041.0", digestA,
                      signatureOf(QStringLiteral("20261207140041.0"), digestA, releaseSeed)),
         std::nullopt},
        {"build missing",
         "{\"sha256\": \"" + digestA.toLatin1() + "\", \"signature\": \"" +
             signatureOf(QStringLiteral("null"), digestA, releaseSeed) + "\"}",
         std::nullopt},
        {"no signature", manifestBody("\"20261207140041\"", digestA, QByteArray()), std::nullopt},
        {"signature by another key",
         manifestBody("\"20261207140041\"", digestA, signatureOf(nextBuild, digestA, otherSeed)),
         std::nullopt},
        {"signature of another build",
         manifestBody("\"20261207140099\"", digestA, signatureOf(nextBuild, digestA, releaseSeed)),
         std::nullopt},
        {"signature of another digest",
         manifestBody("\"20261207140041\"", QString(64, u'b'), signatureOf(nextBuild, digestA, releaseSeed)),
         std::nullopt},
        {"signature not base64", manifestBody("\"20261207140041\"", digestA, "!!!!"), std::nullopt},
        {"a JSON list", "[1, 2]", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UpdateManifest> manifest = readUpdateManifest(c.body, key);
        // Stops at the first disagreement, which also makes it certain that c.build holds a value
        // where it is read below.
        ASSERT_EQ(manifest.has_value(), c.build.has_value());
        if (manifest) {
            EXPECT_EQ(manifest->build, *c.build);
            // One digest serves for all accepted cases, also for the manifest that wrote it in
            // upper case.
            EXPECT_EQ(manifest->sha256, digestA);
        }
    }
    // Without the right public key nothing is ever accepted.
    EXPECT_FALSE(readUpdateManifest(cases[0].body, QByteArray()));
}

TEST(UpdateManifestTest, SignedManifestIsAcceptedAndKeepsItsOtherKeys)
{
    const QByteArray body =
        "{\"build\": 20261207140041, \"sha256\": \"" + QString(64, u'C').toLatin1() + "\", \"notes\": \"x\"}";
    // The digest goes in as 64 upper-case letters and has to come back in lower case with a valid
    // signature, so signing and reading must agree on the form they cover.
    const QByteArray signedBody = signUpdateManifest(body, releaseSeed);
    const std::optional<UpdateManifest> manifest = readUpdateManifest(signedBody, publicKeyOf(releaseSeed));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->build, nextBuild);
    EXPECT_EQ(manifest->sha256, QString(64, u'c'));
    // Signing adds to the manifest and does not rebuild it from the keys it knows.
    EXPECT_TRUE(signedBody.contains("\"notes\""));
    EXPECT_FALSE(readUpdateManifest(signedBody, publicKeyOf(otherSeed)));
    // A build of one digit and a digest of one letter would be refused by the reader, so signing
    // has to throw instead of producing such a manifest.
    EXPECT_THROW(signUpdateManifest("{\"build\": \"1\", \"sha256\": \"a\"}", releaseSeed),
                 std::invalid_argument);
}

// Builds are compared character by character, not as numbers: "3026" counts as newer than a
// 14-digit build because 3 comes after 2, and a build that is just the start of the own one counts
// as older.
TEST(UpdateManifestTest, NewerBuildComparesAsText)
{
    struct Case
    {
        const char *published;
        bool newer;
    };
    for (const Case &c : std::vector<Case>{{"20261207140040", false},
                                           {"20261207140041", true},
                                           {"20261207140039", false},
                                           {"202612071400401", true}, // longer with the same start
                                           {"2026120714004", false},
                                           {"3026", true}}) {
        SCOPED_TRACE(c.published);
        // The published build comes first and the program's own second.
        EXPECT_EQ(isNewerBuild(QString::fromLatin1(c.published), ownBuild), c.newer);
    }
}

TEST(UpdateSettingsTest, ChecksOnlyWithAnHttpsLocationAndAKey)
{
    const QString key = QString::fromLatin1(publicKeyOf(releaseSeed).toHex());
    struct Case
    {
        const char *location;
        QString key;
        bool enabled;
    };
    // A final slash is accepted, a path behind the host is not. The shortened key has 62 hex
    // digits, 31 bytes, one less than a public key needs.
    for (const Case &c : std::vector<Case>{{"https://download.example.com", key, true},
                                           {"https://download.example.com/", key, true},
                                           {"", key, false},
                                           {"http://download.example.com", key, false},
                                           {"https://download.example.com/elsewhere", key, false},
                                           {"https://download.example.com", QString(), false},
                                           {"https://download.example.com", key.left(62), false}}) {
        // Several cases share a location, so the key is part of the trace.
        SCOPED_TRACE(std::string(c.location) + " " + c.key.toStdString());
        EXPECT_EQ(UpdateSettings::of(QString::fromLatin1(c.location), c.key).isEnabled(), c.enabled);
    }
}

TEST(UpdateTextsTest, ProgressIsWholePerCentHalvesUp)
{
    const l10n::S en(l10n::Lang::en);
    EXPECT_EQ(updateProgressText(en, 0), QStringLiteral("Downloading the new version… 0%"));
    // 42.5 per cent goes up to 43; rounding halves to even would give 42.
    EXPECT_EQ(updateProgressText(en, 0.425), QStringLiteral("Downloading the new version… 43%"));
    EXPECT_EQ(updateProgressText(l10n::S(l10n::Lang::sq), 1),
              QStringLiteral("Po shkarkohet versioni i ri… 100%"));
    // German gets the English sentence here, while the Albanian and Serbian checks around it
    // expect texts in their own language.
    EXPECT_EQ(updateFailedText(l10n::S(l10n::Lang::de)),
              QStringLiteral("The download did not finish. Try again."));
    EXPECT_EQ(updateButtonText(l10n::S(l10n::Lang::sr)), QStringLiteral("Ažuriraj"));
}

/** The banner over a page, talking to a local HTTPS download site; starting the installer and
 *  ending the program are recorded instead. */
class UpdateBannerTest : public ::testing::Test
{
protected:
    struct Start
    {
        QString program;
        QStringList arguments;
        QByteArray bytes; // the file's content when it started
    };

    void SetUp() override
    {
        // The card's texts are compared in English, and the language is one setting shared by the
        // whole program.
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        // A fatal failure in SetUp keeps the test body from running, so no test works without the
        // site or the folder.
        ASSERT_TRUE(site.isListening());
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        // Ended here and not with the fixture's members: starts and tempRoot are declared after
        // the banner and would be destroyed before it. It also goes before the language changes
        // back.
        banner.reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    // Real settings for the release key, with the surroundings replaced: where files go, how long
    // quitting waits, and what starting and quitting do.
    UpdateSettings settings(const QString &location)
    {
        UpdateSettings s =
            UpdateSettings::of(location, QString::fromLatin1(publicKeyOf(releaseSeed).toHex()));
        // Read once, when the banner is made, so a test that wants another root has to set
        // tempRoot before calling offer or makeBanner.
        s.tempRoot = tempRoot.isEmpty() ? temp.path() : tempRoot;
        s.quitDelay = std::chrono::milliseconds(0);
        // Reads the file during the call, to record what an installer would have been started from
        // at that moment. A file that cannot be opened is recorded with no bytes, which then fails
        // the comparison with the installer.
        s.startDetached = [this](const QString &program, const QStringList &arguments) {
            QFile file(program);
            starts.push_back(
                {program, arguments, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
            // Stands in for the system's answer; a test sets startSucceeds to false to play a
            // start that fails.
            return startSucceeds;
        };
        s.quit = [this] { ++quits; };
        return s;
    }

    void makeBanner(const QString &location)
    {
        updater = std::make_unique<Updater>(settings(location));
        auto *page = new QLabel(QStringLiteral("Dashboard"));
        banner = std::make_unique<UpdateBanner>(UpdateSource::of(*updater), ownBuild, page);
        banner->resize(1000, 700);
        // A child of a hidden window reports isVisible() as false, so the checks on the card need
        // the banner shown.
        banner->show();
    }

    /** Waits until the manifest requests so far are answered and their results taken. */
    void settle() { QTest::qWait(300); }
    // `count` is the total since the site began, not since the newest banner, so a test that makes
    // several banners has to add to what was there before. Gives false after ten seconds.
    bool waitForManifestRequests(qsizetype count)
    {
        return QTest::qWaitFor(
            [&] { return site.requestsFor(QStringLiteral("/download/windows.json")) >= count; }, 10000);
    }

    QWidget *card() const { return banner->findChild<QWidget *>(QStringLiteral("updateCard")); }
    QString cardText() const
    {
        // A hidden card gives an empty text, so words left in its label do not pass for a shown
        // message.
        return card()->isVisible() ? banner->findChild<QLabel *>(QStringLiteral("updateText"))->text()
                                   : QString();
    }
    QAbstractButton *updateButton() const
    {
        return banner->findChild<QAbstractButton *>(QStringLiteral("updateButton"));
    }
    // Lists files exactly one folder below temp, as folder/file; folders without files leave no
    // entry. With tempRoot set, downloads lie deeper and would be missed, so the tests using this
    // leave it empty.
    QStringList downloads() const
    {
        QStringList files;
        for (const QFileInfo &folder : QDir(temp.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &file : QDir(folder.filePath()).entryList(QDir::Files))
                files << folder.fileName() + u'/' + file;
        return files;
    }
    // Brings the banner to the point where the update can be clicked. `installer` is what the site
    // hands out, and `manifestInstaller` is what the signed digest describes; passing two
    // different contents makes a download that fails its check. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE, because a failed ASSERT in here returns from this function alone
    // and the test would go on.
    void offer(const QByteArray &installer, const QByteArray &manifestInstaller, bool declareLength = true)
    {
        // Both answers are in place before the banner is made, since its first request goes out
        // without any further step.
        site.set(QStringLiteral("/download/windows.json"),
                 {200, signedManifest(nextBuild, manifestInstaller)});
        site.set(QStringLiteral("/download/MirovelSetup.exe"), {200, installer, declareLength});
        makeBanner(site.location());
        ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isOffered(); }, 10000));
    }

    UpdateSite site;
    QTemporaryDir temp;
    // Declared before the banner, whose source is made from it, so that it is destroyed after the
    // banner.
    std::unique_ptr<Updater> updater;
    std::unique_ptr<UpdateBanner> banner;
    std::vector<Start> starts;
    QString tempRoot; // empty: temp itself
    bool startSucceeds = true;
    int quits = 0;
};

TEST_F(UpdateBannerTest, OffersOnlyABuildNewerThanItsOwnWithAValidManifest)
{
    const QByteArray installer("installer");
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    struct Case
    {
        const char *name;
        UpdateSite::Reply manifest;
        bool offered;
    };
    // Where a case is refused, the rest of the answer is in order: the 404 carries a fully valid
    // manifest, so the status alone has to stop it, and the short digest is signed as it stands.
    const std::vector<Case> cases = {
        {"own build", {200, signedManifest(ownBuild, installer)}, false},
        {"one second newer as a JSON number", {200, signedManifest(nextBuild, installer, true)}, true},
        {"one second newer as a string", {200, signedManifest(nextBuild, installer)}, true},
        {"63-digit digest",
         {200, manifestBody('"' + nextBuild.toLatin1() + '"', sha.left(63),
                            signatureOf(nextBuild, sha.left(63), releaseSeed))},
         false},
        {"no signature", {200, manifestBody('"' + nextBuild.toLatin1() + '"', sha, QByteArray())}, false},
        {"signed by another key",
         {200, manifestBody('"' + nextBuild.toLatin1() + '"', sha, signatureOf(nextBuild, sha, otherSeed))},
         false},
        {"status 404", {404, signedManifest(nextBuild, installer)}, false},
        {"not a JSON object", {200, "\"20261207140041\""}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        site.set(QStringLiteral("/download/windows.json"), c.manifest);
        // The site keeps its requests across the cases, so each case waits for one more than it
        // found.
        const qsizetype before = site.requests().size();
        makeBanner(site.location());
        ASSERT_TRUE(waitForManifestRequests(before + 1));
        // A refused manifest leaves nothing to wait for, so the banner gets a fixed time to take
        // the answer before its state is read.
        settle();
        EXPECT_EQ(banner->isOffered(), c.offered);
        EXPECT_EQ(card()->isVisible(), c.offered);
        if (c.offered) {
            EXPECT_EQ(cardText(), QStringLiteral("A new version of Mirovel is out."));
            EXPECT_EQ(updateButton()->text(), QStringLiteral("Update"));
            const QRect cardBox = card()->geometry();
            // QRect::bottom() is the last row inside the box, one less than its lower edge.
            EXPECT_EQ(cardBox.bottom() + 1, banner->height() - UpdateBanner::cardBottomGap);
            // center() rounds down to whole pixels: a card 300 wide placed at 350 ends at 649 and
            // has its centre at 499, one off the banner's 500.
            EXPECT_LE(std::abs(cardBox.center().x() - banner->width() / 2), 1);
        }
        EXPECT_TRUE(site.requests().last().startsWith(QStringLiteral("/download/windows.json?t=")));
    }
    EXPECT_TRUE(starts.empty()); // an unverified manifest never leads anywhere
}

TEST_F(UpdateBannerTest, WithoutALocationNothingIsAsked)
{
    // A valid, newer manifest is waiting, so a banner that asked in spite of the empty location
    // would show its offer.
    site.set(QStringLiteral("/download/windows.json"), {200, signedManifest(nextBuild, "x")});
    makeBanner(QString());
    // Emitting the application's own signal plays the return to the foreground, which makes an
    // enabled banner check again.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_FALSE(banner->isOffered());
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(UpdateBannerTest, NoRequestAfterTheOfferShows)
{
    ASSERT_NO_FATAL_FAILURE(offer("installer", "installer"));
    settle();
    // Counted after settling, so a request still under way is part of the number and not mistaken
    // for a new one.
    const qsizetype asked = site.requests().size();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); // back in the foreground
    settle();
    EXPECT_EQ(site.requests().size(), asked);
}

TEST_F(UpdateBannerTest, BackInTheForegroundChecksAgain)
{
    // The first answer is the own build, which brings no offer, so the later one has to come from
    // the second check.
    site.set(QStringLiteral("/download/windows.json"), {200, signedManifest(ownBuild, "x")});
    makeBanner(site.location());
    ASSERT_TRUE(waitForManifestRequests(1));
    settle();
    site.set(QStringLiteral("/download/windows.json"), {200, signedManifest(nextBuild, "x")});
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return banner->isOffered(); }, 10000));
}

TEST_F(UpdateBannerTest, VerifiedInstallerStartsDirectlyFromAPrivateFolderAndEndsTheProgram)
{
    // 300018 bytes with an ending of its own, so a download cut short or put together wrongly
    // differs from what was served.
    const QByteArray installer = QByteArray(300000, 'm') + "it's the installer";
    // An apostrophe in the temporary folder's name reaches the start as it is: no command text
    // has to quote it.
    tempRoot = QDir(temp.path()).filePath(QStringLiteral("O'Brien's temp"));
    // The folder has to exist and tempRoot has to be set before offer(), which makes the settings.
    ASSERT_TRUE(QDir().mkpath(tempRoot));
    ASSERT_NO_FATAL_FAILURE(offer(installer, installer));
    QTest::mouseClick(updateButton(), Qt::LeftButton);
    // Waits for the quit and not for the start, so the whole sequence has run before the record is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 20000));
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(starts.size(), 1u);
    const Start &start = starts.front();
    // The program itself with one argument: no shell and no command text.
    EXPECT_EQ(start.arguments, QStringList{QStringLiteral("/SILENT")});
    EXPECT_TRUE(start.program.endsWith(QStringLiteral("MirovelSetup-") + nextBuild + QStringLiteral(".exe")));
    EXPECT_EQ(start.bytes, installer);
    // The installer's own folder must lie directly in the temporary root: one made for the
    // download, not the root itself.
    const QFileInfo folder(QFileInfo(start.program).path());
    EXPECT_EQ(folder.dir().absolutePath(), QDir(tempRoot).absolutePath());
    // The program path is given with the platform's separators, so the root is converted before
    // comparing.
    EXPECT_TRUE(start.program.startsWith(QDir::toNativeSeparators(tempRoot)));
    // The mask keeps the group and other bits, and all of them must be clear; what the owner may
    // do is left open.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // The build goes along in the query, so the address asked for differs from one build to the
    // next.
    EXPECT_TRUE(site.requests().contains(QStringLiteral("/download/MirovelSetup.exe?v=") + nextBuild));
    EXPECT_FALSE(banner->isFailed());
}

TEST_F(UpdateBannerTest, DigestMismatchDeletesTheFileAndShowsTheFailureThenRetriesAnew)
{
    // The site serves one text while the manifest carries the signed digest of another: the
    // manifest passes and the download must not.
    ASSERT_NO_FATAL_FAILURE(offer("a swapped installer", "the published installer"));
    QTest::mouseClick(updateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isFailed(); }, 20000));
    EXPECT_EQ(cardText(), QStringLiteral("The download did not finish. Try again."));
    EXPECT_TRUE(updateButton()->isVisible());
    EXPECT_TRUE(downloads().isEmpty());
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(quits, 0);

    QTest::mouseClick(updateButton(), Qt::LeftButton);
    // The failure of the first attempt may still be showing, so isFailed() alone would not prove a
    // retry. The second request is awaited first, then a failure with no download in progress.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return site.requestsFor(QStringLiteral("/download/MirovelSetup.exe")) == 2; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isFailed() && !banner->progress(); }, 20000));
    EXPECT_TRUE(downloads().isEmpty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(UpdateBannerTest, FailedDownloadsStartNothingAndKeepNoFile)
{
    struct Case
    {
        const char *name;
        UpdateSite::Reply installer;
        bool startWorks;
    };
    const QByteArray bytes("installer bytes");
    // The 404 carries the right bytes, so its status has to be enough to fail. The second case
    // downloads correctly and then fails at the start, which must also remove the file.
    const std::vector<Case> cases = {
        {"installer missing (404)", {404, bytes}, true},
        {"installer will not start", {200, bytes}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake start records a call even when it reports failure, so the list is emptied for
        // each case.
        starts.clear();
        startSucceeds = c.startWorks;
        ASSERT_NO_FATAL_FAILURE(offer(bytes, bytes));
        // offer() has set a good installer; the case's answer replaces it before the click that
        // fetches it.
        site.set(QStringLiteral("/download/MirovelSetup.exe"), c.installer);
        QTest::mouseClick(updateButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isFailed(); }, 20000));
        EXPECT_EQ(cardText(), QStringLiteral("The download did not finish. Try again."));
        EXPECT_TRUE(downloads().isEmpty());
        // The program has to keep running when no installer took over.
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(UpdateBannerTest, DownloadWithoutDeclaredLengthInstallsWithProgressAtZero)
{
    const QByteArray installer(200000, 'z');
    ASSERT_NO_FATAL_FAILURE(offer(installer, installer, false));
    std::vector<double> fractions;
    // Runs the update on the updater itself, without the banner, so that the progress calls can be
    // recorded. The result is true when the installer was started and the program is ending.
    const bool ending = test::waitFor(updater->installUpdate([&](double f) { fractions.push_back(f); }));
    EXPECT_TRUE(ending);
    // Without a total length there is no fraction to work out, so progress is not reported at all,
    // instead of with a made-up value.
    EXPECT_TRUE(fractions.empty());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().bytes, installer);
}

TEST_F(UpdateBannerTest, ProgressShowsWhileDownloadingWithoutAButton)
{
    const QByteArray installer(400000, 'p');
    site.set(QStringLiteral("/download/windows.json"), {200, signedManifest(nextBuild, installer)});
    site.set(QStringLiteral("/download/MirovelSetup.exe"), {200, installer, true, 1500});
    makeBanner(site.location());
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isOffered(); }, 10000));
    QTest::mouseClick(updateButton(), Qt::LeftButton);
    // The site holds the second half back: the card shows half the download and no button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->progress() == 0.5; }, 10000));
    // 200000 of 400000 bytes is exactly 0.5, which is why the wait above can compare for equality.
    EXPECT_EQ(cardText(), QStringLiteral("Downloading the new version… 50%"));
    EXPECT_FALSE(updateButton()->isVisible());
    // 52 pixels in all, also while the button is hidden.
    EXPECT_EQ(card()->height(), 36 + 16) << "the empty box keeps the card's height";
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 20000));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().bytes, installer);
}

/** The release maker's command, run as the release maker runs it. */
class SignManifestTest : public ::testing::Test
{
protected:
    struct Run
    {
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment())
    {
        QProcess process;
        // Starts from the system's environment without its release key: a key set on the machine
        // would otherwise let the case without a key succeed. The caller's variables are added
        // afterwards, so a key given on purpose stays.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("MIROVEL_RELEASE_KEY"));
        for (const QString &key : environment.keys())
            env.insert(key, environment.value(key));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SIGN_MANIFEST_BIN), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // Writes an unsigned manifest, over the earlier one if called again. The file is closed when
    // `file` goes out of scope, so its content is on disk before the command reads it.
    QString manifestFile()
    {
        const QString path = dir.filePath(QStringLiteral("windows.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"build\": \"20261207140041\", \"sha256\": \"" + digestA.toLatin1() + "\"}");
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(SignManifestTest, SignsWithTheKeyFromAFileOrTheEnvironment)
{
    const QString secret = dir.filePath(QStringLiteral("release.key"));
    const Run made = run({QStringLiteral("--new-key"), secret});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The command prints the public key as hex on standard output; trimmed() takes off the line
    // end.
    const QByteArray publicKey = updatePublicKeyFromHex(QString::fromLatin1(made.out.trimmed()));
    ASSERT_EQ(publicKey.size(), updatePublicKeyBytes);
    // The secret key's file must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // A second key never overwrites the first.
    EXPECT_NE(run({QStringLiteral("--new-key"), secret}).exitCode, 0);

    // The file written by --new-key is passed on unchanged, so both options have to agree on its
    // format.
    const Run fromFile = run({QStringLiteral("--key-file"), secret, manifestFile()});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    // Standard output has to be the signed manifest and nothing else, as it goes into the reader
    // unaltered.
    const std::optional<UpdateManifest> manifest = readUpdateManifest(fromFile.out, publicKey);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->build, nextBuild);

    QFile secretFile(secret);
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    QProcessEnvironment environment;
    // The same secret as text, this time through the variable; its signature has to match the same
    // public key.
    environment.insert(QStringLiteral("MIROVEL_RELEASE_KEY"),
                       QString::fromLatin1(secretFile.readAll().trimmed()));
    const Run fromEnvironment = run({manifestFile()}, environment);
    ASSERT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.err.toStdString();
    EXPECT_TRUE(readUpdateManifest(fromEnvironment.out, publicKey));
}

TEST_F(SignManifestTest, RefusesWithoutAKeyOrWithABadManifest)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
    };
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{\"build\": \"2026\", \"sha256\": \"abc\"}");
    bad.close();
    QFile key(dir.filePath(QStringLiteral("k")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // 32 bytes as 64 hex digits make a usable key, so the case with the bad manifest is refused
    // for the manifest and not for the key.
    key.write(QByteArray(32, '\x11').toHex());
    key.close();
    // The second case passes 64 digits through --key and has to fail as well: a key is taken from
    // a file or the environment, not from the arguments.
    const std::vector<Case> cases = {
        {"no key at all", {manifestFile()}},
        {"key on the command line", {QStringLiteral("--key"), QString(64, u'1'), manifestFile()}},
        {"missing key file",
         {QStringLiteral("--key-file"), dir.filePath(QStringLiteral("none")), manifestFile()}},
        {"manifest with a short build and digest",
         {QStringLiteral("--key-file"), key.fileName(), bad.fileName()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Run result = run(c.arguments);
        EXPECT_NE(result.exitCode, 0);
        // A refusal leaves standard output empty, so output sent to a file holds no half-made
        // manifest.
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
} // namespace mirovel::updates
