/*
 * Exercises the panels that hold a company's logo, signature and stamp and the photos of its
 * systems and shutters. A picked or drawn image is decoded, encoded anew, stored in company_assets
 * and shown in its tile after a reload. Tests queue the dialog's answer first, then start the
 * upload, wait for the toast, and compare the stored row with what the panel shows. Storing and
 * reloading run asynchronously, so a result is awaited before it is checked, and a test that goes
 * on using a panel first waits until busyKey is empty.
 */
#include "../../catalog/catalog_builders.h"
#include "catalog_page_fixture.h"
#include "client/test_transport.h"
#include "features/catalog/brand_assets.h"
#include "features/catalog/image_tile.h"
#include "features/catalog/signature_dialog.h"
#include "features/catalog/system_photos.h"
#include "shared/signature_pad.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QTemporaryDir>

namespace mirovel::features::catalog {
namespace {

using mirovel::catalog::test::article;
using mirovel::catalog::test::system;
using test::CatalogPageFixture;

// Encodes a plain one-colour picture in memory. Failure is reported with EXPECT, because ASSERT
// cannot be used in a function that returns a value.
QByteArray picture(QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

/** A PNG of exactly `size` bytes: a small picture followed by bytes the reader never looks at. */
QByteArray pngOfSize(int size)
{
    QByteArray bytes = picture({64, 32}, "PNG");
    // The padding below would have a negative length if the picture were already larger than the
    // wanted size.
    EXPECT_LT(bytes.size(), size);
    bytes.append(QByteArray(size - int(bytes.size()), '\0'));
    return bytes;
}

// Reads the size through QImageReader without decoding the whole picture, and finds the format
// from the bytes, not from a name. Unreadable bytes give an invalid size.
QSize sizeOf(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.size();
}

// Adds to the page fixture the systems and the article that photos belong to, a folder for picked
// files, and helpers that show a panel and return once its first load is done.
class BrandPhotosTest : public CatalogPageFixture
{
protected:
    void SetUp() override
    {
        CatalogPageFixture::SetUp();
        // Photos are stored only under the company's own systems and articles.
        for (const char *id : {"s1", "s2"})
            insertRow(QStringLiteral("systems"),
                      Json{{"id", id}, {"name", id}, {"material", "pvc"}, {"sort", 1}});
        // The shutter that photo keys beginning with "art:r1:" refer to.
        insertRow(
            QStringLiteral("articles"),
            Json{{"id", "r1"}, {"code", "ROL"}, {"name", "Roller"}, {"kind", "shutter"}, {"unit", "m2"}});
    }

    /** Writes bytes to a file of that name and queues its path for the next file dialog. */
    void pickNext(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before the path is handed over, since an open QFile may still hold bytes in its
        // buffer and the panel would read a short file.
        file.close();
        shared::DialogSeam::answerNext(path);
    }

    BrandAssets *brand(bool manage = true)
    {
        auto *panel = showPage(new BrandAssets(*m_repo, manage));
        // Waits for the first load, so that tests do not mistake tiles that are still empty for
        // missing images.
        EXPECT_TRUE(waitUntil([panel] { return panel->isLoaded(); }));
        return panel;
    }

    SystemPhotos *photos(std::vector<mirovel::catalog::CatalogSystem> systems,
                         std::vector<mirovel::catalog::CatalogArticle> shutters, bool manage = true)
    {
        // The panel builds its cards from these lists, not from the rows stored in SetUp. A test
        // that stores photos therefore has to pass ids that exist in both.
        auto *panel = showPage(new SystemPhotos(*m_repo, std::move(systems), std::move(shutters), manage));
        EXPECT_TRUE(waitUntil([panel] { return panel->isLoaded(); }));
        return panel;
    }

    // Reads the row from the store and not from the panel, so a test can compare the two. The kind
    // is the key, such as "logo" or "sys:s1:1", and null means nothing is stored under it.
    Json asset(const QString &kind)
    {
        const Json rows = stored(QStringLiteral("company_assets"), QStringLiteral("kind = ?"), {kind});
        return rows.empty() ? Json() : rows[0];
    }

    // The picture is kept as base64 text. This needs an existing row, so callers check or wait for
    // the row first.
    static QByteArray data(const Json &row)
    {
        return QByteArray::fromBase64(QByteArray::fromStdString(row["data"].get<std::string>()));
    }

    /** Decoding, re-encoding off the UI thread, the store and the reload after it: on a loaded
     *  two-core machine that took over the usual 5 s once. */
    bool waitForToast(const QString &text)
    {
        return waitUntil([this, text] { return toast() == text; }, 20000);
    }

    // Deleted together with its files at the end. Each test gets its own fixture, so equal file
    // names in different tests do not clash.
    QTemporaryDir m_files;
};

// Brand images --------------------------------------------------------------------------

TEST_F(BrandPhotosTest, ImagesUpTo512000BytesAreStoredWithTheTypeTheyHold)
{
    struct Case
    {
        const char *name;
        QString file;
        QByteArray bytes;
        const char *kind;
        const char *message;
        const char *mime; // empty: nothing stored
    };
    // The limit is 500 × 1024 = 512000 bytes and is still allowed. It applies to the file as
    // picked: the padded picture would be tiny once encoded again, yet one byte more is refused.
    // The stored type follows the content, so a JPEG named .png is kept as image/jpeg.
    const std::vector<Case> cases{
        {"at the limit", QStringLiteral("logo.png"), pngOfSize(512000), "logo", "Saved", "image/png"},
        {"one byte over", QStringLiteral("stamp.png"), pngOfSize(512001), "stamp",
         "The image is too large (500 KB at most).", ""},
        {"capital extension", QStringLiteral("STAMP.PNG"), picture({40, 40}, "PNG"), "stamp", "Saved",
         "image/png"},
        {"a JPEG named .png", QStringLiteral("sig.png"), picture({40, 40}, "JPEG"), "signature", "Saved",
         "image/jpeg"},
        {"not an image", QStringLiteral("logo2.png"), QByteArray("<svg>not a picture</svg>"), "logo",
         "The file is not a PNG or JPEG picture that can be read.", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table before the panel loads. The logo stored by the first case would
        // otherwise still be there in the last case, which expects none.
        onStore([](backend::Store &store) {
            store.exec(QStringLiteral("DELETE FROM company_assets"), {});
            return Json();
        });
        BrandAssets *panel = brand();
        // Queued before upload() opens the dialog, or there would be no answer waiting for it.
        pickNext(c.file, c.bytes);
        panel->upload(QLatin1String(c.kind));
        ASSERT_TRUE(waitForToast(QLatin1String(c.message)));
        const Json row = asset(QLatin1String(c.kind));
        // A refused file must leave no trace, neither in the store nor among the images the panel
        // holds.
        if (!*c.mime) {
            EXPECT_TRUE(row.is_null());
            EXPECT_FALSE(panel->images().contains(QLatin1String(c.kind)));
            continue;
        }
        ASSERT_FALSE(row.is_null());
        EXPECT_EQ(row["mime"], c.mime);
        // Re-encoded: the padding is gone, the picture is the same.
        EXPECT_LT(data(row).size(), c.bytes.size() > 1000 ? 100000 : 1000000);
        // For the padded files both sides are 64 by 32, because the size comes from the picture
        // and not from the length of the bytes.
        EXPECT_EQ(sizeOf(data(row)), QSize(sizeOf(c.bytes)));
        // The toast can come before the reload has finished; the tile and its delete button are
        // checked only after that.
        EXPECT_TRUE(waitUntil([&] { return panel->busyKey() == std::nullopt; }));
        auto *preview = find<ImageTile>(QStringLiteral("brandPreview_") + QLatin1String(c.kind));
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->hasImage());
        EXPECT_NE(find<QWidget>(QStringLiteral("brandDelete_") + QLatin1String(c.kind)), nullptr);
    }
}

TEST_F(BrandPhotosTest, TheDrawnSignatureIsTheWholePadAtTwiceItsSize)
{
    // An empty page is enough, as the dialog is opened over the window itself.
    showPage(new QWidget);
    auto task = drawSignature(m_window);
    shared::SignaturePad *pad = nullptr;
    // The lambda assigns pad while it polls, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (pad = m_window->findChild<shared::SignaturePad *>()) != nullptr; }));
    auto *dialog = shared::MDialog::of(pad);
    ASSERT_NE(dialog, nullptr);
    auto *save = dialog->findChild<QAbstractButton *>(QStringLiteral("signatureSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled()) << "nothing to save before the first stroke";
    // A click without movement counts as a stroke and leaves a dot, which is enough to enable
    // saving.
    QTest::mouseClick(pad, Qt::LeftButton, {}, pad->rect().center());
    EXPECT_TRUE(save->isEnabled());
    dialog->findChild<QAbstractButton *>(QStringLiteral("signatureClear"))->click();
    EXPECT_FALSE(save->isEnabled()) << "Clear takes the strokes away";
    // Draws the dot again after Clear; the pixel checks at the end look for this one.
    QTest::mouseClick(pad, Qt::LeftButton, {}, pad->rect().center());
    save->click();
    // Waiting for readiness first gives a plain test failure if the dialog never finishes; the
    // next line then takes the result out of the task.
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    const std::optional<QByteArray> png = mirovel::test::waitFor(std::move(task));
    ASSERT_TRUE(png.has_value());
    QImage image;
    ASSERT_TRUE(image.loadFromData(*png, "PNG"));
    // Twice a canvas of 480 by 200. The whole pad is exported, not just the part around the
    // strokes.
    EXPECT_EQ(image.size(), QSize(960, 400));
    // The background stays transparent, so the signature can lie over other content.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // The click was in widget coordinates. It is mapped to the canvas first and then doubled to
    // reach the matching image pixel.
    const QPointF dot = pad->toCanvas(QPointF(pad->rect().center())) * 2;
    EXPECT_GT(qAlpha(image.pixel(dot.toPoint())), 200);
    // The radius counts in image pixels: 2.4 ends before this point four pixels away, while a
    // doubled radius of 4.8 would cover it.
    EXPECT_EQ(qAlpha(image.pixel((dot + QPointF(4, 0)).toPoint())), 0) << "a dot of radius 2.4";
}

TEST_F(BrandPhotosTest, ADrawnSignatureReplacesTheUploadedOne)
{
    BrandAssets *panel = brand();
    // A JPEG on purpose: the drawn signature is a PNG, so the stored type shows which of the two
    // is in place.
    pickNext(QStringLiteral("sig.jpg"), picture({40, 40}, "JPEG"));
    panel->upload(QStringLiteral("signature"));
    ASSERT_TRUE(waitForToast(QStringLiteral("Saved")));
    // The upload has to be finished before draw() starts, so that the two do not overlap.
    EXPECT_TRUE(waitUntil([&] { return panel->busyKey() == std::nullopt; }));
    QImage drawn(960, 400, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    drawn.save(&buffer, "PNG");
    // Stands in for the signature dialog's result, so draw() receives these bytes without anyone
    // drawing.
    shared::DialogSeam::answerNext(png);
    panel->draw();
    // Watches the store and not the toast, because the "Saved" of the first upload may still be
    // showing.
    ASSERT_TRUE(waitUntil([&] { return asset(QStringLiteral("signature"))["mime"] == "image/png"; }));
    EXPECT_EQ(sizeOf(data(asset(QStringLiteral("signature")))), QSize(960, 400));
}

TEST_F(BrandPhotosTest, OnTheCompanyTabEachCardKeepsPictureHintAndButtonsApartAndWhole)
{
    // A stored signature adds "Delete" beside "Upload" and "Draw": the buttons take two lines.
    mirovel::test::waitFor(m_repo->saveAsset(QStringLiteral("signature"), picture({960, 400}, "PNG"),
                                             QStringLiteral("image/png")));
    // Hints and button labels differ in length between the languages, and with them the wrapping
    // and the height of a card.
    for (const l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr}) {
        SCOPED_TRACE(int(lang));
        l10n::StringsScope::instance().setS(l10n::S(lang));
        // Opened after the language is set, so that the page is built with the texts under test.
        open(5);
        ASSERT_TRUE(waitUntil([this] {
            auto *panel = find<BrandAssets>(QStringLiteral("brandAssets"));
            return panel && panel->isLoaded() && find<QWidget>(QStringLiteral("brandDelete_signature"));
        }));
        // Qt applies layouts in later turns of the event loop, so positions read right away could
        // still be the old ones.
        QTest::qWait(50); // laid out
        auto *panel = find<BrandAssets>(QStringLiteral("brandAssets"));
        for (const char *kind : {"logo", "signature", "stamp"}) {
            SCOPED_TRACE(kind);
            const QString k = QLatin1String(kind);
            auto *card = find<QWidget>(QStringLiteral("brandCard_") + k);
            ASSERT_TRUE(card);
            EXPECT_TRUE(panel->rect().contains(card->geometry())) << "the card is cut by its panel";
            // The widgets may sit in different parents; mapping them all to the card makes their
            // rectangles comparable.
            const auto inCard = [card](QWidget *w) { return QRect(w->mapTo(card, QPoint(0, 0)), w->size()); };
            const QRect preview = inCard(find<QWidget>(QStringLiteral("brandPreview_") + k));
            const QRect hint = inCard(find<QWidget>(QStringLiteral("brandHint_") + k));
            // QRect::bottom() is the last row inside the rectangle. A picture of height 90 at y 10
            // ends at 99, so a hint starting at 100 passes and one at 99 shares a row with it.
            EXPECT_LT(preview.bottom(), hint.top()) << "the hint sits on the picture";
            QStringList buttons{QStringLiteral("brandUpload_") + k};
            // Only the signature can be drawn, and only the signature was stored above, so it
            // alone has all three buttons.
            if (k == u"signature")
                buttons << QStringLiteral("brandDraw") << QStringLiteral("brandDelete_signature");
            for (const QString &name : buttons) {
                SCOPED_TRACE(name.toStdString());
                const QRect button = inCard(find<QWidget>(name));
                EXPECT_LT(hint.bottom(), button.top());
                EXPECT_TRUE(card->rect().contains(button)) << "the button is cut";
            }
        }
    }
    // The language scope is one shared instance, and other tests compare English texts.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
}

TEST_F(BrandPhotosTest, WithoutTheRightToManageTheCardsOnlyShow)
{
    mirovel::test::waitFor(
        m_repo->saveAsset(QStringLiteral("logo"), picture({30, 30}, "PNG"), QStringLiteral("image/png")));
    brand(false);
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("brandPreview_logo"))->hasImage());
    EXPECT_FALSE(find<ImageTile>(QStringLiteral("brandPreview_stamp"))->hasImage());
    // The logo is stored, so its missing delete button is due to the missing right and not to an
    // empty card.
    for (const char *name : {"brandUpload_logo", "brandDraw", "brandDelete_logo"})
        EXPECT_EQ(find<QWidget>(QLatin1String(name)), nullptr) << name;
}

TEST_F(BrandPhotosTest, AFailedDeleteIsShownAndAFailedReloadHidesNothing)
{
    mirovel::test::waitFor(
        m_repo->saveAsset(QStringLiteral("logo"), picture({30, 30}, "PNG"), QStringLiteral("image/png")));
    BrandAssets *panel = brand();
    // Set up after the panel has loaded, as the refusal matches the table's name and could
    // otherwise hit the first load in place of the delete.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("company_assets"));
    find<QAbstractButton>(QStringLiteral("brandDelete_logo"))->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("Something went wrong. Please try again.")));
    EXPECT_TRUE(waitUntil([&] { return panel->busyKey() == std::nullopt; }));
    // The row is still stored, so the tile has to keep its picture as well.
    EXPECT_FALSE(asset(QStringLiteral("logo")).is_null());
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("brandPreview_logo"))->hasImage());

    // The stamp is stored, then the reload of the images fails: the new stamp shows all the same.
    BrandAssets *again = brand();
    // Aimed at the read that filters by company, so that storing the stamp goes through and only
    // the reload after it fails.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("company_id=eq."));
    pickNext(QStringLiteral("stamp.png"), picture({50, 50}, "PNG"));
    again->upload(QStringLiteral("stamp"));
    ASSERT_TRUE(waitForToast(QStringLiteral("Saved")));
    EXPECT_TRUE(waitUntil([&] { return again->busyKey() == std::nullopt; }));
    // With no reload to rely on, the panel has to show the stamp from the upload itself and keep
    // the logo it had loaded before.
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("brandPreview_stamp"))->hasImage());
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("brandPreview_logo"))->hasImage());
}

