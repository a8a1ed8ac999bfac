/*
 * Lists people page by page, with a filter, a search, a sortable table and a button that mails
 * everyone who matches. The page's state holds the filter and the search, while the section holds
 * the order and the rows read so far. Each change goes through refresh(), which starts a new
 * generation and reads from offset 0; nearEnd() reads on within the same generation. Replies
 * arrive later through coroutines, so each one first checks that the section still exists, and a
 * page of rows also checks that its generation is current, before showPeople() fills the table.
 */
#include "data/operator_calls.h"
#include "data/row_reading.h"
#include "features/back_office/back_office_avatar.h"
#include "features/back_office/back_office_company_dialog.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_mail.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QPointer>
#include <QVBoxLayout>
#include <iterator>
#include <qcoro/qcorotask.h>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

// `name` serves three ends: the key of the filter's count in people_counts, the value of p_filter
// and the end of the mail audience. Only `label` is for display.
struct PeopleFilterInfo
{
    AdminPeopleFilter filter;
    const char *name;
    QString label;
};

/** The filters in the order the pick lists them, with their names (the audience's part). */
const QList<PeopleFilterInfo> &peopleFilters()
{
    static const QList<PeopleFilterInfo> list{
        {AdminPeopleFilter::all, "all", QStringLiteral("Të gjithë")},
        {AdminPeopleFilter::activeToday, "activeToday", QStringLiteral("Aktivë sot")},
        {AdminPeopleFilter::active7, "active7", QStringLiteral("Aktivë 7 ditë")},
        {AdminPeopleFilter::quiet, "quiet", QStringLiteral("Pa hyrë 14+ ditë")},
        {AdminPeopleFilter::newToday, "newToday", QStringLiteral("Të rinj sot")},
        {AdminPeopleFilter::new7, "new7", QStringLiteral("Të rinj 7 ditë")},
        {AdminPeopleFilter::noCompany, "noCompany", QStringLiteral("Pa kompani")},
        {AdminPeopleFilter::unconfirmed, "unconfirmed", QStringLiteral("Pa konfirmuar")},
    };
    return list;
}

/** The service's orders of the list by the table's columns. The ages' columns ("Regjistruar",
 *  "Parë së fundi" and the time of the last mail) list the youngest first when ascending. */
struct SortKey
{
    const char *key;
    bool byAge;
};
// Indexed by table column, so the entries must stay in the order of the columns given to
// AdminTable: column 4, "E-mail nga ne", is sent as emailed_at.
constexpr SortKey kSortKeys[] = {{"name", false},    {"company", false},   {"opens", false},
                                 {"ai_cost", false}, {"emailed_at", true}, {"created_at", true},
                                 {"last_seen", true}};

class UsersSection : public AdminSectionView
{
public:
    /** People read at a time; the next ones come when the page is scrolled near the list's end. */
    static constexpr int kPage = 100;

    UsersSection(AdminPage &page, const Json &insights) : m_page(page)
    {
        // Each filter's count over everyone, as the service counted them with the page's data: the
        // search does not change them.
        const Json &counts = adminField(insights, "people_counts");
        // Filled in the order of peopleFilters(), because refresh() pairs counts and filters by
        // index.
        for (const PeopleFilterInfo &info : peopleFilters())
            m_counts << adminInt(adminField(counts, info.name));

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const AdminListHead head = adminListHead(page, QStringLiteral("users"),
                                                 QStringLiteral("Kërko e-mail, emër, kompani"), column, this);
        m_filters = head.filters;
        m_caption = head.caption;
        m_email = head.email;
        connect(m_email, &QAbstractButton::clicked, this, [this] { mailEveryone(); });

        m_table = new AdminTable({{QStringLiteral("Përdoruesi"), 3},
                                  {QStringLiteral("Kompania · roli"), 2},
                                  {QStringLiteral("Hapje"), 1, 70, true},
                                  {QStringLiteral("AI"), 1, 80, true},
                                  {QStringLiteral("E-mail nga ne"), 1, 110},
                                  {QStringLiteral("Regjistruar"), 1, 100, true},
                                  {QStringLiteral("Parë së fundi"), 1, 110, true}},
                                 this);
        m_table->setObjectName(QStringLiteral("usersTable"));
        m_table->setTappable(true);
        // Only part of the list may have been read, so sorting the rows at hand would give a wrong
        // order; the list is read again in the new one.
        m_table->setSortHandler([this](int column, Qt::SortOrder order) {
            m_sortColumn = column;
            m_sortOrder = order;
            refresh();
        });
        // A row's tap is delivered after its event is over, when the list may already have become
        // shorter, hence the check of the range.
        connect(m_table, &AdminTable::rowTapped, this, [this](int row) {
            if (row >= 0 && row < m_people.size())
                m_page.email({data::textOrEmpty(m_people[row], "email")}, QStringLiteral("user"),
                             QStringLiteral("Përshëndetje {name},\n\n"));
        });
        column->addWidget(m_table);
        // Comes last because it uses the counts and the filters set up above, and its reply fills
        // the table.
        refresh();
    }

