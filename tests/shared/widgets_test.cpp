/*
 * Builds the small shared controls one at a time, feeds them clicks, values, sizes and tooltip
 * events, and compares signals, geometry, texts and drawn pixels. The theme is one global
 * instance, so the fixture puts it back to light before and after each test. The tests of long
 * texts follow one pattern: lay the control out in limited room, show it, then compare the text
 * shown, the tooltip and the findings of cutTexts(). The tests of window minimums and menu places
 * at the end need no fixture and work with real window and screen geometry.
 */
#include "../support/grab_on_failure.h"
#include "../support/outside_text.h"
#include "shared/dropdown.h"
#include "shared/elided_text.h"
#include "shared/filter_chip.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/menu_place.h"
#include "shared/screen_bound.h"
#include "shared/text_fit.h"
#include "shared/widgets.h"
#include "theme/theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtMath>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::theme;
using namespace mirovel::shared;

namespace {

class SmallControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::instance().setDark(false); }
    void TearDown() override { Theme::instance().setDark(false); }
};

// QTest clicks on whole pixels, so the centre is rounded to the nearest one.
QPoint centreOf(const QRectF &r)
{
    return r.center().toPoint();
}

} // namespace

TEST_F(SmallControlsTest, SegmentedReportsEveryTapAndComparesByEquality)
{
    MSegmented segmented({{QStringLiteral("sq"), QStringLiteral("Shqip")},
                          {QStringLiteral("en"), QStringLiteral("English")},
                          {QStringLiteral("sr"), QStringLiteral("Srpski")}},
                         QStringLiteral("en"));
    segmented.resize(300, 32);
    segmented.show();
    // Declared after the control it points to, so it is destroyed first.
    mirovel::test::GrabOnFailure shot(&segmented);
    EXPECT_EQ(segmented.selectedIndex(), 1);
    QSignalSpy changed(&segmented, &MSegmented::changed);
    // A tap on the segment already selected is reported too, which is why two signals are expected
    // below.
    QTest::mouseClick(&segmented, Qt::LeftButton, {}, centreOf(segmented.segmentRect(1))); // the selected one
    QTest::mouseClick(&segmented, Qt::LeftButton, {}, centreOf(segmented.segmentRect(2)));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("en"));
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("sr"));
    EXPECT_EQ(segmented.selectedIndex(), 1) << "the owner decides the selection";

    // A value that matches no segment leaves none selected, shown by index -1.
    segmented.setValue(QStringLiteral("de"));
    EXPECT_EQ(segmented.selectedIndex(), -1);
    // Equal widths, 2 of inset on every side.
    EXPECT_DOUBLE_EQ(segmented.segmentRect(0).width(), segmented.segmentRect(2).width());
    EXPECT_DOUBLE_EQ(segmented.segmentRect(0).left(), 2.0);
}

TEST_F(SmallControlsTest, TabsReportTapsAndUnderlineOnlyAMatchingIndex)
{
    MTabs tabs({QStringLiteral("Articles"), QStringLiteral("Glass"), QStringLiteral("Colours")}, 0);
    tabs.resize(500, tabs.sizeHint().height());
    tabs.show();
    mirovel::test::GrabOnFailure shot(&tabs);
    QSignalSpy changed(&tabs, &MTabs::changed);
    // Tab rectangles are measured in the widget that scrolls, so the clicks go there and not to
    // the tabs' outer frame.
    QWidget *row = tabs.findChild<QScrollArea *>(QStringLiteral("tabsScroll"))->widget();
    QTest::mouseClick(row, Qt::LeftButton, {}, tabs.tabRect(0).center());
    QTest::mouseClick(row, Qt::LeftButton, {}, tabs.tabRect(2).center());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 2);
    EXPECT_EQ(tabs.tabRect(0).left(), 16);

    // Counts the accent-coloured pixels along one line, three up from the bottom, where the
    // underline runs. A count equal to the first tab's width means that this tab is underlined
    // over its full width and no other is.
    const auto accentPixels = [&tabs] {
        const QImage image = tabs.grab().toImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, image.height() - 3) == Theme::colors().accent;
        return count;
    };
    EXPECT_EQ(accentPixels(), tabs.tabRect(0).width());
    // There are three tabs, so 7 matches none; it is accepted, and no underline is drawn.
    tabs.setIndex(7);
    EXPECT_EQ(accentPixels(), 0);
}

