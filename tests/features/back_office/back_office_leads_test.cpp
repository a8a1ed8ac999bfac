/*
 * Drives the leads section of the back office through its widgets over an in-memory backend, and
 * checks what it shows, mails and marks; the last test covers the link helpers without a window. A
 * test fills m_fake first and then calls open(), which hands the section a copy. From then on the
 * calls are read through m_backend, which points at that copy. Dialog answers are queued at
 * DialogSeam before the tap that asks for them. A batch passes through sendEmail() and then
 * mark(), and a later leads() returns the marked leads with emailed_at set.
 */
#include "../../support/shown_toast.h"
#include "../../support/widget_window.h"
#include "client/errors.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_links.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_view.h"
#include "features/back_office/leads_backend.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/toast.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTableView>
#include <stdexcept>

namespace mirovel::features::back_office {
namespace {

using shared::DialogSeam;
using shared::FormValues;

/** The service's side of the leads, in memory: the list, every mail call and every marking, with
 *  failures on request. Marked leads carry emailed_at in the next list. */
class FakeLeads : public LeadsBackend
{
public:
    QCoro::Task<Json> leads() override
    {
        // Counted before the failure is thrown, so open() sees a refused load as a load too.
        ++loads;
        if (!listFailure.isEmpty())
            throw client::BackendError(403, QStringLiteral("not_operator"), listFailure);
        Json copy = list; // co_return would move a member away
        co_return copy;
    }
    QCoro::Task<> mark(QStringList uins) override
    {
        marks << uins;
        // Changes the stored list itself, so the marking shows only once the section calls leads()
        // again. A uin that matches no lead is still recorded in marks.
        for (Json &lead : list)
            if (uins.contains(QString::fromStdString(lead.value("uin", std::string()))))
                lead["emailed_at"] = "2026-12-15T10:00:00Z";
        co_return;
    }
    QCoro::Task<Json> sendEmail(Json params) override
    {
        // Recorded before the failure check: a failing call stays in mails. With failingMail = 2
        // the second call throws and mails.size() is 2 afterwards. The size is at least 1 here, so
        // 0 never matches.
        mails << params;
        if (mails.size() == failingMail)
            throw std::runtime_error("rate_limit: too many mails");
        co_return Json{{"queued", params["p_emails"].size()}};
    }

    QStringList batchSizes() const
    {
        // Recipients of each call in call order, a failed one included: 1234 addresses give 500,
        // 500, 234.
        QStringList sizes;
        for (const Json &mail : mails)
            sizes << QString::number(mail["p_emails"].size());
        return sizes;
    }
    QStringList marked() const
    {
        // The uins of all mark() calls in one flat list, in call order; duplicates would stay
        // visible.
        QStringList all;
        for (const QStringList &uins : marks)
            all << uins;
        return all;
    }

    Json list = Json::array();
    QString listFailure;
    int loads = 0;
    QList<Json> mails;
    QList<QStringList> marks;
    /** The mail call (counted from 1) that fails; 0 for none. */
    int failingMail = 0;
};

// A lead as the service lists it: without a company and with a null emailed_at it counts as
// unwritten. Tests overwrite single keys for the other states.
Json lead(const char *uin, const char *name, Json email, Json city = nullptr)
{
    return Json{{"uin", uin},   {"name", name},       {"email", std::move(email)}, {"city", std::move(city)},
                {"owners", {}}, {"company", nullptr}, {"emailed_at", nullptr}};
}

class AdminLeadsTest : public ::testing::Test
{
protected:
    // One minute keeps a toast on screen while a test waits and then reads it.
    void SetUp() override { shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(60000)); }
    void TearDown() override
    {
        // Queued answers and the launcher live outside the fixture and would reach the next test.
        // A test's launcher also refers to that test's local variables, so it must not stay
        // installed.
        DialogSeam::reset();
        setAdminLauncher({});
    }