// Photos ------------------------------------------------------------------------------------

TEST_F(BrandPhotosTest, TwoSystemsWithoutShuttersShowTwoCardsOfTwoSlots)
{
    // No shutters are passed although SetUp stored one, so the shutter section has to be absent.
    // Each system gets two slots, with keys ending in 1 and 2.
    photos({system("s1"), system("s2")}, {});
    for (const char *id : {"s1", "s2"}) {
        auto *card = find<QWidget>(QStringLiteral("photoCard_") + QLatin1String(id));
        ASSERT_NE(card, nullptr) << id;
        EXPECT_EQ(card->findChildren<ImageTile *>().size(), 2);
    }
    EXPECT_EQ(find<QWidget>(QStringLiteral("shutterPhotos")), nullptr);
    EXPECT_EQ(find<ImageTile>(QStringLiteral("photoTile_sys:s1:1"))->emptyText(),
              QStringLiteral("+ Upload photo"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("photoCaption_sys:s2:2"))->text(), QStringLiteral("Inside view"));
}

TEST_F(BrandPhotosTest, WithoutTheRightToManageEmptySlotsShowADash)
{
    mirovel::test::waitFor(m_repo->saveAsset(QStringLiteral("art:r1:1"), picture({30, 30}, "JPEG"),
                                             QStringLiteral("image/jpeg")));
    // The last argument takes away the right to manage; the shutter is passed this time, so its
    // section appears with the stored photo.
    photos({system("s1")}, {article("r1", "ROL", "shutter", "m2")}, false);
    EXPECT_NE(find<QWidget>(QStringLiteral("shutterPhotos")), nullptr);
    auto *empty = find<ImageTile>(QStringLiteral("photoTile_sys:s1:1"));
    EXPECT_EQ(empty->emptyText(), QString::fromUtf16(u"—"));
    EXPECT_FALSE(empty->isEnabled()) << "the tile does not react to taps";
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("photoTile_art:r1:1"))->hasImage());
    // The slot does hold a photo, so the button is missing because of the right alone.
    EXPECT_EQ(find<QWidget>(QStringLiteral("photoRemove_art:r1:1")), nullptr);
}

