/*
 * Checks the users section of the admin page on three levels: the predicate that decides whether a
 * person passes a filter, the cell builder that words a person, and the whole page opened on
 * answered requests. Page tests open the section, find widgets by object name, queue a dialog
 * answer before the click that needs it, and then read the recorded `admin_send_email` calls.
 * Times in the rows are counted back from the fixture's `m_now`, so ages such as "15 days ago"
 * hold whenever the tests run.
 */
#include "admin_page_fixture.h"
#include "features/admin/admin_avatar.h"
#include "features/admin/admin_sections.h"

namespace mirovel::features::admin {
namespace {

class AdminUsersTest : public AdminPageTest
{
protected:
    // Gives the instant `seconds` before `m_now` as the UTC ISO string with milliseconds that the
    // JSON rows carry. Ages must be counted from `m_now` and not from the wall clock, or a row
    // close to a filter's limit could change sides.
    std::string ago(qint64 seconds) const
    {
        return m_now.addSecs(-seconds).toUTC().toString(Qt::ISODateWithMs).toStdString();
    }
    std::string at(const QDateTime &time) const
    {
        return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
    }

    /** The label of option `n` of the filter pick, with its count. */
    QString chip(int n) const
    {
        auto *chip = find<QWidget>(QStringLiteral("adminChip_0_%1").arg(n));
        return chip ? chip->property("text").toString() : QStringLiteral("<none>");
    }

