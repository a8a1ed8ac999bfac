/*
 * Checks how the single kinds of block are measured, placed, split over pages and painted. The
 * tests add blocks to documents on one common A4 page, ask layout() for the rectangles of the
 * named ones and compare them with sums of margins, paddings and heights in points. Where a result
 * shows only in the output, such as an ellipsis, the pixel size of a picture or turned text, the
 * document is written and read back. A block has to be named before it is added, since its
 * placement is looked up by that name.
 */
#include "../support/qt_printers.h"
#include "documents/pdf_document.h"
#include "pdf_reader.h"
#include "sample_document.h"
#include "test_images.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

using test::str;

// The margins are left, top, right and bottom, so the first block on a page starts at (36, 36) and
// content ends 40 above the lower edge. With A4 at about 595 × 842 pt this leaves about 523 × 766,
// the base of the sums in the tests.
const PageSetup kPage{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 40)};
// The 72 are the left and right margins together, so the right edge of the content lies at 36 +
// kContentWidth.
const double kContentWidth = kPage.pointSize().width() - 72;

// Looks placements up by name, in the order of the layout, while documents::named() gives a name
// to a block. Inside this unnamed namespace the short name means the lookup, so the tests write
// the qualifier when they name a block.
std::vector<Placement> named(const DocumentLayout &layout, const QString &name)
{
    std::vector<Placement> found;
    for (const Placement &placement : layout.placements) {
        if (placement.name == name)
            found.push_back(placement);
    }
    return found;
}

// Fails the test unless exactly one placement has the name. ASSERT_EQ cannot be used in a function
// that returns a value, so the test goes on after a failure: with the first match if there are
// several, or with a default Placement, which avoids reading from an empty vector.
Placement only(const DocumentLayout &layout, const QString &name)
{
    const std::vector<Placement> found = named(layout, name);
    EXPECT_EQ(found.size(), 1u) << str(name);
    return found.empty() ? Placement{} : found.front();
}

// A block of known height for the page sums. The width of 100 is only its own size: a box or a
// layer around it can give it another rectangle.
BlockPtr filler(double height)
{
    return canvas(QSizeF(100, height), [](QPainter &painter, QSizeF size) {
        painter.fillRect(QRectF(QPointF(0, 0), size), QColor(0xE0, 0xDC, 0xD3));
    });
}

TEST(PdfLayout, RowCellsFixedFlexibleNaturalAndRightAligned)
{
    PdfDocument document(kPage, DocumentInfo{});
    const TextStyle mono{Face::mono, 9};
    // The fixed cells take 30 and 74, the natural cell takes the width of its text, and the
    // flexible cells divide the rest 2 to 1. With an amount 53 wide, 523 - 30 - 74 - 53 = 366
    // would be shared as 244 and 122.
    document.add(documents::named(
        QStringLiteral("row"),
        row({fixedCell(30, documents::named(QStringLiteral("pos"), text(QStringLiteral("P1"), mono))),
             flexibleCell(
                 documents::named(QStringLiteral("wide"), text(QStringLiteral("Window"), TextStyle{})), 2),
             flexibleCell(
                 documents::named(QStringLiteral("narrow"), text(QStringLiteral("PVC"), TextStyle{})), 1),
             naturalCell(
                 documents::named(QStringLiteral("amount"), text(QStringLiteral("1.234,50 €"), mono))),
             fixedCell(74, documents::named(QStringLiteral("right"), text(QStringLiteral("9,00 €"), mono)),
                       Qt::AlignRight)},
            Qt::AlignBottom)));
    const DocumentLayout layout = document.layout();
    const Placement pos = only(layout, QStringLiteral("pos"));
    const Placement wide = only(layout, QStringLiteral("wide"));
    const Placement narrow = only(layout, QStringLiteral("narrow"));
    const Placement amount = only(layout, QStringLiteral("amount"));
    const Placement right = only(layout, QStringLiteral("right"));
    EXPECT_DOUBLE_EQ(pos.rect.left(), 36);
    EXPECT_DOUBLE_EQ(pos.rect.width(), 30);
    // This is 36 + 30: the row puts no space of its own between cells.
    EXPECT_DOUBLE_EQ(wide.rect.left(), 66);
    EXPECT_NEAR(wide.rect.width(), 2 * narrow.rect.width(), 0.01);
    EXPECT_NEAR(narrow.rect.right(), amount.rect.left(), 0.01);
    // The natural width comes from the font's metrics, so only a range is checked.
    EXPECT_GT(amount.rect.width(), 30);
    EXPECT_LT(amount.rect.width(), 70);
    // The right-aligned cell's text stands at its natural width against the right margin.
    EXPECT_NEAR(right.rect.right(), 36 + kContentWidth, 0.01);
    EXPECT_LT(right.rect.width(), 74);
    // The last cell counts with its full 74 here, since its placement is only as wide as the text
    // inside it.
    EXPECT_NEAR(wide.rect.width() + narrow.rect.width() + amount.rect.width() + 30 + 74, kContentWidth, 0.01);
}