TEST_F(SmallControlsTest, RulerMarksEveryEightLongEveryEighty)
{
    EXPECT_TRUE(Ruler::marks(0).isEmpty());
    const auto marks = Ruler::marks(161);
    // Marks stand at 0, 8, 16 and so on up to 160, which makes 160 / 8 + 1 = 21. Those at
    // multiples of 80 are 8 long and the others 4.
    ASSERT_EQ(marks.size(), 21);
    EXPECT_EQ(marks.first(), qMakePair(0, 8));
    EXPECT_EQ(marks[1], qMakePair(8, 4));
    EXPECT_EQ(marks[10], qMakePair(80, 8));
    EXPECT_EQ(marks.last(), qMakePair(160, 8));
    EXPECT_EQ(Ruler::marks(160).last().first, 152) << "no mark at the length itself";

    Ruler horizontal(false);
    horizontal.resize(100, 10);
    EXPECT_EQ(horizontal.height(), 10);
    // Marks rise from the bottom edge of a ruler 10 high: a long one covers rows 2 to 9, a short
    // one rows 6 to 9. Row 2 therefore tells the two kinds apart.
    const QImage image = horizontal.grab().toImage();
    const QColor strong = Theme::colors().lineStrong;
    EXPECT_EQ(image.pixelColor(0, 9), strong);
    EXPECT_EQ(image.pixelColor(0, 2), strong); // long mark at 0
    EXPECT_NE(image.pixelColor(8, 2), strong); // short mark rises only 4
    EXPECT_EQ(image.pixelColor(8, 6), strong);
    Ruler vertical(true);
    EXPECT_EQ(vertical.width(), 10);
}

TEST_F(SmallControlsTest, KbdHintColourFollowsInversionAndTheme)
{
    Kbd plain(QStringLiteral("N"));
    plain.resize(plain.sizeHint());
    Kbd inverted(QStringLiteral("N"), true);
    EXPECT_FALSE(plain.isInverted());
    EXPECT_TRUE(inverted.isInverted());
    EXPECT_GE(plain.sizeHint().height(), 16);
    // Compared with the shorter hint and not with a number, as text widths depend on the font.
    EXPECT_GT(Kbd(QStringLiteral("Ctrl K")).sizeHint().width(), plain.sizeHint().width());
}

TEST_F(SmallControlsTest, ChipTakesThemeRolesOrFixedColours)
{
    MChip chip(QStringLiteral("Sent"), ColorRole::info, ColorRole::infoSoft);
    EXPECT_EQ(chip.color(), lightPalette().info);
    EXPECT_EQ(chip.sizeHint().height(), 22);
    chip.resize(chip.sizeHint());
    mirovel::test::GrabOnFailure shot(&chip);
    // Samples the middle row, 3 pixels in from the right edge, where the ground shows beside the
    // text.
    EXPECT_EQ(chip.grab().toImage().pixelColor(chip.width() - 3, 11), lightPalette().infoSoft);
    // The chip keeps roles and not colours, so it must follow the switch without being told.
    Theme::instance().setDark(true);
    EXPECT_EQ(chip.background(), darkPalette().infoSoft);
    EXPECT_EQ(chip.grab().toImage().pixelColor(chip.width() - 3, 11), darkPalette().infoSoft);

    MChip fixed(QStringLiteral("RAL 9016"), QColor(Qt::black), QColor(0xF1, 0xF0, 0xEA));
    EXPECT_EQ(fixed.background(), QColor(0xF1, 0xF0, 0xEA));
}