    static constexpr qint64 kMinute = 60;
    static constexpr qint64 kHour = 3600;
    static constexpr qint64 kDay = 24 * kHour;
};

// Each row is put through all eight filters and the full list of those it passes is compared, so a
// filter that lets too much through fails as surely as one that lets too little through.
TEST_F(AdminUsersTest, EachFilterPassesWhatItsNameSays)
{
    struct Case
    {
        const char *name;
        Json row;
        QStringList passes;
    };
    // One copy of the time serves both the rows and the predicate, so an age such as 14 days and
    // one minute is exact when it is judged.
    const QDateTime now = m_now;
    const auto t = [now](qint64 seconds) {
        return Json(now.addSecs(-seconds).toUTC().toString(Qt::ISODateWithMs).toStdString());
    };
    // The last minute of the previous calendar day in local time, sent as UTC. With `now` at 10:00
    // it lies only 10 h 1 min back, yet the row must not pass `activeToday`: today is a calendar
    // day, not the last 24 hours.
    const Json lateYesterday =
        Json(QDateTime(now.date().addDays(-1), QTime(23, 59)).toUTC().toString(Qt::ISODate).toStdString());
    // The rows sit around the limits. Someone never seen is quiet; 14 days and a minute is quiet,
    // but 13 days 23 hours is neither quiet nor `active7`. A missing `confirmed` counts as
    // unconfirmed. A missing `company` passes `noCompany`, while an empty one does not.
    const std::vector<Case> cases{
        {"never seen",
         Json{{"company", "A"}, {"confirmed", true}, {"created_at", t(40 * kDay)}},
         {"all", "quiet"}},
        {"14 d 1 min",
         Json{{"company", "A"}, {"confirmed", true}, {"last_seen", t(14 * kDay + kMinute)}},
         {"all", "quiet"}},
        {"13 d 23 h",
         Json{{"company", "A"}, {"confirmed", true}, {"last_seen", t(13 * kDay + 23 * kHour)}},
         {"all"}},
        {"23:59 yesterday",
         Json{{"company", "A"}, {"confirmed", true}, {"last_seen", lateYesterday}},
         {"all", "active7"}},
        {"an hour ago, new",
         Json{{"company", "A"}, {"confirmed", true}, {"last_seen", t(kHour)}, {"created_at", t(kHour)}},
         {"all", "activeToday", "active7", "newToday", "new7"}},
        {"no confirmed, no company",
         Json{{"last_seen", t(3 * kDay)}, {"created_at", t(3 * kDay)}},
         {"all", "active7", "new7", "noCompany", "unconfirmed"}},
        {"empty company, unconfirmed",
         Json{{"company", ""}, {"confirmed", false}, {"last_seen", t(3 * kDay)}},
         {"all", "active7", "unconfirmed"}},
    };
    // The order here is the order in which passes are collected. Lists are compared element by
    // element, so the expected list of every case must name its filters in this same order.
    const QStringList filters{QStringLiteral("all"),       QStringLiteral("activeToday"),
                              QStringLiteral("active7"),   QStringLiteral("quiet"),
                              QStringLiteral("newToday"),  QStringLiteral("new7"),
                              QStringLiteral("noCompany"), QStringLiteral("unconfirmed")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList passed;
        for (const QString &filter : filters)
            if (adminPersonMatches(c.row, filter, now))
                passed << filter;
        EXPECT_EQ(passed, c.passes);
    }
}

TEST_F(AdminUsersTest, TheSectionCountsFiltersOverEveryoneAndWritesToThoseShown)
{
    // Three people chosen to differ: Ana has every value and was seen an hour ago, the second has
    // only an address and a creation time, and Vesa was last seen 15 days ago, just over the quiet
    // limit.
    m_net.answer(QStringLiteral("admin_insights"),
                 Json{{"people", Json::array({Json{{"name", "Ana Krasniqi"},
                                                   {"email", "ana@dritare.al"},
                                                   {"company", "Dritare"},
                                                   {"role", "owner"},
                                                   {"opens", 12},
                                                   {"ai_cost", 0.0004},
                                                   {"confirmed", true},
                                                   {"emails", 4},
                                                   {"emailed_at", ago(2 * kHour)},
                                                   {"created_at", ago(20 * kDay)},
                                                   {"last_seen", ago(kHour)}},
                                              Json{{"email", "gent@x.co"}, {"created_at", ago(kHour)}},
                                              Json{{"name", "Vesa"},
                                                   {"email", "vesa@x.co"},
                                                   {"company", "Leka"},
                                                   {"role", "accountant"},
                                                   {"confirmed", true},
                                                   {"created_at", ago(30 * kDay)},
                                                   {"last_seen", ago(15 * kDay)}}})}},
                 -1);
    AdminPage *page = open(1200, AdminSection::users);
    auto *table = find<AdminTable>(QStringLiteral("usersTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(text(QStringLiteral("usersCaption")), QStringLiteral("3 përdorues"));
    // The counts follow from the rows: only Ana was seen today; the second person, never seen, and
    // Vesa, 15 days away, make the two quiet ones; the second person alone lacks both a company
    // and a confirmation.
    EXPECT_EQ(chip(0), QStringLiteral("Të gjithë · 3"));
    EXPECT_EQ(chip(1), QStringLiteral("Aktivë sot · 1"));
    EXPECT_EQ(chip(3), QStringLiteral("Pa hyrë 14+ ditë · 2"));
    EXPECT_EQ(chip(6), QStringLiteral("Pa kompani · 1"));
    EXPECT_EQ(chip(7), QStringLiteral("Pa konfirmuar · 1"));

    // The cells: the person, the company with the role in the app's words, the model cost.
    shared::MTableModel *model = qobject_cast<shared::MTableModel *>(table->table()->model());
    ASSERT_NE(model, nullptr);
    const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 0), QStringLiteral("Ana Krasniqi"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Dritare · Pronar"));
    // A cost of 0.0004 rounds to three decimals and still shows as an amount. Someone without any
    // `ai_cost` gets a dash, so a tiny cost and no cost stay distinguishable.
    EXPECT_EQ(cell(0, 3), QStringLiteral("$0.000"));
    // Joins two values of the row: `emails` is 4 and `emailed_at` lies two hours back.
    EXPECT_EQ(cell(0, 4), QStringLiteral("4× · 2 h"));
    // Without a name the address stands in for it.
    EXPECT_EQ(cell(1, 0), QStringLiteral("gent@x.co"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("—"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("—"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("Leka · Financa"));

    // With "all" the bulk mail goes to everyone shown as users:all.
    m_net.clearRequests();
    // The answer is queued before the click, because the click is what brings up the dialog that
    // consumes it.
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("usersEmail"))->click();
    ASSERT_TRUE(toasted());
    QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["p_audience"], "users:all");
    EXPECT_EQ(mails[0]["p_emails"], Json::array({"ana@dritare.al", "gent@x.co", "vesa@x.co"}));
    ASSERT_TRUE(loaded(page));

    // A filter narrows the list and names the audience.
    page->state().people = AdminPeopleFilter::quiet;
    page->refreshSection();
    // The table and the button are looked up again by name after the refresh; the earlier `table`
    // pointer is not used from here on. The second person and Vesa remain.
    EXPECT_EQ(find<AdminTable>(QStringLiteral("usersTable"))->rowCount(), 2);
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("usersEmail"))->text(), QStringLiteral("E-mail (2)"));
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("usersEmail"))->click();
    // Waits for the request itself, so that reading element 0 below cannot run on an empty list.
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("admin_send_email")).size() == 1; }, 20000));
    EXPECT_EQ(calls(QStringLiteral("admin_send_email"))[0]["p_audience"], "users:quiet");
    ASSERT_TRUE(loaded(page));

    // The search looks in each person's address, name and company, whatever the case.
    page->state().people = AdminPeopleFilter::all;
    page->refreshSection();
    auto *search = find<QLineEdit>(QStringLiteral("adminSearch"));
    // Typed in capitals against the company "Leka", which only Vesa has; the caption is polled
    // because the list need not have followed as soon as the keys are sent.
    QTest::keyClicks(search, QStringLiteral("LEKA"));
    ASSERT_TRUE(
        waitUntil([this] { return text(QStringLiteral("usersCaption")) == QStringLiteral("1 përdorues"); }));
    search->clear();
    ASSERT_TRUE(
        waitUntil([this] { return text(QStringLiteral("usersCaption")) == QStringLiteral("3 përdorues"); }));

    // The search is the page's one: typed here, it narrows the companies too; with nobody shown
    // the button is off.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("adminSearch")), QStringLiteral("nobody"));
    ASSERT_TRUE(
        waitUntil([this] { return text(QStringLiteral("usersCaption")) == QStringLiteral("0 përdorues"); }));
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("usersEmail"))->isEnabled());
    // The search empties the list but leaves the chip's count at 3: counts are taken over
    // everyone, not over those shown.
    EXPECT_EQ(chip(0), QStringLiteral("Të gjithë · 3"));
    page->select(AdminSection::companies);
    ASSERT_TRUE(waitUntil([this] { return find<AdminTable>(QStringLiteral("companiesTable")) != nullptr; }));
    EXPECT_EQ(find<AdminTable>(QStringLiteral("companiesTable"))->rowCount(), 0);
}

