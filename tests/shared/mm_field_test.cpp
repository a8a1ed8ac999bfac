/*
 * Drives a number field through focus changes, keystrokes and mouse clicks, and checks both the
 * text it shows and the numbers it reports. A test plays the owner with configure(), types through
 * type(), then ends the entry with Return, an arrow key or a loss of focus. The reports land in
 * one signal spy shared by the whole fixture, which is why tests clear it between steps. No test
 * hands a reported number back through setValue(), so later steps still compare with the number
 * the owner set last.
 */
#include "../support/grab_on_failure.h"
#include "shared/mm_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::shared;

namespace {

/** A window with one field, an ordinary widget beside it and a second field;
 *  the owner stores what the field reports, as pages do. */
class MmFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        field = new MmField(&window);
        field->setObjectName(QStringLiteral("width"));
        outside = new QLabel(QStringLiteral("page"), &window);
        outside->setObjectName(QStringLiteral("outside"));
        outside->setMinimumSize(200, 60);
        other = new MmField(&window);
        other->setObjectName(QStringLiteral("height"));
        layout->addWidget(field);
        layout->addWidget(outside);
        layout->addWidget(other);
        window.resize(300, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        other->lineEdit()->setFocus(); // the field under test starts without focus
        // Attached last, so that nothing emitted while the window is built and shown counts as a
        // report.
        reports = std::make_unique<QSignalSpy>(field, &MmField::changed);
    }

    /** The owner sets the field up while the user is elsewhere. */
    void configure(double value, int decimals, double min, double max)
    {
        // Focus has to leave first: a focused field keeps its typed text when setValue() is
        // called, so the new value would not show. Leaving may also commit what an earlier step
        // typed, and the clear() at the end drops that report along with any other from the setup.
        other->lineEdit()->setFocus();
        field->setDecimals(decimals);
        field->setRange(min, max);
        field->setValue(value);
        reports->clear();
    }

    QLineEdit *edit() const { return window.findChild<MmField *>(QStringLiteral("width"))->lineEdit(); }

    // Empties the field by key events, as a user would, instead of setting its text. The ASSERT
    // leaves only this helper when it fails; type() would still go on to send its keys.
    void focusAndClear()
    {
        edit()->setFocus();
        ASSERT_TRUE(edit()->hasFocus());
        edit()->selectAll();
        QTest::keyClick(edit(), Qt::Key_Backspace);
    }

    // Sends one key event per character, so the field can refuse each one as it arrives. An empty
    // text leaves the field cleared, which the "empty text" case relies on.
    void type(const QString &text)
    {
        focusAndClear();
        QTest::keyClicks(edit(), text);
    }

    // The spy keeps one argument list per emission; the number is the first argument, and the
    // order is that of the reports.
    std::vector<double> reported() const
    {
        std::vector<double> values;
        for (const QList<QVariant> &args : *reports)
            values.push_back(args.at(0).toDouble());
        return values;
    }

    // Declared before `shot` and `reports` so that it is destroyed after them: both refer to the
    // window or to a field inside it. The window owns the three widgets, so the raw pointers below
    // are never deleted in cleanup.
    QWidget window;
    mirovel::test::GrabOnFailure shot{&window};
    MmField *field = nullptr;
    QLabel *outside = nullptr;
    MmField *other = nullptr;
    std::unique_ptr<QSignalSpy> reports;
};

} // namespace

TEST_F(MmFieldTest, ShowsTheValueFormatted)
{
    struct Case
    {
        double value;
        int decimals;
        const char *shown;
    };
    // Ties go away from zero: 1250.5 gives 1251 and -2.5 gives -3, where rounding to the even
    // neighbour would give 1250 and -2. The decimal sign shown is a comma, and thousands are not
    // grouped.
    for (const Case &c : std::vector<Case>{{1250, 0, "1250"},
                                           {12.5, 2, "12,50"},
                                           {1250.5, 0, "1251"},
                                           {-2.5, 0, "-3"},
                                           {1234567, 0, "1234567"},
                                           {0.1, 2, "0,10"}}) {
        SCOPED_TRACE(c.shown);
        field->setDecimals(c.decimals);
        field->setValue(c.value + 1); // make sure the value changes
        field->setValue(c.value);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    }
}