    /** The section over the fake's list, loaded. */
    void open(int width = 1100)
    {
        // The section gets a copy of m_fake, so the list, listFailure and failingMail must be set
        // before open(). Later changes to m_fake have no effect on it.
        auto backend = std::make_unique<FakeLeads>(m_fake);
        // Taken before the ownership moves on to the section; the calls of the section are read
        // through this pointer.
        m_backend = backend.get();
        m_window = std::make_unique<test::WidgetWindow<AdminSectionView>>(
            QSize(width, 800), [&backend](QWidget *parent) {
                // Moves out of the captured backend, so this factory can make just one section.
                AdminSectionView *view =
                    leadsSection(std::move(backend), QStringLiteral("https://mirovel.app"));
                view->setParent(parent);
                return view;
            });
        // Passes for a failed load as well, since leads() counts before it throws. A failed ASSERT
        // here leaves open() only, not the test that called it.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return m_backend->loads > 0 && !m_window->shows("leadsProgress"); }));
    }

    QString text(const char *name) const
    {
        auto *label = m_window->find<shared::MLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString writeText() const { return m_window->find<shared::MButton>("leadsWrite")->text(); }
    int rows() const
    {
        // A table that isn't shown counts as 0 rows, so loops over rows() do nothing then.
        return m_window->shows("leadsTable") ? m_window->find<AdminTable>("leadsTable")->rowCount() : 0;
    }
    QString cell(int row, int column) const
    {
        auto *table = m_window->find<AdminTable>("leadsTable");
        // Read from the model, so a row outside the visible part of the table is found too.
        return table->table()->model()->index(row, column).data().toString();
    }
    void search(const QString &text) const
    {
        auto *field = m_window->find<QLineEdit>("adminSearch");
        ASSERT_NE(field, nullptr);
        // Replaces the whole former text; an empty text therefore takes the search filter away.
        field->setText(text);
    }
    /** Taps option `option` of pick `pick` and waits until the list shows the choice. */
    void choose(int pick, int option) const
    {
        // Pick 0 is the view and pick 1 the city: choose(1, 2) taps adminChip_1_2, which is Pejë
        // in the summary test.
        const QString name = QStringLiteral("adminChip_%1_%2").arg(pick).arg(option);
        auto *chip = m_window->window()->findChild<QAbstractButton *>(name);
        ASSERT_NE(chip, nullptr) << name.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton);
        // Runs the event loop for 20 ms, so that work queued by the click is done before the rows
        // are read.
        QTest::qWait(20);
    }
    QString toast() const { return test::shownToast(m_window->window())->currentMessage(); }
    bool toastIsError() const { return test::shownToast(m_window->window())->currentIsError(); }
    bool toasted() const
    {
        // True at once while an earlier toast still shows, so this suits the first toast of a
        // test. After a second action, wait for something else.
        return QTest::qWaitFor([this] { return !toast().isEmpty(); }, 10000);
    }

    static FormValues mailForm()
    {
        FormValues values;
        values.insert(QStringLiteral("subject"), QStringLiteral("Mirovel"));
        values.insert(QStringLiteral("body"), QStringLiteral("Përshëndetje,"));
        values.insert(QStringLiteral("button"), QStringLiteral("Shiko Mirovelën"));
        // A field left empty is an invalid QVariant; it reaches the service as a null p_link,
        // which the batch test checks.
        values.insert(QStringLiteral("link"), QVariant());
        return values;
    }

