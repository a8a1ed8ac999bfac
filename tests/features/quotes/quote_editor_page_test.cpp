/*
 * Drives the quote editor page in a shown window against the fixture's network, which can be cut,
 * delayed or made to refuse. The usual path stores a quote with newQuote, opens the page on it,
 * clicks or types, lets the page finish with settle or waitUntil, and compares the widgets with
 * the row that stored(id) reads back. Writes run asynchronously, so an assertion made before that
 * wait would see the old state. Dialogs are either answered in advance through DialogSeam or found
 * in the window and operated, and quoteWrites shows whether an action wrote at all.
 */
#include "../../support/outside_text.h"
#include "catalog/catalog.h"
#include "data/outbox_sender.h"
#include "editor_fixture.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quote_language.h"
#include "features/quotes/template_picker.h"
#include "shared/counting_text.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/mm_field.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "shared/scroll_column.h"
#include "theme/theme.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>

namespace mirovel::features::quotes {
namespace {

using shared::DialogSeam;

// The draft keeps one id from the offline creation through the sync, so the page opened on it
// offline can follow it to its number. The test does not reload the page: the header has to change
// by itself.
TEST_F(QuoteEditorPageTest, ADraftMadeOfflineShowsItsNumberOnceItIsStored)
{
    // The later sync() needs a sender for the pending change. It is built on the fixture's client,
    // so the last line of the test takes it out again.
    m_offline.setBatchSender(data::outboxSender(*m_client));
    m_net.setOffline(true);
    // Creating offline still ends with an id; the quote then waits as exactly one pending change,
    // which the next assertion pins down before the page is opened.
    const QString id = mirovel::test::waitFor(m_repo->createQuote(std::nullopt));
    ASSERT_EQ(m_offline.pendingCount(), 1);
    QuoteEditorPage *page = open(id);
    auto *header = find<shared::PageHeader>("editorHeader");
    EXPECT_EQ(header->title(), QStringLiteral("Quote OFFLINE"));

    // The connection returns and the sync stores the draft, which the service numbers.
    m_net.setOffline(false);
    // The order matters: the network must be back before sync() runs, and the pending count must
    // be 0 before stored(id) is asked for the number.
    mirovel::test::waitFor(m_offline.sync());
    ASSERT_EQ(m_offline.pendingCount(), 0);
    // If the stored number were still OFFLINE, the header would already match and the wait below
    // would pass without any update, so the test stops here in that case.
    const QString number = QString::fromStdString(stored(id)["number"].get<std::string>());
    ASSERT_NE(number, QStringLiteral("OFFLINE"));
    EXPECT_TRUE(waitUntil([&] { return header->title() == QStringLiteral("Quote ") + number; }))
        << header->title().toStdString();
    settle(page);
    m_offline.setBatchSender({});
}

// An opened draft without customer or positions shows prompts in place of values, and its VAT
// switch is on because its rate is not 0. The language is given as sq because both the language
// button and the "(SQ)" on the save button depend on it.
TEST_F(QuoteEditorPageTest, ADraftShowsItsFieldsEmptyPositionsTextsAndTotals)
{
    const QString id = newQuote(Json{{"language", "sq"}});
    QuoteEditorPage *page = open(id);
    // Stops the test when nothing was loaded, since the number is read through page->quote() right
    // after.
    ASSERT_TRUE(page->quote());
    EXPECT_EQ(find<shared::PageHeader>("editorHeader")->title(),
              QStringLiteral("Quote ") + page->quote()->number);
    EXPECT_EQ(find<FieldValueButton>("customerValue")->text(), "Choose customer");
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Draft");
    EXPECT_TRUE(find<QWidget>("validField")->isVisible());
    EXPECT_EQ(find<FieldValueButton>("designValue")->text(), "Plan");
    EXPECT_EQ(find<FieldValueButton>("languageValue")->text(), "Shqip");
    EXPECT_FALSE(find<QWidget>("answerBanner")->isVisible());
    EXPECT_EQ(find<shared::Overline>("positionsCaption")->text(), QString::fromUtf8("Positions · 0"));
    EXPECT_EQ(label("positionsEmptyText"), "No positions yet. Add the first window.");
    EXPECT_EQ(find<shared::MButton>("saveStandard")->text(), "Save as standard (SQ)");
    EXPECT_EQ(label("subtotalAmount"), QString::fromUtf8("0,00 €"));
    EXPECT_EQ(find<QAbstractButton>("vatLabel")->text(), "VAT 18%");
    EXPECT_TRUE(find<shared::MSwitch>("vatSwitch")->isChecked());

    // "Add position" hands a new position to the configurator with the quote's VAT.
    QTest::mouseClick(find<QAbstractButton>("positionsEmptyAdd"), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>("addPosition"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([this] { return m_navigator.calls.size() == 2; }));
    EXPECT_EQ(m_navigator.calls, (QStringList{"editPosition window 18", "editPosition window 18"}));
    EXPECT_FALSE(m_navigator.editInputs.front().design.has_value());

    QTest::mouseClick(find<QAbstractButton>("editorBack"), Qt::LeftButton);
    EXPECT_EQ(m_navigator.calls.back(), "closeQuote");
}

// The customer dialog can end in three ways that must stay apart: an answer with a customer stores
// its id, a dismissal writes no other customer, and an answer without a customer stores null. The
// steps build on each other, as the dismissal is only meaningful while Ana is set.
TEST_F(QuoteEditorPageTest, TheCustomerFieldChangesTheCustomerOrNothing)
{
    const data::Customer ana = mirovel::test::waitFor(m_repo->saveCustomer(Json{{"name", "Ana"}}));
    const QString id = newQuote();
    QuoteEditorPage *page = open(id);
    // The answer has to be in place before the click, because the click is what asks for it.
    DialogSeam::answerNext(std::optional<data::Customer>(ana));
    QTest::mouseClick(find<QAbstractButton>("customerValue"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return stored(id)["customer_id"] == ana.id.toStdString(); }));
    settle(page);
    EXPECT_EQ(find<FieldValueButton>("customerValue")->text(), "Ana");

    // Ana is the customer at this point, so a dismissal treated as "no customer" would show up as
    // a null in the stored row.
    DialogSeam::dismissNext();
    QTest::mouseClick(find<QAbstractButton>("customerValue"), Qt::LeftButton);
    settle(page);
    EXPECT_EQ(stored(id)["customer_id"], ana.id.toStdString());

    // An empty optional is a real answer, unlike the dismissal above: it removes the customer, and
    // the button falls back to its prompt.
    DialogSeam::answerNext(std::optional<data::Customer>());
    QTest::mouseClick(find<QAbstractButton>("customerValue"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return stored(id)["customer_id"].is_null(); }));
    settle(page);
    EXPECT_EQ(find<FieldValueButton>("customerValue")->text(), "Choose customer");
}

// The stored discount and the page's own copy of the quote must agree after rounding and limiting,
// so both are compared for each typed text.
TEST_F(QuoteEditorPageTest, DiscountIsStoredWholeAndAtMostFifty)
{
    const QString id = newQuote();
    QuoteEditorPage *page = open(id);
    struct Case
    {
        const char *typed;
        double stored;
    };
    // 12,5 is read with a decimal comma and rounds up to 13; 80 is cut to the limit of 50; 0 then
    // removes the discount of 50 left by the case before. One page serves all three cases, so each
    // starts from the previous result.
    for (const Case &c : {Case{"12,5", 13}, Case{"80", 50}, Case{"0", 0}}) {
        SCOPED_TRACE(c.typed);
        typeNumber("discountField", QString::fromLatin1(c.typed));
        settle(page);
        EXPECT_EQ(stored(id)["discount_pct"], c.stored);
        EXPECT_EQ(page->quote()->discountPct, c.stored);
    }
    // Relies on the last case being 0: without a discount the amount is blank rather than a zero
    // sum.
    EXPECT_EQ(label("discountAmount"), "");
}

// A converted quote has its numbers, texts and unit fixed, while an accepted one can still be
// edited. The accepted case runs the same checks as a counterpart, so a page that locked every
// quote would fail too.
TEST_F(QuoteEditorPageTest, AQuoteInProductionShowsWhatCannotChangeReadOnly)
{
    const Json service{
        {"kind", "montim"}, {"name", "Installation"}, {"qty", 2}, {"unit", "copë"}, {"price", 40}};
    struct Case
    {
        const char *status;
        bool readOnly;
    };
    for (const Case &c : {Case{"converted", true}, Case{"accepted", false}}) {
        SCOPED_TRACE(c.status);
        const QString id =
            newQuote(Json{{"status", c.status}, {"discount_pct", 10}, {"services", Json::array({service})}});
        QuoteEditorPage *page = open(id);
        for (const char *name : {"discountField", "serviceQty_0", "servicePrice_0"})
            EXPECT_EQ(find<shared::MmField>(QString::fromLatin1(name))->isReadOnly(), c.readOnly) << name;
        // The texts and the unit sit sunken as the numbers do: what the user sees says they are fixed.
        const QColor sunken = theme::Theme::colors().sunken;
        for (const char *name : {"serviceName_0Edit", "introTextEdit", "notesTextEdit", "serviceUnit_0"}) {
            SCOPED_TRACE(name);
            QWidget *field = find<QWidget>(QString::fromLatin1(name));
            // A single pixel stands for the field's fill: the middle of the width, 4 rows above
            // the bottom, so row 36 in a shot 40 high. Whether it has the sunken colour must equal
            // readOnly, which means an editable field may not have that colour either.
            const QImage shot = field->grab().toImage();
            EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 4) == sunken, c.readOnly);
        }
        if (!c.readOnly)
            continue;
        // Typing 99 must leave no trace in three places: the field shows its former text, no
        // further write is sent, and the stored discount and price stay 10 and 40. None of the
        // starting values is 99, so an accepted entry could not go unnoticed.
        const QStringList writesBefore = quoteWrites();
        for (const char *name : {"discountField", "servicePrice_0", "serviceQty_0"}) {
            SCOPED_TRACE(name);
            const QString shown = find<shared::MmField>(QString::fromLatin1(name))->text();
            typeNumber(name, QStringLiteral("99"));
            settle(page);
            EXPECT_EQ(find<shared::MmField>(QString::fromLatin1(name))->text(), shown);
        }
        EXPECT_EQ(quoteWrites(), writesBefore);
        EXPECT_EQ(stored(id)["discount_pct"], 10);
        EXPECT_EQ(stored(id)["services"][0]["price"], 40);
    }
}