TEST(PdfLayout, NaturalCellsTooWideForTheRowGiveWayLongestFirstAndFiguresKeepTheirWidth)
{
    PdfDocument document(kPage, DocumentInfo{});
    const TextStyle mono{Face::mono, 9};
    TextStyle oneLine{Face::sans, 10};
    // With one line allowed, this name has to end in an ellipsis; the same text in the default
    // style further down wraps instead.
    oneLine.maxLines = 1;
    // Six repeats make 276 characters, so either name alone is wider than the row and both have to
    // shrink.
    const QString name = QStringLiteral("Aluminium lift-and-slide door of three fields ").repeated(6);
    const BlockPtr figure = text(QStringLiteral("2 × 6500 mm · Yield 57,2%"), mono);
    // The fixed cells without a block serve as gaps of 10. The spacer takes up width that is left
    // over, which is none in this overfull row.
    document.add(row(
        {naturalCell(documents::named(QStringLiteral("code"), text(QStringLiteral("P70-K"), mono))),
         fixedCell(10, nullptr), naturalCell(documents::named(QStringLiteral("name"), text(name, oneLine))),
         fixedCell(10, nullptr),
         naturalCell(documents::named(QStringLiteral("other"), text(name, TextStyle{}))), spacerCell(),
         naturalCell(documents::named(QStringLiteral("figure"), figure))}));
    const DocumentLayout layout = document.layout();
    const QRectF code = only(layout, QStringLiteral("code")).rect;
    const QRectF cut = only(layout, QStringLiteral("name")).rect;
    const QRectF wrapped = only(layout, QStringLiteral("other")).rect;
    const QRectF figures = only(layout, QStringLiteral("figure")).rect;
    EXPECT_NEAR(figures.right(), 36 + kContentWidth, 0.01);
    // Code and figure keep their full natural width although the row is overfull, because the
    // longest cells give way first.
    EXPECT_NEAR(figures.width(), figure->naturalWidth(), 0.01);
    EXPECT_NEAR(code.width(), text(QStringLiteral("P70-K"), mono)->naturalWidth(), 0.01);
    // The two long names share what is left: one cut on its line, the other wrapped.
    EXPECT_NEAR(cut.width(), wrapped.width(), 0.01);
    // The second name ends where the figure begins, which shows that the spacer between them has
    // shrunk to nothing.
    EXPECT_NEAR(wrapped.right() + figures.width(), 36 + kContentWidth, 0.01);
    // At size 10 a single line is less than 14 pt high, so the first name was cut and not wrapped.
    EXPECT_LT(cut.height(), 14);
    EXPECT_GT(wrapped.height(), 3 * cut.height());
    // simplified() turns line breaks and runs of spaces into single spaces, so the figure can be
    // found as one string.
    const QString written = test::PdfReader(document.write()).text().simplified();
    EXPECT_TRUE(written.contains(QStringLiteral("2 × 6500 mm · Yield 57,2%"))) << str(written);
    EXPECT_TRUE(written.contains(QChar(0x2026))) << str(written);
}