TEST_F(BrandPhotosTest, APhotoIsShrunkToAJpegUnderItsKey)
{
    SystemPhotos *panel = photos({system("s1")}, {});
    // Larger than the stored maximum: the longer side goes from 2400 to 1600, a factor of two
    // thirds, which takes 1200 to 800.
    pickNext(QStringLiteral("front.png"), picture({2400, 1200}, "PNG"));
    // A click on the empty tile opens the file dialog, the same way as calling upload() with its
    // key.
    find<QAbstractButton>(QStringLiteral("photoTile_sys:s1:1"))->click();
    ASSERT_TRUE(waitForToast(QStringLiteral("Saved")));
    const Json row = asset(QStringLiteral("sys:s1:1"));
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["mime"], "image/jpeg");
    QByteArray format;
    EXPECT_EQ(sizeOf(data(row), &format), QSize(1600, 800));
    // Read from the bytes themselves, so the content is shown to be JPEG and not merely labelled
    // as such.
    EXPECT_EQ(format, QByteArray("jpeg"));
    // The remove button is clicked next, and the panel has to be done with the upload by then.
    EXPECT_TRUE(waitUntil([&] { return panel->busyKey() == std::nullopt; }));
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("photoTile_sys:s1:1"))->hasImage());

    // Removed at once, without a question.
    find<QAbstractButton>(QStringLiteral("photoRemove_sys:s1:1"))->click();
    ASSERT_TRUE(waitUntil([&] { return asset(QStringLiteral("sys:s1:1")).is_null(); }));
    // The tile is looked up again on each poll, so the check still works if the reload builds a
    // new one.
    EXPECT_TRUE(
        waitUntil([&] { return !find<ImageTile>(QStringLiteral("photoTile_sys:s1:1"))->hasImage(); }));
}

