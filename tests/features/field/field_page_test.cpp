/*
 * Tests the agenda of visits: grouping by local day, the status buttons, rights by role, the names
 * on the cards and the form for a visit. Visits are written to the store with times given in local
 * time and stored in UTC, and a page with a fixed clock is opened on them. Cards are found by the
 * visit's id, so a test can follow one visit from its row to the screen and back. DialogSeam
 * answers a form in advance without a user; where no answer is waiting, the real dialog opens and
 * the test works its fields. Time zone and seam are process-wide, so SetUp and TearDown set and
 * restore them around each test.
 */
#include "../support/company_fixture.h"
#include "backend/crypto.h"
#include "features/field/field_page.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdlib>
#include <ctime>

namespace mirovel::features::field {
namespace {

using mirovel::test::CompanyFixture;
using shared::DialogSeam;
using shared::LoaderView;

/** The agenda in Tirana's time zone, the clock standing at 28.03.2026 23:30: the clocks go
 *  forward that night. */
class FieldPageTest : public CompanyFixture
{
protected:
    // The zone is set before the base builds anything that could use local time. tzset() is needed
    // because the C library keeps the zone it has read and does not look at TZ again by itself.
    void SetUp() override
    {
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Tirane");
        tzset();
        CompanyFixture::SetUp();
        DialogSeam::reset();
    }
    void TearDown() override
    {
        // A refusal or an answer left over by a test that ended early must not reach the next one,
        // so both are cleared before the base takes the fixture down.
        m_net.reset();
        DialogSeam::reset();
        CompanyFixture::TearDown();
        // qgetenv gives a null array when the variable was not set. Then it is removed again,
        // because an empty TZ is not the same as none.
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }

    // 23:30 local is 22:30 UTC. Adding 24 hours would give 00:30 on the 30th, since the 29th has
    // 23 hours, so a page that steps by hours instead of calendar days would skip tomorrow.
    static QDateTime now() { return QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::LocalTime); }

    // Puts the role on a copy of the company. Unlike a plain wait for the end of loading, this
    // accepts a loaded page only, so a failed read shows up here.
    FieldPage *open(engine::RoleSet role = engine::roles::Owner)
    {
        app::Company company = m_company;
        company.role = role;
        auto *page = showPage(new FieldPage(*m_repo, company, [] { return now(); }), 1200, 900);
        EXPECT_TRUE(waitUntil([page] { return page->loader()->state() == LoaderView::State::loaded; }));
        return page;
    }

    // The state alone is not enough: it may still be "loaded" from the earlier read. The number of
    // reads of the visits has to rise as well.
    void reloadAndWait(FieldPage *page)
    {
        const int reads = visitReads();
        page->loader()->reload();
        EXPECT_TRUE(waitUntil(
            [&] { return visitReads() > reads && page->loader()->state() == LoaderView::State::loaded; }));
    }

    int visitReads() const { return tableReads(QStringLiteral("visits")); }

    // Turns a local time in March 2026 into the UTC text the store holds. The offset changes on
    // the 29th: at(27, 10) gives 09:00 UTC, at(29, 10, 30) gives 08:30 UTC.
    static std::string at(int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime)
            .toUTC()
            .toString(Qt::ISODateWithMs)
            .toStdString();
    }

    // The id is made here, so the caller can find the card, which is named "visit_" plus the id. A
    // visit without a kind becomes an installation; one without a status counts as planned.
    QString visit(Json values)
    {
        const QString id = backend::crypto::uuidV4();
        values["id"] = id.toStdString();
        if (!values.contains("kind"))
            values["kind"] = "installation";
        insertRow(QStringLiteral("visits"), values);
        return id;
    }