TEST(PdfLayout, ATableRowTallerThanAPageGoesOnOverTheNextWithItsFiguresOnTheFirst)
{
    PdfDocument document(kPage, DocumentInfo{});
    // This leaves about 466 of the 766 pt on page 1. The row is taller than a whole page, so
    // moving it to the next one would not save it from being split.
    document.add(documents::named(QStringLiteral("before"), filler(300)));
    const TextStyle mono{Face::mono, 9};
    // Only the notes run over the break. The label, the filler of 112 and the amount fit into the
    // first part of the row, so the label and the amount must each be placed just once.
    document.add(tableRow(
        {fixedCell(30, documents::named(QStringLiteral("label"), text(QStringLiteral("P1"), mono))),
         fixedCell(124, filler(112)),
         flexibleCell(documents::named(QStringLiteral("notes"), text(test::longText(60), TextStyle{}))),
         fixedCell(74, documents::named(QStringLiteral("amount"), text(QStringLiteral("825,00 €"), mono)))},
        QMarginsF(0, 10, 0, 10)));
    document.add(documents::named(QStringLiteral("after"), filler(10)));
    const DocumentLayout layout = document.layout();
    // It starts below what comes before it rather than on a page of its own, and reads on from the
    // same height of every cell on the next pages.
    EXPECT_EQ(only(layout, QStringLiteral("label")).page, 1);
    EXPECT_EQ(only(layout, QStringLiteral("amount")).page, 1);
    const std::vector<Placement> notes = named(layout, QStringLiteral("notes"));
    // The second part is read by index below, so fewer than two must end the test here.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.front().page, 1);
    // The top margin, the filler and the row's own top padding add up to 346.
    EXPECT_NEAR(notes.front().rect.top(), 36 + 300 + 10, 0.01);
    EXPECT_EQ(notes[1].page, 2);
    // The padding of 10 is not repeated after the break: the text goes on right at the top margin.
    EXPECT_NEAR(notes[1].rect.top(), 36, 0.01);
    // Content may reach the bottom margin but not the page's edge, so the limit is about 842 - 40
    // = 802.
    const double pageBottom = kPage.pointSize().height() - 40;
    for (const Placement &part : notes)
        EXPECT_LE(part.rect.bottom(), pageBottom + 0.01) << part.page;
    // The next block follows the row's last part on the same page and does not begin a new one.
    EXPECT_EQ(only(layout, QStringLiteral("after")).page, notes.back().page);
    const QString written = test::PdfReader(document.write()).text();
    // The last of the 60 numbered sentences must be printed, so the text was carried on to its end
    // and not clipped at a page.
    EXPECT_TRUE(written.contains(QStringLiteral("S060 opens"))) << str(written);
}

TEST(PdfLayout, BoxesPadAndFrameTheirContent)
{
    PdfDocument document(kPage, DocumentInfo{});
    BoxStyle style;
    style.padding = QMarginsF(10, 8, 10, 8);
    // Only the bottom side has a border, so it adds 0.5 to the height without moving the content.
    style.border = QMarginsF(0, 0, 0, 0.5);
    style.fill = QColor(0xEC, 0xE9, 0xE2);
    document.add(documents::named(QStringLiteral("box"),
                                  box(documents::named(QStringLiteral("inside"), filler(20)), style)));
    document.add(documents::named(QStringLiteral("after"), filler(10)));
    // From here on the style also has a width. The first box is already built and must still span
    // the content, which the check of its inner rectangle shows.
    style.width = 220;
    // The box is narrower than the column, so the alignment decides its place: it ends at the
    // right margin and starts at about 559 - 220 = 339.
    document.add(column({documents::named(QStringLiteral("fixed"), box(filler(5), style))}, Qt::AlignRight));
    const DocumentLayout layout = document.layout();
    const QRectF outer = only(layout, QStringLiteral("box")).rect;
    EXPECT_DOUBLE_EQ(outer.height(), 20 + 16 + 0.5);
    // Left is 36 + 10 and top is 36 + 8, and the width loses 10 on both sides. The height stays
    // 20, since the box grows around its content.
    EXPECT_EQ(only(layout, QStringLiteral("inside")).rect, QRectF(46, 44, kContentWidth - 20, 20));
    EXPECT_DOUBLE_EQ(only(layout, QStringLiteral("after")).rect.top(), outer.bottom());
    const QRectF fixed = only(layout, QStringLiteral("fixed")).rect;
    EXPECT_DOUBLE_EQ(fixed.width(), 220);
    EXPECT_NEAR(fixed.right(), 36 + kContentWidth, 0.01);
}