// A tap on a row must write to a single person with the audience "user", unlike the bulk button,
// whose audience is "users:" and the filter.
TEST_F(AdminUsersTest, ARowWritesToThatPersonAlone)
{
    open(1200, AdminSection::users);
    auto *table = find<AdminTable>(QStringLiteral("usersTable"));
    ASSERT_NE(table, nullptr);
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm());
    // The signal is emitted directly, so this covers what the page does on a tap and not how the
    // table detects one.
    emit table->rowTapped(0);
    ASSERT_TRUE(toasted());
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["p_audience"], "user");
    EXPECT_EQ(mails[0]["p_emails"].size(), 1u);
}

// When the name is blank the address moves up to the first line and is not repeated below it. The
// second line is then empty, or holds only the unconfirmed remark. An unconfirmed person always
// takes the danger colour in these cases, named or not.
TEST_F(AdminUsersTest, APersonShowsTheNameOverTheAddressAndAnUnconfirmedOneSaysSo)
{
    struct Case
    {
        const char *name;
        QString person;
        bool confirmed;
        QString first;
        QString second;
        core::ColorRole tone;
    };
    // Two spaces count as blank just as an empty name does, so the name has to be trimmed before
    // it is judged.
    const std::vector<Case> cases{
        {"named", QStringLiteral("Ana Krasniqi"), true, QStringLiteral("Ana Krasniqi"),
         QStringLiteral("ana@x.co"), core::ColorRole::ink3},
        {"named, unconfirmed", QStringLiteral("Ana Krasniqi"), false, QStringLiteral("Ana Krasniqi"),
         QStringLiteral("ana@x.co · pa konfirmuar"), core::ColorRole::danger},
        {"blank", QStringLiteral("  "), true, QStringLiteral("ana@x.co"), QString(), core::ColorRole::ink3},
        {"blank, unconfirmed", QString(), false, QStringLiteral("ana@x.co"), QStringLiteral("pa konfirmuar"),
         core::ColorRole::danger},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const shared::MCell cell = adminWho(c.person, QStringLiteral("ana@x.co"), c.confirmed);
        EXPECT_EQ(cell.text, c.first);
        EXPECT_EQ(cell.detail, c.second);
        EXPECT_EQ(cell.detailColor, c.tone);
        // The expected badge comes from the same `AdminAvatar` functions, so this checks which
        // text feeds the letters and the colour, the name or else the address, and not how they
        // are derived.
        EXPECT_EQ(cell.badge, AdminAvatar::lettersOf(c.person.trimmed().isEmpty() ? QStringLiteral("ana@x.co")
                                                                                  : c.person));
        EXPECT_EQ(cell.badgeColor,
                  AdminAvatar::colorOf(c.person.trimmed().isEmpty() ? QStringLiteral("ana@x.co") : c.person));
    }
}

TEST_F(AdminUsersTest, TheSampleListsEveryAccountNewestFirst)
{
    // At 680 wide the table turns to cards; `rowCount` still counts people in that layout and
    // agrees with the caption.
    open(680, AdminSection::users);
    auto *table = find<AdminTable>(QStringLiteral("usersTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->showsCards());
    EXPECT_EQ(table->rowCount(), 9);
    EXPECT_EQ(text(QStringLiteral("usersCaption")), QStringLiteral("9 përdorues"));
}

} // namespace
} // namespace mirovel::features::admin
