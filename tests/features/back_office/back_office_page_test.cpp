/*
 * These tests drive the admin page from the outside: they click named widgets, then check texts,
 * toasts and the requests the service received. Rows are seeded through `onStore` and load-time
 * replies scripted on `m_net` before `open`, because the page shows what that load brought.
 * Dialogs are usually answered by queueing a reply in `DialogSeam` before the step that opens
 * them; tests about the form itself queue nothing and work on the shown dialog. `clearRequests`
 * drops the recorded calls of the first load but leaves scripted replies in place, so later counts
 * cover only the action under test. Most effects arrive through the event loop, which is why
 * checks go through `waitUntil`, `toasted` or `loaded`.
 */
#include "../../support/outside_text.h"
#include "back_office_page_fixture.h"
#include "shared/m_dialog.h"
#include "shared/m_switch.h"
#include "shared/text_entry.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

namespace mirovel::features::back_office {
namespace {

// Checks both sides of the boundary: at 900 the rail stands in the page and no menu button exists,
// at 899 it is the other way round.
TEST_F(AdminPageTest, TheRailStandsBesideTheContentFrom900PixelsAndMovesIntoADrawerBelow)
{
    AdminPage *page = open(900);
    QWidget *rail = find<QWidget>(QStringLiteral("adminRail"));
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->width(), AdminView::kRailWidth);
    EXPECT_EQ(find<QToolButton>(QStringLiteral("adminMenu")), nullptr);
    // The pills are read through the dynamic property `count`. An invalid variant means that no
    // count was set, which differs from a count of 0 and would be hidden by `toInt()`.
    EXPECT_EQ(find<QWidget>(QStringLiteral("adminRail_companies"))->property("count").toInt(), 4);
    EXPECT_EQ(find<QWidget>(QStringLiteral("adminRail_stuck"))->property("count").toInt(), 3);
    EXPECT_EQ(find<QWidget>(QStringLiteral("adminRail_users"))->property("count").toInt(), 9);
    // A count of 0 shows no pill.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("adminRail_messages"))->property("count").isValid());
    EXPECT_EQ(text(QStringLiteral("adminTitle")), QStringLiteral("Përmbledhje"));
    EXPECT_EQ(text(QStringLiteral("adminUpdated")), QStringLiteral("Përditësuar ") + m_now.toString("HH:mm"));

    // One pixel under the limit is enough. The layout follows the resize through the event loop,
    // so the menu button has to be waited for.
    m_window->resize(899, 900);
    ASSERT_TRUE(waitUntil([this] { return find<QToolButton>(QStringLiteral("adminMenu")) != nullptr; }));
    EXPECT_EQ(find<QWidget>(QStringLiteral("adminRail")), nullptr);
    find<QToolButton>(QStringLiteral("adminMenu"))->click();
    ASSERT_NE(find<QWidget>(QStringLiteral("adminDrawer")), nullptr);
    // The rail in the drawer has the same object name as the one beside the content. It could not
    // be found just before the menu click, so the one found here is the drawer's, and it has the
    // drawer's own width.
    EXPECT_EQ(find<QWidget>(QStringLiteral("adminRail"))->width(), AdminView::kDrawerWidth);
    QTest::mouseClick(find<QWidget>(QStringLiteral("adminRail_stuck")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("adminSection_stuck")) != nullptr; }));
    // A drawer that is gone and one that is only hidden both count as closed, so the test does not
    // depend on how the page puts it away.
    EXPECT_TRUE(waitUntil([this] {
        auto *drawer = find<QWidget>(QStringLiteral("adminDrawer"));
        return !drawer || !drawer->isVisible();
    }));
    // The narrow title carries the section's count.
    EXPECT_EQ(text(QStringLiteral("adminTitle")), QStringLiteral("Regjistrime të mbetura · 3"));
    EXPECT_EQ(page->state().section, AdminSection::stuck);

    // The operator's address and the sign-out in the rail's footer.
    find<QToolButton>(QStringLiteral("adminMenu"))->click();
    // Picking a section closed the drawer and took the rail with it, so the menu has to be opened
    // again before the sign-out button can be found.
    find<QToolButton>(QStringLiteral("adminSignOut"))->click();
    EXPECT_EQ(m_signOuts, 1);
}

// One failed call must not empty the page: the users' pill, which needs the insights, disappears,
// while the company list is still filled.
TEST_F(AdminPageTest, WithoutTheInsightsThePageStillShowsCompaniesAndSignUps)
{
    // Queued before `open`, since loading the page is what asks for the insights. The 1 limits the
    // refusal to a single call.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("admin_insights"));
    open(1200, AdminSection::companies);
    EXPECT_FALSE(find<QWidget>(QStringLiteral("adminRail_users"))->property("count").isValid());
    EXPECT_EQ(find<AdminTable>(QStringLiteral("companiesTable"))->rowCount(), 4);
}