TEST(PdfLayout, TextWrapsAndStopsAtItsLineLimitWithAnEllipsis)
{
    const TextStyle style{Face::sans, 9};
    const QString sentence =
        QStringLiteral("A window of three fields with a roller shutter and a threshold.");
    const BlockPtr free = text(sentence, style);
    // At 1000 pt the whole sentence fits on one line, so this is the height of a single line and
    // the unit for the checks below.
    const double oneLine = free->height(1000);
    EXPECT_GT(oneLine, 9);
    EXPECT_LT(oneLine, 14);
    // Taking off 0.01 lets a text of exactly three lines pass despite rounding.
    EXPECT_GT(free->height(80), 3 * oneLine - 0.01);
    // A word wider than the line breaks inside itself instead of running out of the box.
    EXPECT_GT(text(QStringLiteral("Aluminiumschiebetürelement"), style)->height(40), oneLine + 0.01);
    // An empty text takes no height at all, not even that of one blank line.
    EXPECT_DOUBLE_EQ(text(QString(), style)->height(100), 0);

    TextStyle limited = style;
    limited.maxLines = 2;
    const BlockPtr cut = text(sentence, limited);
    EXPECT_NEAR(cut->height(80), 2 * oneLine, 0.01);
    PdfDocument document(kPage, DocumentInfo{});
    // The box gives the text the same 80 pt at which its height was measured, so the written lines
    // break as they did there.
    BoxStyle narrow;
    narrow.width = 80;
    document.add(box(cut, narrow));
    const QString written = test::PdfReader(document.write()).text();
    EXPECT_TRUE(written.contains(QChar(0x2026))) << str(written);
    // This is the last word of the sentence, so it must fall away when the text stops after two
    // lines.
    EXPECT_FALSE(written.contains(QStringLiteral("threshold"))) << str(written);
}

TEST(PdfLayout, JoinedPartsAreCutWithTheirCodeAndPartsWithoutOnePrintWhole)
{
    const QString glass = QStringLiteral("Triple glazing with warm edge spacer and argon filling, "
                                         "laminated safety pane outside, sound class three");
    const QString system = QStringLiteral("Aluminium lift and slide system with thermal break and "
                                          "concealed drainage for wide openings");
    TextStyle style{Face::sans, 7};
    // The limit of one line holds as long as the names can be shortened; a part without a code
    // overrides it, as the second case shows.
    style.maxLines = 1;
    // Returns the printed text with its whitespace collapsed, and the height at 250 pt. The box
    // has that same width, so both results belong to the same line breaks. Each call builds a new
    // document, so the cases do not mix.
    const auto written = [&](std::vector<TextPart> parts) {
        const BlockPtr line = joinedText(parts, {QStringLiteral(" · ")}, style);
        PdfDocument document(kPage, DocumentInfo{});
        BoxStyle narrow;
        narrow.width = 250;
        document.add(box(line, narrow));
        return std::pair(test::PdfReader(document.write()).text().simplified(), line->height(250));
    };
    const double oneLine = text(QStringLiteral("Glass"), style)->height(250);

    // A name with its code is cut to the line and keeps its code.
    const auto [cut, cutHeight] = written({{glass, QStringLiteral("TRI-44")}, {QStringLiteral("Shutter")}});
    // The cut falls inside the name: first the ellipsis, then the code in parentheses, then the
    // separator and the second part in full.
    EXPECT_TRUE(cut.contains(QStringLiteral("… (TRI-44) · Shutter"))) << str(cut);
    EXPECT_FALSE(cut.contains(QStringLiteral("sound class three"))) << str(cut);
    EXPECT_NEAR(cutHeight, oneLine, 0.01);

    // A name without a code prints whole on the lines it needs; a coded one beside it is cut to share them.
    const auto [whole, wholeHeight] = written({{system}, {glass, QStringLiteral("TRI-44")}});
    // The last words of the name stand directly before the separator, so nothing was cut from it
    // although the style allows only one line.
    EXPECT_TRUE(whole.contains(QStringLiteral("concealed drainage for wide openings · "))) << str(whole);
    EXPECT_TRUE(whole.contains(QStringLiteral("(TRI-44)"))) << str(whole);
    EXPECT_GT(wholeHeight, oneLine + 0.01);

    // What fits prints as given, without its code.
    const auto [short_, shortHeight] = written({{QStringLiteral("Float 4 mm"), QStringLiteral("F4")}});
    EXPECT_EQ(short_, QStringLiteral("Float 4 mm"));
    EXPECT_NEAR(shortHeight, oneLine, 0.01);
}

