/*
 * Drives the page for recording window and door sizes through its own widgets, with key presses
 * and mouse clicks, and checks what it shows against what reaches the visits table. A typical test
 * opens an editor, finds inputs by object name, and then waits for a toast or the closed signal,
 * because a save or send finishes some time after the click. Lines appear as cards whose inputs
 * share the same object names, so a lookup inside a line has to start from its card. The closed
 * spy belongs to the editor opened last, so its count must be read before another editor is
 * opened.
 */
#include "features/field/measure_editor.h"
#include "features/field/measure_line_card.h"
#include "measure_fixtures.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/overline.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace mirovel::features::field {
namespace {

class MeasureEditorTest : public MeasureFixture
{
protected:
    // Without a row the editor starts a new measurement; with one it edits or shows that stored
    // visit. Each call also replaces the spy, so counts start again at zero and signals of an
    // earlier editor are no longer recorded.
    MeasureEditor *open(std::optional<Json> row = std::nullopt, bool readOnly = false)
    {
        auto *editor = showPage(new MeasureEditor(*m_repo, std::move(row), readOnly), 900, 1000);
        m_closed = std::make_unique<QSignalSpy>(editor, &MeasureEditor::closed);
        return editor;
    }

    // Cards are numbered from 0 in their object names, while their badges count from P1. Call this
    // again after a copy, an addition or a removal instead of keeping the pointer, since the cards
    // may have been replaced.
    static MeasureLineCard *card(MeasureEditor *editor, int index)
    {
        return editor->findChild<MeasureLineCard *>(QStringLiteral("line_%1").arg(index));
    }

    // Searches the whole tree below the parent and gives null when no child has both that name and
    // that type. Some tests rely on the null to show that a widget was not made at all, which is
    // stricter than being hidden.
    template <typename T> static T *in(QWidget *parent, const char *name)
    {
        return parent->findChild<T *>(QString::fromLatin1(name));
    }