// Builds the table and the filter bar on their own in a bare window, because the limits apply to
// the width of each widget and not to that of the page.
TEST_F(AdminPageTest, ListsBecomeCardsBelow700AndFilterBarsDropdowns)
{
    // The third value of a column is a fixed width in pixels; a column without one shares the
    // remaining room by its second value, its weight.
    auto *table = new AdminTable(
        {{QString(), 1, 44}, {QStringLiteral("Kompania"), 3}, {QStringLiteral("Oferta"), 1, 70}});
    table->setRows(
        {{shared::MCell::button(QString(), QIcon()), shared::MCell::plain(QStringLiteral("Dritare")),
          shared::MCell::plain(QStringLiteral("5"))}});
    auto *filters = new AdminFilters(QStringLiteral("Kërko"), [](const QString &) {});
    QList<AdminPick> picks;
    // Each pick holds the same empty variant as its only option, so it stands at its default and
    // its dropdown must come out unmarked.
    for (int i = 0; i < 3; ++i)
        picks << AdminPick{QStringLiteral("Zgjedhja %1").arg(i),
                           QVariant(),
                           {AdminOpt{QVariant(), QStringLiteral("Të gjitha")}},
                           {}};
    filters->setPicks(picks);
    m_window = new QWidget;
    // Both widgets get their parent before `show()`, because Qt shows existing children along with
    // the window but leaves children added later hidden. From here on the window also owns and
    // deletes them.
    table->setParent(m_window);
    filters->setParent(m_window);
    m_window->resize(800, 600);
    m_window->show();
    // The window stays 800 wide while the table goes from 699 to 700, which shows that the table's
    // own width decides between cards and rows.
    table->setGeometry(0, 0, 699, 200);
    EXPECT_TRUE(waitUntil([table] { return table->showsCards(); }));
    EXPECT_NE(table->findChild<QWidget *>(QStringLiteral("adminCard_0")), nullptr);
    table->setGeometry(0, 0, 700, 200);
    EXPECT_TRUE(waitUntil([table] { return !table->showsCards(); }));
    EXPECT_NE(table->findChild<QWidget *>(QStringLiteral("adminTable")), nullptr);
    // A table whose columns need more than 700 pixels is cards below what they need.
    const QList<shared::MCol> wide{{QStringLiteral("A"), 3}, {QStringLiteral("B"), 2}, {QString(), 1, 470}};
    // Only columns without a fixed width count in flex units: 3 + 2 = 5. The third column adds its
    // 470 pixels and its weight of 1 is ignored.
    EXPECT_EQ(AdminTable::cardsBelow(wide), 470 + 5 * AdminTable::kFlexUnit);
    // A single column of 44 pixels needs far less than the general limit, so the limit applies as
    // the lower bound.
    EXPECT_EQ(AdminTable::cardsBelow({{QStringLiteral("A"), 1, 44}}), AdminTable::kCardsBelow);
    // Every column fixed: the first labelled one leads the card.
    EXPECT_EQ(AdminTable::mainColumn({{QString(), 1, 44}, {QStringLiteral("Oferta"), 1, 70}}), 1);

    filters->setGeometry(0, 220, 500, 200);
    ASSERT_TRUE(waitUntil([filters] { return filters->showsDropdowns(); }));
    const QList<AdminDropdown *> dropdowns = filters->findChildren<AdminDropdown *>();
    ASSERT_EQ(dropdowns.size(), 3);
    // Two dropdowns share a row of 500 pixels: 246 + 246 leaves a gap of 8. The third has no
    // neighbour and takes the whole width.
    EXPECT_EQ(dropdowns[0]->width(), 246);
    EXPECT_EQ(dropdowns[1]->width(), 246);
    EXPECT_EQ(dropdowns[2]->width(), 500);
    // The positions confirm the rows: the second dropdown lies to the right of the first, and the
    // third lies below it.
    EXPECT_TRUE(waitUntil(
        [&] { return dropdowns[2]->y() > dropdowns[0]->y() && dropdowns[1]->x() > dropdowns[0]->x(); }));
    EXPECT_FALSE(dropdowns[0]->isMarked());
}

// With batches of 500, 1001 addresses make 500 + 500 + 1. The single one left over shows that the
// remainder is neither dropped nor added to a full batch.
TEST_F(AdminPageTest, MailGoesInBatchesOf500InOrderAndTheToastCountsWhatWasQueued)
{
    AdminPage *page = open();
    QStringList addresses;
    for (int i = 0; i < 1001; ++i)
        addresses << QStringLiteral("p%1@x.co").arg(i);
    // Without this the `admin_overview` call of the first load would be counted as well, and the
    // check at the end could not tell that the page loaded again.
    m_net.clearRequests();
    // The answer has to wait in the queue before `email` is called, because that call opens the
    // form.
    DialogSeam::answerNext(mailForm());
    page->email(addresses, QStringLiteral("custom"), QStringLiteral("Përshëndetje,\n\n"));
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("E-maili u dërgua te 1001 marrës"));
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("E-mail · 1001 marrës")});
    const QList<Json> sent = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0]["p_emails"].size(), 500u);
    EXPECT_EQ(sent[1]["p_emails"].size(), 500u);
    // The numbering starts at 0, so the batches hold p0 to p499, p500 to p999 and p1000 alone.
    // Together with the first entry of the second batch this pins the order as well as the sizes.
    EXPECT_EQ(sent[2]["p_emails"], Json::array({"p1000@x.co"}));
    EXPECT_EQ(sent[1]["p_emails"][0], "p500@x.co");
    // A mail without button and link sends null for both, not an empty string.
    EXPECT_TRUE(sent[0]["p_button"].is_null());
    EXPECT_TRUE(sent[0]["p_link"].is_null());
    EXPECT_EQ(sent[0]["p_audience"], "custom");
    // The page loaded again after the sending.
    EXPECT_TRUE(waitUntil([this] { return calls(QStringLiteral("admin_overview")).size() == 1; }));
}