    // Reads the row from the store, so a test can tell what was written from what the page shows.
    Json storedVisit(const QString &id)
    {
        return onStore([id](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("visits"), QStringLiteral("id"),
                                        id.toStdString());
        });
    }

    QWidget *card(const QString &id) { return find<QWidget>(QStringLiteral("visit_") + id); }

    // Null means that either the card or the child is missing. A test that expects a child to be
    // absent should therefore make sure of the card first.
    template <typename T> T *inCard(const QString &id, const char *name)
    {
        QWidget *c = card(id);
        return c ? c->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    // The text comes from the "shownText" property of the widget. An empty string stands for a
    // missing card or line, so this can be polled while a reload replaces the cards.
    QString line(const QString &id)
    {
        QWidget *c = card(id);
        QWidget *text = c ? c->findChild<QWidget *>(QStringLiteral("visitLine")) : nullptr;
        return text ? text->property("shownText").toString() : QString();
    }

    /** The day headers in the order shown. */
    QStringList days(FieldPage *page)
    {
        // Relies on the headers being direct children of the content, in the order they were
        // added. While there is no content the list is empty, so a wait on it goes on.
        QStringList shown;
        const QWidget *content = page->loader()->content();
        if (!content)
            return shown;
        for (QObject *child : content->children())
            if (auto *label = qobject_cast<shared::MLabel *>(child);
                label && label->objectName().startsWith(QStringLiteral("fieldDay_")))
                shown << label->text();
        return shown;
    }

    // The result of the wait is dropped. When no dialog turns up the pointer stays null, and the
    // callers assert on it.
    shared::MDialog *openDialog()
    {
        shared::MDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    QByteArray m_oldTz;
};

TEST_F(FieldPageTest, DaysAreLocalCalendarDaysAcrossTheClockChange)
{
    // Four visits on four neighbouring days around the clock's 28th: a planned one already past,
    // one today, one just after the clock change, and a done one.
    const QString yesterday = visit(Json{{"starts_at", at(27, 10)}, {"ends_at", at(27, 12)}});
    const QString today = visit(Json{{"starts_at", at(28, 12)}});
    const QString tomorrow = visit(Json{{"starts_at", at(29, 10, 30)}, {"kind", "measurement"}});
    visit(Json{{"starts_at", at(26, 9)}, {"status", "done"}});
    FieldPage *page = open();

    // Upcoming: the past planned visit first, done ones left out.
    EXPECT_EQ(days(page), (QStringList{QStringLiteral("FRIDAY, 27.03.2026"),
                                       QStringLiteral("TODAY · SATURDAY, 28.03.2026"),
                                       QStringLiteral("TOMORROW · SUNDAY, 29.03.2026")}));
    // Today's header stands out by its colour, the other days use the weaker one.
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("fieldDay_2026-03-28"))->role(), theme::ColorRole::accent);
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("fieldDay_2026-03-29"))->role(), theme::ColorRole::ink3);
    // Stored as 08:30 UTC and shown as 10:30, so the summer offset of the 29th is used and not
    // that of the current day. Without ends_at there is no end label at all.
    EXPECT_EQ(inCard<QLabel>(tomorrow, "visitTime")->text(), "10:30");
    EXPECT_EQ(inCard<QLabel>(tomorrow, "visitEnd"), nullptr);
    EXPECT_EQ(inCard<QLabel>(yesterday, "visitEnd")->text(), "12:00");
    EXPECT_EQ(inCard<shared::MChip>(today, "visitStatus")->text(), "Planned");
    EXPECT_TRUE(card(today) != nullptr);

    // Done: from the latest day back.
    page->setTab(1);
    EXPECT_TRUE(waitUntil([&] { return days(page) == QStringList{QStringLiteral("THURSDAY, 26.03.2026")}; }));
    // The last tab holds planned and done visits together, four days in all, and begins with the
    // oldest.
    page->setTab(2);
    EXPECT_TRUE(waitUntil([&] { return days(page).size() == 4; }));
    EXPECT_EQ(days(page).first(), QStringLiteral("THURSDAY, 26.03.2026"));
}