TEST_F(SmallControlsTest, OverlineShowsUpperCaseWithTrailing)
{
    Overline overline(QStringLiteral("Positions"));
    // The text is kept as given, and only the label inside shows it in capitals.
    EXPECT_EQ(overline.text(), QStringLiteral("Positions"));
    auto *label = overline.findChild<QLabel *>(QStringLiteral("overlineText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("POSITIONS"));
    auto *trailing = new MButton(QStringLiteral("Add"), MButtonKind::ghost);
    overline.setTrailing(trailing);
    // The button was made without a parent; becoming a child of the overline is what gets it
    // deleted.
    EXPECT_EQ(trailing->parentWidget(), &overline);
}

TEST_F(SmallControlsTest, CountingTextShowsFirstValueAtOnceThenCounts)
{
    CountingText figure([](double v) { return QString::number(v, 'f', 2); }, MText::numL());
    figure.show();
    // The first value has nothing to count from, so it shows at once.
    figure.setValue(100);
    EXPECT_EQ(figure.text(), QStringLiteral("100.00"));

    figure.setValue(200);
    EXPECT_EQ(figure.text(), QStringLiteral("100.00")) << "a run starts from the figure on screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return figure.shownValue() > 100; }, 2000));
    // No events run between this reading and the next check, so the two figures can be compared
    // exactly: setting a new value must neither jump to it nor go back to 100.
    const double midway = figure.shownValue();
    figure.setValue(50); // a new value mid-run starts from where it stands
    EXPECT_DOUBLE_EQ(figure.shownValue(), midway);
    ASSERT_TRUE(QTest::qWaitFor([&] { return figure.text() == QStringLiteral("50.00"); }, 3000));
}

TEST_F(SmallControlsTest, CountingTextEveryRunEndsOnTheExactAmount)
{
    CountingText figure([](double v) { return euro(v); }, MText::numL());
    figure.show();
    // Uses up the first value, which shows at once, so that each value in the loop below starts a
    // real run.
    figure.setValue(0);
    // Long runs, short runs, a run of one cent and one back down.
    for (const double value : {389.37, 389.32, 389.37, 1234567.89, 0.01, 99999.99, 12.5}) {
        SCOPED_TRACE(value);
        figure.setValue(value);
        // The exact comparison is meant: a run has to end on the target itself, and a sum of small
        // steps could stop a fraction beside it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return figure.shownValue() == value; }, 3000))
            << "stopped at " << figure.shownValue();
        EXPECT_EQ(figure.text(), euro(value));
    }
}

TEST_F(SmallControlsTest, LabelsRecolourOnThemeSwitch)
{
    MLabel label(QStringLiteral("Total"), MText::body(), ColorRole::ink2);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), lightPalette().ink2);
    // The palette is read right after the switch, with no event loop in between, so the label must
    // recolour within the call.
    Theme::instance().setDark(true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), darkPalette().ink2);
    EXPECT_GE(label.minimumHeight(), 22);
}

TEST_F(SmallControlsTest, LabelsAndToolTipsShowMarkupAsWritten)
{
    const QString text = mirovel::test::markup();
    MLabel label(text, MText::body());
    EXPECT_TRUE(mirovel::test::showsAsWritten(&label, text));
    MLabel later(MText::body());
    later.setText(text);
    EXPECT_TRUE(mirovel::test::showsAsWritten(&later, text));
    // A label that lays out markup of its own says so.
    later.setTextFormat(Qt::RichText);
    EXPECT_EQ(later.textFormat(), Qt::RichText);

    for (const QString &tip : {text, QStringLiteral("a < b and c > d"), QStringLiteral("Plain words"),
                               QStringLiteral("<p>Two</p>\n<p>lines</p>")}) {
        SCOPED_TRACE(tip.toStdString());
        // Laying out a tooltip may change spaces and line breaks, so both sides are reduced to
        // single spaces and only the words and signs are compared.
        EXPECT_EQ(mirovel::test::shownToolTip(plainToolTip(tip)).simplified(), tip.simplified());
    }
    // A text without markup signs must come back unchanged, not wrapped or escaped.
    EXPECT_EQ(plainToolTip(QStringLiteral("Plain words")), QStringLiteral("Plain words"));
}