// Switching VAT off stores a rate of 0, so the former rate is no longer in the row when the switch
// goes on again. It comes from the company's data, or is 18 when that data cannot be read.
TEST_F(QuoteEditorPageTest, TheVatSwitchStoresZeroOrTheCompanysRate)
{
    struct Case
    {
        const char *name;
        bool companyFails;
        double expected;
    };
    // The company's 20 differs from the quote's 18 on purpose: a 20 after switching on again can
    // only come from the company, not from a rate remembered from the quote.
    setCompany(Json{{"vat_rate", 20}});
    for (const Case &c :
         {Case{"the company's rate", false, 20}, Case{"18 when company data fails", true, 18}}) {
        SCOPED_TRACE(c.name);
        const QString id = newQuote(Json{{"vat_rate", 18}});
        // Armed after the quote is stored but before the page opens, so the page meets the refusal
        // whenever it asks for the company. The reset at the end of the round lifts it.
        if (c.companyFails)
            m_net.refuse(403, QStringLiteral("42501"), -1, QStringLiteral("companies"));
        QuoteEditorPage *page = open(id);
        QTest::mouseClick(find<shared::MSwitch>("vatSwitch"), Qt::LeftButton);
        settle(page);
        EXPECT_EQ(stored(id)["vat_rate"], 0.0);
        EXPECT_EQ(find<QAbstractButton>("vatLabel")->text(), "Without VAT");
        EXPECT_FALSE(find<shared::MSwitch>("vatSwitch")->isChecked());
        QTest::mouseClick(find<shared::MSwitch>("vatSwitch"), Qt::LeftButton);
        settle(page);
        EXPECT_EQ(stored(id)["vat_rate"], c.expected);
        m_net.reset();
    }
}