TEST_F(FieldPageTest, StartAndFinishWriteTheStatusAndReload)
{
    // The status decides the one button a card offers: a planned visit can be started, one on the
    // way can be finished.
    const QString planned = visit(Json{{"starts_at", at(29, 9)}});
    const QString onTheWay = visit(Json{{"starts_at", at(29, 11)}, {"status", "on_the_way"}});
    open();
    ASSERT_TRUE(inCard<shared::MButton>(planned, "visitStart"));
    EXPECT_EQ(inCard<shared::MButton>(planned, "visitFinish"), nullptr);
    ASSERT_TRUE(inCard<shared::MButton>(onTheWay, "visitFinish"));
    EXPECT_EQ(inCard<shared::MChip>(onTheWay, "visitStatus")->text(), "On the way");

    QTest::mouseClick(inCard<shared::MButton>(planned, "visitStart"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return storedVisit(planned)["status"] == "in_progress"; }));
    // The write and the reload are two steps. The stored status alone does not mean that the card
    // has been rebuilt with its new button.
    EXPECT_TRUE(waitUntil([&] { return inCard<shared::MButton>(planned, "visitFinish") != nullptr; }));
    EXPECT_EQ(toast(), "Saved");
    // Starting a visit must not set the time of completion; that belongs to finishing it.
    EXPECT_TRUE(storedVisit(planned)["completed_at"].is_null());

    QTest::mouseClick(inCard<shared::MButton>(onTheWay, "visitFinish"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return storedVisit(onTheWay)["status"] == "done"; }));
    const Json done = storedVisit(onTheWay);
    // The time comes from the page's clock, so it equals now() exactly. QDateTime compares
    // moments, so the UTC text from the store and the local time can be equal.
    EXPECT_EQ(QDateTime::fromString(QString::fromStdString(done["completed_at"].get<std::string>()),
                                    Qt::ISODateWithMs),
              now());
    // Done visits leave the Upcoming tab.
    EXPECT_TRUE(waitUntil([&] { return card(onTheWay) == nullptr; }));
}

TEST_F(FieldPageTest, ARefusedStatusChangeSaysSoAndChangesNothing)
{
    const QString planned = visit(Json{{"starts_at", at(29, 9)}});
    open();
    // Set after open(), so the refusal meets the write and not the page's first read.
    m_net.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("/visits"));
    QTest::mouseClick(inCard<shared::MButton>(planned, "visitStart"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return toast() == "Something went wrong. Please try again."; }));
    EXPECT_EQ(storedVisit(planned)["status"], "planned");
}

TEST_F(FieldPageTest, RolesOutsideTheCrewSeeTheAgendaReadOnly)
{
    const QString planned = visit(Json{{"starts_at", at(29, 9)}});
    for (const engine::RoleSet role : {engine::roles::Production, engine::roles::Accountant}) {
        SCOPED_TRACE(role);
        FieldPage *page = open(role);
        EXPECT_FALSE(page->canEdit());
        EXPECT_EQ(find<shared::MButton>(QStringLiteral("fieldNew")), nullptr);
        // Asserted before the button is looked for, because inCard() would also give null if the
        // whole card were missing.
        ASSERT_TRUE(card(planned));
        EXPECT_EQ(inCard<shared::MButton>(planned, "visitStart"), nullptr);
        QTest::mouseClick(card(planned), Qt::LeftButton);
        // That something does not happen cannot be polled for, so a dialog is given a moment to
        // appear before its absence counts.
        QTest::qWait(100);
        EXPECT_EQ(m_window->findChild<shared::MDialog *>(), nullptr);
    }
    for (const engine::RoleSet role : {engine::roles::Sales, engine::roles::Field, engine::roles::Admin}) {
        SCOPED_TRACE(role);
        FieldPage *page = open(role);
        EXPECT_TRUE(page->canEdit());
        EXPECT_NE(find<shared::MButton>(QStringLiteral("fieldNew")), nullptr);
    }
}

TEST_F(FieldPageTest, AnUpcomingVisitShowsBehindALongHistory)
{
    // 1200 done visits, six hours apart, cover 300 days from January to October 2024. All lie
    // before the upcoming one, so a read that took the oldest rows first and stopped at a limit
    // would miss it. They go in with one call to the store to keep the test quick.
    onStore([company = m_company.id](backend::Store &store) {
        for (int i = 0; i < 1200; ++i) {
            const QDateTime start =
                QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 3600 * 6);
            backend::insertRow(store, QStringLiteral("visits"),
                               Json{{"id", backend::crypto::uuidV4().toStdString()},
                                    {"company_id", company.toStdString()},
                                    {"kind", "service"},
                                    {"status", "done"},
                                    {"starts_at", start.toString(Qt::ISODateWithMs).toStdString()}});
        }
        return Json();
    });
    const QString upcoming = visit(Json{{"starts_at", at(30, 9)}});
    open();
    EXPECT_TRUE(card(upcoming) != nullptr);
    const backend::Request *read = nullptr;
    // Without a break the loop ends on the last read of the visits, which is the one that filled
    // the page just opened.
    for (const backend::Request &request : m_net.requests())
        if (request.path.endsWith(QStringLiteral("/visits")))
            read = &request;
    ASSERT_TRUE(read);
    // The page must ask for the three unfinished statuses, so the long history is left out by the
    // query itself and not after it has arrived.
    EXPECT_EQ(read->queryValue(QStringLiteral("status")).value_or(QString()),
              QStringLiteral("in.(\"planned\",\"on_the_way\",\"in_progress\")"));
}