// Works on the real form with no queued answer, because the point is what happens inside it: a bad
// link must keep the form open with its input, and the corrected one must then be sent from the
// same form.
TEST_F(AdminPageTest, AMailWithALinkTheServiceWouldRefuseStaysInItsFormWithTheLinkMarked)
{
    AdminPage *page = open();
    m_net.clearRequests();
    page->email({QStringLiteral("ana@x.co")}, QStringLiteral("custom"), QString());
    shared::MDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    // Finds an input by its field key and yields null when the form has no such field; the
    // assertion below covers the keys before they are used, apart from `button`.
    const auto line = [&](const char *key) {
        return dialog->findChild<QLineEdit *>(QStringLiteral("field_") + QLatin1String(key));
    };
    auto *body = dialog->findChild<QPlainTextEdit *>(QStringLiteral("field_body"));
    ASSERT_TRUE(line("subject") && line("link") && body);
    line("subject")->setText(QStringLiteral("Oferta e verës"));
    body->setPlainText(QStringLiteral("Përshëndetje {name},\nJu ftojmë."));
    QTest::keyClicks(line("button"), QStringLiteral("Hape"));
    QTest::keyClicks(line("link"), QStringLiteral("javascript:alert(1)"));
    QTest::mouseClick(dialog->findChild<shared::MButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    // There is no event to wait for when nothing should happen. The pause gives a closing dialog
    // or a request time to show up, so that the checks below mean something.
    QTest::qWait(50);

    EXPECT_TRUE(dialog->isVisible()) << "the form stays open";
    EXPECT_TRUE(shared::isMarkedInvalid(line("link")));
    EXPECT_FALSE(shared::isMarkedInvalid(line("subject")));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("formError"))->text(),
              QStringLiteral("Lidhja duhet të jetë adresë interneti me http:// ose https://."));
    // A refused save must not cost the operator the text already written, so the untouched fields
    // are compared with what was entered.
    EXPECT_EQ(line("subject")->text(), QStringLiteral("Oferta e verës"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("Përshëndetje {name},\nJu ftojmë."));
    EXPECT_TRUE(calls(QStringLiteral("admin_send_email")).isEmpty()) << "nothing was sent";
    EXPECT_TRUE(toast().isEmpty()) << "no raw refusal";
    // The subject and the button stop where the service does.
    line("button")->insert(QString(300, QLatin1Char('x')));
    // `insert` respects the field's maximum length just as typing does. The 4 letters already
    // there and 300 more would make 304, and the field stops at 200.
    EXPECT_EQ(line("button")->text().size(), 200);
    line("button")->setText(QStringLiteral("Hape"));

    line("link")->setText(QStringLiteral("https://mirovel.example/oferta"));
    // Saves the same dialog a second time; the earlier refusal must not have left it unusable.
    QTest::mouseClick(dialog->findChild<shared::MButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("E-maili u dërgua te 1 marrës"));
    const QList<Json> sent = calls(QStringLiteral("admin_send_email"));
    // Exactly one call in total, so the first attempt did not go out late either.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["p_link"], "https://mirovel.example/oferta");
    EXPECT_EQ(sent[0]["p_subject"], "Oferta e verës");
}

// The length is held back while typing, so a title that is too long never becomes an error on
// saving. 300 characters go in and 200 remain.
TEST_F(AdminPageTest, APushTitleStopsWhereTheServiceDoes)
{
    AdminPage *page = open();
    page->push({QStringLiteral("c1")}, QStringLiteral("picked"));
    shared::MDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("field_title"));
    ASSERT_TRUE(title);
    title->insert(QString(300, QLatin1Char('t')));
    EXPECT_EQ(title->text().size(), 200);
    // The dialog may be deleted once it closes. The guarded pointer then turns null, where the raw
    // one would dangle in the wait below.
    const QPointer<shared::MDialog> shown(dialog);
    QTest::mouseClick(dialog->findChild<shared::MButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_TRUE(calls(QStringLiteral("admin_send_push")).isEmpty());
}

// Of five entries, the empty one and the one without an at sign are dropped and the exact repeat
// counts once. The last differs from the first only in a capital letter and is kept, which makes
// 2.
TEST_F(AdminPageTest, OnlyAddressesWithAnAtSignGoAndEachOnce)
{
    AdminPage *page = open();
    DialogSeam::dismissNext();
    page->email({QStringLiteral("a@x.co"), QString(), QStringLiteral("x"), QStringLiteral("a@x.co"),
                 QStringLiteral("A@x.co")},
                QStringLiteral("custom"), QString());
    // An empty queue shows that the dialog has come up and taken its dismissal. Checking earlier
    // could pass only because nothing had happened yet.
    ASSERT_TRUE(waitUntil([] { return !DialogSeam::hasAnswers(); }));
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("E-mail · 2 marrës")});
    EXPECT_TRUE(calls(QStringLiteral("admin_send_email")).isEmpty());

    page->email({QStringLiteral("x"), QString()}, QStringLiteral("custom"), QString());
    // With no usable address left, `email` reports at once, so the toast is read without waiting.
    // The count of asked dialogs stays at 1 because no form opens.
    EXPECT_EQ(toast(), QStringLiteral("Asnjë adresë e-mail"));
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(DialogSeam::asked().size(), 1);
    // A push to no company asks nothing.
    page->push({}, QStringLiteral("picked"));
    EXPECT_EQ(DialogSeam::asked().size(), 1);
}

// 1200 addresses would need three batches of 500, 500 and 200. The second is refused, so the third
// is never tried and the toast names the 500 that did go.
TEST_F(AdminPageTest, ASendingCutShortSaysHowFarItGotAndReloads)
{
    AdminPage *page = open();
    QStringList addresses;
    for (int i = 0; i < 1200; ++i)
        addresses << QStringLiteral("p%1@x.co").arg(i);
    // The two replies for the same call are used in the order they were queued: the first batch
    // succeeds and the second fails.
    m_net.answer(200, Json{{"queued", 500}}, 1, QStringLiteral("admin_send_email"));
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("admin_send_email"),
                 QStringLiteral("Internal error"));
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm());
    page->email(addresses, QStringLiteral("custom"), QString());
    ASSERT_TRUE(toasted());
    EXPECT_TRUE(toastIsError());
    // The operator sees the shared failure text first and never the service's raw error code.
    EXPECT_TRUE(toast().startsWith(kFailure) && !toast().contains(QStringLiteral("internal")))
        << toast().toStdString();
    EXPECT_TRUE(toast().contains(QStringLiteral("500 marrës"))) << toast().toStdString();
    EXPECT_EQ(calls(QStringLiteral("admin_send_email")).size(), 2);
    // Part of the mail is out, so the page has to load again even though the action failed. An
    // action that fails before anything is done does not reload.
    EXPECT_TRUE(waitUntil([this] { return calls(QStringLiteral("admin_overview")).size() == 1; }));
}