    // Replaces the text by real key events, so the input reacts as it does to a user; setText
    // would not emit textEdited. It has to return void because ASSERT_NE does, and a failed
    // assertion leaves this helper alone: the calling test goes on.
    static void type(QWidget *parent, const char *field, const QString &text)
    {
        auto *edit = in<QLineEdit>(parent, field);
        ASSERT_NE(edit, nullptr) << field;
        // Selecting first makes the single Backspace remove the whole old text, so the new text
        // does not end up appended to it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    static void click(QWidget *parent, const char *name)
    {
        auto *button = in<QAbstractButton>(parent, name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /** The only stored visit. */
    Json onlyVisit()
    {
        // The condition 1 = 1 matches every row, so a visit stored twice is noticed instead of
        // being filtered out.
        return onStore([](backend::Store &store) {
            const QList<Json> rows =
                backend::selectRows(store, QStringLiteral("visits"), QStringLiteral("1 = 1"));
            // No row and several rows both give a default Json, so this helps only while the test
            // has exactly one visit in the store.
            return rows.size() == 1 ? rows.front() : Json();
        });
    }

    // Owned here and renewed by open(). The signal's first argument is read as at(0).at(0).
    std::unique_ptr<QSignalSpy> m_closed;
};

TEST_F(MeasureEditorTest, ANewMeasurementStartsWithOneEmptyTwoSashLine)
{
    MeasureEditor *editor = open();
    ASSERT_EQ(editor->cards().size(), 1);
    MeasureLineCard *first = card(editor, 0);
    // The badge is read through its shownText property, which spares the test from knowing the
    // badge's own type.
    EXPECT_EQ(in<QWidget>(first, "lineBadge")->property("shownText").toString(), QStringLiteral("P1"));
    EXPECT_TRUE(in<QAbstractButton>(first, "kind_window2")->isChecked());
    EXPECT_FALSE(in<QAbstractButton>(first, "kind_door")->isChecked());
    EXPECT_TRUE(in<QLineEdit>(first, "lineWidth")->text().isEmpty());
    EXPECT_TRUE(in<QLineEdit>(first, "lineHeight")->text().isEmpty());
    EXPECT_EQ(in<QLabel>(first, "qtyValue")->text(), QStringLiteral("1"));
    EXPECT_EQ(in<shared::Overline>(editor, "measureSizes")->text(), QStringLiteral("Sizes · 1"));
    // One line cannot be removed; the stepper never goes below one.
    EXPECT_EQ(in<QWidget>(first, "lineRemove"), nullptr);
    EXPECT_FALSE(in<QAbstractButton>(first, "qtyMinus")->isEnabled());
    click(first, "qtyPlus");
    EXPECT_EQ(in<QLabel>(first, "qtyValue")->text(), QStringLiteral("2"));
    EXPECT_TRUE(in<QAbstractButton>(first, "qtyMinus")->isEnabled());
    // lines() already reflects the click, before anything is saved.
    EXPECT_EQ(editor->lines()[0].qty, 2);
}

// Send and Save differ in what they demand. A line with a width of 1200 and no height is refused
// by Send, which leaves the page open and the table empty, yet Save stores it as a visit in
// progress.
TEST_F(MeasureEditorTest, SendNeedsAMeasuredLineWhileSaveStoresTheLinesAsTheyAre)
{
    MeasureEditor *editor = open();
    type(card(editor, 0), "lineWidth", QStringLiteral("1200"));
    auto *preview = in<MeasurePreviewTile>(card(editor, 0), "linePreview");
    EXPECT_EQ(preview->caption(), QStringLiteral("Enter sizes"));
    EXPECT_FALSE(preview->hasDrawing());

    click(editor, "measureSend");
    EXPECT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Enter at least one size (width and height, min. 300 mm)."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM visits"), 0);
    EXPECT_EQ(m_closed->count(), 0);

    click(editor, "measureSave");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
    // The signal carries true after a successful save.
    EXPECT_TRUE(m_closed->at(0).at(0).toBool());
    const Json row = onlyVisit();
    EXPECT_EQ(row["status"], "in_progress");
    EXPECT_TRUE(row["sent_at"].is_null());
    EXPECT_EQ(row["measurements"][0]["width"], 1200.0);
    // The height was left empty and is stored as 0, so zero stands for a size not yet entered.
    EXPECT_EQ(row["measurements"][0]["height"], 0.0);
    EXPECT_EQ(m_offline.pendingCount(), 0);
}

// A measurement sent without having been a draft gets its start, completion and sending times from
// one stamp, and its author becomes the sole assignee.
TEST_F(MeasureEditorTest, SendingANewMeasurementStampsItOnce)
{
    MeasureEditor *editor = open();
    // The spaces around the name are there to be trimmed: the stored contact_name has none,
    // whereas the room below keeps its trailing space.
    type(editor, "measureName", QStringLiteral("  Arben Krasniqi "));
    type(editor, "measureAddress", QStringLiteral("Rruga B 12"));
    type(card(editor, 0), "lineRoom", QStringLiteral("Kitchen "));
    type(card(editor, 0), "lineWidth", QStringLiteral("1200"));
    type(card(editor, 0), "lineHeight", QStringLiteral("1400"));
    EXPECT_TRUE(in<MeasurePreviewTile>(card(editor, 0), "linePreview")->hasDrawing());
    click(editor, "measureSend");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
    EXPECT_EQ(toast(), QStringLiteral("Measurements sent to the office."));
    const Json row = onlyVisit();
    EXPECT_EQ(row["kind"], "measurement");
    EXPECT_EQ(row["status"], "done");
    EXPECT_EQ(row["contact_name"], "Arben Krasniqi");
    EXPECT_FALSE(row["sent_at"].is_null());
    // Equality of the three columns fails if the times are taken separately and differ, even by a
    // little.
    EXPECT_EQ(row["sent_at"], row["completed_at"]);
    EXPECT_EQ(row["sent_at"], row["starts_at"]);
    EXPECT_EQ(row["created_by"], m_userId.toStdString());
    EXPECT_EQ(row["assignees"], Json::array({m_userId.toStdString()}));
    // The room as typed; it is trimmed only where a quote is made.
    EXPECT_EQ(row["measurements"][0]["room"], "Kitchen ");
}

// The warning concerns lines outside the range a quote accepts, and it only asks. Back leaves the
// draft unsent and the page open; sending anyway stores the unsuitable line along with the good
// one.
TEST_F(MeasureEditorTest, SendingALineAQuoteCannotTakeAsksFirst)
{
    const Json draft = storedMeasurement(
        Json{{"measurements",
              lines({MeasureLine{.width = 1200, .height = 1400},
                     MeasureLine{.room = QStringLiteral("Hall"), .width = 100, .height = 5000}})}},
        false);
    MeasureEditor *editor = open(draft);

    // Going back to correct the sizes sends nothing.
    click(editor, "measureSend");
    shared::MDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sizes a quote cannot take"));
    // Only the second line is listed, hence P2. Its width of 100 is below 300 and its height of
    // 5000 is above the largest height of 4000, so both reasons are given; 1200 × 1400 passes and
    // is not mentioned.
    EXPECT_EQ(in<QLabel>(dialog, "leftOutLines")->text(),
              QStringLiteral("P2 · Hall · 100 × 5000 mm: width under 300 mm, too large for this system"));
    click(dialog, "leftOutBack");
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    // An absence cannot be waited for, so a send started by mistake gets 50 ms to show itself
    // before the checks.
    QTest::qWait(50);
    EXPECT_TRUE(onlyVisit()["sent_at"].is_null());
    EXPECT_EQ(m_closed->count(), 0);

    // Sent anyway, it goes whole: every line, as measured.
    click(editor, "measureSend");
    // The first dialog was closed, so the pointer has to be fetched again for the second question.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    click(dialog, "leftOutSend");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
    const Json row = onlyVisit();
    EXPECT_FALSE(row["sent_at"].is_null());
    EXPECT_EQ(row["measurements"].size(), 2u);

    // Lines that all fit ask nothing.
    const Json fine =
        storedMeasurement(Json{{"measurements", lines({MeasureLine{.width = 1200, .height = 1400}})}}, false);
    // The store now holds two visits, so onlyVisit() would give an empty Json. Success is read
    // from the spy instead, which open() has just set back to zero.
    editor = open(fine);
    click(editor, "measureSend");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
}

TEST_F(MeasureEditorTest, SavingADraftKeepsItsStartAuthorAndCrew)
{
    // A second account on the same simulated network supplies a real user id for the crew.
    client::Client mate(m_net, nullptr);
    const std::string mateId = mirovel::test::waitFor(mate.signUp(QStringLiteral("mate@example.com"),
                                                                  QString::fromLatin1(kPassword)))
                                   .session->userId()
                                   .toStdString();
    insertRow(QStringLiteral("memberships"), Json{{"user_id", mateId}, {"role", "field"}});
    // The start is a fixed moment and the crew has two members, so a save that stamped the draft
    // like a new measurement would show: the time would change and the crew would shrink to the
    // author.
    const Json draft =
        storedMeasurement(Json{{"starts_at", "2026-03-01T08:00:00.000Z"},
                               {"assignees", Json::array({m_userId.toStdString(), mateId})},
                               {"measurements", lines({MeasureLine{.width = 900, .height = 900}})}},
                          false);
    MeasureEditor *editor = open(draft);
    EXPECT_FALSE(editor->isReadOnly());
    type(editor, "measurePhone", QStringLiteral("049 555 111"));
    click(editor, "measureSave");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
    const Json row = onlyVisit();
    EXPECT_EQ(row["contact_phone"], "049 555 111");
    EXPECT_EQ(row["starts_at"], "2026-03-01T08:00:00.000Z");
    EXPECT_EQ(row["created_by"], m_userId.toStdString());
    EXPECT_EQ(row["assignees"], Json::array({m_userId.toStdString(), mateId}));
    EXPECT_TRUE(row["sent_at"].is_null());
}

// The list is followed through a copy, two removals and an addition, checking that badges, inputs
// and lines() stay in step by index.
TEST_F(MeasureEditorTest, CopyAddAndRemoveMakeTheCardsAnewEachWithItsOwnValues)
{
    const Json draft = storedMeasurement(
        Json{{"measurements",
              lines({MeasureLine{.width = 700, .height = 800},
                     MeasureLine{.kind = QStringLiteral("door"), .width = 1000, .height = 2100, .qty = 2},
                     MeasureLine{.width = 1500, .height = 1600}})}},
        false);
    MeasureEditor *editor = open(draft);
    ASSERT_EQ(editor->cards().size(), 3);
    EXPECT_NE(in<QWidget>(card(editor, 0), "lineRemove"), nullptr);
    click(card(editor, 1), "lineCopy");
    // The new set of cards is waited for, since the checks below would otherwise look up cards of
    // the old list.
    ASSERT_TRUE(waitUntil([&] { return editor->cards().size() == 4; }));
    // The copy goes directly after its source: 700, 1000, 1500 with index 1 copied becomes 700,
    // 1000, 1000, 1500, and the badges are renumbered P1 to P4.
    const std::vector<QString> widths = {QStringLiteral("700"), QStringLiteral("1000"),
                                         QStringLiteral("1000"), QStringLiteral("1500")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(in<QLineEdit>(card(editor, i), "lineWidth")->text(), widths[std::size_t(i)]);
        EXPECT_EQ(in<QWidget>(card(editor, i), "lineBadge")->property("shownText").toString(),
                  QStringLiteral("P%1").arg(i + 1));
    }
    // The whole line is compared, so the copy must also have taken the kind and the quantity of 2.
    EXPECT_EQ(editor->lines()[2], editor->lines()[1]);
    EXPECT_TRUE(in<QAbstractButton>(card(editor, 2), "kind_door")->isChecked());
    EXPECT_EQ(in<shared::Overline>(editor, "measureSizes")->text(), QStringLiteral("Sizes · 4"));

    // Typing in one card changes that line alone.
    type(card(editor, 2), "lineWidth", QStringLiteral("1100"));
    EXPECT_EQ(editor->lines()[2].width, 1100);
    EXPECT_EQ(editor->lines()[1].width, 1000);

    // Removing index 3 drops the 1500 line and leaves 700, 1000, 1100. Removing index 0 then drops
    // the 700 window, so two doors remain and the added line follows a door.
    click(card(editor, 3), "lineRemove");
    ASSERT_TRUE(waitUntil([&] { return editor->cards().size() == 3; }));
    // "Add size" after a door line adds a door line without sizes.
    click(card(editor, 0), "lineRemove");
    ASSERT_TRUE(waitUntil([&] { return editor->cards().size() == 2; }));
    click(editor, "measureAddSize");
    ASSERT_TRUE(waitUntil([&] { return editor->cards().size() == 3; }));
    EXPECT_EQ(editor->lines()[2].kind, QStringLiteral("door"));
    EXPECT_EQ(editor->lines()[2].width, 0);
    // The quantity starts at 1 although the door before it has 2: the kind is carried over, the
    // count is not.
    EXPECT_EQ(editor->lines()[2].qty, 1);
    EXPECT_TRUE(in<QLineEdit>(card(editor, 2), "lineWidth")->text().isEmpty());
}

// Changing the kind hides or shows the switch but does not touch the stored flag, so a user who
// passes through door and comes back to a window kind does not lose the choice.
TEST_F(MeasureEditorTest, TheShutterSwitchIsOfferedOnlyForKindsThatTakeOne)
{
    MeasureEditor *editor = open();
    MeasureLineCard *first = card(editor, 0);
    auto *shutter = in<shared::MSwitch>(first, "lineShutter");
    // isVisibleTo asks whether the switch would show if its card did, so the answer does not
    // depend on the state of the window.
    EXPECT_TRUE(shutter->isVisibleTo(first));
    QTest::mouseClick(shutter, Qt::LeftButton);
    EXPECT_TRUE(editor->lines()[0].shutter);
    for (const char *kind : {"kind_door", "kind_shutter"}) {
        SCOPED_TRACE(kind);
        click(first, kind);
        EXPECT_FALSE(shutter->isVisibleTo(first));
        // The line keeps its flag; the design ignores it for these kinds.
        EXPECT_TRUE(editor->lines()[0].shutter);
    }
    click(first, "kind_fixed");
    EXPECT_TRUE(shutter->isVisibleTo(first));
    EXPECT_EQ(editor->lines()[0].kind, QStringLiteral("fixed"));
}

TEST_F(MeasureEditorTest, ARefusedSaveKeepsThePageAndItsInput)
{
    MeasureEditor *editor = open();
    type(editor, "measureName", QStringLiteral("Arben"));
    type(card(editor, 0), "lineWidth", QStringLiteral("1200"));
    type(card(editor, 0), "lineHeight", QStringLiteral("1400"));
    // The refusal is set up before the click so that the write to visits meets it.
    m_net.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("visits"));
    click(editor, "measureSend");
    EXPECT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Your role does not allow this.")) << "the refusal in words";
    // The toast alone does not prove that the save has ended; the button and input checks below
    // need the editor to be idle.
    EXPECT_TRUE(waitUntil([&] { return !editor->isBusy(); }));
    EXPECT_EQ(m_closed->count(), 0);
    EXPECT_EQ(in<QLineEdit>(editor, "measureName")->text(), QStringLiteral("Arben"));
    EXPECT_EQ(in<QLineEdit>(card(editor, 0), "lineWidth")->text(), QStringLiteral("1200"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM visits"), 0);
    EXPECT_EQ(m_offline.pendingCount(), 0);
    // Send must be usable again, so the user can retry with the input that was kept.
    EXPECT_TRUE(in<QAbstractButton>(editor, "measureSend")->isEnabled());
}

// Leaving asks only when there is input the store does not have. A failed save does not count as
// storing, so the question still comes after it, and discarding must leave neither a visit nor a
// queued write behind.
TEST_F(MeasureEditorTest, LeavingInputThatIsNotStoredAsksFirstAndNothingIsQueued)
{
    // Nothing typed, and a stored draft untouched: the back arrow leaves at once.
    const Json draft =
        storedMeasurement(Json{{"measurements", lines({MeasureLine{.width = 1200, .height = 1400}})}}, false);
    for (const std::optional<Json> &row : {std::optional<Json>(), std::optional<Json>(draft)}) {
        SCOPED_TRACE(row ? "a stored draft" : "a new measurement");
        MeasureEditor *editor = open(row);
        EXPECT_FALSE(editor->hasUnstoredInput());
        click(editor, "measureBack");
        // The count is checked without waiting: with nothing to lose, the page closes within the
        // click itself.
        EXPECT_EQ(m_closed->count(), 1) << "nothing to lose, nothing asked";
    }

    // Typed without a connection: the save fails and keeps the input, and leaving asks.
    MeasureEditor *editor = open();
    type(editor, "measureName", QStringLiteral("Arben"));
    type(card(editor, 0), "lineWidth", QStringLiteral("1200"));
    type(card(editor, 0), "lineHeight", QStringLiteral("1400"));
    EXPECT_TRUE(editor->hasUnstoredInput());
    m_net.setOffline(true);
    click(editor, "measureSave");
    // Both conditions are needed, because a click on the back arrow during a running save would
    // test a different situation.
    EXPECT_TRUE(waitUntil([&] { return !toast().isEmpty() && !editor->isBusy(); }));
    EXPECT_EQ(m_closed->count(), 0);

    struct Case
    {
        const char *answer;
        int closes;
    };
    // The order matters, since both cases use the same editor and spy. Keeping comes first and
    // leaves the count at 0; discarding then closes the page and brings it to 1.
    for (const Case &c : {Case{"leaveKeep", 0}, Case{"leaveDiscard", 1}}) {
        SCOPED_TRACE(c.answer);
        click(editor, "measureBack");
        shared::MDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << "the back arrow left without asking";
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Leave without saving?"));
        EXPECT_EQ(in<QLabel>(dialog, "leaveText")->text(),
                  QStringLiteral(
                      "What you typed in this measurement is not stored yet. If you leave, it is lost."));
        click(dialog, c.answer);
        EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
        QTest::qWait(50);
        EXPECT_EQ(m_closed->count(), c.closes);
        if (c.closes == 0) {
            EXPECT_EQ(in<QLineEdit>(editor, "measureName")->text(), QStringLiteral("Arben"));
            EXPECT_EQ(in<QLineEdit>(card(editor, 0), "lineWidth")->text(), QStringLiteral("1200"));
        }
    }
    m_net.setOffline(false);
    // Measurements are written to the service alone: nothing waits in the outbox to be sent later.
    EXPECT_EQ(m_offline.pendingCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM visits"), 1) << "the stored draft alone";
}

// Inputs stop at their bound and show a note once it is reached, so the user learns why typing has
// no effect.
TEST_F(MeasureEditorTest, InputsStopWhereTheStoreDoesAndSaySo)
{
    MeasureEditor *editor = open();
    MeasureLineCard *first = card(editor, 0);
    // The note is found by the input's object name with Limit added. A missing note and a hidden
    // one count as the same.
    const auto limit = [](QWidget *parent, const QString &input) {
        auto *note = parent->findChild<QLabel *>(input + QStringLiteral("Limit"));
        return note && !note->isHidden() ? note->text() : QStringLiteral("(no note)");
    };
    struct Case
    {
        QWidget *parent;
        const char *input;
        int bound;
    };
    for (const Case &c : {Case{editor, "measureName", 254}, Case{editor, "measurePhone", 254},
                          Case{editor, "measureAddress", 20'000}, Case{first, "lineRoom", 254},
                          Case{first, "lineNote", 20'000}}) {
        SCOPED_TRACE(c.input);
        auto *edit = in<QLineEdit>(c.parent, c.input);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(limit(c.parent, edit->objectName()), QStringLiteral("(no note)"));
        // Fills the input to one below its bound in a single step, which avoids thousands of key
        // events. For a bound of 254 that is 253 letters; of the typed b, c and d only b fits, the
        // text ends at 254 and the note appears.
        edit->insert(QString(c.bound - 1, QLatin1Char('a')));
        EXPECT_EQ(limit(c.parent, edit->objectName()), QStringLiteral("(no note)")) << "room for one more";
        QTest::keyClicks(edit, QStringLiteral("bcd"));
        EXPECT_EQ(edit->text().size(), c.bound);
        EXPECT_EQ(limit(c.parent, edit->objectName()), l10n::S(l10n::Lang::en).charactersAtMost(c.bound));
    }
    auto *notes = in<QPlainTextEdit>(editor, "measureNotes");
    // Pasted text is cut as well: of 20,005 characters 20,000 remain.
    notes->insertPlainText(QString(20'005, QLatin1Char('n')));
    EXPECT_EQ(notes->toPlainText().size(), 20'000);
    EXPECT_EQ(limit(editor, QStringLiteral("measureNotes")),
              l10n::S(l10n::Lang::en).charactersAtMost(20'000));
    // Sizes take five digits: every opening of a building, and no number past what a size can be.
    // Past what a system makes, the form says how large it goes.
    const auto bound = [&] {
        auto *note = in<QLabel>(first, "lineSizeBound");
        return note && !note->isHidden() ? note->text() : QStringLiteral("(no note)");
    };
    EXPECT_EQ(bound(), QStringLiteral("(no note)"));
    // A width of 6000 is exactly the largest allowed, so no note may appear yet.
    QTest::keyClicks(in<QLineEdit>(first, "lineWidth"), QStringLiteral("6000"));
    EXPECT_EQ(bound(), QStringLiteral("(no note)"));
    // The field must be empty first, or the digits would be added to 6000 and the five-digit cut
    // would give another number.
    in<QLineEdit>(first, "lineWidth")->clear();
    QTest::keyClicks(in<QLineEdit>(first, "lineWidth"), QStringLiteral("1234567"));
    // Of 1234567 the first five digits are kept, giving 12345, which is above 6000 and brings up
    // the note.
    EXPECT_EQ(editor->lines()[0].width, 12345.0);
    EXPECT_EQ(bound(), QStringLiteral("Too large for this system: up to 6000 × 4000 mm."));

    // What was typed is what is stored.
    click(editor, "measureSave");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
    const Json row = onlyVisit();
    // The string's size counts bytes, which equals the number of characters here because the text
    // is plain ASCII.
    EXPECT_EQ(row["contact_name"].get<std::string>().size(), 254u);
    EXPECT_EQ(row["measurements"][0]["room"].get<std::string>().size(), 254u);
}

// Covers rows holding more text than the inputs accept. Reading shows the full 300 characters
// without a note, while editing cuts them to 254 on opening, and a save then stores the cut text.
TEST_F(MeasureEditorTest, ADraftStoredLongerThanTheInputsTakeIsShownAndSavedAsTheyNowStop)
{
    const Json draft = storedMeasurement(
        Json{{"measurements", lines({MeasureLine{.room = QString(300, QLatin1Char('k')), .width = 900}})}},
        false);
    const QString id = QString::fromStdString(draft["id"].get<std::string>());
    // The long name is written by SQL, because the page's own input would have cut it.
    onStore([id](backend::Store &store) {
        store.exec(QStringLiteral("UPDATE visits SET contact_name = ? WHERE id = ?"),
                   {QString(300, QLatin1Char('n')), id});
        return Json();
    });

    // The office reads it whole.
    MeasureEditor *shown = open(visitRow(id), true);
    EXPECT_EQ(in<QLineEdit>(shown, "measureName")->text().size(), 300);
    EXPECT_EQ(in<QLineEdit>(card(shown, 0), "lineRoom")->text().size(), 300);
    EXPECT_EQ(shown->findChild<QLabel *>(QStringLiteral("measureNameLimit")), nullptr);

    // Its author edits it as the inputs now take it, told why it was cut.
    MeasureEditor *editor = open(visitRow(id));
    EXPECT_EQ(in<QLineEdit>(editor, "measureName")->text().size(), 254);
    auto *nameLimit = editor->findChild<QLabel *>(QStringLiteral("measureNameLimit"));
    ASSERT_NE(nameLimit, nullptr);
    EXPECT_TRUE(nameLimit->isVisibleTo(editor));
    // The line itself is already cut before anything is typed, so what is shown and what would be
    // saved agree.
    EXPECT_EQ(editor->lines()[0].room.size(), 254);
    click(editor, "measureSave");
    ASSERT_TRUE(waitUntil([&] { return m_closed->count() == 1; }));
    const Json row = onlyVisit();
    EXPECT_EQ(row["contact_name"], std::string(254, 'n'));
    EXPECT_EQ(row["measurements"][0]["room"], std::string(254, 'k'));
}

// The name is far below the input's bound, so the refusal comes from the simulated answer alone.
// It must be turned into the advice about length, and the page must stay open for the correction.
TEST_F(MeasureEditorTest, ASaveRefusedAsTooLongSaysWhatToMend)
{
    MeasureEditor *editor = open();
    type(editor, "measureName", QStringLiteral("Arben"));
    m_net.refuse(400, QStringLiteral("22001"), 1, QStringLiteral("visits"));
    click(editor, "measureSave");
    EXPECT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), l10n::S(l10n::Lang::en).tooLong());
    EXPECT_EQ(m_closed->count(), 0);
}

// The bar, the add button and the copy button are not made in this mode, whereas the kind buttons
// and the stepper exist but have no effect. The preview remains usable because it changes nothing.
TEST_F(MeasureEditorTest, ReadOnlyShowsWithoutChanging)
{
    const Json sent = storedMeasurement(
        Json{{"measurements",
              lines({MeasureLine{.room = QStringLiteral("Hall"), .width = 900, .height = 1200}})}});
    MeasureEditor *editor = open(sent, true);
    EXPECT_EQ(in<QWidget>(editor, "measureBar"), nullptr);
    EXPECT_EQ(in<QWidget>(editor, "measureAddSize"), nullptr);
    EXPECT_EQ(in<QWidget>(card(editor, 0), "lineCopy"), nullptr);
    EXPECT_TRUE(in<QLineEdit>(card(editor, 0), "lineWidth")->isReadOnly());
    EXPECT_TRUE(in<QLineEdit>(editor, "measureName")->isReadOnly());
    EXPECT_TRUE(in<QPlainTextEdit>(editor, "measureNotes")->isReadOnly());
    click(card(editor, 0), "kind_door");
    click(card(editor, 0), "qtyPlus");
    EXPECT_EQ(editor->lines()[0].kind, QStringLiteral("window2"));
    EXPECT_EQ(editor->lines()[0].qty, 1);

    // The preview of a valid line still opens.
    click(card(editor, 0), "linePreview");
    shared::MDialog *dialog = nullptr;
    // The predicate stores what it finds, so the dialog pointer is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(waitUntil([&] { return (dialog = m_window->findChild<shared::MDialog *>()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("measurePreviewSizes"))->text(),
              QStringLiteral("900 × 1200 mm · 1 pc"));
    EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("measurePreviewDrawing")), nullptr);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("measurePreviewClose")),
                      Qt::LeftButton);
    // Waits until the closed dialog is gone from the window's children, not just hidden.
    EXPECT_TRUE(waitUntil([&] { return m_window->findChild<shared::MDialog *>() == nullptr; }));

    // Without lines: the caption counts none and there is nothing to add.
    MeasureEditor *empty = open(storedMeasurement(), true);
    // A stored measurement without lines gets no card, unlike a new one, which starts with an
    // empty line.
    EXPECT_TRUE(empty->cards().isEmpty());
    EXPECT_EQ(in<shared::Overline>(empty, "measureSizes")->text(), QStringLiteral("Sizes · 0"));
}

// The second line has a quantity of 1e20, more than a 64-bit integer can hold, so it cannot be
// read. The editor turns read-only even though false was passed, and shows the one readable line.
// Without the bar there is no Save that could replace the two stored lines with that one.
TEST_F(MeasureEditorTest, LinesThatCannotBeReadOpenReadOnly)
{
    const Json draft = storedMeasurement(
        Json{{"measurements",
              Json::array({MeasureLine{.width = 900, .height = 900}.toJson(), Json{{"qty", 1e20}}})}},
        false);
    MeasureEditor *editor = open(draft, false);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(in<QWidget>(editor, "measureBar"), nullptr);
    EXPECT_EQ(editor->cards().size(), 1);
}

TEST_F(MeasureEditorTest, ThePreviewNamesTheLine)
{
    MeasureEditor *editor = open();
    type(card(editor, 0), "lineRoom", QStringLiteral(" Kitchen "));
    type(card(editor, 0), "lineWidth", QStringLiteral("1200"));
    type(card(editor, 0), "lineHeight", QStringLiteral("1400"));
    click(card(editor, 0), "qtyPlus");
    QTest::mouseClick(in<shared::MSwitch>(card(editor, 0), "lineShutter"), Qt::LeftButton);
    click(card(editor, 0), "linePreview");
    shared::MDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = m_window->findChild<shared::MDialog *>()) != nullptr; }));
    // The title joins the badge, the room and the kind. The room is trimmed for display, so the
    // typed spaces around Kitchen do not appear.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("P1 · Kitchen · Window, 2 sashes"));
    // Two pieces give the plural pcs, where a single one reads 1 pc, and the shutter part is added
    // because the switch is on.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("measurePreviewSizes"))->text(),
              QStringLiteral("1200 × 1400 mm · 2 pcs · with shutter"));
    // Closes the dialog so that it is not still open when the test ends.
    dialog->reject();
}

} // namespace
} // namespace mirovel::features::field