TEST_F(FieldPageTest, CardsNameTheCrewAndTheFormOffersActiveMembersOnly)
{
    auto other = std::make_unique<client::Client>(m_net, nullptr);
    const QString goneId = mirovel::test::waitFor(other->signUp(QStringLiteral("gone@example.com"),
                                                                QString::fromLatin1(kPassword),
                                                                Json{{"full_name", "Genti Hoxha"}}))
                               .session->userId();
    // The membership is inactive: the name must still be found for the card, but must not be
    // offered in the form.
    insertRow(QStringLiteral("memberships"),
              Json{{"user_id", goneId.toStdString()}, {"role", "field"}, {"is_active", false}});
    const data::Customer ana = mirovel::test::waitFor(
        m_repo->saveCustomer(Json{{"name", "Ana"},
                                  {"phone", "044 1"},
                                  {"address", "Rr. A"},
                                  {"city", QString::fromUtf8("Prishtinë").toStdString()}},
                             std::nullopt));
    // The second assignee is an id that no member has. It must drop out of the card's line instead
    // of showing as a raw id or a gap.
    const QString id = visit(Json{{"starts_at", at(29, 9)},
                                  {"customer_id", ana.id.toStdString()},
                                  {"address", "Rr. A"},
                                  {"assignees", {goneId.toStdString(), "nobody"}},
                                  {"notes", "Sill shkallët"}});
    FieldPage *page = open();
    EXPECT_EQ(inCard<QWidget>(id, "visitTitle")->property("shownText").toString(),
              QString::fromUtf8("Installation · Ana"));
    EXPECT_EQ(line(id), QString::fromUtf8("Rr. A · 044 1 · Genti Hoxha"));

    // The form: active members only.
    DialogSeam::dismissNext();
    page->edit(storedVisit(id));
    // The first form is dismissed by the seam. Its answer has to be used up before the next edit()
    // call, or it would close that form too and no real dialog would open.
    EXPECT_TRUE(waitUntil([] { return !DialogSeam::hasAnswers(); }));
    page->edit(storedVisit(id));
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *crew = dialog->findChild<QComboBox *>(QStringLiteral("field_assignee"));
    ASSERT_TRUE(crew);
    QStringList offered;
    for (int i = 0; i < crew->count(); ++i)
        offered << crew->itemText(i);
    // "Unassigned" comes first, followed by the fixture's own user, who is the one active member.
    EXPECT_EQ(offered, (QStringList{"Unassigned", "Test"}));
    dialog->reject();
}

TEST_F(FieldPageTest, AVisitOfSomeoneWhoLeftTheTeamSaysNobodyGoesAndTheOfficeAssignsSomeone)
{
    auto other = std::make_unique<client::Client>(m_net, nullptr);
    const QString leaverId = mirovel::test::waitFor(other->signUp(QStringLiteral("leaver@example.com"),
                                                                  QString::fromLatin1(kPassword),
                                                                  Json{{"full_name", "Besa Krasniqi"}}))
                                 .session->userId();
    insertRow(QStringLiteral("memberships"),
              Json{{"user_id", leaverId.toStdString()}, {"role", "field"}, {"is_active", true}});
    const data::Customer ana =
        mirovel::test::waitFor(m_repo->saveCustomer(Json{{"name", "Ana"}}, std::nullopt));
    const QString tomorrow = visit(Json{{"kind", "measurement"},
                                        {"customer_id", ana.id.toStdString()},
                                        {"starts_at", at(29, 9)},
                                        {"assignees", {leaverId.toStdString()}}});
    // A finished visit with the same person, to show that the record of who went is kept.
    const QString done =
        visit(Json{{"starts_at", at(27, 9)}, {"status", "done"}, {"assignees", {leaverId.toStdString()}}});
    FieldPage *page = open();
    EXPECT_EQ(line(tomorrow), "Besa Krasniqi");

    mirovel::test::waitFor(m_repo->removeMember(leaverId));
    // Removing the member clears the person from the visit still ahead, while the done one keeps
    // its entry.
    EXPECT_EQ(storedVisit(tomorrow)["assignees"], Json::array()) << "the store names nobody";
    EXPECT_EQ(storedVisit(done)["assignees"], Json::array({leaverId.toStdString()})) << "who went stays";
    // The removal goes through the repo and not through the page, so the page has to read again
    // before its line can change.
    reloadAndWait(page);
    EXPECT_TRUE(waitUntil([&] { return line(tomorrow) == "Unassigned"; })) << line(tomorrow).toStdString();

    // "Who goes" opens on nobody, and the office picks someone.
    page->edit(storedVisit(tomorrow));
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *crew = dialog->findChild<QComboBox *>(QStringLiteral("field_assignee"));
    ASSERT_TRUE(crew);
    EXPECT_EQ(crew->currentText(), "Unassigned");
    const int test = crew->findText(QStringLiteral("Test"));
    ASSERT_GE(test, 0);
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so code that
    // listens to that signal needs the emit that follows.
    crew->setCurrentIndex(test);
    emit crew->activated(test); // as a choice in the list gives it
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    // The form shows a name, but what is stored is a list with the user's id.
    EXPECT_TRUE(waitUntil(
        [&] { return storedVisit(tomorrow)["assignees"] == Json::array({m_userId.toStdString()}); }));
    EXPECT_TRUE(waitUntil([&] { return line(tomorrow) == "Test"; })) << line(tomorrow).toStdString();
}