TEST_F(AdminPageTest, AFailingActionToastsTheSharedTextWithTheErrorAndReloadsNothing)
{
    AdminPage *page = open();
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("admin_send_push"),
                 QStringLiteral("Internal error"));
    m_net.clearRequests();
    FormValues values;
    values.insert(QStringLiteral("title"), QStringLiteral("Titull"));
    values.insert(QStringLiteral("body"), QStringLiteral("Tekst"));
    DialogSeam::answerNext(values);
    page->push({QStringLiteral("c1")}, QStringLiteral("picked"));
    ASSERT_TRUE(toasted());
    // Nothing went through, so the toast is the shared text alone, with no count added as there is
    // after a partial sending.
    EXPECT_EQ(toast(), kFailure);
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("Njoftim push · 1 kompani")});
    // Gives a reload time to appear before its absence is checked.
    QTest::qWait(50);
    EXPECT_TRUE(calls(QStringLiteral("admin_overview")).isEmpty());
}

TEST_F(AdminPageTest, CompaniesTickedAndHiddenByTheSearchCountOnlyWhenShown)
{
    // A company registered at 23:59 yesterday: never "Sot", however near.
    const QDateTime lateYesterday(m_now.date().addDays(-1), QTime(23, 59));
    // The extra company goes in before the page opens, making five with the four of the sample.
    onStore([lateYesterday](backend::Store &store) {
        return backend::insertRow(
            store, QStringLiteral("companies"),
            Json{{"name", "Vonë Sh.p.k."},
                 {"created_at", backend::Store::timestampText(lateYesterday).toStdString()}});
    });
    // At 680 the table shows cards, so ticking is tested there; the tick buttons keep their names
    // by row and column.
    AdminPage *page = open(680, AdminSection::companies);
    auto *table = find<AdminTable>(QStringLiteral("companiesTable"));
    ASSERT_TRUE(table->showsCards());
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(text(QStringLiteral("companiesCaption")),
              QStringLiteral("5 kompani · zgjidh me ☐ për mesazh vetëm te disa"));
    // Newest first: Dritare (2 h), Vonë (yesterday), Xham Plus, Dyer & Dritare Leka, Alumin Kosova.
    find<shared::MButton>(QStringLiteral("adminCell_0_0"))->click();
    ASSERT_TRUE(waitUntil(
        [this] { return text(QStringLiteral("companiesCaption")) == QStringLiteral("1 e zgjedhur"); }));
    // Row 2 is Xham Plus. The first tick is on Dritare, so the search below can hide one ticked
    // company and keep the other.
    find<shared::MButton>(QStringLiteral("adminCell_2_0"))->click();
    ASSERT_TRUE(waitUntil(
        [this] { return text(QStringLiteral("companiesCaption")) == QStringLiteral("2 të zgjedhura"); }));
    EXPECT_EQ(page->state().pickedCompanies.size(), 2);

    auto *search = find<QLineEdit>(QStringLiteral("adminSearch"));
    QTest::keyClicks(search, QStringLiteral("xham"));
    // The search hides Dritare, so the caption falls from 2 to 1. Captions, buttons and sending
    // count only the ticked companies that are on view.
    ASSERT_TRUE(waitUntil(
        [this] { return text(QStringLiteral("companiesCaption")) == QStringLiteral("1 e zgjedhur"); }));
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("companiesEmail"))->text(), QStringLiteral("E-mail (1)"));
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("companiesPush"))->text(), QStringLiteral("Push (1)"));
    EXPECT_TRUE(find<shared::MButton>(QStringLiteral("companiesClear"))->isVisible());
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("companiesEmail"))->click();
    ASSERT_TRUE(toasted());
    ASSERT_EQ(calls(QStringLiteral("admin_send_email")).size(), 1);
    EXPECT_EQ(calls(QStringLiteral("admin_send_email"))[0]["p_audience"], "picked");
    // Only the visible ticked company gets the mail. Writing to the hidden one as well would reach
    // somebody the operator cannot see in the list.
    EXPECT_EQ(calls(QStringLiteral("admin_send_email"))[0]["p_emails"], Json::array({"besnik@xhamplus.al"}));
    // Sending makes the page load again, so the test waits for that and then looks the search
    // field up afresh instead of keeping the old pointer.
    ASSERT_TRUE(loaded(page));

    // Every ticked company hidden: nothing to write to, and the selection can still be cleared.
    search = find<QLineEdit>(QStringLiteral("adminSearch"));
    search->setText(QStringLiteral("kosova"));
    ASSERT_TRUE(waitUntil(
        [this] { return text(QStringLiteral("companiesCaption")) == QStringLiteral("0 të zgjedhura"); }));
    // With no recipients left both buttons are disabled but still show their count of 0. The
    // button for clearing has to stay usable, or hidden ticks could not be removed.
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("companiesEmail"))->isEnabled());
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("companiesPush"))->isEnabled());
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("companiesEmail"))->text(), QStringLiteral("E-mail (0)"));
    find<shared::MButton>(QStringLiteral("companiesClear"))->click();
    ASSERT_TRUE(waitUntil([page] { return page->state().pickedCompanies.isEmpty(); }));
    // Once nothing is ticked the caption goes back to counting the companies shown, which is 1
    // because the search text is still in the field.
    EXPECT_EQ(text(QStringLiteral("companiesCaption")),
              QStringLiteral("1 kompani · zgjidh me ☐ për mesazh vetëm te disa"));

    // The registration filter: 7 days, then today.
    search = find<QLineEdit>(QStringLiteral("adminSearch"));
    search->clear();
    auto *dropdown = find<QWidget>(QStringLiteral("companiesFilters"))->findChild<AdminDropdown *>();
    ASSERT_NE(dropdown, nullptr);
    // The filter is set in the page's state, and `refreshSection` applies it directly, so the
    // caption can be read at once. Of the five companies the three newest fall within 7 days.
    page->state().companyDays = 7;
    page->refreshSection();
    EXPECT_EQ(text(QStringLiteral("companiesCaption")),
              QStringLiteral("3 kompani · zgjidh me ☐ për mesazh vetëm te disa"));
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("companiesEmail"))->click();
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("admin_send_email")).size() == 1; }));
    // With nothing ticked the mail goes to the companies the filter leaves, and the audience
    // records that filter, with 7 days written as `7d`.
    EXPECT_EQ(calls(QStringLiteral("admin_send_email"))[0]["p_audience"], "filter:all:7d");
    ASSERT_TRUE(toasted());
    ASSERT_TRUE(loaded(page));
    page->state().companyDays = 1;
    page->refreshSection();
    // A value of 1 means today's date and not the last 24 hours: the company from 23:59 yesterday
    // is less than a day old and still falls out, leaving only Dritare.
    EXPECT_EQ(find<AdminTable>(QStringLiteral("companiesTable"))->rowCount(), 1);
    EXPECT_TRUE(find<AdminDropdown>(QStringLiteral("adminPick_0"))->isMarked());
}