// The dialog takes a point or a comma as decimal sign, limits the rate to 50 and keeps one
// decimal: 60 becomes 50 and 12,34 becomes 12.3. The toast names the stored rate, not the typed
// one, and always writes it with a comma.
TEST_F(QuoteEditorPageTest, TheVatDialogCommitsWhatIsTypedWhenSaved)
{
    struct Case
    {
        const char *typed;
        double stored;
        const char *toast;
    };
    for (const Case &c :
         {Case{"7.5", 7.5, "VAT 7,5%."}, Case{"60", 50, "VAT 50%."}, Case{"12,34", 12.3, "VAT 12,3%."}}) {
        SCOPED_TRACE(c.typed);
        // A page of its own each: its toast is the first of its window.
        const QString id = newQuote(Json{{"vat_rate", 18}});
        QuoteEditorPage *page = open(id);
        QTest::mouseClick(find<QAbstractButton>("vatLabel"), Qt::LeftButton);
        shared::MDialog *dialog = nullptr;
        // The dialog may not exist yet when the click returns, so it is looked up again until it
        // is visible. The assertion protects the uses of the pointer below.
        ASSERT_TRUE(waitUntil([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        }));
        auto *field = dialog->findChild<shared::MmField *>(QStringLiteral("vatField"));
        ASSERT_TRUE(field);
        // Selecting everything makes the typed text replace the present rate; otherwise the new
        // digits would be added to the ones already there.
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QString::fromLatin1(c.typed));
        // "Save" while the field still has the focus.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("vatSave")), Qt::LeftButton);
        // No Enter and no explicit change of focus comes between typing and the click, so this
        // value shows that saving takes up text that is still being edited.
        EXPECT_TRUE(waitUntil([&] { return stored(id)["vat_rate"] == c.stored; }));
        settle(page);
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast));
        EXPECT_TRUE(waitUntil([this] { return !m_window->findChild<shared::MDialog *>(); }));
    }
}