    FakeLeads m_fake;
    // Points into the section that m_window holds, so it is valid after open() and as long as that
    // window lives.
    FakeLeads *m_backend = nullptr;
    std::unique_ptr<test::WidgetWindow<AdminSectionView>> m_window;
};

TEST_F(AdminLeadsTest, SummaryCountsEveryLeadWhileSearchCityAndViewNarrowTheListAndTheButton)
{
    // "abc" stands in the second owner alone and "pvc jusufi" in the trade alone, so the search
    // cases show that both fields are read.
    Json abc = lead("1", "Dritare Jusufi", "info@jusufi.com", "Prishtinë");
    abc["owners"] = {"Agim Jusufi", "ABC Doo"};
    abc["trade"] = "PVC Jusufi";
    Json other = lead("2", "Xhami", "xhami@mail.com", "Pejë");
    // The one field of this lead with "abc" in it: finding it by that word shows that further
    // addresses are searched.
    other["other_emails"] = {"zyra@abc-xhami.com"};
    Json registered = lead("3", "Alumin Kosova", "a@alumin-ks.com", "Prishtinë");
    registered["company"] = "Alumin Kosova";
    Json written = lead("4", "Dyer Berisha", "dyer@berisha.com", "Ferizaj");
    written["emailed_at"] = "2026-12-01T09:00:00Z";
    // Has an e-mail text but no at-sign. The summary and the button count it all the same; it
    // drops out only when a mail is sent.
    Json noAt = lead("5", "Pa Adresë", "zyra.jone", nullptr);
    Json noEmail = lead("6", "Pa E-mail", nullptr, "Pejë");
    noEmail["phone"] = "+383 44 111 222";
    // Rows keep this order, so cell(row, …) below follows it: 0 is registered, 1 abc, 2 other, 3
    // written, 4 noAt and 5 noEmail.
    m_fake.list = Json::array({registered, abc, other, written, noAt, noEmail});
    open();

    EXPECT_EQ(
        text("leadsSummary"),
        QStringLiteral("Prodhues dritaresh dhe dyersh nga regjistri i bizneseve (ARBK): 6 biznese, 5 me "
                       "e-mail, 1 tashmë në Mirovel. Ata që janë në Mirovel dalin të parët. Kliko një "
                       "rresht për krejt të dhënat."));
    // The order of the reply; the state column; a missing city and phone show a dash.
    ASSERT_EQ(rows(), 6);
    // Columns are 0 name, 1 owners joined by commas, 2 city, 3 phone, 4 e-mail and 5 state.
    EXPECT_EQ(cell(0, 0), QStringLiteral("Alumin Kosova"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("Në Mirovel"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Agim Jusufi, ABC Doo"));
    EXPECT_EQ(cell(3, 5), QStringLiteral("I shkruar"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("–"));
    EXPECT_EQ(cell(5, 4), QStringLiteral("–"));
    EXPECT_EQ(cell(5, 3), QStringLiteral("+383 44 111 222"));
    // Unwritten with an e-mail text: abc, other and the address without an at-sign.
    EXPECT_EQ(writeText(), QStringLiteral("E-mail atyre pa u shkruar (3)"));

    struct Case
    {
        const char *name;
        QString search;
        // The option of the view pick: 0 all, 1 with e-mail, 2 not written, 3 on Mirovel.
        int show;
        int city; // the option of the city pick: 0 all, then the cities in order
        QStringList names;
        // The count expected in the button; at 0 the button must be disabled.
        int button;
    };
    // Cities in character order: Ferizaj, Pejë, Prishtinë.
    const QList<Case> cases{
        {"an owner",
         QStringLiteral("abc"),
         0,
         0,
         {QStringLiteral("Dritare Jusufi"), QStringLiteral("Xhami")},
         2},
        {"a trade name, trimmed",
         QStringLiteral("  pvc jusufi "),
         0,
         0,
         {QStringLiteral("Dritare Jusufi")},
         1},
        {"a phone", QStringLiteral("111 222"), 0, 0, {QStringLiteral("Pa E-mail")}, 0},
        {"with e-mail",
         QString(),
         1,
         0,
         {QStringLiteral("Alumin Kosova"), QStringLiteral("Dritare Jusufi"), QStringLiteral("Xhami"),
          QStringLiteral("Dyer Berisha"), QStringLiteral("Pa Adresë")},
         3},
        {"not written",
         QString(),
         2,
         0,
         {QStringLiteral("Dritare Jusufi"), QStringLiteral("Xhami"), QStringLiteral("Pa Adresë")},
         3},
        {"on Mirovel", QString(), 3, 0, {QStringLiteral("Alumin Kosova")}, 0},
        {"a city", QString(), 0, 3, {QStringLiteral("Alumin Kosova"), QStringLiteral("Dritare Jusufi")}, 1},
        {"a city and a search", QStringLiteral("abc"), 0, 2, {QStringLiteral("Xhami")}, 1},
    };
    // Each pass sets the search and both picks, so nothing of the case before stays in force.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        search(c.search);
        choose(0, c.show);
        choose(1, c.city);
        QStringList shown;
        for (int row = 0; row < rows(); ++row)
            shown << cell(row, 0);
        EXPECT_EQ(shown, c.names);
        // Counts the unwritten among the shown rows, not the rows. For Prishtinë two rows show but
        // the count is 1, as Alumin Kosova is on Mirovel already; "with e-mail" shows five and
        // counts 3.
        EXPECT_EQ(writeText(), QStringLiteral("E-mail atyre pa u shkruar (%1)").arg(c.button));
        EXPECT_EQ(m_window->find<shared::MButton>("leadsWrite")->isEnabled(), c.button > 0);
        // The summary counts all leads whatever the filters.
        EXPECT_TRUE(text("leadsSummary").contains(QStringLiteral(": 6 biznese, 5 me e-mail, 1 tashmë")));
    }
    // The city pick still stands at Pejë from the last case; no lead holds this word, so the list
    // is empty with or without it.
    search(QStringLiteral("asgjë"));
    EXPECT_TRUE(m_window->shows("leadsEmpty"));
    EXPECT_EQ(text("leadsEmpty"), QStringLiteral("Asnjë biznes."));
}

TEST_F(AdminLeadsTest, ThousandsOfRecipientsGoInBatchesOf500AndEachBatchIsMarked)
{
    // uins run from 1000 to 2233 and addresses from b0 to b1233, so an index tells the batch: b500
    // opens the second one. The uin is copied into the Json before the temporary string ends.
    for (int i = 0; i < 1234; ++i)
        m_fake.list.push_back(lead(std::to_string(1000 + i).c_str(), "Biznes",
                                   QStringLiteral("b%1@x.co").arg(i).toStdString()));
    open();
    // Queued before the tap, because the tap is what opens the form.
    DialogSeam::answerNext(mailForm());
    m_window->tap("leadsWrite");
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("E-maili u dërgua te 1234 marrës"));
    EXPECT_FALSE(toastIsError());
    // One form for the whole send: three batches must not ask three times.
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("E-mail · 1234 marrës")});
    EXPECT_EQ(m_backend->batchSizes(), (QStringList{"500", "500", "234"}));
    EXPECT_EQ(m_backend->mails[1]["p_emails"][0], "b500@x.co");
    const Json &first = m_backend->mails[0];
    EXPECT_EQ(first["p_audience"], "market");
    EXPECT_EQ(first["p_subject"], "Mirovel");
    EXPECT_EQ(first["p_button"], "Shiko Mirovelën");
    EXPECT_TRUE(first["p_link"].is_null());
    // An ASSERT, since the next lines index into marks. 1234 - 2 * 500 leaves 234 for the third
    // batch.
    ASSERT_EQ(m_backend->marks.size(), 3);
    EXPECT_EQ(m_backend->marks[2].size(), 234);
    EXPECT_EQ(m_backend->marks[0].first(), QStringLiteral("1000"));
    // Loaded again: every lead is written now.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return writeText() == QStringLiteral("E-mail atyre pa u shkruar (0)"); }));
    // One load by open() and one after the send. Checked after the wait above, since the new count
    // can only come from the second load.
    EXPECT_EQ(m_backend->loads, 2);
}

TEST_F(AdminLeadsTest, ASharedAddressIsMailedOnceButMarksBothAndAnAddressWithoutAtSignIsLeftOut)
{
    m_fake.list = Json::array({lead("11", "Një", "zyra@dyer.com"), lead("12", "Dy", "zyra@dyer.com"),
                               lead("13", "Tre", "zyra.dyer.com")});
    open();
    // The button counts leads with an e-mail text, so it says 3 although one distinct address can
    // be mailed.
    EXPECT_EQ(writeText(), QStringLiteral("E-mail atyre pa u shkruar (3)"));
    DialogSeam::answerNext(mailForm());
    m_window->tap("leadsWrite");
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("E-maili u dërgua te 1 marrës"));
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("E-mail · 1 marrës")});
    ASSERT_EQ(m_backend->mails.size(), 1);
    EXPECT_EQ(m_backend->mails[0]["p_emails"], Json::array({"zyra@dyer.com"}));
    // Marking goes by lead, not by address: both leads behind the one mail are marked, while 13
    // got none and stays out.
    EXPECT_EQ(m_backend->marked(), (QStringList{"11", "12"}));
    // The lead without an at-sign is still unwritten.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return writeText() == QStringLiteral("E-mail atyre pa u shkruar (1)"); }));
}

