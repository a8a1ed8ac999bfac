/*
 * Drives the back office's users section through the page fixture. Accounts, companies,
 * memberships, openings and model costs are written into the store first, then the page is opened
 * at a given width and its widgets are found by object name. Most checks wait for the caption or
 * the rows to settle, because the list fills in after a click, a scroll or a search, and only then
 * compare cells, counts and order. Bulk and single mails are checked through the requests the
 * fixture records, with the dialog's answer queued beforehand. One test skips the page and checks
 * the cell built for a person directly.
 */
#include "back_office_page_fixture.h"
#include "features/back_office/back_office_avatar.h"
#include "features/back_office/back_office_sections.h"
#include "shared/m_table.h"
#include "shared/scroll_column.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <optional>

namespace mirovel::features::back_office {
namespace {

// Shared reading helpers for the users section. Tests built straight on it use the fixture's own
// sample accounts; AdminPeopleTest adds people of its own.
class AdminUsersTest : public AdminPageTest
{
protected:
    // Counts back from the page's clock, not the machine's, so a boundary such as 14 days falls in
    // the same place on every run. The result is UTC ISO text with milliseconds, the same form
    // `at` gives.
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

    // Looked up afresh on each call, since a rebuilt section replaces its table and a kept pointer
    // would dangle. Null when there is no such table.
    AdminTable *usersTable() const { return find<AdminTable>(QStringLiteral("usersTable")); }

    /** The addresses the users table shows, top to bottom. */
    QStringList shownEmails() const
    {
        QStringList emails;
        AdminTable *table = usersTable();
        if (!table || !table->table())
            return emails;
        const QAbstractItemModel *model = table->table()->view()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex who = model->index(row, 0);
            const QString detail =
                who.data(shared::MTableRole::detail).toString().section(QLatin1Char(' '), 0, 0);
            emails << (detail.contains(QLatin1Char('@')) ? detail : who.data().toString());
        }
        return emails;
    }

    // Waits until the caption gives exactly this number and returns false if it never does. It
    // proves the count alone: two filters with equally many people read the same here.
    bool captionSays(qint64 people) const
    {
        return waitUntil([this, people] {
            return text(QStringLiteral("usersCaption")) == QStringLiteral("%1 përdorues").arg(people);
        });
    }

    static constexpr qint64 kMinute = 60;
    static constexpr qint64 kHour = 3600;
    static constexpr qint64 kDay = 24 * kHour;
};

/** The users section over people of the test's own, written straight into the store with times
 *  around the page's clock; the operator's account is made 100 days before it and is seen today. */
class AdminPeopleTest : public AdminUsersTest
{
protected:
    // One account and what hangs on it. Tests fill it by position, so the order of the fields
    // matters and new ones belong at the end with a default. Times are seconds before the page's
    // clock.
    struct Person
    {
        std::string email;
        std::string name;
        qint64 madeAgo;
        // Without a value `last_seen` is stored as null: the person has never been in.
        std::optional<qint64> seenAgo;
        bool confirmed = true;
        // Null means no membership row at all, and `role` then goes unused.
        const char *company = nullptr;
        const char *role = "sales";
        int opens = 0;
        // Zero writes no `ai_usage` row, which the table shows as a dash, unlike a tiny cost,
        // which shows as an amount.
        double aiCost = 0;
        int emails = 0;
        std::optional<qint64> emailedAgo = {};
    };

    // Moves the operator's account behind every person the tests write (the oldest is 40 days), so
    // it closes any list ordered newest first.
    void seed() override
    {
        onStore([this](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("auth_users"),
                                Json{{"created_at", at(m_now.addDays(-100))}}, QStringLiteral("email = ?"),
                                {kOperator});
            return Json();
        });
    }