TEST(PdfLayout, ABlockTallerThanAPageGetsAPageOfItsOwnAndPaginationEnds)
{
    PdfDocument document(kPage, DocumentInfo{});
    document.add(documents::named(QStringLiteral("before"), filler(100)));
    // No page has room for 5000 pt, so the block must be placed anyway once it is at the top of a
    // page; looking for a page where it fits would never end.
    document.add(documents::named(QStringLiteral("huge"), filler(5000)));
    document.add(documents::named(QStringLiteral("column"), column({filler(3000), filler(50)})));
    document.add(documents::named(QStringLiteral("after"), filler(100)));
    const DocumentLayout layout = document.layout();
    EXPECT_EQ(only(layout, QStringLiteral("before")).page, 1);
    const Placement huge = only(layout, QStringLiteral("huge"));
    EXPECT_EQ(huge.page, 2);
    EXPECT_DOUBLE_EQ(huge.rect.top(), 36);
    // A column splits between its children: the oversized child alone, clipped, the rest after it.
    const std::vector<Placement> parts = named(layout, QStringLiteral("column"));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].page, 3);
    EXPECT_EQ(parts[1].page, 4);
    // This is the second child's own height, so nothing of the first child's 3000 is carried over
    // to page 4.
    EXPECT_DOUBLE_EQ(parts[1].rect.height(), 50);
    EXPECT_EQ(only(layout, QStringLiteral("after")).page, 4);
    // One page each goes to the first block, the huge one and the oversized child, and the rest
    // shares the fourth. Height that is clipped adds no pages.
    EXPECT_EQ(layout.pageCount, 4);
    EXPECT_FALSE(document.write().isEmpty());
}

TEST(PdfLayout, FlexibleGapPutsWhatFollowsAtTheFootOrOnTheNextPagesFoot)
{
    const double pageBottom = kPage.pointSize().height() - 40;
    // 200 + 100 + 20 = 320 fits into the usable 766 pt or so, while 700 + 100 = 800 does not, even
    // without the gap at the end.
    for (const double content : {200.0, 700.0}) {
        SCOPED_TRACE(content);
        PdfDocument document(kPage, DocumentInfo{});
        document.add(filler(content));
        document.add(flexibleGap());
        document.add(documents::named(QStringLiteral("foot"), filler(100)));
        document.add(gap(20));
        const DocumentLayout layout = document.layout();
        const Placement foot = only(layout, QStringLiteral("foot"));
        // 200 pt leave room below the content; after 700 pt the block moves to the next page.
        EXPECT_EQ(foot.page, content < 600 ? 1 : 2);
        EXPECT_EQ(layout.pageCount, foot.page);
        // The gap added after the block belongs to the foot as well, so the block itself ends 20
        // above the bottom margin on either page.
        EXPECT_NEAR(foot.rect.bottom(), pageBottom - 20, 0.01);
    }
}

TEST(PdfLayout, AGapWhereAPageEndsIsDropped)
{
    PdfDocument document(kPage, DocumentInfo{});
    // The usable height is about 766, and the filler leaves 5 of it, too little for the gap of 30.
    // If the gap were carried over to page 2, the next block would start at 66 instead of 36.
    const double free = kPage.pointSize().height() - 36 - 40;
    document.add(filler(free - 5));
    document.add(gap(30));
    document.add(documents::named(QStringLiteral("next"), filler(10)));
    const Placement next = only(document.layout(), QStringLiteral("next"));
    EXPECT_EQ(next.page, 2);
    EXPECT_DOUBLE_EQ(next.rect.top(), 36);
}

TEST(PdfLayout, ImagesContainedAlignedAndUnreadableOnesLeaveTheirBoxEmpty)
{
    PdfDocument document(kPage, DocumentInfo{});
    document.add(
        documents::named(QStringLiteral("wide"), image(test::pngBytes(400, 100), QSizeF(130, 130),
                                                       ImageFit::contain, Qt::AlignLeft | Qt::AlignBottom)));
    document.add(documents::named(QStringLiteral("stretched"),
                                  image(test::pngBytes(400, 100), QSizeF(60, 60), ImageFit::stretch)));
    document.add(documents::named(QStringLiteral("broken"), image(test::brokenImageBytes(), QSizeF(50, 40))));
    document.add(documents::named(QStringLiteral("absent"), image(QByteArray(), QSizeF(50, 40))));
    document.add(documents::named(QStringLiteral("after"), filler(10)));
    const DocumentLayout layout = document.layout();
    // Contained at the bottom left; the picture was decoded at print size, so its proportions hold
    // to a fraction of a point.
    const QRectF wide = only(layout, QStringLiteral("wide:picture")).rect;
    // The picture has a placement of its own, found by the block's name with ":picture" added, so
    // it can be checked apart from the box around it.
    EXPECT_DOUBLE_EQ(wide.left(), 36);
    EXPECT_DOUBLE_EQ(wide.width(), 130);
    EXPECT_DOUBLE_EQ(wide.bottom(), 36 + 130);
    // 400 × 100 scaled to a width of 130 is 32.5 high, which leaves 97.5 of the box empty above
    // the picture.
    EXPECT_NEAR(wide.height(), 32.5, 0.3);
    // Stretching gives up the proportions of 4 to 1 and fills the square box.
    EXPECT_EQ(only(layout, QStringLiteral("stretched:picture")).rect.size(), QSizeF(60, 60));
    // Neither unreadable nor empty bytes give a placement for a picture, but both blocks keep the
    // height of their box, so what follows does not move up.
    EXPECT_TRUE(named(layout, QStringLiteral("broken:picture")).empty());
    EXPECT_TRUE(named(layout, QStringLiteral("absent:picture")).empty());
    EXPECT_DOUBLE_EQ(only(layout, QStringLiteral("broken")).rect.height(), 40);
    // The four boxes of 130, 60, 40 and 40 below the top margin add up to 306.
    EXPECT_DOUBLE_EQ(only(layout, QStringLiteral("after")).rect.top(), 36 + 130 + 60 + 40 + 40);
    EXPECT_FALSE(document.write().isEmpty());
}