// Walks one quote from Shqip to German and back, then does so again without VAT. Each step starts
// from the state the previous one stored, so the steps cannot be reordered.
TEST_F(QuoteEditorPageTest, LanguageChangesRateTextsAndSaysSo)
{
    setCompany(Json{{"vat_rate", 18},
                    {"quote_texts",
                     {{"sq", {{"intro", "Hyrja standarde"}, {"terms", "Kushtet standarde"}}},
                      {"de", {{"intro", "Standard-Einleitung"}, {"terms", "AGB"}}}}}});
    const QString id = newQuote(Json{{"vat_rate", 18}, {"language", "sq"}});
    QuoteEditorPage *page = open(id);
    // The draft got the standard texts of its language on opening.
    EXPECT_EQ(stored(id)["intro_text"], "Hyrja standarde");

    const QList<QAction *> entries = page->languageMenu()->actions();
    // Guards the access by index below: entry 0 is Shqip and entry 1 is Deutsch for Germany.
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(entries[1]->text(), QString::fromUtf8("Deutsch · Germany · VAT 19%"));
    // One choice changes four values together: language, rate and both texts. The intro is
    // replaced because it is still the Albanian standard text, hence untouched by the user.
    entries[1]->trigger();
    settle(page);
    Json row = stored(id);
    EXPECT_EQ(row["language"], "de");
    EXPECT_EQ(row["vat_rate"], 19.0);
    EXPECT_EQ(row["intro_text"], "Standard-Einleitung");
    EXPECT_EQ(toast(), "Quote in Deutsch, with 19% VAT.");
    EXPECT_EQ(find<FieldValueButton>("languageValue")->text(), "Deutsch");

    // The current entry writes nothing.
    const int writes = quoteWrites().size();
    entries[1]->trigger();
    settle(page);
    EXPECT_EQ(quoteWrites().size(), writes);

    // An edited intro survives; back to Shqip restores the home rate without a message.
    auto *intro = find<QPlainTextEdit>("introTextEdit");
    ASSERT_TRUE(intro);
    // The typed intro is committed when the field loses the focus, so the test moves on to the
    // notes before it waits. Without that step the stored row would keep the German standard text.
    intro->setFocus();
    intro->selectAll();
    QTest::keyClicks(intro, QStringLiteral("Eigener Text"));
    find<QPlainTextEdit>("notesTextEdit")->setFocus();
    settle(page);
    EXPECT_EQ(stored(id)["intro_text"], "Eigener Text");
    // The message of the earlier change may still be readable here, so the test compares the toast
    // before and after instead of expecting it to be empty.
    const QString before = toast();
    // The two texts part ways here: the notes still hold the German standard and follow the
    // language, while the intro was written by the user and stays.
    page->languageMenu()->actions()[0]->trigger();
    settle(page);
    row = stored(id);
    EXPECT_EQ(row["language"], "sq");
    EXPECT_EQ(row["vat_rate"], 18.0);
    EXPECT_EQ(row["intro_text"], "Eigener Text");
    EXPECT_EQ(row["notes"], "Kushtet standarde");
    EXPECT_EQ(toast(), before);

    // A German quote without VAT stays without it.
    page->languageMenu()->actions()[1]->trigger();
    settle(page);
    QTest::mouseClick(find<shared::MSwitch>("vatSwitch"), Qt::LeftButton);
    settle(page);
    page->languageMenu()->actions()[0]->trigger();
    settle(page);
    EXPECT_EQ(stored(id)["vat_rate"], 0.0);
}