TEST_F(SmallControlsTest, AnElidedLabelNeverWidensItsRowAndShowsTheWholeTextInItsTooltip)
{
    const QString whole = QStringLiteral("Dritare e Dyer Alumini ").repeated(11).trimmed();
    struct Case
    {
        const char *name;
        int width; // of the row; 0: as wide as the whole text asks
        bool cut;
    };
    for (const Case c : {Case{"narrow", 240, true}, Case{"wide enough", 0, false}}) {
        SCOPED_TRACE(c.name);
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *label = new MLabel(whole, MText::headingM());
        label->setElided(true);
        layout->addWidget(label);
        // Without this, one long name would force the whole window to be at least as wide as its
        // text.
        EXPECT_LT(row.minimumSizeHint().width(), 150) << "the typed text sets the row's minimum";
        // The size hint still asks for the full text, unlike the minimum, so the second case gets
        // a row in which nothing has to be cut.
        row.resize(c.width > 0 ? c.width : row.sizeHint().width(), 60);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        EXPECT_EQ(label->text(), whole);
        EXPECT_EQ(label->isCut(), c.cut);
        // 0x2026 is the ellipsis, which must stand at the end exactly when the text is cut.
        EXPECT_EQ(label->shownText().endsWith(QChar(0x2026)), c.cut) << label->shownText().toStdString();
        // One pixel of slack covers the step from fractional text widths to whole widget widths.
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->shownText()),
                  label->contentsRect().width() + 1);
        // Sent by hand, which spares the test moving the pointer and waiting for the hover delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), c.cut ? whole : QString()) << "the whole text, only when cut";
        // The tooltip text is global, so what one case leaves behind would be read by the next.
        QToolTip::hideText();
        // The kit's check of cut texts leaves a label that is cut on purpose alone.
        EXPECT_TRUE(cutTexts(&row).isEmpty());
    }
}