    /** A change of the filter, the search or the order: the list is read again from its first page. */
    void refresh() override
    {
        const AdminState &state = m_page.state();
        QList<AdminOpt> options;
        for (int i = 0; i < peopleFilters().size(); ++i)
            options << AdminOpt{int(peopleFilters()[i].filter), peopleFilters()[i].label, m_counts[i]};
        AdminPage *page = &m_page;
        m_filters->setPicks(
            {AdminPick{QStringLiteral("Shfaq"), int(state.people), options, [page](const QVariant &value) {
                           // The state is written first, since the reading that follows takes its
                           // filter from there.
                           page->state().people = AdminPeopleFilter(value.toInt());
                           page->refreshSection();
                       }}});
        // Raising the generation first makes any reading still under way stale, so its late reply
        // cannot mix with the new list.
        readPage(++m_generation, 0);
    }

    void nearEnd() override
    {
        // One reading at a time, or the same offset would be asked for twice. With a total of 250
        // the offsets are 0, 100 and 200, and at 250 rows it stops.
        if (!m_reading && m_people.size() < m_total)
            readPage(m_generation, m_people.size());
    }

private:
    /** The filter, the search, the order and the page's clock, as the service's people procedures
     *  take them. */
    Json query(bool ordered) const
    {
        const AdminState &state = m_page.state();
        Json params = m_page.clockParams();
        params["p_filter"] = adminPeopleFilterName(state.people).toStdString();
        const QString search = state.search.trimmed();
        if (!search.isEmpty())
            params["p_search"] = search.toStdString();
        // Until a heading is chosen the column is -1 and no order is sent. The mailing asks for no
        // order either, as it needs only the addresses.
        if (ordered && m_sortColumn >= 0 && m_sortColumn < int(std::size(kSortKeys))) {
            const SortKey &key = kSortKeys[m_sortColumn];
            params["p_order"] = key.key;
            // Ages run against the times they come from, so the direction is turned for them.
            // Ascending last_seen gives false != true, so p_descending is true and the latest
            // time, the youngest age, comes first; ascending name gives false != false and stays
            // ascending.
            params["p_descending"] = (m_sortOrder == Qt::DescendingOrder) != key.byAge;
        }
        return params;
    }

    /** Reads the page from `offset` on; a reply of an earlier reading (`generation`) is dropped. */
    QCoro::Task<> readPage(int generation, qsizetype offset)
    {
        // The section may be destroyed while the call is awaited, so no member may be touched
        // after co_await until this pointer has been checked.
        QPointer<UsersSection> self(this);
        Json params = query(true);
        params["p_offset"] = offset;
        params["p_limit"] = kPage;
        m_reading = true;
        data::OperatorCalls &calls = m_page.calls();
        Json reply;
        try {
            reply = co_await calls.call(QStringLiteral("admin_people"), params);
        } catch (const std::exception &error) {
            // A stale reading fails silently and leaves m_reading alone, because the flag then
            // belongs to the newer one.
            if (self && generation == m_generation) {
                m_reading = false;
                shared::showMToast(this, adminFailure(error), true);
            }
            co_return;
        }
        // The pointer is tested first: m_generation is itself a member and can be read only while
        // the section lives.
        if (!self || generation != m_generation)
            co_return;
        m_reading = false;
        // The old rows are kept until the first page of the new list has arrived, so the table is
        // not emptied during the wait.
        if (offset == 0)
            m_people.clear();
        m_people += adminList(adminField(reply, "people"));
        m_total = adminInt(adminField(reply, "total"));
        showPeople();
    }