// The picker compares designs, not stored names. A stored "", "Plan" or "classic" is shown as
// Plan, and choosing Plan for it writes nothing, so the stored name stays as it was.
TEST_F(QuoteEditorPageTest, ThePickerOpensOnTheStoredDesignAndWritesOnlyAnother)
{
    for (const char *storedName : {"Plan", "", "classic"}) {
        SCOPED_TRACE(storedName);
        const QString id = newQuote(Json{{"template", storedName}});
        QuoteEditorPage *page = open(id);
        EXPECT_EQ(find<FieldValueButton>("designValue")->text(), "Plan");
        QTest::mouseClick(find<QAbstractButton>("designValue"), Qt::LeftButton);
        shared::MDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        }));
        auto *plan = dialog->findChild<TemplateTile *>(QStringLiteral("templateTile_plan"));
        ASSERT_TRUE(plan);
        EXPECT_TRUE(plan->isSelected());
        EXPECT_FALSE(dialog->findChild<TemplateTile *>(QStringLiteral("templateTile_klasik"))->isSelected());
        // Six designs in three columns of two rows, each wholly in sight.
        const auto tileAt = [dialog](const char *design) {
            auto *tile =
                dialog->findChild<TemplateTile *>(QStringLiteral("templateTile_") + QLatin1String(design));
            return tile ? tile->mapTo(dialog, QPoint(0, 0)) : QPoint(-1, -1);
        };
        EXPECT_EQ(tileAt("klasik").y(), tileAt("plan").y());
        EXPECT_EQ(tileAt("modern").y(), tileAt("plan").y()) << "the third column is used";
        EXPECT_GT(tileAt("minimal").y(), tileAt("plan").y());
        EXPECT_EQ(tileAt("minimal").x(), tileAt("plan").x());
        EXPECT_EQ(tileAt("kompakt").y(), tileAt("minimal").y());
        // A tile cut off by the dialog or a scroll area has a visible region smaller than its own
        // rectangle, so equality means that it can be seen entirely without scrolling.
        for (auto *tile : dialog->findChildren<TemplateTile *>())
            EXPECT_EQ(tile->visibleRegion().boundingRect(), tile->rect()) << tile->objectName().toStdString();
        const int writes = quoteWrites().size();
        // Clicks the tile that is already selected; both the number of writes and the stored name
        // must be unaffected.
        QTest::mouseClick(plan, Qt::LeftButton);
        settle(page);
        EXPECT_EQ(quoteWrites().size(), writes);
        EXPECT_EQ(stored(id)["template"], storedName);
    }

    const QString id = newQuote();
    QuoteEditorPage *page = open(id);
    // The seam carries the picker's answer as an int, so the design is converted before it is
    // handed over.
    DialogSeam::answerNext(int(engine::QuoteTemplate::klasik));
    QTest::mouseClick(find<QAbstractButton>("designValue"), Qt::LeftButton);
    settle(page);
    EXPECT_TRUE(waitUntil([&] { return stored(id)["template"] == "klasik"; }));
    settle(page);
    EXPECT_EQ(find<FieldValueButton>("designValue")->text(), "Classic");
    // The button is read right after each switch of language, without reopening the page, so its
    // text has to follow the strings at once. The stored name plays no part in this: it stays
    // "klasik" while the label changes.
    for (l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::sr}) {
        l10n::StringsScope::instance().setS(l10n::S(lang));
        EXPECT_EQ(find<FieldValueButton>("designValue")->text(), "Klasik");
    }
    // The scope is one shared instance, so English is put back for the tests that run afterwards
    // and expect English texts.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
}