TEST_F(FieldPageTest, AMeasurementWithoutACustomerRecordIsNamedByItsContact)
{
    const data::Customer ana =
        mirovel::test::waitFor(m_repo->saveCustomer(Json{{"name", "Ana"}, {"phone", "044 1"}}, std::nullopt));
    struct Case
    {
        const char *name;
        Json values;
        const char *title;
        const char *line;
    };
    // The customer record wins for both name and phone; the contact fills in when there is none,
    // with the spaces around the name removed. With neither, a dash stands in the title. Parts
    // without a value are left out of the line together with their separator, so the second case
    // starts with the phone.
    const std::vector<Case> cases{
        {"the contact written in the field",
         {{"contact_name", " Arben Krasniqi "}, {"contact_phone", "049 555 111"}, {"address", "Rr. B"}},
         "Measurement · Arben Krasniqi",
         "Rr. B · 049 555 111 · Unassigned"},
        {"a customer record comes first",
         {{"customer_id", ana.id.toStdString()}, {"contact_name", "Someone"}, {"contact_phone", "049 9"}},
         "Measurement · Ana",
         "044 1 · Unassigned"},
        {"neither", {{"address", "Rr. C"}}, "Measurement · –", "Rr. C · Unassigned"},
    };
    QStringList ids;
    int hour = 8;
    // Takes a copy of the case, because kind and start are added to the values and cases is const.
    for (Case c : cases) {
        c.values["kind"] = "measurement";
        // The visits start at 8, 9 and 10 o'clock on the same day, so no two share a time.
        c.values["starts_at"] = at(29, hour++);
        ids << visit(c.values);
    }
    open();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[std::size_t(i)].name);
        EXPECT_EQ(inCard<QWidget>(ids[i], "visitTitle")->property("shownText").toString(),
                  QString::fromUtf8(cases[std::size_t(i)].title));
        EXPECT_EQ(line(ids[i]), QString::fromUtf8(cases[std::size_t(i)].line));
    }
}

