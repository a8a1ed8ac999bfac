/*
 * Checks where the signature strip and the company name block put their parts on a page, and that
 * undecodable images do not stop a document from being built. Each geometry test lays out a block
 * alone through place, then looks up named placements in coordinates relative to the page content.
 * Boxes have fixed sizes in points and the pictures inside are scaled to fit, so box and picture
 * are checked under separate names, such as "logo" and "logo:picture".
 */
#include "../support/qt_printers.h"
#include "documents/company_blocks.h"
#include "documents/pdf_document.h"
#include "test_images.h"

#include <gtest/gtest.h>
#include <optional>

namespace mirovel::documents {
namespace {

using test::pngBytes;
using test::str;

const TextStyle kCaption{Face::sans, 7, inkColor(Ink::muted)};

/** The placements of `block` laid out alone at the top left of an A4 page's content (36, 36). */
struct Placed
{
    DocumentLayout layout;

    std::optional<QRectF> rect(const char *name) const
    {
        // Returns the first placement of that name, moved back by the 36 pt margins so that
        // expected values start at (0, 0). Nothing is returned when the block placed no such part.
        for (const Placement &placement : layout.placements) {
            if (placement.name == QLatin1String(name))
                return placement.rect.translated(-36, -36);
        }
        return std::nullopt;
    }
};

/** Pictures are decoded at print size, so their proportions hold to a fraction of a point. */
void expectNear(const std::optional<QRectF> &actual, const QRectF &expected)
{
    // A failed ASSERT leaves only this helper, which is enough to keep the lines below from
    // reading an empty optional; the calling test goes on.
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->left(), expected.left(), 0.3);
    EXPECT_NEAR(actual->top(), expected.top(), 0.3);
    EXPECT_NEAR(actual->width(), expected.width(), 0.3);
    EXPECT_NEAR(actual->height(), expected.height(), 0.3);
}

Placed place(BlockPtr block)
{
    PdfDocument document(PageSetup{}, DocumentInfo{});
    document.add(column({std::move(block)}));
    return Placed{document.layout()};
}

QMap<QString, QByteArray> images(std::initializer_list<std::pair<const char *, QByteArray>> entries)
{
    QMap<QString, QByteArray> map;
    // A key given twice would keep its last image, as insert replaces the earlier one.
    for (const auto &[key, bytes] : entries)
        map.insert(QLatin1String(key), bytes);
    return map;
}

TEST(CompanySignature, TheStripKeepsItsHeightAndTheImagesTheirPlaces)
{
    struct Row
    {
        const char *name;
        bool signature;
        bool stamp;
        std::optional<QRectF> signatureRect;
        std::optional<QRectF> stampRect;
    };
    // The stamp stands at the left edge when alone and moves to 58 beside a signature, so that its
    // right edge, 58 + 62, meets the signature box's at 120. An empty rect means the part must not
    // be placed.
    const Row rows[] = {
        {"neither", false, false, std::nullopt, std::nullopt},
        {"stamp alone", false, true, std::nullopt, QRectF(0, 0, 62, 62)},
        {"signature alone", true, false, QRectF(0, 14, 120, 46), std::nullopt},
        {"both", true, true, QRectF(0, 14, 120, 46), QRectF(58, 0, 62, 62)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QMap<QString, QByteArray> map;
        if (row.signature)
            map.insert(QStringLiteral("signature"), pngBytes(300, 100));
        if (row.stamp)
            map.insert(QStringLiteral("stamp"), pngBytes(200, 200));
        const Placed placed =
            place(pdfCompanySignature(map, QStringLiteral("Drita · signature and stamp"), kCaption));
        // Strip, rule and caption are the same in all four rows: the rule starts at 62 under the
        // strip, and the caption at 65.6, which is 62 + 0.6 + a gap of 3.
        EXPECT_EQ(placed.rect("signatureStrip"), QRectF(0, 0, 190, 62));
        EXPECT_EQ(placed.rect("signatureRule"), QRectF(0, 62, 190, 0.6));
        EXPECT_DOUBLE_EQ(placed.rect("signatureCaption")->top(), 65.6);
        // Comparing optionals also checks absence: a box placed for an image that was not given
        // fails here.
        EXPECT_EQ(placed.rect("signature"), row.signatureRect);
        EXPECT_EQ(placed.rect("stamp"), row.stampRect);
    }

    // The signature is contained at the top left of its box; the stamp centred in its square.
    const Placed both = place(pdfCompanySignature(
        images({{"signature", pngBytes(300, 50)}, {"stamp", pngBytes(100, 200)}}), QString(), kCaption));
    // 300 by 50 is limited by the box width: the scale is 120 / 300 = 0.4, giving 120 by 20 at the
    // top of the box.
    expectNear(both.rect("signature:picture"), QRectF(0, 14, 120, 20));
    // 100 by 200 is limited by the height: 62 / 200 = 0.31 gives 31 by 62, and (62 - 31) / 2 =
    // 15.5 centres it.
    expectNear(both.rect("stamp:picture"), QRectF(58 + 15.5, 0, 31, 62));
}

TEST(CompanySignature, AnUnreadableImageLeavesItsBoxEmptyAndTheDocumentBuilds)
{
    const QMap<QString, QByteArray> map =
        images({{"signature", test::brokenImageBytes()}, {"stamp", test::brokenImageBytes()}});
    const Placed placed = place(pdfCompanySignature(map, QStringLiteral("signature and stamp"), kCaption));
    EXPECT_TRUE(placed.rect("signature").has_value());
    EXPECT_FALSE(placed.rect("signature:picture").has_value());
    EXPECT_FALSE(placed.rect("stamp:picture").has_value());
    // place only computes a layout, so a second document is written out in full to take the broken
    // images through the output as well.
    PdfDocument document(PageSetup{}, DocumentInfo{});
    document.add(pdfCompanySignature(map, QStringLiteral("signature and stamp"), kCaption));
    EXPECT_TRUE(document.write().startsWith("%PDF"));
}

TEST(CompanyName, TheLogoIsHeldTo190By46AndTheNameFollowsIt)
{
    const TextStyle noLogo{Face::sans, 18};
    const TextStyle underLogo{Face::sans, 11};
    struct Row
    {
        const char *name;
        QSize logo;
        QRectF picture;
    };
    // Each logo is scaled by the smaller of 190 / width and 46 / height, kept left and centred
    // vertically. The wide one gets 0.2375, so it is 23.75 high with (46 - 23.75) / 2 = 11.125
    // above it; the small one is enlarged by 2.3 to 92 by 46.
    const Row rows[] = {
        {"wide", QSize(800, 100), QRectF(0, 11.125, 190, 23.75)},
        {"tall", QSize(100, 400), QRectF(0, 0, 11.5, 46)},
        {"small", QSize(40, 20), QRectF(0, 0, 92, 46)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Placed placed =
            place(pdfCompanyName(images({{"logo", pngBytes(row.logo.width(), row.logo.height())}}),
                                 QStringLiteral("Drita Windows"), noLogo, underLogo));
        EXPECT_EQ(placed.rect("logo"), QRectF(0, 0, 190, 46));
        expectNear(placed.rect("logo:picture"), row.picture);
        ASSERT_TRUE(placed.rect("companyName").has_value());
        // The name starts below the logo box, not the picture: 46 + 6 = 52 even for the wide logo,
        // whose picture ends higher.
        EXPECT_DOUBLE_EQ(placed.rect("companyName")->top(), 52);
    }

    // A logo with an empty name: the logo alone, without the 6 pt gap.
    PdfDocument document(PageSetup{}, DocumentInfo{});
    document.add(pdfCompanyName(images({{"logo", pngBytes(200, 50)}}), QString(), noLogo, underLogo));
    // A 1 pt marker whose top shows where the block before it ended.
    document.add(named(QStringLiteral("next"), gap(1)));
    const DocumentLayout layout = document.layout();
    for (const Placement &placement : layout.placements) {
        EXPECT_NE(placement.name, QStringLiteral("companyName"));
        if (placement.name == QLatin1String("next")) {
            // Read straight from the layout, so the page margin of 36 is still included; a
            // leftover gap would give 88 instead of 82.
            EXPECT_DOUBLE_EQ(placement.rect.top(), 36 + 46);
        }
    }

    // Without a logo: the name alone in the larger style; an empty name prints nothing.
    const Placed plain = place(pdfCompanyName({}, QStringLiteral("Drita Windows"), noLogo, underLogo));
    EXPECT_FALSE(plain.rect("logo").has_value());
    EXPECT_EQ(plain.rect("companyName")->top(), 0);
    EXPECT_GT(plain.rect("companyName")->height(), 18);
    // Asked of the block directly with a width of 500, since an empty block need not be laid out
    // to show that it takes no height.
    EXPECT_DOUBLE_EQ(pdfCompanyName({}, QString(), noLogo, underLogo)->height(500), 0);

    // An unreadable logo keeps its box empty; the document still builds.
    const QMap<QString, QByteArray> broken = images({{"logo", test::brokenImageBytes()}});
    EXPECT_FALSE(
        place(pdfCompanyName(broken, QStringLiteral("Drita"), noLogo, underLogo)).rect("logo:picture"));
    PdfDocument withBroken(PageSetup{}, DocumentInfo{});
    withBroken.add(pdfCompanyName(broken, QStringLiteral("Drita"), noLogo, underLogo));
    EXPECT_TRUE(withBroken.write().startsWith("%PDF"));
}

} // namespace
} // namespace mirovel::documents