// Changing the design must not move the page. The two rounds choose klasik and then plan, so the
// second choice is again a real change and not the current design.
TEST_F(QuoteEditorPageTest, ChoosingADesignKeepsThePageWhereItWas)
{
    const QString id = newQuote();
    // Three positions give the page enough height to scroll; the later assertion on the scroll
    // bar's maximum stops the test if they do not, because a page that fits could never scroll
    // away.
    for (int i = 0; i < 3; ++i) {
        data::Repo::ItemInput input{.design = engine::Design::single(1000, 1200)};
        input.quoteId = id;
        input.unitPrice = 300;
        mirovel::test::waitFor(m_repo->saveItem(input));
    }
    QuoteEditorPage *page = open(id);
    // Widgets only get the keyboard focus in an active window. Without this wait, a scroll set off
    // by a change of focus could go unseen.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    auto *scroll = page->findChild<shared::ScrollColumn *>();
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page must be taller than the window";
    auto *design = find<QAbstractButton>("designValue");
    for (const engine::QuoteTemplate chosen : {engine::QuoteTemplate::klasik, engine::QuoteTemplate::plan}) {
        SCOPED_TRACE(int(chosen));
        scroll->verticalScrollBar()->setValue(0);
        DialogSeam::answerNext(int(chosen));
        QTest::mouseClick(design, Qt::LeftButton);
        settle(page);
        // The scroll position is read only after the write has ended, since an update that follows
        // the write could still move the page.
        EXPECT_TRUE(waitUntil([&] { return !page->isBusy(); }));
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the page scrolled away from the design";
    }
}

TEST_F(QuoteEditorPageTest, StandardTextsFillABlankDraftOnceAndNeverAnotherStatus)
{
    setCompany(
        Json{{"quote_texts", {{"sq", {{"intro", "Hyrja standarde"}, {"terms", "Kushtet standarde"}}}}}});
    // The two texts cover both sides of the rule: an intro of three blanks counts as empty and is
    // filled, while the notes have content and are kept.
    const QString draft =
        newQuote(Json{{"language", "sq"}, {"intro_text", "   "}, {"notes", "Pagesa paraprakisht"}});
    // Forgets the requests made while storing the quote, so that the counts below cover the page's
    // own writes.
    m_net.clearRequests();
    QuoteEditorPage *page = open(draft);
    Json row = stored(draft);
    EXPECT_EQ(row["intro_text"], "Hyrja standarde");
    EXPECT_EQ(row["notes"], "Pagesa paraprakisht");
    EXPECT_EQ(quoteWrites().size(), 1);
    // Once per opening: a later load fills nothing again, even after the intro was cleared.
    auto *intro = find<QPlainTextEdit>("introTextEdit");
    // The clearing itself is the second write. Had the page filled the intro again, the count
    // would be 3 and the stored text would not be empty.
    intro->setFocus();
    intro->selectAll();
    QTest::keyClick(intro, Qt::Key_Delete);
    find<QPlainTextEdit>("notesTextEdit")->setFocus();
    settle(page);
    EXPECT_EQ(stored(draft)["intro_text"], "");
    EXPECT_EQ(quoteWrites().size(), 2);

    // Its intro is null, so it would qualify for filling; only the status "sent" keeps the page
    // from writing.
    const QString sent = newQuote(Json{{"status", "sent"}, {"language", "sq"}});
    m_net.clearRequests();
    open(sent);
    EXPECT_TRUE(stored(sent)["intro_text"].is_null());
    EXPECT_TRUE(quoteWrites().isEmpty());
}