TEST_F(FieldPageTest, ANewVisitIsStoredFromTheFormAndARefusalBringsTheFormBack)
{
    const data::Customer ana = mirovel::test::waitFor(m_repo->saveCustomer(
        Json{{"name", "Ana"}, {"address", "Rr. A"}, {"city", QString::fromUtf8("Prishtinë").toStdString()}},
        std::nullopt));
    FieldPage *page = open();
    shared::FormValues values;
    values.insert(QStringLiteral("kind"), QStringLiteral("measurement"));
    values.insert(QStringLiteral("customer_id"), ana.id);
    values.insert(QStringLiteral("date"), QDate(2026, 3, 29));
    values.insert(QStringLiteral("time"), QStringLiteral("7:30"));
    values.insert(QStringLiteral("hours"), 1.5);
    values.insert(QStringLiteral("assignee"), QString());
    // An empty address together with a chosen customer: the stored visit is expected to carry the
    // customer's address and city instead.
    values.insert(QStringLiteral("address"), QVariant());
    values.insert(QStringLiteral("notes"), QStringLiteral("Thirr para"));

    // Refused: the error toast, then the form again with what was typed.
    m_net.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("/visits"));
    // The seam hands these values in as if they had been typed and saved. The refused write then
    // brings up a real dialog, as no second answer is waiting.
    DialogSeam::answerNext(values);
    page->edit();
    shared::MDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = m_window->findChild<shared::MDialog *>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    EXPECT_EQ(DialogSeam::asked(), QStringList{"New visit"});
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("field_time"))->text(), "7:30");
    // The number 1.5 comes back as text with a decimal comma, in the way the user would type it.
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("field_hours"))->text(), "1,5");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit *>(QStringLiteral("field_notes"))->toPlainText(),
              "Thirr para");
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("field_customer_id"))->currentText(), "Ana");

    // A time of the wrong shape keeps the form open.
    for (const char *typed : {"24:00", "7.30", "07:5"}) {
        // The first has an hour beyond 23, the second the wrong separator, the third a single
        // digit for the minutes. A single digit for the hour is fine, as 7:30 shows.
        SCOPED_TRACE(typed);
        auto *time = dialog->findChild<QLineEdit *>(QStringLiteral("field_time"));
        time->setText(QString::fromLatin1(typed));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("formSave")), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("formError"))->text(),
                  "Time must look like 09:30.");
        EXPECT_TRUE(dialog->isVisible());
    }
    dialog->findChild<QLineEdit *>(QStringLiteral("field_time"))->setText(QStringLiteral("7:30"));
    // The refusal was meant for one request and is used up, so this save goes through.
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    // Exactly one row: the refused attempt must not have left a visit behind.
    EXPECT_TRUE(waitUntil(
        [&] { return mirovel::test::waitFor(m_repo->rows(QStringLiteral("visits"))).size() == 1; }));

    const Json rows = mirovel::test::waitFor(m_repo->rows(QStringLiteral("visits")));
    ASSERT_EQ(rows.size(), 1u);
    const Json &row = rows[0];
    // 7:30 local on the 29th is 05:30 UTC, because summer time already holds. The 1.5 hours typed
    // become 90 minutes, so the visit ends at 9:00 local.
    const QDateTime start(QDate(2026, 3, 29), QTime(7, 30), Qt::LocalTime);
    EXPECT_EQ(
        QDateTime::fromString(QString::fromStdString(row["starts_at"].get<std::string>()), Qt::ISODateWithMs),
        start);
    EXPECT_EQ(
        QDateTime::fromString(QString::fromStdString(row["ends_at"].get<std::string>()), Qt::ISODateWithMs),
        start.addSecs(90 * 60));
    EXPECT_EQ(row["status"], "planned");
    EXPECT_EQ(row["address"], QString::fromUtf8("Rr. A, Prishtinë").toStdString());
    // No assignee is stored as an empty list, not as a list with an empty id in it.
    EXPECT_EQ(row["assignees"], Json::array());
    EXPECT_EQ(row["created_by"], m_userId.toStdString());
    EXPECT_EQ(row["notes"], "Thirr para");
    const QString id = QString::fromStdString(row["id"].get<std::string>());
    EXPECT_TRUE(waitUntil([&] { return card(id) != nullptr; }));

    // Delete from the form, at once.
    DialogSeam::answerNext(shared::FormValues::deleteMarker());
    page->edit(row);
    EXPECT_TRUE(
        waitUntil([&] { return mirovel::test::waitFor(m_repo->rows(QStringLiteral("visits"))).empty(); }));
    // The form of an existing visit is titled by its kind, where the form for a new one said "New
    // visit".
    EXPECT_EQ(DialogSeam::asked().last(), "Measurement");
}

TEST_F(FieldPageTest, AFailedReadForTheFormSaysSo)
{
    FieldPage *page = open();
    // The form reads the members when it is opened, so a refusal set after the page has loaded
    // hits that read. The form must then stay away, because it could not offer who goes.
    m_net.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("/memberships"));
    page->edit();
    EXPECT_TRUE(waitUntil([&] { return toast() == "Something went wrong. Please try again."; }));
    EXPECT_EQ(m_window->findChild<shared::MDialog *>(), nullptr);
}

} // namespace
} // namespace mirovel::features::field