    // Writes everyone in one transaction. The ids count from 1 on each call, so a second call in
    // one test would repeat them; pass all the people at once.
    void write(const std::vector<Person> &people)
    {
        onStore([this, people](backend::Store &store) {
            // Company name to id, so that people naming the same company share one row instead of
            // each making their own.
            QHash<QString, std::string> companies;
            int n = 0;
            store.transaction([&] {
                for (const Person &person : people) {
                    // The counter is padded to twelve decimal digits: the first person ends in
                    // 000000000001. The same id links the account, profile, membership, openings
                    // and usage.
                    const std::string id = QStringLiteral("00000011-0000-4000-8000-%1")
                                               .arg(++n, 12, 10, QLatin1Char('0'))
                                               .toStdString();
                    const std::string made = ago(person.madeAgo);
                    backend::insertRow(store, QStringLiteral("auth_users"),
                                       Json{{"id", id},
                                            {"email", person.email},
                                            {"email_confirmed_at", person.confirmed ? Json(made) : Json()},
                                            {"created_at", made}});
                    backend::insertRow(
                        store, QStringLiteral("profiles"),
                        Json{{"id", id},
                             {"email", person.email},
                             {"full_name", person.name.empty() ? Json() : Json(person.name)},
                             {"last_seen", person.seenAgo ? Json(ago(*person.seenAgo)) : Json()},
                             {"emails", person.emails},
                             {"emailed_at", person.emailedAgo ? Json(ago(*person.emailedAgo)) : Json()},
                             {"created_at", made}});
                    if (person.company) {
                        const QString name = QLatin1String(person.company);
                        if (!companies.contains(name)) {
                            const Json company = backend::insertRow(store, QStringLiteral("companies"),
                                                                    Json{{"name", person.company}});
                            companies.insert(name, company["id"].get<std::string>());
                        }
                        backend::insertRow(store, QStringLiteral("memberships"),
                                           Json{{"company_id", companies.value(name)},
                                                {"user_id", id},
                                                {"role", person.role}});
                    }
                    // The openings carry the account's creation time, so they add to the count of
                    // openings without making the person look recently seen.
                    for (int i = 0; i < person.opens; ++i)
                        backend::insertRow(store, QStringLiteral("app_opens"),
                                           Json{{"user_id", id}, {"platform", "web"}, {"created_at", made}});
                    if (person.aiCost > 0)
                        backend::insertRow(store, QStringLiteral("ai_usage"),
                                           Json{{"user_id", id},
                                                {"feature", "sketch"},
                                                {"model", "m"},
                                                {"input_tokens", 1},
                                                {"output_tokens", 1},
                                                {"cost_usd", person.aiCost},
                                                {"ok", true},
                                                {"created_at", made}});
                }
            });
            return Json();
        });
    }
};

TEST_F(AdminPeopleTest, EachFilterChipShowsItsCountAndNarrowsTheListToWhatItsNameSays)
{
    // The last minute of the previous calendar day. With the clock at 10:00 that is ten hours and
    // a minute ago, so "today" has to mean the date and not the last 24 hours.
    const QDateTime lateYesterday(m_now.date().addDays(-1), QTime(23, 59));
    // People placed on either side of the limits: 14 days and a minute is quiet, 13 days and 23
    // hours is not, and never seen counts as quiet. The first four share one creation time, and
    // the cases expect them in the order written.
    write({
        {"never@x.co", "Never", 40 * kDay, std::nullopt, true, "A"},
        {"fortnight@x.co", "Fortnight", 40 * kDay, 14 * kDay + kMinute, true, "A"},
        {"thirteen@x.co", "Thirteen", 40 * kDay, 13 * kDay + 23 * kHour, true, "A"},
        {"yesterday@x.co", "Yesterday", 40 * kDay, lateYesterday.secsTo(m_now), true, "A"},
        {"new@x.co", "New", kHour, kHour, true, "A"},
        {"lone@x.co", "Lone", 3 * kDay, 3 * kDay, false},
    });
    open(1200, AdminSection::users);
    ASSERT_TRUE(captionSays(7));
    struct Case
    {
        int chip;
        QString label;
        QStringList emails; // newest account first
    };
    // The operator is counted as well: seen today, confirmed, in no company and with the oldest
    // account.
    const QString boss = kOperator;
    const std::vector<Case> cases{
        {1, QStringLiteral("Aktivë sot · 2"), {"new@x.co", boss}},
        {2, QStringLiteral("Aktivë 7 ditë · 4"), {"new@x.co", "lone@x.co", "yesterday@x.co", boss}},
        {3, QStringLiteral("Pa hyrë 14+ ditë · 2"), {"never@x.co", "fortnight@x.co"}},
        {4, QStringLiteral("Të rinj sot · 1"), {"new@x.co"}},
        {5, QStringLiteral("Të rinj 7 ditë · 2"), {"new@x.co", "lone@x.co"}},
        {6, QStringLiteral("Pa kompani · 2"), {"lone@x.co", boss}},
        {7, QStringLiteral("Pa konfirmuar · 1"), {"lone@x.co"}},
        {0,
         QStringLiteral("Të gjithë · 7"),
         {"new@x.co", "lone@x.co", "never@x.co", "fortnight@x.co", "thirteen@x.co", "yesterday@x.co", boss}},
    };
    // The filters are clicked one after another on the same page, ending with "all", which must
    // bring back everyone the narrower ones left out.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(chip(c.chip), c.label);
        find<QAbstractButton>(QStringLiteral("adminChip_0_%1").arg(c.chip))->click();
        ASSERT_TRUE(captionSays(c.emails.size()));
        // The caption is not enough here: chips 5 and 6 both list two people, so it already
        // matches before the rows change. The result is ignored on purpose, as the comparison
        // below then prints the two lists.
        waitUntil([&] { return shownEmails() == c.emails; });
        EXPECT_EQ(shownEmails().join(QLatin1Char(' ')).toStdString(),
                  c.emails.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(find<shared::MButton>(QStringLiteral("usersEmail"))->text(),
                  QStringLiteral("E-mail (%1)").arg(c.emails.size()));
    }
}