// Tests CommitText on its own, without an editor page. It reports when its editor loses the focus,
// so a second field is needed to take the focus away.
TEST_F(QuoteEditorPageTest, TheCommittingFieldReportsOnlyAChangedTrimmedText)
{
    auto *holder = showPage(new QWidget);
    auto *layout = new QVBoxLayout(holder);
    auto *field =
        new CommitText(QStringLiteral("field"), QStringLiteral("Teksti"), QStringLiteral("Label"), true, 8);
    auto *other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    QSignalSpy reports(field, &CommitText::committed);
    struct Case
    {
        const char *name;
        QString typed;
        QStringList expected;
    };
    // All cases run in this order on one field, so each compares with what the field held before.
    // Blanks around "Teksti" are no change; "Tjetër" is then reported trimmed; clearing it gives
    // one report with an empty text, which is not the same as the empty list of the first two
    // cases.
    const std::vector<Case> cases = {
        {"unchanged", QStringLiteral("Teksti"), {}},
        {"blanks added at the ends", QStringLiteral("  Teksti \n"), {}},
        {"a new text, trimmed", QStringLiteral(" Tjetër "), {QStringLiteral("Tjetër")}},
        {"cleared", QString(), {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // The focus must enter the editor before the text is set and leave it afterwards; the
        // short waits let the focus events be handled before the reports are read.
        field->editor()->setFocus();
        QTest::qWait(10);
        field->editor()->setPlainText(c.typed);
        other->setFocus();
        QTest::qWait(10);
        QStringList got;
        for (const QList<QVariant> &report : reports)
            got << report.at(0).toString();
        EXPECT_EQ(got, c.expected);
    }
}

// Changes are written one after another. The discount is entered while the intro's write is under
// way, so it waits in the queue and must not be lost or overtake the text.
TEST_F(QuoteEditorPageTest, ADiscountTypedDuringATextWriteLandsAfterIt)
{
    const QString id = newQuote();
    QuoteEditorPage *page = open(id);
    m_net.clearRequests();
    auto *intro = find<QPlainTextEdit>("introTextEdit");
    intro->setFocus();
    QTest::keyClicks(intro, QStringLiteral("Dritare PVC"));
    typeNumber("discountField", QStringLiteral("10")); // leaving the text commits it first
    // Read before settle, while the first write still runs: the page is busy with the intro and
    // exactly one change, the discount, is waiting behind it.
    EXPECT_TRUE(page->isBusy());
    EXPECT_EQ(page->queuedChanges(), 1);
    settle(page);
    const Json row = stored(id);
    EXPECT_EQ(row["intro_text"], "Dritare PVC");
    EXPECT_EQ(row["discount_pct"], 10.0);
    // Two separate writes in the order of entry are expected; a single combined write would fail
    // the size check.
    const QStringList writes = quoteWrites();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes[0].contains("intro_text"));
    EXPECT_TRUE(writes[1].contains("discount_pct"));
}

TEST_F(QuoteEditorPageTest, AnOlderLoadEndingLastIsDropped)
{
    // A quote this device never read (made on the service alone): a late failure of the first load
    // has nothing cached to fall back on.
    const QString id = data::Repo::newId();
    mirovel::test::waitFor(
        m_client->rpc(QStringLiteral("create_quote_with_id"), Json{{"p_id", id.toStdString()},
                                                                   {"p_company", m_company.id.toStdString()},
                                                                   {"p_customer", nullptr},
                                                                   {"p_title", nullptr}}));
    // The first load's two reads are answered well after the offline store's limit: that load
    // fails at the limit, while the second one, started meanwhile, has been shown.
    m_offline.setTimeLimits(std::chrono::milliseconds(400), std::chrono::seconds(10));
    // Set before the page exists, so that the first load's two reads use up both delays. It fails
    // after 400 ms while its answers take 1500 ms, and the second load's reads are not held back.
    m_net.delayNext(std::chrono::milliseconds(1500), 2);
    bool failed = false;
    // Serves as the context of the connection and is declared after the flag, so it is destroyed
    // first and the lambda cannot run once the flag is gone.
    const QObject watch;
    QObject::connect(&m_offline, &data::Offline::changed, &watch,
                     [this, &failed] { failed = failed || !m_offline.online(); });
    auto *page = showPage(new QuoteEditorPage(*m_repo, m_company, m_catalog, m_navigator, id));
    // Gives the first load time to send its two reads. If load() were called at once, the second
    // load might catch a delay meant for the first.
    QTest::qWait(20);
    page->load();
    EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
    // Proves that the first load really failed after the page was shown; otherwise the hidden
    // error at the end would say nothing about a late failure.
    EXPECT_TRUE(waitUntil([&failed] { return failed; }));
    // The late answers land where the limit left them, not on the page.
    EXPECT_TRUE(waitUntil([this] { return m_client->idle(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(find<QWidget>("editorError")->isVisible());
    EXPECT_TRUE(find<QWidget>("editorHeader")->isVisible());
}

TEST_F(QuoteEditorPageTest, AFailedLoadShowsTheSharedTextAndARetry)
{
    const QString id = newQuote();
    // Refuses the reads only after the quote was stored. The detail text is there to show that the
    // page replaces it with the general message; the refusal is lifted before the retry, which
    // must then load the quote.
    m_net.refuse(500, QStringLiteral("XX000"), -1, QStringLiteral("quotes"), QStringLiteral("secret detail"));
    QuoteEditorPage *page = showPage(new QuoteEditorPage(*m_repo, m_company, m_catalog, m_navigator, id));
    EXPECT_TRUE(waitUntil([this] { return find<QWidget>("editorError")->isVisible(); }));
    EXPECT_EQ(label("editorErrorText"), "Something went wrong. Please try again.");
    m_net.reset();
    QTest::mouseClick(find<QAbstractButton>("editorRetry"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([this] { return find<QWidget>("editorHeader")->isVisible(); }));
    EXPECT_TRUE(page->quote().has_value());
}

TEST_F(QuoteEditorPageTest, TheAnswerAndSketchBannersReadWhatTheyCan)
{
    // Builds a small black PNG in memory as a signature that can be decoded.
    QImage ink(60, 20, QImage::Format_ARGB32);
    ink.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ink.save(&buffer, "PNG");
    struct Case
    {
        const char *name;
        Json values;
        QString text;
        bool signature;
    };
    // The sentence is built from the parts the quote has: an empty reason counts as none, and
    // without accepted_at the date is left out. The unreadable signature is valid base64 whose
    // content is no image, so it fails only at decoding the picture and the text still appears.
    const std::vector<Case> cases = {
        {"declined with a reason",
         {{"status", "rejected"}, {"rejected_reason", "Too dear"}},
         QStringLiteral("The customer declined the quote. Reason: Too dear"),
         false},
        {"declined without one",
         {{"status", "rejected"}, {"rejected_reason", ""}},
         QStringLiteral("The customer declined the quote."),
         false},
        {"accepted online with a signature",
         {{"status", "accepted"},
          {"accepted_name", "Ana Krasniqi"},
          {"accepted_at", "2026-03-05T10:00:00Z"},
          {"signature_data", png.toBase64().toStdString()}},
         QStringLiteral("Accepted online by Ana Krasniqi on 05.03.2026."),
         true},
        {"an unreadable signature is left out",
         {{"status", "accepted"},
          {"accepted_name", "Ana"},
          {"signature_data", QByteArray("not a picture").toBase64().toStdString()}},
         QStringLiteral("Accepted online by Ana."),
         false},
        // What the customer typed on the page is shown as written, never laid out as markup.
        {"a reason in markup",
         {{"status", "rejected"}, {"rejected_reason", test::markup(QStringLiteral("dear")).toStdString()}},
         QStringLiteral("The customer declined the quote. Reason: ") + test::markup(QStringLiteral("dear")),
         false},
        {"a name in markup",
         {{"status", "accepted"}, {"accepted_name", test::markup().toStdString()}},
         QStringLiteral("Accepted online by ") + test::markup() + QLatin1Char('.'),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(newQuote(c.values));
        EXPECT_TRUE(find<QWidget>("answerBanner")->isVisible());
        EXPECT_EQ(label("answerText"), c.text);
        // Checked apart from the text, because QLabel::text() returns the same string whether the
        // label draws it as plain text or as markup.
        EXPECT_TRUE(test::showsAsWritten(find<QLabel>("answerText"), c.text));
        EXPECT_EQ(find<QWidget>("answerSignature")->isVisible(), c.signature);
    }

    // Three reads of one quote give three banners: a list of three positions, a list of one, which
    // takes the singular, and a "positions" value that is no list and counts as 0 instead of
    // breaking the page.
    const QString id = newQuote();
    insertRow(QStringLiteral("sketch_reads"), Json{{"id", "0b6e5a8e-1111-4c1e-9a2b-000000000001"},
                                                   {"quote_id", id.toStdString()},
                                                   {"result", {{"positions", Json::array({1, 2, 3})}}}});
    insertRow(QStringLiteral("sketch_reads"), Json{{"id", "0b6e5a8e-1111-4c1e-9a2b-000000000003"},
                                                   {"quote_id", id.toStdString()},
                                                   {"result", {{"positions", Json::array({1})}}}});
    insertRow(QStringLiteral("sketch_reads"), Json{{"id", "0b6e5a8e-1111-4c1e-9a2b-000000000002"},
                                                   {"quote_id", id.toStdString()},
                                                   {"result", {{"positions", "three"}}}});
    open(id);
    // The banners can appear later than the page itself, so the test waits for the first one
    // before it reads the texts.
    EXPECT_TRUE(
        waitUntil([this] { return find<QLabel>("sketchText_0b6e5a8e-1111-4c1e-9a2b-000000000001"); }));
    EXPECT_EQ(label("sketchText_0b6e5a8e-1111-4c1e-9a2b-000000000001"),
              QString::fromUtf8("Sketch read from a photo · 3 positions to check"));
    EXPECT_EQ(label("sketchText_0b6e5a8e-1111-4c1e-9a2b-000000000002"),
              QString::fromUtf8("Sketch read from a photo · 0 positions to check"));
    EXPECT_EQ(label("sketchText_0b6e5a8e-1111-4c1e-9a2b-000000000003"),
              QString::fromUtf8("Sketch read from a photo · 1 position to check"));
}

} // namespace
} // namespace mirovel::features::quotes