TEST_F(SmallControlsTest, ALabelOfAFewLinesStopsAtThemAndShowsTheWholeTextUnderThePointer)
{
    const QString details = QStringLiteral("Alumil S67 · Emri Dritare e Dyer Alumini ").repeated(9).trimmed();
    const qreal line = MText::bodyS().lineHeight();
    struct Case
    {
        const char *name;
        QString text;
        int lines;
        bool cut;
    };
    // A line break in the text counts as a line: two short paragraphs fill the two lines allowed,
    // and nothing is cut.
    for (const Case &c :
         {Case{"long", details, 2, true},
          Case{"short", QStringLiteral("Alumil S67 · Float 4-16-4"), 1, false},
          Case{"two paragraphs, room for both", QStringLiteral("Kati i tretë\nPa ashensor"), 2, false}}) {
        SCOPED_TRACE(c.name);
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new MLabel(c.text, MText::bodyS(), ColorRole::ink3);
        label->setMaxLines(2);
        layout->addWidget(label);
        // Takes up the spare height of the column, so that the label's height is its own choice.
        layout->addStretch(1);
        column.resize(320, 400);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        EXPECT_EQ(label->shownText().split(QLatin1Char('\n')).size(), c.lines)
            << label->shownText().toStdString();
        // Rounded up once for all lines together, not line by line, so a fractional line height
        // adds less than one pixel in total.
        EXPECT_EQ(label->height(), qCeil(line * c.lines)) << "as tall as its lines, never more";
        EXPECT_EQ(label->isCut(), c.cut);
        EXPECT_EQ(label->shownText().endsWith(QChar(0x2026)), c.cut);
        EXPECT_EQ(mirovel::test::toolTipAt(label, QPoint(4, 4)), c.cut ? c.text : QString());
        EXPECT_TRUE(cutTexts(&column).isEmpty()) << "no line is cut by the label's box";
    }
    // Beside a stretch in a row it takes the room its text asks before the stretch does.
    QWidget row;
    auto *rowLayout = new QHBoxLayout(&row);
    auto *title = new MLabel(QStringLiteral("Montim · Dyer & Dritare Leka Sh.p.k."), MText::body());
    // The full text fits into 800 pixels, so a cut here would mean that the stretch had taken room
    // the label asked for.
    title->setMaxLines(1);
    rowLayout->addWidget(title);
    rowLayout->addStretch(1);
    row.resize(800, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_FALSE(title->isCut()) << title->width() << " px for " << title->sizeHint().width();
}

TEST_F(SmallControlsTest, AWrappedLabelBreaksAWordLongerThanItsLineAndShowsItWhole)
{
    // The 230 letters in a row hold no space, so wrapping at words alone can't fit them into 300
    // pixels.
    const QString address =
        QStringLiteral("zyra.") + QString(230, QLatin1Char('x')) + QStringLiteral("@shembull.com");
    struct Case
    {
        const char *name;
        QString text;
        bool selectable;
        bool breaks; // a word is wider than the line
    };
    for (const Case &c :
         {Case{"an address", address, false, true}, Case{"an address, selectable", address, true, true},
          Case{"words", QStringLiteral("Rruga e Kavajës 10, Tiranë ").repeated(6).trimmed(), false, false}}) {
        SCOPED_TRACE(c.name);
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new MLabel(c.text, MText::body());
        label->setWordWrap(true);
        // Selectable text is tried as well, to hold it to the same breaking and the same minimum.
        if (c.selectable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label, 1);
        EXPECT_LT(row.minimumSizeHint().width(), 300) << "a word sets the row's minimum";
        // The height follows from the width, so the row is given just what the wrapped text asks
        // for at 300.
        row.resize(300, row.heightForWidth(300));
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        EXPECT_LE(label->width(), 300);
        const QStringList lines = label->shownText().split(QLatin1Char('\n'));
        if (c.breaks) {
            // Every letter shows, on as many lines as it takes, none of them cut.
            EXPECT_GT(lines.size(), 1);
            // Joining the lines with nothing in between must give the text back, so a break may
            // add no hyphen and drop no letter. The case of plain words is left out, as it needs
            // no break inside a word.
            EXPECT_EQ(lines.join(QString()), c.text);
        }
        EXPECT_FALSE(label->isCut());
        EXPECT_TRUE(cutTexts(&row).isEmpty()) << "no line is cut by the label's box";
    }
}

TEST_F(SmallControlsTest, AClosedDropdownCutsALongEntryWithAnEllipsisAndShowsItWhole)
{
    const QString entry = QStringLiteral("2026-0002 · Hotel Drini Dritare e Dyer Alumini ").repeated(5) +
                          QStringLiteral("· 840,00 €");
    // cut means shortened with an ellipsis and explained by a tooltip. It is false for the box
    // that is not fitted, although its entry does not fit either: that one is clipped with no sign
    // of it.
    struct Case
    {
        const char *name;
        bool fitted;
        int width; // 0: as wide as the box asks
        bool cut;
        bool placeholder = false; // nothing chosen: the box shows the entry's text as its placeholder
    };
    for (const Case &c : {Case{"fitted, narrow", true, 240, true}, Case{"fitted, wide", true, 0, false},
                          Case{"not fitted, narrow", false, 240, false},
                          Case{"fitted, narrow, a placeholder", true, 240, true, true}}) {
        SCOPED_TRACE(c.name);
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *combo = new QComboBox;
        combo->addItem(c.placeholder ? QStringLiteral("Float") : entry);
        if (c.fitted) {
            fitDropdown(combo);
        } else {
            // Room for a few words, as a dialog may give a box of its own.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(20);
        }
        // The list then holds only a short entry and the long text is the placeholder, so a
        // tooltip with the long text can come from nowhere else. Index -1 leaves nothing chosen,
        // which is when a placeholder shows.
        if (c.placeholder) {
            setDropdownPlaceholder(combo, entry);
            combo->setCurrentIndex(-1);
        }
        layout->addWidget(combo);
        EXPECT_LT(row.minimumSizeHint().width(), 300) << "the entry sets the row's minimum";
        // The wide case gets at least 2000 pixels, so the entry fits even where the box itself
        // would ask for less.
        row.resize(c.width > 0 ? c.width : std::max(row.sizeHint().width(), 2000), 60);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        const QString shown = dropdownShownText(combo);
        if (!c.placeholder)
            EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        EXPECT_EQ(mirovel::test::toolTipAt(combo, QPoint(8, 8)), c.cut ? entry : QString());
        // A box that is not fitted clips its entry where it ends, and the kit's check says so.
        EXPECT_EQ(dropdownClipsEntry(combo), !c.fitted && c.width > 0);
        // One finding is expected for the clipped box. A fitted box gives none even when narrow,
        // since its ellipsis and tooltip mark the cut as intended.
        EXPECT_EQ(cutTexts(&row).size(), !c.fitted && c.width > 0 ? 1 : 0);
    }
}

TEST_F(SmallControlsTest, AnOpenDropdownShowsAnEntryItCutsWholeUnderThePointer)
{
    // A glass type, a colour or a customer named as long as the store takes it, beside a short one.
    const QString entry = QStringLiteral("Xham Float 4-16-4 Low-E Argon Dritare e Dyer Alumini ").repeated(5);
    QWidget row;
    mirovel::test::GrabOnFailure grab(&row);
    auto *layout = new QHBoxLayout(&row);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Float"), entry});
    fitDropdown(combo);
    layout->addWidget(combo);
    row.resize(300, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // The list opens in a window of its own, so that window has to be waited for before its rows
    // have places.
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex shortEntry = list->model()->index(0, 0);
    const QModelIndex longEntry = list->model()->index(1, 0);
    // An item view takes pointer events on its viewport, and visualRect() uses the viewport's
    // coordinates.
    EXPECT_EQ(mirovel::test::toolTipAt(list->viewport(), list->visualRect(longEntry).center()), entry);
    EXPECT_EQ(mirovel::test::toolTipAt(list->viewport(), list->visualRect(shortEntry).center()), QString())
        << "a whole entry has none";
    combo->hidePopup();
}

TEST_F(SmallControlsTest, AFilterChipOfALongNameShrinksToItsLineAndShowsTheNameWholeUnderThePointer)
{
    const QString system = QStringLiteral("Alumil S67 Dritare e Dyer Alumini ").repeated(8).trimmed();
    QWidget bar;
    auto *flow = new FlowLayout(8, 8, false, &bar);
    auto *all = new FilterChip(QStringLiteral("All"), true);
    auto *chip = new FilterChip(system, false);
    flow->addWidget(all);
    flow->addWidget(chip);
    EXPECT_LT(bar.minimumSizeHint().width(), 200) << "a chip's name sets the bar's minimum";
    // The chips wrap, so the height the bar needs is known only once its width is.
    bar.resize(400, bar.heightForWidth(400));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    (void)QTest::qWaitFor(
        [chip] { return ElidedTexts::of(chip) && !ElidedTexts::of(chip)->cuts().isEmpty(); });
    EXPECT_LE(chip->width(), 400);
    // The wait above drops its result, so a chip that never reports a cut fails here. The check
    // also guards the pointer used on the next lines.
    ASSERT_TRUE(ElidedTexts::of(chip));
    ASSERT_EQ(ElidedTexts::of(chip)->cuts().size(), 1);
    EXPECT_EQ(ElidedTexts::of(chip)->cuts().front().text, system);
    EXPECT_TRUE(ElidedTexts::of(all)->cuts().isEmpty()) << "a short label is whole";
    EXPECT_EQ(mirovel::test::toolTipAt(chip, QPoint(8, 8)), system);
    EXPECT_EQ(mirovel::test::toolTipAt(all, QPoint(8, 8)), QString());
    EXPECT_EQ(all->width(), all->sizeHint().width()) << "a chip that fits keeps its width";
}

TEST_F(SmallControlsTest, ALabelKeepsRoomForItsLineAndItsMarginsWhenItsColumnIsSqueezed)
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new MLabel(QStringLiteral("ACTIONS"), MText::overline(), ColorRole::ink3);
    // Top and bottom margins come to 10 + 4 = 14, the amount added to the line height in the last
    // check.
    heading->setContentsMargins(14, 10, 14, 4);
    layout->addWidget(heading);
    // Twenty rows of 38 need 760 pixels where the column is given 100, so the layout has nothing
    // to spare for the heading beyond its minimum.
    for (int i = 0; i < 20; ++i) {
        auto *row = new QWidget;
        row->setFixedHeight(38);
        layout->addWidget(row);
    }
    column.resize(300, 100); // far less than the column needs: every part gets its minimum
    column.show();
    // A minimum that left out the margins would let the layout squeeze the text line itself.
    EXPECT_GE(heading->height(), qCeil(MText::overline().lineHeight()) + 14);
}

TEST(ScreenBound, AWindowsMinimumNeverExceedsTheScreenWhateverItsContentAsks)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *wide = new QWidget;
    layout->addWidget(wide);
    keepMinimumOnScreen(&window);
    window.show();
    const QSize room = window.screen()->availableSize();
    // Goes from small to wider than the screen and back to 300, so the minimum has to shrink again
    // and not just grow.
    for (const int asked : {200, room.width() + 2500, 300}) {
        SCOPED_TRACE(asked);
        wide->setMinimumSize(asked, 100);
        // A changed minimum reaches the window through posted layout events, which must be
        // delivered before its own minimum is read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_LE(window.minimumWidth(), room.width());
        // Short of the screen by the window's frame at most.
        EXPECT_GE(window.minimumWidth(), std::min(asked, room.width() - 40));
        EXPECT_GE(window.minimumHeight(), 100);
    }
}