TEST_F(MmFieldTest, DropsForeignCharactersAsTheyAreTyped)
{
    configure(1250, 0, 0, 6000);
    // The space is refused while typing but the comma stays, so the text reads 1250,4. Return then
    // rounds it to 1250 at no decimals, the value already held.
    type(QStringLiteral("1 250,4"));
    EXPECT_EQ(field->text(), QStringLiteral("1250,4"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("1250"));
    EXPECT_TRUE(reported().empty()) << "the rounded number equals the value";

    type(QStringLiteral("a1b2-c"));
    EXPECT_EQ(field->text(), QStringLiteral("12"));
}

TEST_F(MmFieldTest, CommitClampsRoundsAndReportsChanges)
{
    struct Case
    {
        const char *name;
        double value;
        int decimals;
        double min, max;
        const char *typed;
        const char *shown;
        std::vector<double> reports;
    };
    // 0.125 is exact in binary, so at two decimals it is a true tie and must become 0.13. Point
    // and comma both work as the decimal sign; a text that gives no number brings back the old
    // value without a report. Limits apply to what was typed: 7000 in 0 to 6000 becomes 6000.
    const std::vector<Case> cases = {
        {"point tie", 1, 2, 0, 100, "0.125", "0,13", {0.13}},
        {"comma tie", 1, 2, 0, 100, "0,125", "0,13", {0.13}},
        {"above max", 1000, 0, 0, 6000, "7000", "6000", {6000}},
        {"below min", 1000, 0, 200, 6000, "50", "200", {200}},
        {"empty text", 12.5, 2, 0, 100, "", "12,50", {}},
        {"lone point", 12.5, 2, 0, 100, ".", "12,50", {}},
        {"two decimal signs", 12.5, 2, 0, 100, "1,2.3", "12,50", {}},
        {"same number", 1250, 0, 0, 6000, "1250,2", "1250", {}},
        {"half away from zero", 0, 0, 0, 6000, "1250.5", "1251", {1251}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports->clear();
        configure(c.value, c.decimals, c.min, c.max);
        type(QString::fromLatin1(c.typed));
        QTest::keyClick(edit(), Qt::Key_Return);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(reported(), c.reports);
    }
}

TEST_F(MmFieldTest, ArrowsStepByTenOrHundredAndAlwaysReport)
{
    // 5990 plus a step of 10 lands exactly on the maximum. The second Up would reach 6010, is held
    // at 6000 and is still reported, unlike a Return that leaves the value as it was.
    configure(5990, 0, 0, 6000);
    edit()->setFocus();
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("6000"));
    QTest::keyClick(edit(), Qt::Key_Up); // at the limit: reported again
    EXPECT_EQ(field->text(), QStringLiteral("6000"));
    EXPECT_EQ(reported(), (std::vector<double>{6000, 6000}));

    reports->clear();
    // Shift makes the step 100: 6000 to 5900. The plain Down then goes on from the 5900 in the
    // text to 5890, though the owner never stored it.
    QTest::keyClick(edit(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("5900"));
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(field->text(), QStringLiteral("5890"));
    EXPECT_EQ(reported(), (std::vector<double>{5900, 5890}));
}

TEST_F(MmFieldTest, ArrowStartsFromValueWhenTextHasADecimalComma)
{
    configure(12.5, 2, 0, 1000);
    edit()->setFocus();
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("22,50"));
    EXPECT_EQ(reported(), std::vector<double>{22.5});

    reports->clear();
    // Counting from the typed 30 would give 40. The expected 22.5 is 12.5 + 10, from the owner's
    // value, which the first Up did not change.
    type(QStringLiteral("30,00"));
    QTest::keyClick(edit(), Qt::Key_Up); // the comma text does not read: base is still 12.5
    EXPECT_EQ(reported(), std::vector<double>{22.5});
    EXPECT_EQ(field->text(), QStringLiteral("22,50"));
}

TEST_F(MmFieldTest, ArrowKeepsTheCaretWhereItWas)
{
    configure(100, 0, 0, 1000);
    edit()->setFocus();
    edit()->setCursorPosition(1);
    QTest::keyClick(edit(), Qt::Key_Left);
    EXPECT_EQ(edit()->cursorPosition(), 0); // other keys reach the edit
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("110"));
}