    // Makes the cells of all rows read so far, not just of the latest page, since setRows replaces
    // the whole list. The caption and the button show m_total, which also counts the people not
    // read yet.
    void showPeople()
    {
        m_caption->setText(QStringLiteral("%1 përdorues").arg(m_total));
        m_email->setText(QStringLiteral("E-mail (%1)").arg(m_total));
        m_email->setEnabled(m_total > 0);

        const l10n::S &s = l10n::currentS();
        const AdminNow now(m_page.now());
        QList<QList<shared::MCell>> rows;
        rows.reserve(m_people.size());
        for (const Json &row : std::as_const(m_people)) {
            // A company present but empty is still a company.
            const bool hasCompany = adminField(row, "company").is_string();
            // Anything but a JSON true counts as not confirmed.
            const bool confirmed = adminField(row, "confirmed") == Json(true);
            const QString company = data::textOrEmpty(row, "company");
            const qint64 opens = adminInt(adminField(row, "opens"));
            const double cost = adminReal(adminField(row, "ai_cost"));
            const bool mailed = adminInt(adminField(row, "emails")) >= 1;
            // The cells follow the order of the table's columns. A cost of 0.1234 reads "$0.123",
            // and a cost of 0 reads as a dash.
            rows.append(
                {adminWho(data::textOrEmpty(row, "name"), data::textOrEmpty(row, "email"), confirmed),
                 shared::MCell::plain(hasCompany ? company + QStringLiteral(" · ") +
                                                       adminRoleName(adminField(row, "role"))
                                                 : QStringLiteral("—"),
                                      ColorRole::ink2),
                 shared::MCell::number(double(opens), QString::number(opens)),
                 shared::MCell::number(cost, cost != 0 ? QLatin1Char('$') + QString::number(cost, 'f', 3)
                                                       : QStringLiteral("—")),
                 shared::MCell::plain(mailed ? adminMailed(s, row, m_page.now()) : QStringLiteral("—"),
                                      mailed ? ColorRole::accent : ColorRole::ink3),
                 shared::MCell::plain(now.ago(s, adminInstant(adminField(row, "created_at"))),
                                      ColorRole::ink2),
                 shared::MCell::plain(now.ago(s, adminInstant(adminField(row, "last_seen"))),
                                      ColorRole::ink2)});
        }
        m_table->setRows(rows);
    }

    /** Mails everyone the filter and the search pass, on every page, as the audience "users:<filter>". */
    QCoro::Task<> mailEveryone()
    {
        QPointer<UsersSection> self(this);
        AdminPage *page = &m_page;
        // The audience and the query are both taken before the wait, so they describe the same
        // filter even if the pick changes meanwhile.
        const QString audience = QStringLiteral("users:") + adminPeopleFilterName(page->state().people);
        const Json params = query(false);
        Json addresses;
        try {
            addresses = co_await page->calls().call(QStringLiteral("admin_people_emails"), params);
        } catch (const std::exception &error) {
            if (self)
                shared::showMToast(this, adminFailure(error), true);
            co_return;
        }
        if (!self)
            co_return;
        // Entries that are not strings are skipped, and a reply that is not an array leaves the
        // list empty.
        QStringList emails;
        if (addresses.is_array())
            for (const Json &address : addresses)
                if (address.is_string())
                    emails << QString::fromStdString(address.get<std::string>());
        page->email(emails, audience, QStringLiteral("Përshëndetje {name},\n\n"));
    }

    // Held by reference, so the page must outlive the section.
    AdminPage &m_page;
    QList<qint64> m_counts;
    /** The rows read so far, in the list's order, and how many the filter and the search pass. */
    QList<Json> m_people;
    qint64 m_total = 0;
    // Raised by refresh() alone; a reading whose number differs from it is out of date.
    int m_generation = 0;
    bool m_reading = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    AdminFilters *m_filters;
    shared::MLabel *m_caption;
    shared::MButton *m_email;
    AdminTable *m_table;
};

} // namespace

// A value missing from the list falls back to "all".
QString adminPeopleFilterName(AdminPeopleFilter filter)
{
    for (const PeopleFilterInfo &info : peopleFilters())
        if (info.filter == filter)
            return QLatin1String(info.name);
    return QStringLiteral("all");
}

// The section is made without a parent, so the caller has to take it over. `insights` is read only
// during construction and need not be kept afterwards.
AdminSectionView *usersSection(AdminPage &page, const Json &insights)
{
    return new UsersSection(page, insights);
}

} // namespace mirovel::features::back_office