TEST(PdfLayout, PhotosAreEmbeddedAtAboutThePrintedResolution)
{
    PdfDocument document(kPage, DocumentInfo{});
    // 130 pt at 150 dpi are 130 / 72 × 150 = 270.8 pixels, and a picture of 4 to 3 then has about
    // 203 rows. The tolerance of 2 below covers rounding.
    document.add(image(test::pngBytes(4000, 3000, QColor(0x88, 0x66, 0x44)), QSizeF(130, 130)));
    document.add(image(test::pngBytes(40, 30), QSizeF(130, 130)));
    const std::vector<QSize> images = test::PdfReader(document.write()).images();
    // A 130 pt wide photo prints with about 270 pixels across at 150 dpi, not the camera's 4000;
    // a small one stays as it is.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_NEAR(images[0].width(), 271, 2);
    EXPECT_NEAR(images[0].height(), 203, 2);
    // 40 pixels are fewer than the 271 the box could use, and enlarging them would add data but no
    // detail.
    EXPECT_EQ(images[1], QSize(40, 30));
}

TEST(PdfLayout, CanvasPaintsInPointsClippedAndTurnsText)
{
    // The painter writes to both through references, so they are declared before the document that
    // holds it and outlive it.
    bool painted = false;
    QSizeF seen;
    PdfDocument document(kPage, DocumentInfo{});
    document.add(documents::named(
        QStringLiteral("drawing"), canvas(QSizeF(124, 112), [&](QPainter &painter, QSizeF size) {
            painted = true;
            seen = size;
            painter.drawRect(QRectF(4, 4, 116, 104));
            drawTurnedText(painter, QStringLiteral("1400"), TextStyle{Face::mono, 7}, QPointF(10, 90));
        })));
    // The layout has to be asked for before write(): only then does the next check show that
    // placing alone does not call the painter.
    EXPECT_EQ(only(document.layout(), QStringLiteral("drawing")).rect, QRectF(36, 36, 124, 112));
    EXPECT_FALSE(painted) << "placing paints nothing";
    const test::PdfReader pdf(document.write());
    EXPECT_TRUE(painted);
    EXPECT_EQ(seen, QSizeF(124, 112));
    // This stays false when the word is not found, so missing text fails the test just as unturned
    // text does.
    bool turned = false;
    for (const test::PdfWord &word : pdf.words(1)) {
        // Four digits side by side are wider than they are high, so a box higher than wide means
        // that the text was turned.
        if (word.text == QLatin1String("1400"))
            turned = word.box.height() > word.box.width();
    }
    EXPECT_TRUE(turned);
}

TEST(PdfLayout, StackLayersStandWhereTheyAreGiven)
{
    PdfDocument document(kPage, DocumentInfo{});
    // The rectangles count from the stack's top left corner, here (36, 36): the first layer lands
    // at 58 + 36 = 94 across and the second at 14 + 36 = 50 down. They set the size as well, so
    // the fillers become 62 and 120 wide instead of 100.
    document.add(
        stack(QSizeF(190, 62),
              {Layer{documents::named(QStringLiteral("under"), filler(62)), QRectF(58, 0, 62, 62)},
               Layer{documents::named(QStringLiteral("over"), filler(46)), QRectF(0, 14, 120, 46)}}));
    const DocumentLayout layout = document.layout();
    EXPECT_EQ(only(layout, QStringLiteral("under")).rect, QRectF(94, 36, 62, 62));
    EXPECT_EQ(only(layout, QStringLiteral("over")).rect, QRectF(36, 50, 120, 46));
}

} // namespace
} // namespace mirovel::documents