TEST_F(BrandPhotosTest, APhotoThatIsNoPictureIsRefusedAndAFailedRemovalShown)
{
    mirovel::test::waitFor(m_repo->saveAsset(QStringLiteral("sys:s1:2"), picture({30, 30}, "JPEG"),
                                             QStringLiteral("image/jpeg")));
    SystemPhotos *panel = photos({system("s1")}, {});
    // The name ends in .jpg, so the refusal has to come from trying to read the content. A
    // plausible first few bytes do not make it a picture.
    pickNext(QStringLiteral("front.jpg"), QByteArray("GIF89a but not really"));
    panel->upload(QStringLiteral("sys:s1:1"));
    ASSERT_TRUE(waitForToast(QStringLiteral("The file is not a PNG or JPEG picture that can be read.")));
    EXPECT_TRUE(asset(QStringLiteral("sys:s1:1")).is_null());
    EXPECT_TRUE(waitUntil([&] { return panel->busyKey() == std::nullopt; }));

    SystemPhotos *again = photos({system("s1")}, {});
    // Set only after the new panel has loaded its photo, so that the removal is the request that
    // fails.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("company_assets"));
    again->remove(QStringLiteral("sys:s1:2"));
    ASSERT_TRUE(waitForToast(QStringLiteral("Something went wrong. Please try again.")));
    EXPECT_TRUE(waitUntil([&] { return again->busyKey() == std::nullopt; }));
    // A failed removal must leave the photo both in its tile and in the store.
    EXPECT_TRUE(find<ImageTile>(QStringLiteral("photoTile_sys:s1:2"))->hasImage());
    EXPECT_FALSE(asset(QStringLiteral("sys:s1:2")).is_null());
}

} // namespace
} // namespace mirovel::features::catalog