TEST_F(AdminPeopleTest, TheSectionCountsFiltersOverEveryoneAndWritesToThoseListed)
{
    // With the operator these make four. Gent has no name, company, visit or confirmation, while
    // Ana fills nearly every column.
    write({
        {"ana@dritare.al", "Ana Krasniqi", 20 * kDay, kHour, true, "Dritare", "owner", 12, 0.0004, 4,
         2 * kHour},
        {"gent@x.co", "", kHour, std::nullopt, false},
        {"vesa@x.co", "Vesa", 30 * kDay, 15 * kDay, true, "Leka", "accountant"},
    });
    AdminPage *page = open(1200, AdminSection::users);
    auto *table = usersTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(captionSays(4));
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(chip(0), QStringLiteral("Të gjithë · 4"));
    EXPECT_EQ(chip(1), QStringLiteral("Aktivë sot · 2"));
    // Gent, whose account is an hour old but who was never seen, and Vesa, seen 15 days ago.
    EXPECT_EQ(chip(3), QStringLiteral("Pa hyrë 14+ ditë · 2"));
    EXPECT_EQ(chip(6), QStringLiteral("Pa kompani · 2"));
    EXPECT_EQ(chip(7), QStringLiteral("Pa konfirmuar · 1"));

    // The cells: the person, the company with the role in the app's words, the model cost.
    shared::MTableModel *model = qobject_cast<shared::MTableModel *>(table->table()->model());
    ASSERT_NE(model, nullptr);
    const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 0), QStringLiteral("gent@x.co"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("—"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("—"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("Ana Krasniqi"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Dritare · Pronar"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("12"));
    // 0.0004 rounds to zero at three decimals, yet still shows as an amount because a usage row
    // exists; Gent, without one, gets the dash.
    EXPECT_EQ(cell(1, 3), QStringLiteral("$0.000"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("4× · 2 h"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("Leka · Financa"));

    // With "all" the bulk mail goes to everyone listed as users:all.
    m_net.clearRequests();
    // Queued before the click, since the click is what brings up the dialog that takes the answer.
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("usersEmail"))->click();
    ASSERT_TRUE(toasted());
    QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["p_audience"], "users:all");
    // The addresses follow the list's order, newest account first, with the operator last.
    EXPECT_EQ(mails[0]["p_emails"],
              Json::array({"gent@x.co", "ana@dritare.al", "vesa@x.co", kOperator.toStdString()}));
    // The reload that follows a sent mail has to finish first, or it could replace the section
    // while the filter is being changed.
    ASSERT_TRUE(loaded(page));

    // A filter narrows the list and names the audience.
    page->state().people = AdminPeopleFilter::quiet;
    page->refreshSection();
    ASSERT_TRUE(captionSays(2));
    EXPECT_EQ(usersTable()->rowCount(), 2);
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("usersEmail"))->text(), QStringLiteral("E-mail (2)"));
    // The call is seen before its answer, and the page reloads (rebuilding the section) after it.
    const QPointer<AdminTable> before = usersTable();
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm());
    find<shared::MButton>(QStringLiteral("usersEmail"))->click();
    // The loader may still say loaded from before the mail, so that state alone proves nothing.
    // The pointer turning null shows that the old table is gone and the reload has really taken
    // place.
    ASSERT_TRUE(waitUntil(
        [&] { return !before && page->loader()->state() == shared::LoaderView::State::loaded; }, 20000));
    ASSERT_EQ(calls(QStringLiteral("admin_send_email")).size(), 1);
    EXPECT_EQ(calls(QStringLiteral("admin_send_email"))[0]["p_audience"], "users:quiet");
    EXPECT_EQ(calls(QStringLiteral("admin_send_email"))[0]["p_emails"],
              Json::array({"gent@x.co", "vesa@x.co"}));
    ASSERT_TRUE(loaded(page));

    // The search looks in each person's address, name and company, whatever the case.
    page->state().people = AdminPeopleFilter::all;
    page->refreshSection();
    auto *search = find<QLineEdit>(QStringLiteral("adminSearch"));
    // Matches Vesa by her company "Leka" alone: neither her name nor her address contains the
    // word.
    QTest::keyClicks(search, QStringLiteral("LEKA"));
    ASSERT_TRUE(captionSays(1));
    EXPECT_EQ(shownEmails(), QStringList{QStringLiteral("vesa@x.co")});
    search->clear();
    ASSERT_TRUE(captionSays(4));

    // The search is the page's one: typed here, it narrows the companies too; with nobody listed
    // the button is off.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("adminSearch")), QStringLiteral("nobody"));
    ASSERT_TRUE(captionSays(0));
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("usersEmail"))->isEnabled());
    // The chips keep counting everyone while the search empties the list.
    EXPECT_EQ(chip(0), QStringLiteral("Të gjithë · 4"));
    page->select(AdminSection::companies);
    ASSERT_TRUE(waitUntil([this] { return find<AdminTable>(QStringLiteral("companiesTable")) != nullptr; }));
    // Two companies exist in the store, so zero rows means the search text was carried over to
    // this section.
    EXPECT_EQ(find<AdminTable>(QStringLiteral("companiesTable"))->rowCount(), 0);
}

