// Door-panel pictures: known codes only, loaded once in the background, a missing asset retried, and
// no code ever turned into a path outside the pictures' folder.

#include "drawing/door_panels.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using mirovel::drawing::DoorPanels;

/** Runs the event loop briefly, so a load that was started would have run. */
void settle()
{
    // Several passes, because handling one event may post another. processEvents returns once
    // nothing is pending instead of waiting, so tests that need a finished load use qWaitFor.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

/** Reads pictures from a folder of the test's own while it lives. */
class AssetFolder
{
public:
    AssetFolder() { DoorPanels::setAssetRoot(m_dir.path()); }
    // The asset root is static and outlives this object. Without putting the resource root back,
    // later tests would look for pictures in a temporary folder that is removed with `m_dir`.
    ~AssetFolder() { DoorPanels::setAssetRoot(QStringLiteral(":/")); }

    // Returns void because ASSERT_TRUE needs it. A failed open leaves only this method, and the
    // calling test goes on.
    void put(const QString &relative, const QByteArray &data)
    {
        const QString path = m_dir.filePath(relative);
        // QFile creates the file but not the folders above it, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

private:
    QTemporaryDir m_dir;
};

QByteArray someJpeg()
{
    QImage image(8, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QByteArray data;
    // The buffer writes straight into `data`, which must outlive it.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return data;
}

TEST(DoorPanelModels, KnowsTheThreeFamiliesExactly)
{
    const QStringList &models = mirovel::drawing::doorPanelModels();
    EXPECT_EQ(models.size(), 145);
    EXPECT_EQ(models.front(), QStringLiteral("AN-1"));
    // AN-6 is not a model, so AN-7 stands at index 5 and not at 6.
    EXPECT_EQ(models.at(5), QStringLiteral("AN-7"));
    EXPECT_EQ(models.at(63), QStringLiteral("BA-01"));
    EXPECT_EQ(models.back(), QStringLiteral("KL-18"));
    // Near misses of real codes: a gap in the numbering, missing or surplus zero padding (BA-01
    // has it, AN-1 does not), lower case, a number past the last, empty text and a path.
    for (const char *code : {"AN-6", "BA-1", "an-1", "AN-01", "KL-19", "", "../x"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(mirovel::drawing::isDoorPanelModel(QString::fromUtf8(code)));
    }
}

TEST(DoorPanels, EveryModelHasItsPictureInTheResources)
{
    for (const QString &model : mirovel::drawing::doorPanelModels()) {
        SCOPED_TRACE(model.toStdString());
        EXPECT_EQ(DoorPanels::asset(model), QStringLiteral("assets/door_panels/%1.jpg").arg(model));
        const auto bytes = DoorPanels::bytes(model);
        // Has to stop the test on an empty result, since the next check dereferences it.
        ASSERT_TRUE(bytes);
        EXPECT_FALSE(QImage::fromData(*bytes, "JPG").isNull());
    }
}

TEST(DoorPanels, UnknownCodesGiveNothingAndStartNoLoad)
{
    // The version counter is shared by the whole process and other tests may have raised it, so it
    // is compared with its value at the start.
    const int before = DoorPanels::version().value();
    for (const char *code : {"AN-6", "BA-1", "an-1", "XYZ"}) {
        SCOPED_TRACE(code);
        const QString model = QString::fromUtf8(code);
        EXPECT_TRUE(DoorPanels::image(model).isNull());
        EXPECT_FALSE(DoorPanels::bytes(model));
        EXPECT_TRUE(DoorPanels::asset(model).isEmpty());
    }
    // A load started by mistake would raise the version only later, through the event loop, so the
    // loop gets its chance before the comparison.
    settle();
    EXPECT_EQ(DoorPanels::version().value(), before);
}

TEST(DoorPanels, FirstDemandStartsOneLoadAndTheVersionRisesOnce)
{
    const int before = DoorPanels::version().value();
    // The spy has to be connected before the first demand, or it could miss the signal. BA-07 must
    // not have been loaded earlier in the process, as the first demand is expected to give a null
    // image.
    QSignalSpy changed(&DoorPanels::version(), &mirovel::drawing::DoorPanelVersion::changed);
    EXPECT_TRUE(DoorPanels::image(QStringLiteral("BA-07")).isNull());
    // A second demand while the load runs starts nothing more.
    EXPECT_TRUE(DoorPanels::image(QStringLiteral("BA-07")).isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }));
    // Gives a wrongly started second load time to show up as a second signal before the count is
    // checked.
    settle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(DoorPanels::version().value(), before + 1);
    const QImage picture = DoorPanels::image(QStringLiteral("BA-07"));
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(picture.height(), picture.width()) << "a door panel stands upright";
}

TEST(DoorPanels, AMissingAssetLeavesTheVersionAndIsTriedAgain)
{
    // The folder starts empty, so a known code such as KL-5 passes the model check and still finds
    // no file.
    AssetFolder folder;
    const QString model = QStringLiteral("KL-5");
    const int before = DoorPanels::version().value();
    EXPECT_TRUE(DoorPanels::image(model).isNull());
    settle();
    // The first attempt has failed by now, so this demand makes another one. Neither may raise the
    // version, because no picture arrived.
    EXPECT_TRUE(DoorPanels::image(model).isNull());
    settle();
    EXPECT_EQ(DoorPanels::version().value(), before);
    EXPECT_FALSE(DoorPanels::bytes(model));

    // Once the file is there, the next demand after the failed attempt loads it.
    folder.put(QStringLiteral("assets/door_panels/KL-5.jpg"), someJpeg());
    // Still null: this demand only starts the load, and the picture is there once the version has
    // risen.
    EXPECT_TRUE(DoorPanels::image(model).isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return DoorPanels::version().value() == before + 1; }));
    EXPECT_FALSE(DoorPanels::image(model).isNull());
}

TEST(DoorPanels, ACodeNeverBecomesAPathOutsideThePictures)
{
    AssetFolder folder;
    // A file the code would name if it were glued into a path unchecked.
    folder.put(QStringLiteral("assets/x.jpg"), someJpeg());
    folder.put(QStringLiteral("assets/door_panels/../x.jpg"), someJpeg());
    const int before = DoorPanels::version().value();
    // Put into "assets/door_panels/%1.jpg", each of these resolves to assets/x.jpg, which exists
    // here. An empty result therefore comes from refusing the code and not from a missing file.
    for (const char *code : {"../x", "../../assets/x", "AN-1/../../x"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(DoorPanels::asset(QString::fromUtf8(code)).isEmpty());
        EXPECT_FALSE(DoorPanels::bytes(QString::fromUtf8(code)));
        EXPECT_TRUE(DoorPanels::image(QString::fromUtf8(code)).isNull());
    }
    settle();
    EXPECT_EQ(DoorPanels::version().value(), before);
}

} // namespace