// Runs the same correction with three inputs. Only an address that still differs after trimming
// and lowercasing counts as fixed; that changes both the recorded audience and the wording of the
// mail.
TEST_F(AdminPageTest, StuckSignUpCorrectionsAreCorrectionsOnlyWhenTheAddressReallyChanged)
{
    struct Case
    {
        const char *name;
        QString typed;
        const char *audience;
        const char *inBody;
    };
    // The second case differs from the stored address only by capitals and surrounding spaces, so
    // it must give the same result as the unchanged one. The third body names the old and the new
    // address.
    const std::vector<Case> cases{
        {"unchanged", QStringLiteral("klaudia.m@gmail.com"), "confirmed", "E konfirmuam llogarinë tuaj"},
        {"case_only", QStringLiteral(" Klaudia.M@Gmail.com "), "confirmed", "E konfirmuam llogarinë tuaj"},
        {"different", QStringLiteral("klaudia.marku@gmail.com"), "confirmed:fixed",
         "(klaudia.m@gmail.com), prandaj kodi nuk ju erdhi. E rregulluam në klaudia.marku@gmail.com"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(1200, AdminSection::stuck);
        m_net.clearRequests();
        // The scripted reply returns the address in the trimmed, lowercase form that the request
        // is expected to carry.
        m_net.answer(QStringLiteral("admin_confirm_signup"), Json(c.typed.trimmed().toLower().toStdString()));
        m_net.answer(QStringLiteral("admin_send_email"), Json{{"queued", 1}});
        FormValues values;
        values.insert(QStringLiteral("email"), c.typed);
        DialogSeam::answerNext(values);
        // Newest first: klaudia (3 h), gent (2 d), north-west-office (8 d); the pencil is column 6.
        emit find<AdminTable>(QStringLiteral("stuckTable"))->buttonTapped(0, 6);
        ASSERT_TRUE(toasted());
        EXPECT_EQ(toast(), QStringLiteral("U konfirmua dhe iu dërgua e-maili"));
        const QList<Json> confirms = calls(QStringLiteral("admin_confirm_signup"));
        ASSERT_EQ(confirms.size(), 1);
        EXPECT_EQ(confirms[0]["p_email"], c.typed.trimmed().toLower().toStdString());
        const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
        ASSERT_EQ(mails.size(), 1);
        EXPECT_EQ(mails[0]["p_audience"], c.audience);
        EXPECT_NE(mails[0]["p_body"].get<std::string>().find(c.inBody), std::string::npos)
            << mails[0]["p_body"].get<std::string>();
        EXPECT_EQ(mails[0]["p_subject"], "Llogaria juaj në Mirovel është gati");
        EXPECT_EQ(mails[0]["p_button"], "Hyr në Mirovel");
        // Clears the dialog record and queue, so that one case cannot leak into the next.
        DialogSeam::reset();
    }
}

TEST_F(AdminPageTest, ACorrectedAddressTheServiceCouldNotMailStaysInItsFormMarked)
{
    open(1200, AdminSection::stuck);
    m_net.clearRequests();
    emit find<AdminTable>(QStringLiteral("stuckTable"))->buttonTapped(0, 6);
    shared::MDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    auto *email = dialog->findChild<QLineEdit *>(QStringLiteral("field_email"));
    ASSERT_TRUE(email);
    // The address has an at sign but no dot in its domain. That would pass the loose filter for
    // recipients, while this form refuses it.
    email->setText(QStringLiteral("klaudia.m@gmail"));
    QTest::mouseClick(dialog->findChild<shared::MButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(shared::isMarkedInvalid(email));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("formError"))->text(),
              l10n::currentS().emailInvalid());
    // The check comes before the confirmation call, so a bad address leaves the sign-up as it was.
    EXPECT_TRUE(calls(QStringLiteral("admin_confirm_signup")).isEmpty());
    const QPointer<shared::MDialog> shown(dialog);
    QTest::mouseClick(dialog->findChild<shared::MButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
}

TEST_F(AdminPageTest, CancellingAnyStuckSignUpDialogCallsNothing)
{
    open(1200, AdminSection::stuck);
    m_net.clearRequests();
    auto *table = find<AdminTable>(QStringLiteral("stuckTable"));
    // Columns 5, 6 and 7 confirm, correct and delete, in the order of the first three titles
    // expected below. The signal is emitted directly, so no cell has to be clicked.
    for (int column : {5, 6, 7}) {
        SCOPED_TRACE(column);
        DialogSeam::dismissNext();
        emit table->buttonTapped(0, column);
        // Each dialog must be finished before the next tap, or the following dismissal could be
        // queued while the previous question is still open.
        ASSERT_TRUE(waitUntil([] { return !DialogSeam::hasAnswers(); }));
    }
    // Confirming all is a yes or no question, so it is declined with `false` instead of being
    // dismissed.
    DialogSeam::answerNext(false);
    find<shared::MButton>(QStringLiteral("stuckConfirmAll"))->click();
    ASSERT_TRUE(waitUntil([] { return !DialogSeam::hasAnswers(); }));
    EXPECT_EQ(DialogSeam::asked(), (QStringList{QStringLiteral("Të konfirmohet llogaria?"),
                                                QStringLiteral("Ndrysho e-mailin dhe konfirmo"),
                                                QStringLiteral("Të fshihet regjistrimi?"),
                                                QStringLiteral("Të konfirmohen 2 llogari?")}));
    QTest::qWait(50);
    // Any recorded request is a failure, whatever its path, and naming the path shows which dialog
    // acted in spite of being cancelled.
    for (const backend::Request &request : m_net.requests())
        ADD_FAILURE() << request.path.toStdString();
}

// 499 new sign-ups and the 2 unconfirmed ones of the sample make 501, one more than a batch holds.
TEST_F(AdminPageTest, ConfirmingMoreThan500SendsTheMailInBatches)
{
    onStore([now = m_now](backend::Store &store) {
        for (int i = 0; i < 499; ++i)
            backend::insertRow(
                store, QStringLiteral("auth_users"),
                Json{{"email", QStringLiteral("late%1@x.co").arg(i).toStdString()},
                     {"created_at", backend::Store::timestampText(now.addSecs(-60)).toStdString()}});
        return Json();
    });
    open(1200, AdminSection::stuck);
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("stuckConfirmAll"))->text(),
              QStringLiteral("Konfirmoji vetë (501)"));
    m_net.clearRequests();
    // The count of -1 keeps the reply in force for every call; a reply for one call would not
    // cover the 501 confirmations.
    m_net.answer(QStringLiteral("admin_confirm_signup"), Json("someone@x.co"), -1);
    m_net.answer(QStringLiteral("admin_send_email"), Json{{"queued", 1}}, -1);
    DialogSeam::answerNext(true);
    find<shared::MButton>(QStringLiteral("stuckConfirmAll"))->click();
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("501 llogari u konfirmuan"));
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("Të konfirmohen 501 llogari?")});
    // Confirmations go out one per account, while the mail afterwards is grouped into 500 + 1.
    EXPECT_EQ(calls(QStringLiteral("admin_confirm_signup")).size(), 501);
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0]["p_emails"].size(), 500u);
    EXPECT_EQ(mails[1]["p_emails"].size(), 1u);
    EXPECT_EQ(mails[0]["p_audience"], "confirmed");
}