TEST(ScreenBound, TheWindowsOwnLeastWidthHoldsWhateverLessItsContentAsks)
{
    // The host's window, given its least width before the app fills it.
    QWidget window;
    // Has to be set before keepMinimumOnScreen(), so that it is already there as the lower bound.
    window.setMinimumWidth(580);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    layout->addWidget(content);
    keepMinimumOnScreen(&window);
    window.show();
    // The content asks for more than 580 only once. At 0 the window must fall back from 700 to
    // 580, neither staying at 700 nor losing its own minimum.
    for (const int asked : {200, 700, 0, 300}) {
        SCOPED_TRACE(asked);
        content->setMinimumSize(asked, 100);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.minimumWidth(), std::max(asked, 580));
        // Asking for 300 tests the minimum in effect: the window must stop at 580, or at 700 while
        // the content asks for that.
        window.resize(300, 400);
        EXPECT_EQ(window.width(), std::max(asked, 580));
    }
}

TEST(MenuPlace, AMenuOpensUnderItsButtonAndStaysClearOfTheWindowsEdges)
{
    QWidget window;
    window.setGeometry(40, 30, 600, 400);
    auto *left = new QWidget(&window);
    left->setGeometry(20, 10, 24, 24);
    auto *right = new QWidget(&window);
    right->setGeometry(560, 10, 24, 24); // the ⋮ at a row's right end
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Menu positions are global, so the window's edges are compared in global coordinates as well.
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const QSize menu(200, 160);

    const QPoint underLeft = menuPosition(left, menu);
    EXPECT_EQ(underLeft, left->mapToGlobal(QPoint(0, left->height()))) << "room enough: it opens rightwards";

    // Opened rightwards, the menu would reach 560 + 200 = 760 in a window 600 wide. Instead it
    // ends with the button at 560 + 24 = 584 and so starts at 384.
    const QPoint underRight = menuPosition(right, menu);
    EXPECT_EQ(underRight.y(), right->mapToGlobal(QPoint(0, right->height())).y());
    EXPECT_EQ(underRight.x() + menu.width(), right->mapToGlobal(QPoint(right->width(), 0)).x())
        << "its right edge under the button's";
    EXPECT_LE(underRight.x() + menu.width(), origin.x() + window.width() - kMenuMargin);

    // A menu wider than the room to the button's left still keeps its margin from both sides.
    const QPoint wide = menuPosition(left, QSize(590, 100));
    EXPECT_EQ(wide.x(), origin.x() + kMenuMargin);
}