TEST_F(AdminLeadsTest, LeadsWithoutAnAddressWithAnAtSignAreNeitherAskedNorMarked)
{
    m_fake.list = Json::array({lead("13", "Tre", "zyra.dyer.com")});
    open();
    m_window->tap("leadsWrite");
    // Read straight after the tap without a wait: the refusal has to come before any form opens,
    // and no answer is queued for one.
    EXPECT_EQ(toast(), QStringLiteral("Asnjë adresë e-mail"));
    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(DialogSeam::asked().isEmpty());
    EXPECT_TRUE(m_backend->mails.isEmpty());
    EXPECT_TRUE(m_backend->marks.isEmpty());
}

TEST_F(AdminLeadsTest, AFailingSecondBatchLeavesTheFirstBatchMarkedAndSendsNoMore)
{
    for (int i = 0; i < 1100; ++i)
        m_fake.list.push_back(
            lead(std::to_string(i).c_str(), "Biznes", QStringLiteral("c%1@x.co").arg(i).toStdString()));
    // Set before open(), which copies m_fake. Of the batches of 500, 500 and 100 the second fails
    // and the third must not be tried.
    m_fake.failingMail = 2;
    open();
    DialogSeam::answerNext(mailForm());
    m_window->tap("leadsWrite");
    ASSERT_TRUE(toasted());
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(toast(), QStringLiteral(
                           "Nuk u dërgua: Diçka shkoi keq. Provoni përsëri. Më parë u dërgua te 500 marrës."))
        << "a failure's own text never shows";
    // The failed call is among the two, as the fake records a call before it throws.
    EXPECT_EQ(m_backend->mails.size(), 2);
    ASSERT_EQ(m_backend->marks.size(), 1);
    EXPECT_EQ(m_backend->marks[0].size(), 500);
    // uins start at 0, so the first batch ends with 499.
    EXPECT_EQ(m_backend->marks[0].last(), QStringLiteral("499"));
    // The list shows the written ones; the sending is over.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return writeText() == QStringLiteral("E-mail atyre pa u shkruar (600)"); }));
    EXPECT_TRUE(m_window->find<shared::MButton>("leadsWrite")->isEnabled());
    EXPECT_FALSE(m_window->find<shared::MButton>("leadsWrite")->isBusy());
}