// The first account is confirmed and the second refused. The first one must still get its mail,
// since its confirmation is already done.
TEST_F(AdminPageTest, AConfirmationThatFailsPartWayStillMailsThoseConfirmed)
{
    open(1200, AdminSection::stuck);
    m_net.clearRequests();
    m_net.answer(200, Json("klaudia.m@gmail.com"), 1, QStringLiteral("admin_confirm_signup"));
    m_net.refuse(409, QStringLiteral("several_signups"), 1, QStringLiteral("admin_confirm_signup"),
                 QStringLiteral("Several"));
    m_net.answer(QStringLiteral("admin_send_email"), Json{{"queued", 1}});
    DialogSeam::answerNext(true);
    find<shared::MButton>(QStringLiteral("stuckConfirmAll"))->click();
    ASSERT_TRUE(toasted());
    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(toast().startsWith(kFailure) && !toast().contains(QStringLiteral("several_signups")))
        << toast().toStdString();
    // The toast adds how many accounts were confirmed to the shared failure text, so the operator
    // knows the work is half done.
    EXPECT_TRUE(toast().contains(QStringLiteral("U konfirmua 1 llogari"))) << toast().toStdString();
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["p_emails"], Json::array({"klaudia.m@gmail.com"}));
}

// The list holds 3 sign-ups: 2 unconfirmed and 1 confirmed without a company. Button counts follow
// the filtered rows and not the whole list.
TEST_F(AdminPageTest, StuckFiltersCountAndNarrowTheButtons)
{
    AdminPage *page = open(1200, AdminSection::stuck);
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("stuckEmailUnconfirmed"))->text(),
              QStringLiteral("E-mail të pakonfirmuarve (2)"));
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("stuckEmailNoCompany"))->text(),
              QStringLiteral("E-mail atyre pa kompani (1)"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("adminChip_0_2"))->property("text").toString(),
              QStringLiteral("U kemi shkruar · 2"));
    // The chip says that 2 have been written to, so asking for those not written to leaves 3 - 2 =
    // 1 row.
    page->state().stuckMailed = QStringLiteral("none");
    page->refreshSection();
    EXPECT_EQ(find<AdminTable>(QStringLiteral("stuckTable"))->rowCount(), 1);
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("stuckConfirmAll"))->text(),
              QStringLiteral("Konfirmoji vetë (1)"));
    // The row without a company is filtered out, so its button has nobody left to write to.
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("stuckEmailNoCompany"))->isEnabled());
    page->state().stuckDays = 1;
    page->state().stuckMailed = QStringLiteral("sent");
    page->refreshSection();
    // When the two filters together leave nothing, the table is hidden and a text takes its place;
    // both widgets still exist.
    EXPECT_FALSE(find<AdminTable>(QStringLiteral("stuckTable"))->isVisible());
    EXPECT_TRUE(find<shared::MLabel>(QStringLiteral("stuckEmpty"))->isVisible());
}