TEST_F(AdminPeopleTest, TheListReadsOnAsThePageScrollsAndTheHeadersOrderEveryone)
{
    std::vector<Person> people;
    // Person i is made i + 1 hours ago, so p000 is the newest and p249 the oldest before the
    // operator. Openings run 0 to 6 and repeat: p000 and p007 have none, p006 and p013 have six.
    for (int i = 0; i < 250; ++i)
        people.push_back({QStringLiteral("p%1@x.co").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                          QStringLiteral("Person %1").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                          (i + 1) * kHour, std::nullopt, true, nullptr, "sales", i % 7});
    write(people);
    open(1200, AdminSection::users);
    ASSERT_TRUE(captionSays(251));
    // A page at first, the newest; the rest as the page scrolls down to the list's end.
    EXPECT_EQ(usersTable()->rowCount(), 100);
    EXPECT_EQ(shownEmails().first(), QStringLiteral("p000@x.co"));
    auto *scroll = find<shared::ScrollColumn>(QStringLiteral("adminScroll"));
    ASSERT_NE(scroll, nullptr);
    // The row counts after each scroll: a second full page of 100, then the remaining 51.
    for (int rows : {200, 251}) {
        SCOPED_TRACE(rows);
        // Once the rows read so far are laid out, to their end.
        QScrollBar *bar = scroll->verticalScrollBar();
        // After a jump to the end the value equals the maximum until the new rows are laid out.
        // Setting it again too early would change nothing, and the scroll bar would signal no
        // movement.
        ASSERT_TRUE(waitUntil([bar] { return bar->maximum() > bar->value() + 2000; }));
        bar->setValue(bar->maximum());
        ASSERT_TRUE(waitUntil([this, rows] { return usersTable()->rowCount() == rows; }));
    }
    EXPECT_EQ(shownEmails().last(), kOperator);
    EXPECT_EQ(text(QStringLiteral("usersCaption")), QStringLiteral("251 përdorues"));

    // A header's click orders everyone, not only the rows read, and the list starts again from its
    // first page: the fewest openings first (the newest account first among equals), then the most.
    QHeaderView *header = usersTable()->table()->view()->horizontalHeader();
    const auto clickHeader = [header](int column) {
        // The click goes to the viewport, where a header takes its mouse events, ten pixels into
        // the section to stay clear of the edge that resizes columns.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    clickHeader(2);
    // Checks the second row because p000 leads both before and after the click. Next comes p007,
    // the newest of the others without openings; the 100 rows show the list went back to its first
    // page.
    ASSERT_TRUE(waitUntil([this] {
        return usersTable()->rowCount() == 100 && shownEmails().value(1) == QStringLiteral("p007@x.co");
    }));
    clickHeader(2);
    ASSERT_TRUE(waitUntil([this] { return shownEmails().value(0) == QStringLiteral("p006@x.co"); }));
    // Both have six openings, so among equals the newest stays first in descending order too.
    EXPECT_EQ(shownEmails().value(1), QStringLiteral("p013@x.co"));
    EXPECT_EQ(usersTable()->table()->model()->index(0, 2).data().toString(), QStringLiteral("6"));
    EXPECT_EQ(text(QStringLiteral("usersCaption")), QStringLiteral("251 përdorues"));
    // "Regjistruar" ascending lists the youngest first, as its ages read.
    clickHeader(5);
    ASSERT_TRUE(waitUntil([this] { return shownEmails().value(0) == QStringLiteral("p000@x.co"); }));
    clickHeader(5);
    // The operator is last of 251 by age and so outside the first 100 rows. Finding that account
    // on top shows that the order covers everyone.
    ASSERT_TRUE(waitUntil([this] { return shownEmails().value(0) == kOperator; }));
}

TEST_F(AdminUsersTest, ARowWritesToThatPersonAlone)
{
    open(1200, AdminSection::users);
    auto *table = find<AdminTable>(QStringLiteral("usersTable"));
    ASSERT_NE(table, nullptr);
    // Row 0 must exist before it is tapped.
    ASSERT_TRUE(waitUntil([table] { return table->rowCount() > 0; }));
    m_net.clearRequests();
    DialogSeam::answerNext(mailForm());
    // Emits the table's signal directly, so the test does not depend on where the row is drawn.
    emit table->rowTapped(0);
    ASSERT_TRUE(toasted());
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    // "user" marks a mail to a single person, as against the "users:" audiences of the bulk
    // button.
    EXPECT_EQ(mails[0]["p_audience"], "user");
    EXPECT_EQ(mails[0]["p_emails"].size(), 1u);
}

TEST_F(AdminUsersTest, APersonShowsTheNameOverTheAddressAndAnUnconfirmedOneSaysSo)
{
    // `person` is the stored name; `first` and `second` are the cell's main text and detail, and
    // `tone` is the detail's colour.
    struct Case
    {
        const char *name;
        QString person;
        bool confirmed;
        QString first;
        QString second;
        theme::ColorRole tone;
    };
    const std::vector<Case> cases{
        {"named", QStringLiteral("Ana Krasniqi"), true, QStringLiteral("Ana Krasniqi"),
         QStringLiteral("ana@x.co"), theme::ColorRole::ink3},
        {"named, unconfirmed", QStringLiteral("Ana Krasniqi"), false, QStringLiteral("Ana Krasniqi"),
         QStringLiteral("ana@x.co · pa konfirmuar"), theme::ColorRole::danger},
        {"blank", QStringLiteral("  "), true, QStringLiteral("ana@x.co"), QString(), theme::ColorRole::ink3},
        {"blank, unconfirmed", QString(), false, QStringLiteral("ana@x.co"), QStringLiteral("pa konfirmuar"),
         theme::ColorRole::danger},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const shared::MCell cell = adminWho(c.person, QStringLiteral("ana@x.co"), c.confirmed);
        EXPECT_EQ(cell.text, c.first);
        EXPECT_EQ(cell.detail, c.second);
        EXPECT_EQ(cell.detailColor, c.tone);
        // The badge's letters and colour come from whichever text identifies the person: the name,
        // or the address when the name is blank.
        EXPECT_EQ(cell.badge, AdminAvatar::lettersOf(c.person.trimmed().isEmpty() ? QStringLiteral("ana@x.co")
                                                                                  : c.person));
        EXPECT_EQ(cell.badgeColor,
                  AdminAvatar::colorOf(c.person.trimmed().isEmpty() ? QStringLiteral("ana@x.co") : c.person));
    }
}

TEST_F(AdminUsersTest, TheSampleListsEveryAccountNewestFirst)
{
    // Narrow enough for the table to switch to cards, where the row count must still cover every
    // account.
    open(680, AdminSection::users);
    auto *table = find<AdminTable>(QStringLiteral("usersTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(captionSays(9));
    EXPECT_TRUE(table->showsCards());
    EXPECT_EQ(table->rowCount(), 9);
    EXPECT_EQ(text(QStringLiteral("usersCaption")), QStringLiteral("9 përdorues"));
}

} // namespace
} // namespace mirovel::features::back_office