TEST_F(AdminLeadsTest, AFailingFirstBatchMarksNothingAndACancelledFormSendsNothing)
{
    m_fake.list = Json::array({lead("1", "Një", "a@x.co")});
    m_fake.failingMail = 1;
    open();
    // The cancelled form comes first: it makes no mail call, so the send after it is call 1, the
    // one set to fail. It also leaves no toast that toasted() could mistake for the failure's.
    DialogSeam::dismissNext();
    m_window->tap("leadsWrite");
    // The answer is used up once the form has been asked; the 20 ms after it let the code behind
    // the form run before the test checks that nothing was sent.
    ASSERT_TRUE(QTest::qWaitFor([] { return !DialogSeam::hasAnswers(); }));
    QTest::qWait(20);
    EXPECT_TRUE(m_backend->mails.isEmpty());
    EXPECT_FALSE(m_window->find<shared::MButton>("leadsWrite")->isBusy());

    DialogSeam::answerNext(mailForm());
    m_window->tap("leadsWrite");
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("Nuk u dërgua: Diçka shkoi keq. Provoni përsëri."));
    EXPECT_TRUE(m_backend->marks.isEmpty());
    // With nothing sent the list can't have changed, so it isn't loaded a second time.
    EXPECT_EQ(m_backend->loads, 1);
}

TEST_F(AdminLeadsTest, AFailedLoadShowsItsErrorInPlaceOfTheSection)
{
    // Must not appear on the screen: the section words the 403 refusal itself.
    m_fake.listFailure = QStringLiteral("the back office is the operator's");
    open();
    EXPECT_TRUE(m_window->shows("leadsError"));
    EXPECT_EQ(text("leadsError"), QStringLiteral("Lista nuk u ngarkua: Roli juaj nuk e lejon këtë."))
        << "the refusal in words, never its code";
    EXPECT_FALSE(m_window->shows("leadsTable"));
    EXPECT_FALSE(m_window->shows("leadsWrite"));
}