TEST_F(AdminPageTest, MessagesWriteToAllCompaniesAndToTypedAddresses)
{
    open(1200, AdminSection::messages);
    EXPECT_EQ(text(QStringLiteral("messagesAllCaption")), QStringLiteral("Të gjitha kompanitë · 4"));
    EXPECT_EQ(find<AdminTable>(QStringLiteral("messagesLog"))->rowCount(), 2);
    m_net.clearRequests();
    FormValues typed;
    // Commas, spaces, line breaks and semicolons all separate addresses. Four are typed and the
    // last repeats the first, which leaves 3 in their typed order.
    typed.insert(QStringLiteral("to"), QStringLiteral("a@x.co, b@x.co\n; c@x.co a@x.co"));
    // Two dialogs follow each other, first the recipients and then the mail, so their answers are
    // queued in that order.
    DialogSeam::answerNext(typed);
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("messagesWrite"))->click();
    ASSERT_TRUE(toasted());
    EXPECT_EQ(DialogSeam::asked(),
              (QStringList{QStringLiteral("Marrësit"), QStringLiteral("E-mail · 3 marrës")}));
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["p_emails"], Json::array({"a@x.co", "b@x.co", "c@x.co"}));
    EXPECT_EQ(mails[0]["p_audience"], "custom");
}

TEST_F(AdminPageTest, AiCostsAndLoginsShowWhatTheInsightsHold)
{
    // Replaces the whole insights reply with round figures that can be checked by hand, and keeps
    // it for later loads too.
    m_net.answer(
        QStringLiteral("admin_insights"),
        Json{{"ai_month", 0.4},
             {"ai_total", {{"calls", 300}, {"cost", 1.5}, {"input", 1500}, {"output", 1499}}},
             {"ai_by_company", Json::array({Json{{"name", "Dritare"}, {"calls", 3}, {"cost", 0.061}}})},
             {"ai_people", Json::array({Json{{"email", "b@x.co"}, {"ai_calls", 2}, {"ai_cost", 0.2}}})},
             {"opens", Json::array({Json{{"email", "a@x.co"},
                                         {"platform", "windows"},
                                         {"user_agent", "Mirovel"},
                                         {"created_at", "not a time"}}})}},
        -1);
    AdminPage *page = open(1200, AdminSection::aiCosts);
    // Reads the figure of a tile by its name. A missing tile gives an empty string, so the
    // comparison fails instead of the test crashing.
    auto value = [this](const char *tile) {
        auto *kpi = find<QWidget>(QLatin1String(tile));
        return kpi ? kpi->findChild<shared::MLabel *>(QStringLiteral("kpiValue"))->text() : QString();
    };
    EXPECT_EQ(value("aiMonth"), QStringLiteral("$0.40"));
    EXPECT_EQ(value("aiTotal"), QStringLiteral("$1.50"));
    // Tokens are rounded to the nearest thousand: 1500 becomes 2k and 1499 becomes 1k.
    EXPECT_EQ(value("aiTokens"), QStringLiteral("2k / 1k"));
    // $1.50 over 300 calls is $0.005 a call, shown in cents as 0.50.
    EXPECT_EQ(value("aiAverage"), QStringLiteral("0.50 ¢"));
    EXPECT_EQ(find<AdminTable>(QStringLiteral("aiByCompany"))->rowCount(), 1);
    // The people who read something, as the service lists them.
    EXPECT_EQ(find<AdminTable>(QStringLiteral("aiByUser"))->rowCount(), 1);
    page->select(AdminSection::logins);
    ASSERT_TRUE(waitUntil([this] { return find<AdminTable>(QStringLiteral("loginsList")) != nullptr; }));
    // The entry's time cannot be parsed, yet its row must still be listed.
    EXPECT_EQ(find<AdminTable>(QStringLiteral("loginsList"))->rowCount(), 1);
}

TEST_F(AdminPageTest, ContactsAreAnsweredOneByOne)
{
    open(1200, AdminSection::contacts);
    // The cards are numbered from 0, so these two checks together mean exactly two enquiries.
    ASSERT_NE(find<QWidget>(QStringLiteral("contact_1")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("contact_2")), nullptr);
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm(QStringLiteral("Mirovel · kërkesa juaj")));
    find<QWidget>(QStringLiteral("contact_0"))
        ->findChild<shared::MButton *>(QStringLiteral("contactAnswer"))
        ->click();
    ASSERT_TRUE(toasted());
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("E-mail · 1 marrës")});
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    // Answering the first card writes to that sender alone, and the audience marks the mail as a
    // reply to an enquiry.
    EXPECT_EQ(mails[0]["p_emails"], Json::array({"arben@pvc-arbeni.al"}));
    EXPECT_EQ(mails[0]["p_audience"], "contact");
}