TEST_F(MmFieldTest, FocusLossAndTapOutsideCommit)
{
    configure(1000, 0, 0, 6000);
    type(QStringLiteral("1500"));
    other->lineEdit()->setFocus(); // focus moves to another field
    EXPECT_EQ(reported(), std::vector<double>{1500});

    reports->clear();
    type(QStringLiteral("1700"));
    // The label takes no focus itself; the tap still takes it from the field.
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(edit()->hasFocus());
    EXPECT_EQ(reported(), std::vector<double>{1700});

    reports->clear();
    type(QStringLiteral("1800"));
    QTest::mouseClick(edit(), Qt::LeftButton, {}, QPoint(5, 5)); // a tap inside keeps editing
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_TRUE(reported().empty());
}

TEST_F(MmFieldTest, OwnerValueLeavesTypedTextWhileFocused)
{
    configure(1000, 0, 0, 6000);
    type(QStringLiteral("1500"));
    // The value becomes 1200 at once while the text stays 1500. Leaving the field then compares
    // 1500 with 1200, not with the 1000 it started from.
    field->setValue(1200); // the owner changes the number under the user's hands
    EXPECT_EQ(field->text(), QStringLiteral("1500"));
    other->lineEdit()->setFocus();
    EXPECT_EQ(reported(), std::vector<double>{1500}); // compared with the newest value

    reports->clear();
    type(QStringLiteral("1200"));
    other->lineEdit()->setFocus();
    EXPECT_TRUE(reported().empty()); // equals the newest value: nothing to report

    field->setValue(2500); // not focused: the text follows
    EXPECT_EQ(field->text(), QStringLiteral("2500"));
}

// A report does not change the field's own value. It is still 1000 at the second Return, so 1500
// differs again and is sent again until the owner calls setValue().
TEST_F(MmFieldTest, RepeatedCommitReportsTheSameNumberAgain)
{
    configure(1000, 0, 0, 6000);
    type(QStringLiteral("1500"));
    QTest::keyClick(edit(), Qt::Key_Return);
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(reported(), (std::vector<double>{1500, 1500}));
}

TEST_F(MmFieldTest, OptionChangesAloneDoNotReformat)
{
    // At two decimals the text would be 1250,00, and the new maximum of 100 is below it; neither
    // touches the text until a value or a commit comes.
    configure(1250, 0, 0, 6000);
    field->setDecimals(2);
    field->setRange(0, 100);
    field->setLabel(QStringLiteral("Width"));
    field->setSuffix(QStringLiteral("mm"));
    field->setFieldWidth(160);
    EXPECT_EQ(field->text(), QStringLiteral("1250"));
    EXPECT_EQ(field->width(), 160);
}

TEST_F(MmFieldTest, RemovedFieldCommitsNothing)
{
    configure(1000, 0, 0, 6000);
    type(QStringLiteral("4000"));
    // The field goes while 4000 is typed and not committed. From here on edit() must not be
    // called, since its lookup by name would find no field.
    delete field;
    field = nullptr;
    EXPECT_TRUE(reports->isEmpty());
}

TEST_F(MmFieldTest, LeavingTheWindowKeepsTheTyping)
{
    configure(1000, 0, 0, 6000);
    type(QStringLiteral("1500"));
    // Sent by hand because switching windows depends on the platform. The reason is what tells
    // this loss of focus from a move to another widget, and the edit really keeps its focus, so
    // Return still commits.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit(), &away);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(field->text(), QStringLiteral("1500"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(reported(), std::vector<double>{1500});
}