TEST_F(AdminLeadsTest, TheDetailCallsThePhoneAndWritesToALeadAlreadyOnMirovel)
{
    Json registered = lead("810", "Alumin Kosova", "a@alumin-ks.com", "Prishtinë");
    // Differs from the lead's name, so the chip text below shows that the detail takes the
    // company's own name.
    registered["company"] = "Alumin Kosova Sh.p.k.";
    registered["phone"] = "+383 (44) 123-456";
    registered["established"] = "2011-03-04";
    registered["employees"] = 12;
    m_fake.list = Json::array({registered});
    open();
    // The launcher holds both variables by reference: it collects each URL, and changing handled
    // later changes its answer without a new launcher.
    QList<QUrl> launched;
    bool handled = true;
    setAdminLauncher([&](const QUrl &url) {
        launched << url;
        return handled;
    });
    // The list holds one lead, and this point of the viewport lies in its row.
    QTest::mouseClick(m_window->find<AdminTable>("leadsTable")->table()->view()->viewport(), Qt::LeftButton,
                      {}, QPoint(40, 20));
    auto *phone = static_cast<shared::MLink *>(nullptr);
    // The detail is built after the click, so the link is looked up again on each try until it is
    // visible.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        phone = m_window->window()->findChild<shared::MLink *>(QStringLiteral("leadPhone"));
        return phone && phone->isVisible();
    }));
    const auto facts = m_window->window()->findChildren<shared::MLabel *>();
    QStringList texts;
    for (const shared::MLabel *label : facts)
        texts << label->text();
    // The service's 2011-03-04 is shown as day, month, year.
    EXPECT_TRUE(texts.contains(QStringLiteral("04.03.2011")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12")));
    auto *chip = m_window->window()->findChild<shared::MChip *>(QStringLiteral("leadCompany"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Në Mirovel · Alumin Kosova Sh.p.k."));

    QTest::mouseClick(phone, Qt::LeftButton);
    ASSERT_EQ(launched.size(), 1);
    // Spaces, brackets and the hyphen go, the leading plus stays.
    EXPECT_EQ(launched[0].toString(), QStringLiteral("tel:+38344123456"));
    // Where the system has no handler, the number is copied and a toast says so.
    handled = false;
    QTest::mouseClick(phone, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("+38344123456"));
    EXPECT_TRUE(toast().contains(QStringLiteral("+38344123456")));

    // The button of the list leaves out a lead on Mirovel; the detail writes to it all the same.
    DialogSeam::answerNext(mailForm());
    QTest::mouseClick(m_window->window()->findChild<QAbstractButton *>(QStringLiteral("leadWrite")),
                      Qt::LeftButton);
    // Waits for the marking, not for a toast: the one about the copied number may still show.
    // Marking follows the mail, so mails[0] exists by then.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_backend->marks.isEmpty(); }));
    EXPECT_EQ(m_backend->marked(), QStringList{QStringLiteral("810")});
    EXPECT_EQ(m_backend->mails[0]["p_emails"], Json::array({"a@alumin-ks.com"}));
}

TEST(AdminLinksTest, OnlyWebAddressesAndDigitsOfPhonesLeaveTheApp)
{
    struct Case
    {
        QString address;
        bool web;
    };
    const QList<Case> cases{
        {QStringLiteral("https://www.facebook.com/mirovel/posts/1"), true},
        {QStringLiteral(" http://instagram.com/p/abc "), true},
        {QStringLiteral("HTTPS://cdn.example.com/a.jpg"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("ftp://example.com/a"), false},
        {QStringLiteral("smb://server/share"), false},
        {QStringLiteral("/relative/path.jpg"), false},
        {QStringLiteral("http://"), false},
        {QString(), false},
    };
    QList<QUrl> launched;
    setAdminLauncher([&](const QUrl &url) {
        launched << url;
        return true;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(!adminWebAddress(c.address).isEmpty(), c.web);
        // The list is shared by the cases; cleared here, its size tells whether this address
        // reached the launcher.
        launched.clear();
        EXPECT_EQ(adminOpen(c.address), c.web);
        EXPECT_EQ(launched.size(), c.web ? 1 : 0);
    }
    // There is no fixture here to take it away, and the lambda refers to the local list.
    setAdminLauncher({});

    EXPECT_EQ(adminPhoneLink(QStringLiteral("+383 44 123 456")).toString(),
              QStringLiteral("tel:+38344123456"));
    // Just the digits are kept, those behind ";ext=" included: 044, 123, 456 and 9 become
    // 0441234569, and no separator can add a parameter to the link.
    EXPECT_EQ(adminPhoneLink(QStringLiteral("044/123-456;ext=9?x")).toString(),
              QStringLiteral("tel:0441234569"));
    // Without a digit there is no link, even if a plus is there.
    EXPECT_TRUE(adminPhoneLink(QStringLiteral("s'ka")).isEmpty());
    EXPECT_TRUE(adminPhoneLink(QStringLiteral("+")).isEmpty());
}

} // namespace
} // namespace mirovel::features::back_office