// The words come from visitors of the website, so the card has to show them letter by letter and
// never interpret them as formatting.
TEST_F(AdminPageTest, AWebsiteEnquiryShowsItsWordsAsWritten)
{
    const QString words = test::markup();
    onStore([words](backend::Store &store) {
        // Without a condition the update reaches every enquiry, so whichever one comes first
        // carries the words, both as name and as message.
        store.exec(QStringLiteral("UPDATE site_contacts SET name = ?, message = ?"), {words, words});
        return Json();
    });
    open(1200, AdminSection::contacts);
    QWidget *card = find<QWidget>(QStringLiteral("contact_0"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(test::showsAsWritten(card->findChild<QLabel *>(QStringLiteral("contactMessage")), words));
    // A `QLabel` left on its default format renders text that looks like markup. Checking every
    // label in the card also covers the name and any label added later.
    for (const QLabel *label : card->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(AdminPageTest, MarketLeadsComeFromTheServiceWithThoseOnMirovelFirst)
{
    onStore([](backend::Store &store) {
        backend::insertRow(store, QStringLiteral("leads"),
                           Json{{"uin", "810001"}, {"name", "Ariani PVC"}, {"email", "info@ariani.com"}});
        backend::insertRow(store, QStringLiteral("leads"),
                           Json{{"uin", "810002"}, {"name", "Zeka Alumin"}, {"city", "Pejë"}});
        return Json();
    });
    onStore([](backend::Store &store) {
        // The business number equals the `uin` of the second lead, and that match is what marks
        // the lead as already on Mirovel and moves it to the top.
        store.exec(QStringLiteral("UPDATE companies SET business_no = '810002' WHERE name = 'Xham Plus'"));
        return Json();
    });
    open(1200, AdminSection::market);
    // The sample's five leads and these two; the company's lead first.
    ASSERT_TRUE(waitUntil([this] {
        // The table may not exist yet while the section loads, so the pointer is tested before the
        // rows are counted.
        auto *table = find<AdminTable>(QStringLiteral("leadsTable"));
        return table && table->rowCount() == 7;
    }));
    QAbstractItemModel *model = find<AdminTable>(QStringLiteral("leadsTable"))->table()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Zeka Alumin"));
    EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("Në Mirovel"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Alu Dardania"));
    EXPECT_EQ(model->index(1, 5).data().toString(), QStringLiteral("I shkruar"));
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Ariani PVC"));
    // This lead was stored with only a number, a name and an address for mail, so the column has
    // nothing to show and gets a dash.
    EXPECT_EQ(model->index(2, 2).data().toString(), QStringLiteral("–"));
}

// Follows a post and the automatic switch from the page into the store, then leaves the section to
// see that its timer goes with it.
TEST_F(AdminPageTest, TheSocialPublisherReadsTheServiceAndItsTimerEndsWithTheSection)
{
    onStore([this](backend::Store &store) {
        backend::insertRow(
            store, QStringLiteral("social_posts"),
            Json{{"id", "p-1"},
                 {"title", "Dritare për dimër"},
                 {"due_at", backend::Store::timestampText(m_now.addDays(1).toUTC()).toStdString()},
                 {"to_fb", true}});
        return Json();
    });
    AdminPage *page = open(1200, AdminSection::social);
    // The row's widget is named after the post's id, so its appearance shows that the seeded post
    // was read from the service.
    ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("social-p-1")) != nullptr; }));
    EXPECT_NE(find<QTimer>(QStringLiteral("socialTimer")), nullptr);

    // The operator's writes go through the service's rules for the publisher's columns.
    DialogSeam::answerNext(true);
    // Turning the switch on asks for confirmation, which is why a yes was queued just before the
    // click.
    QTest::mouseClick(find<QWidget>(QStringLiteral("adminSection_social"))
                          ->findChild<shared::MSwitch *>(QStringLiteral("socialAuto")),
                      Qt::LeftButton);
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("Postimi automatik u ndez."));
    ASSERT_TRUE(waitUntil([this] {
        return text(QStringLiteral("socialAutoText")).startsWith(QStringLiteral("Postimet dalin"));
    }));
    tapRow(find<QWidget>(QStringLiteral("social-p-1")));
    QAbstractButton *skip = nullptr;
    ASSERT_TRUE(waitUntil([&skip] {
        // The post opens in a window of its own, so the button is searched for in all top-level
        // windows. The assignment inside the condition is intended: it hands the found button to
        // the outer `skip`.
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((skip = top->findChild<QAbstractButton *>(QStringLiteral("socialSkip"))))
                return true;
        return false;
    }));
    skip->click();
    // Reads the stored values instead of the page's texts, which proves that the writes arrived
    // and were accepted.
    const auto stored = [this] {
        return onStore([](backend::Store &store) {
            return Json{{"status", backend::selectRowBy(store, QStringLiteral("social_posts"),
                                                        QStringLiteral("id"), "p-1")["status"]},
                        {"auto", backend::selectRows(store, QStringLiteral("social_account"),
                                                     QStringLiteral("1 = 1"))[0]["auto_publish"]}};
        });
    };
    // The write is still on its way after the click, so the store is read again until the new
    // status is there.
    EXPECT_TRUE(waitUntil([&stored] { return stored()["status"] == "skipped"; }));
    EXPECT_EQ(stored()["auto"], true);
    page->select(AdminSection::overview);
    // A timer that outlived its section would go on firing for widgets that are no longer shown.
    EXPECT_TRUE(waitUntil([this] { return find<QTimer>(QStringLiteral("socialTimer")) == nullptr; }));
}

} // namespace
} // namespace mirovel::features::back_office
